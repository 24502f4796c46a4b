// The record the host passes with every call of the module's entry point.
#pragma once

#include <sorvel/HostTypes.h>

#include <cstddef>

struct BasicSuite;

// Read at fixed offsets: 64-bit pointers, little-endian.
struct HostMessage {
    void* hostPrivate;                // 0: not read
    PluginHandle pluginHandle;        // 8: this plug-in inside the host
    void* pluginData;                 // 16: kept by the host between calls; holds the plug-in object
    const BasicSuite* basicServices;  // 24: obtain and return suites
};

// Messages whose caller is "ZT Notifier" carry the notifier's type as well.
struct NotifierMessage {
    HostMessage base;
    void* notifier;            // 32: the host's notifier reference, not read
    const char* notifierType;  // 40: NUL-terminated type text
};

// The host's offsets, with 64-bit pointers. A program of 32-bit pointers (the
// WebAssembly build) links the module and the host together, so both sides
// share its one layout.
static_assert(sizeof(void*) != 8 || offsetof(HostMessage, pluginHandle) == 8);
static_assert(sizeof(void*) != 8 || offsetof(HostMessage, pluginData) == 16);
static_assert(sizeof(void*) != 8 || offsetof(HostMessage, basicServices) == 24);
static_assert(sizeof(void*) != 8 || sizeof(HostMessage) == 32);
static_assert(sizeof(void*) != 8 || offsetof(NotifierMessage, notifierType) == 40);
