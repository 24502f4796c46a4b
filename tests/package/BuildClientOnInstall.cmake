# Installs the build into WORK/prefix, then configures, builds and runs the
# example client against that prefix alone; fails at the first step that does.
#   cmake -DBUILD=<build> -DCONFIG=<config> -DCLIENT=<examples/client> -DWORK=<folder>
#         -DGENERATOR=<generator> -DCOMPILER=<c++> -DCCOMPILER=<cc> -P BuildClientOnInstall.cmake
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
