# The project's fonts: the faces fontconfig gives the generic families, their
# metric aliases and the scripts beyond Latin on a Debian system with the
# font packages of scripts/install-deps. The page's program is served these
# files, and a test holds its matching of them to fontconfig's.
set(SORVEL_FONT_FILES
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
  # Chinese, Japanese and Korean (5 MB: the smallest of Debian's faces that
  # cover the unified ideographs, kana and every Hangul syllable).
  /usr/share/fonts/truetype/wqy/wqy-microhei.ttc
  # Devanagari, which the faces above lack.
  /usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf
)
foreach(font ${SORVEL_FONT_FILES})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "${font} is missing: run scripts/install-deps")
  endif()
endforeach()
