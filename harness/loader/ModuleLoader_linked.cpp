// A module linked into the program itself, as in the WebAssembly build: no
// file is opened. The module's entry point is compiled into the program
// under the name below (its build sets SORVEL_ENTRY_NAME to it, beside the
// program's own main), and the loader hands it out as the library's `main`,
// so that everything above the loader runs as with a module file.
#include "loader/ModuleLoader.h"

#include <cstring>

extern "C" ResultCode sorvelLinkedEntry(const char* caller, const char* selector,
                                        HostMessage* message) __asm__("sorvel_linked_main");

namespace harness {

namespace {

// The one library there is: the program. Its address is the handle.
char linkedModule = 0;

}  // namespace

// The program's files live in its own file system, rooted at /.
std::string executableFolder() { return "/"; }

// Every path names the linked module: the program holds one.
void* openLibrary(const std::string&, std::string&) { return &linkedModule; }

void* findSymbol(void* library, const char* name) {
    if (library != &linkedModule || std::strcmp(name, "main") != 0) return nullptr;
    return reinterpret_cast<void*>(&sorvelLinkedEntry);
}

void closeLibrary(void*) {}

// A linked module carries no string resources.
std::string libraryString(void*, int) { return std::string(); }

}  // namespace harness
