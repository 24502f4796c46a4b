// The module's one exported symbol. The function is defined under another
// name and given the symbol name "main" by an assembler label, because the
// compiler treats a function defined as main specially (start-up hooks,
// warnings). Everything else in the module has hidden visibility.
#include "shell/SorvelPlugin.h"

// SORVEL_ENTRY is set by the build: the platform's way of exporting a symbol.
#ifndef SORVEL_ENTRY
#define SORVEL_ENTRY __attribute__((visibility("default")))
#endif
// The symbol's name: "main" in the module file. A program that links the
// module in beside its own main (the WebAssembly build) names it otherwise.
#ifndef SORVEL_ENTRY_NAME
#define SORVEL_ENTRY_NAME "main"
#endif

extern "C" SORVEL_ENTRY ResultCode sorvelMain(const char* caller, const char* selector,
                                              HostMessage* message) __asm__(SORVEL_ENTRY_NAME);

ResultCode sorvelMain(const char* caller, const char* selector, HostMessage* message) {
    return handleMessage(caller, selector, message);
}
