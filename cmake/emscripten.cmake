# The WebAssembly build, with Debian's emscripten. Its tools are node scripts
# that need Debian's node modules (acorn and others) on NODE_PATH: at
# configure time, set here, and at every link, through the linker launcher.
set(SORVEL_NODE_PATH /usr/share/nodejs CACHE PATH "Debian's node modules, which emscripten's tools need")
set(ENV{NODE_PATH} ${SORVEL_NODE_PATH})
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${SORVEL_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${SORVEL_NODE_PATH})

# The module, the harness and the scene readers throw and catch C++
# exceptions, which emscripten leaves out unless asked. WebAssembly's own
# exception handling (Debian ships its libraries, the "-except" variants)
# rather than emscripten's through JavaScript: with that, every call that may
# unwind went through a JavaScript trampoline, and an art diffusion of 2048
# squared took 414 ms instead of 316. A raster of tens of millions of cells
# needs memory to grow past the initial heap.
# Every source may use the 128-bit lanes, which the sweep needs already: the
# compiler vectorizes the rasterizer's, the readers' and the copies' loops
# too (an art diffusion of 2048 squared 49.5 -> 47.5 ms in node, the same
# bytes).
set(CMAKE_C_FLAGS_INIT "-fwasm-exceptions -msimd128")
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions -msimd128")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB")
