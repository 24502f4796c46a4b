# Header-only libraries come from the system include directory. For the
# Windows build it is searched after mingw's own headers (-idirafter), so the
# Linux C library never shadows mingw's.
if(CMAKE_CROSSCOMPILING)
  set(SORVEL_SYSTEM_INCLUDE /usr/include)
  add_library(sorvel_system_headers INTERFACE)
  target_compile_options(sorvel_system_headers INTERFACE -idirafter ${SORVEL_SYSTEM_INCLUDE})
else()
  add_library(sorvel_system_headers INTERFACE)
endif()

if(BUILD_TESTING OR NOT DEFINED BUILD_TESTING)
  if(CMAKE_CROSSCOMPILING)
    # GoogleTest for Windows is built from the sources of the Debian package,
    # with the same cross toolchain.
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # GoogleTest defines GTest::gtest and GTest::gtest_main itself.
  else()
    find_package(GTest REQUIRED)
  endif()
endif()

if(SORVEL_BENCH AND NOT CMAKE_CROSSCOMPILING)
  find_package(benchmark REQUIRED)
endif()
