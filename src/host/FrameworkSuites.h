// The host's plug-in framework and user-interface suites, as far as this
// module uses them. Each operation sits at its place (#n) in its suite's
// table; the places between are reserved.
#pragma once

#include <sorvel/HostTypes.h>
#include "host/SuiteTable.h"

#include <cstddef>

using HostAccessHandle = struct HostAccessObject*;
using HostSuiteRef = struct HostSuiteObject*;
using HostNotifierHandle = struct HostNotifierObject*;
using HostContext = struct HostContextObject*;
using HostUnicodeStringRef = struct HostUnicodeStringObject*;
using HostStringSource = void*;  // a plug-in handle or the host's own string source

struct WBBlocksSuite {
    static constexpr const char* name = "WB Blocks Suite";
    static constexpr int32_t version = 2;
    ResultCode (*newBlock)(std::size_t size, const char* label, void** block);  // #1
    ResultCode (*disposeBlock)(void* block);                                    // #2
};

struct WBSuitesSuite {
    static constexpr const char* name = "WB Suites Suite";
    static constexpr int32_t version = 2;
    ReservedEntry reserved1To2[2];
    // #3: publishes a suite of the plug-in's; `procs` is the address of its function table.
    ResultCode (*registerSuite)(void* unused, PluginHandle plugin, const char* suiteName, int32_t apiVersion,
                                int32_t internalVersion, const void* procs, HostSuiteRef* suite);
};

struct WBAccessSuite {
    static constexpr const char* name = "WB Access Suite";
    static constexpr int32_t version = 3;
    ResultCode (*pinPlugin)(PluginHandle plugin, HostAccessHandle* access);  // #1
    ResultCode (*unpinPlugin)(HostAccessHandle access);                      // #2
};

struct WBPluginsSuite {
    static constexpr const char* name = "WB Plug-ins Suite";
    static constexpr int32_t version = 4;
    ReservedEntry reserved1To23[23];
    ResultCode (*namePlugin)(PluginHandle plugin, const char* pluginName);  // #24
};

struct WBInterfaceSuite {  // held only
    static constexpr const char* name = "WB Interface Suite";
    static constexpr int32_t version = 2;
    ReservedEntry reserved1;
};

struct ZTNotifierSuite {
    static constexpr const char* name = "ZT Notifier Suite";
    static constexpr int32_t version = 3;
    // #1: asks the host to send notifications of `type` to the plug-in.
    ResultCode (*registerNotifier)(PluginHandle plugin, const char* notifierName, const char* type,
                                   HostNotifierHandle* notifier);
};

struct ZTContextSuite {
    static constexpr const char* name = "ZT Context Suite";
    static constexpr int32_t version = 6;
    ReservedEntry reserved1;
    ResultCode (*enterHostContext)(PluginHandle plugin, HostContext* context);  // #2
    ResultCode (*leaveHostContext)(HostContext context);                        // #3
};

struct ZTUserSuite {
    static constexpr const char* name = "ZT User Suite";
    static constexpr int32_t version = 10;
    int32_t (*userCancelled)();                           // #1: non-zero when the user asked to stop
    void (*reportProgress)(int32_t done, int32_t total);  // #2
    ReservedEntry reserved3To43[41];
    ResultCode (*showAlert)(HostUnicodeStringRef text);  // #44
};

struct ZTUnicodeStringSuite {
    static constexpr const char* name = "ZT Unicode String Suite";
    static constexpr int32_t version = 7;
    // #1: makes a host string from `byteCount` bytes in the encoding `encoding` (0 here).
    ResultCode (*makeUnicodeString)(HostUnicodeStringRef* string, const char* bytes, std::size_t byteCount,
                                    int32_t encoding);
    ReservedEntry reserved2To3[2];
    ResultCode (*disposeUnicodeString)(HostUnicodeStringRef* string);  // #4
};

struct TUIBasicSuite {  // the dialog suite
    static constexpr const char* name = "TUI Basic Suite";
    static constexpr int32_t version = 12;
    // #1: entry `index` of string list `listId`; a non-zero result or an empty text means none.
    ResultCode (*lookupIndexedString)(HostStringSource source, int32_t listId, int32_t index, char* buffer,
                                      int32_t bufferSize);
    ReservedEntry reserved2To20[19];
    ResultCode (*showAboutBox)(PluginHandle plugin, const char* first, const char* second);  // #21
};

struct LexonHostInitSuite {
    static constexpr const char* name = "Lexon Host Init Suite";
    static constexpr int32_t version = 1;
    HostStringSource (*hostStringSource)();  // #1: where the host's own string lists are found
};

static_assert(offsetof(WBBlocksSuite, newBlock) == suitePlace(1));
static_assert(offsetof(WBBlocksSuite, disposeBlock) == suitePlace(2));
static_assert(offsetof(WBSuitesSuite, registerSuite) == suitePlace(3));
static_assert(offsetof(WBAccessSuite, pinPlugin) == suitePlace(1));
static_assert(offsetof(WBAccessSuite, unpinPlugin) == suitePlace(2));
static_assert(offsetof(WBPluginsSuite, namePlugin) == suitePlace(24));
static_assert(offsetof(ZTNotifierSuite, registerNotifier) == suitePlace(1));
static_assert(offsetof(ZTContextSuite, enterHostContext) == suitePlace(2));
static_assert(offsetof(ZTContextSuite, leaveHostContext) == suitePlace(3));
static_assert(offsetof(ZTUserSuite, userCancelled) == suitePlace(1));
static_assert(offsetof(ZTUserSuite, reportProgress) == suitePlace(2));
static_assert(offsetof(ZTUserSuite, showAlert) == suitePlace(44));
static_assert(offsetof(ZTUnicodeStringSuite, makeUnicodeString) == suitePlace(1));
static_assert(offsetof(ZTUnicodeStringSuite, disposeUnicodeString) == suitePlace(4));
static_assert(offsetof(TUIBasicSuite, lookupIndexedString) == suitePlace(1));
static_assert(offsetof(TUIBasicSuite, showAboutBox) == suitePlace(21));
static_assert(offsetof(LexonHostInitSuite, hostStringSource) == suitePlace(1));
