# nlohmann-json for the WebAssembly build: the header of the Debian package,
# reached after emscripten's own headers (-idirafter) so that the Linux C
# library's headers beside it never shadow emscripten's.
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(sorvel_nlohmann_json INTERFACE)
  target_compile_options(sorvel_nlohmann_json INTERFACE -idirafter /usr/include)
  add_library(nlohmann_json::nlohmann_json ALIAS sorvel_nlohmann_json)
endif()
set(nlohmann_json_FOUND TRUE)
