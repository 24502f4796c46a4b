# pugixml for the WebAssembly build: Debian ships it only as a Linux library,
# so its sources (of the same version, unpacked by scripts/install-deps) are
# compiled with the rest of the program. Defines what the Debian package's
# configuration defines: the target pugixml::pugixml.
set(SORVEL_PUGIXML_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../../build/sources/pugixml
    CACHE PATH "pugixml's unpacked sources")
if(NOT EXISTS ${SORVEL_PUGIXML_SOURCE}/src/pugixml.cpp)
  message(FATAL_ERROR "pugixml's sources are not in ${SORVEL_PUGIXML_SOURCE}: run scripts/install-deps")
endif()
if(NOT TARGET pugixml::pugixml)
  add_library(sorvel_pugixml STATIC ${SORVEL_PUGIXML_SOURCE}/src/pugixml.cpp)
  target_include_directories(sorvel_pugixml SYSTEM PUBLIC ${SORVEL_PUGIXML_SOURCE}/src)
  add_library(pugixml::pugixml ALIAS sorvel_pugixml)
endif()
set(pugixml_FOUND TRUE)
