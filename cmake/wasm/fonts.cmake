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
  # Both small rather than fast: the program is fetched with every page.
  target_compile_options(freetype PRIVATE -w -Oz)
  # Only the modules the project's fonts need (sorvel-ftmodule.h).
  target_compile_definitions(freetype PRIVATE "FT_CONFIG_MODULES_H=<sorvel-ftmodule.h>")
  target_include_directories(freetype PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  add_library(sorvel_freetype ALIAS freetype)

  # HarfBuzz as the single file its sources offer for such builds.
  add_library(sorvel_harfbuzz STATIC ${SORVEL_HARFBUZZ_SOURCE}/src/harfbuzz.cc)
  target_include_directories(sorvel_harfbuzz SYSTEM PUBLIC ${SORVEL_HARFBUZZ_SOURCE}/src)
  target_compile_options(sorvel_harfbuzz PRIVATE -w -Oz)
  # Without what shaping horizontal text in the project's fonts (static
  # TrueType faces, outlines from FreeType) never reaches: the glyphs and
  # their places are those of the full library.
  target_compile_definitions(sorvel_harfbuzz PRIVATE
    HB_NO_AAT HB_NO_LEGACY HB_NO_BUFFER_SERIALIZE HB_NO_BUFFER_MESSAGE HB_NO_BUFFER_VERIFY
    HB_NO_BITMAP HB_NO_COLOR HB_NO_DRAW HB_NO_MATH HB_NO_META HB_NO_NAME HB_NO_STYLE
    HB_NO_LAYOUT_COLLECT_GLYPHS HB_NO_FACE_COLLECT_UNICODES HB_NO_OT_FONT_GLYPH_NAMES
    HB_NO_VERTICAL HB_NO_VAR HB_NO_CFF HB_NO_HINTING HB_NO_ERRNO HB_NO_GETENV HB_NO_MMAP
    HB_NO_SUBSET_LAYOUT HB_NO_ATEXIT)
endif()

# The fonts the program reads are the project's (cmake/Fonts.cmake), served
# beside it: web/CMakeLists.txt copies them into the program's folder, under
# fonts/, with fonts/fonts.json naming them, and the program's start-up
# (web/wasm/fonts.js) puts them into its /fonts folder before it runs.
