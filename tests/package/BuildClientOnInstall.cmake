# Installs the build into WORK/prefix, runs the installed sorvel on an
# example scene, then configures, builds and runs the example client against
# that prefix alone; fails at the first step that does.
#   cmake -DBUILD=<build> -DCONFIG=<config> -DCLIENT=<examples/client> -DWORK=<folder>
#         -DSCENE=<examples/curves.json> -DGENERATOR=<generator> -DCOMPILER=<c++>
#         -DCCOMPILER=<cc> -P BuildClientOnInstall.cmake
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(failed)
    message(FATAL_ERROR "${what} failed:\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
run("install" ${CMAKE_COMMAND} --install ${BUILD} --config ${CONFIG} --prefix ${prefix})

# The installed command line finds its module and library in the prefix.
run("bin/sorvel" ${prefix}/bin/sorvel paths ${SCENE} -o ${WORK}/scene.png)
string(FIND "${output}" "${WORK}/scene.png (406 x 396, 1 plane)" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed sorvel did not write the scene's picture:\n${output}")
endif()
# Its version is the package's.
file(GLOB_RECURSE version_file ${prefix}/*/SorvelConfigVersion.cmake)
include(${version_file})
run("sorvel --version" ${prefix}/bin/sorvel --version)
string(FIND "${output}" "sorvel ${PACKAGE_VERSION}\nmodule ${prefix}/" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "sorvel --version does not give the package's ${PACKAGE_VERSION} "
                      "and the installed module:\n${output}")
endif()
# The installed harness headers reach each other through their folder only.
file(GLOB_RECURSE headers ${prefix}/include/sorvel-harness/*.h)
foreach(header IN LISTS headers)
  file(STRINGS ${header} bare REGEX "#include \"")
  if(bare)
    message(FATAL_ERROR "${header} includes a header by a bare name: ${bare}")
  endif()
endforeach()
run("configure" ${CMAKE_COMMAND} -S ${CLIENT} -B ${WORK}/build -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=${CONFIG} -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_C_COMPILER=${CCOMPILER}
    -DCMAKE_PREFIX_PATH=${prefix})
run("build" ${CMAKE_COMMAND} --build ${WORK}/build --config ${CONFIG})
run("glow_check" ${WORK}/build/glow_check ${WORK}/glow.png)
message(STATUS "${output}")

# The module file the check loaded is the one the package found names: the
# installed one, so the package found is this install.
string(FIND "${output}" "module: ${prefix}/" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "the client did not load the installed module file:\n${output}")
endif()
string(FIND "${output}" "wrote ${WORK}/glow.png (84 x 44)" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the client did not write its picture:\n${output}")
endif()
