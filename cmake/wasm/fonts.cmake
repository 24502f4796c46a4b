# FreeType and HarfBuzz for the WebAssembly build: Debian ships them only as
# Linux libraries, so their sources (of the versions installed for the Linux
# build, unpacked by scripts/install-deps) are compiled with the program, as
# pugixml's are. Defines sorvel_freetype and sorvel_harfbuzz, and the fonts
# the program reads: files of Debian's font packages, embedded in it.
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

# The faces fontconfig gives the generic families and their metric aliases
# on a Debian system with the project's font packages.
set(SORVEL_WEB_FONTS
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Oblique.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-BoldOblique.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Italic.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-BoldItalic.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Oblique.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono-BoldOblique.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf
  /usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf
  /usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf
  /usr/share/fonts/truetype/liberation2/LiberationMono-Italic.ttf
  /usr/share/fonts/truetype/liberation2/LiberationMono-BoldItalic.ttf
)
# The embedded files lie in the program's memory from its start: it starts
# with room for them and the first scenes.
set(SORVEL_WEB_FONT_OPTIONS "SHELL:-s INITIAL_MEMORY=33554432")
foreach(font ${SORVEL_WEB_FONTS})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "${font} is missing: run scripts/install-deps")
  endif()
  get_filename_component(name ${font} NAME)
  list(APPEND SORVEL_WEB_FONT_OPTIONS "SHELL:--embed-file ${font}@/fonts/${name}")
endforeach()
