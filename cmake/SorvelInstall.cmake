# What `cmake --install` puts under the prefix for client developers: the
# module file, the public client header and the harness (its libraries, its
# headers and the host declarations they include), with a package
# configuration, so that a client plug-in's build finds the package and tests
# its calls of the suite without the host:
#
#   find_package(Sorvel)
#   target_link_libraries(client_tests PRIVATE Sorvel::harness)   # or Sorvel::headers
#   Sorvel_MODULE: the installed module file, which the harness loads by path
#
#   bin/sorvel                the command line (Linux)
#   include/sorvel/           the public client header
#   include/sorvel-harness/   the harness's headers, and host/ (the module's host declarations),
#                             included with their folder: <sorvel-harness/Host.h>
#   lib/                      the harness, the WBBasic library (bin/ on Windows), the package
#   lib/sorvel/Sorvel.ztp     the module file (bin/ on Windows, beside WBBasic.dll)
include(CMakePackageConfigHelpers)

set(sorvel_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Sorvel)
if(WIN32)
  set(sorvel_module_dir ${CMAKE_INSTALL_BINDIR})
else()
  set(sorvel_module_dir ${CMAKE_INSTALL_LIBDIR}/sorvel)
endif()

# A client's include path holds include/ alone: the harness's headers are
# reached through their folder, and the installed copies include each other so.
foreach(target sorvel_harness sorvel_host WBBasic)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  string(REPLACE "$<INSTALL_INTERFACE:${SORVEL_HARNESS_INCLUDEDIR}>"
                 "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>" dirs "${dirs}")
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${dirs}")
endforeach()

# The harness's headers use C++17 (std::variant).
set_property(TARGET sorvel_harness APPEND PROPERTY INTERFACE_COMPILE_FEATURES cxx_std_17)

set_target_properties(sorvel_public PROPERTIES EXPORT_NAME headers)
set_target_properties(sorvel_host PROPERTIES EXPORT_NAME host)
set_target_properties(sorvel_harness PROPERTIES EXPORT_NAME harness)
# Only a link-time entry of the static harness, empty but for the cross build's
# search order of system headers; exported because the harness names it.
set_target_properties(sorvel_system_headers PROPERTIES EXPORT_NAME system_headers)

install(TARGETS sorvel_public sorvel_host sorvel_system_headers WBBasic sorvel_harness
        EXPORT SorvelTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS sorvel_module LIBRARY DESTINATION ${sorvel_module_dir})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/sorvel DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/harness/ DESTINATION ${SORVEL_HARNESS_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/host DESTINATION ${SORVEL_HARNESS_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
install(CODE "execute_process(COMMAND \${CMAKE_COMMAND}
  -DDIR=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${SORVEL_HARNESS_INCLUDEDIR}
  -P ${CMAKE_CURRENT_LIST_DIR}/InstalledHarnessIncludes.cmake COMMAND_ERROR_IS_FATAL ANY)")

install(EXPORT SorvelTargets NAMESPACE Sorvel:: DESTINATION ${sorvel_package_dir})

get_target_property(module_name sorvel_module OUTPUT_NAME)
get_target_property(module_suffix sorvel_module SUFFIX)
set(sorvel_module_file ${sorvel_module_dir}/${module_name}${module_suffix})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/SorvelConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/package/SorvelConfig.cmake
                              INSTALL_DESTINATION ${sorvel_package_dir}
                              PATH_VARS sorvel_module_file)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/SorvelConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/SorvelConfig.cmake
              ${PROJECT_BINARY_DIR}/package/SorvelConfigVersion.cmake
        DESTINATION ${sorvel_package_dir})
