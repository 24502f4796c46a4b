# FreeType and HarfBuzz for the WebAssembly build: Debian ships them only as
# Linux libraries, so their sources (of the versions installed for the Linux
# build, unpacked by scripts/install-deps) are compiled with the program, as
# pugixml's are. Defines sorvel_freetype and sorvel_harfbuzz.
set(SORVEL_FREETYPE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../../build/sources/freetype
    CACHE PATH "FreeType's unpacked sources")
set(SORVEL_HARFBUZZ_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../../build/sources/harfbuzz
    CACHE PATH "HarfBuzz's unpacked sources")
foreach(file ${SORVEL_FREETYPE_SOURCE}/CMakeLists.txt ${SORVEL_HARFBUZZ_SOURCE}/src/harfbuzz.cc)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: run scripts/install-deps")
  endif()
endforeach()

if(NOT TARGET sorvel_freetype)
  # FreeType's own build, without the compressed and bitmap formats it could read.
  foreach(feature ZLIB BZIP2 PNG HARFBUZZ BROTLI)
    set(FT_DISABLE_${feature} ON CACHE BOOL "" FORCE)
  endforeach()
  add_subdirectory(${SORVEL_FREETYPE_SOURCE} ${CMAKE_BINARY_DIR}/freetype EXCLUDE_FROM_ALL)
  target_compile_options(freetype PRIVATE -w)
  add_library(sorvel_freetype ALIAS freetype)

  # HarfBuzz as the single file its sources offer for such builds.
  add_library(sorvel_harfbuzz STATIC ${SORVEL_HARFBUZZ_SOURCE}/src/harfbuzz.cc)
  target_include_directories(sorvel_harfbuzz SYSTEM PUBLIC ${SORVEL_HARFBUZZ_SOURCE}/src)
  target_compile_options(sorvel_harfbuzz PRIVATE -w)
endif()

# The fonts the program reads are the project's (cmake/Fonts.cmake), served
# beside it: sorvel_web_fonts copies them into the program's folder, under
# fonts/, with fonts/fonts.json naming them, and the program's start-up
# (web/wasm/fonts.js) puts them into its /fonts folder before it runs.
include(${CMAKE_CURRENT_LIST_DIR}/../Fonts.cmake)
