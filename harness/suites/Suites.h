// The harness's tables of the host suites and the one list of the suites it serves.
//
// Each table sits in the file of its family, every operation of it a
// trampoline of one line through hostCall (HostCall.h) into the part that
// serves it. No place of a served table is null: an operation the harness
// cannot serve yet answers kNotServed, and a reserved place (type
// ReservedEntry) holds reservedPlace, which does nothing.
#pragma once

#include "host/ArtSuites.h"
#include "host/BasicSuite.h"
#include "host/FrameworkSuites.h"

#include <cstddef>
#include <cstdint>

namespace harness {

struct ServedSuite {
    const char* name;
    int32_t version;
    const void* table;
};

struct ServedSuiteList {
    const ServedSuite* first;
    std::size_t count;
    const ServedSuite* begin() const { return first; }
    const ServedSuite* end() const { return first + count; }
};

// Every suite a module can obtain from the harness, with its version and table.
ServedSuiteList servedSuites();

extern const BasicSuite basicSuiteTable;
extern const WBBlocksSuite blocksSuiteTable;
extern const ZTUserSuite userSuiteTable;
extern const WBSuitesSuite suitesSuiteTable;
extern const WBAccessSuite accessSuiteTable;
extern const WBPluginsSuite pluginsSuiteTable;
extern const WBInterfaceSuite interfaceSuiteTable;
extern const ZTNotifierSuite notifierSuiteTable;
extern const ZTContextSuite contextSuiteTable;
extern const ZTUnicodeStringSuite unicodeStringSuiteTable;
extern const TUIBasicSuite dialogSuiteTable;
extern const LexonHostInitSuite hostInitSuiteTable;
extern const ZTArtSuite artSuiteTable;
extern const ZTPathSuite pathSuiteTable;
extern const ZTRasterSuite rasterSuiteTable;
extern const ZTRealMathSuite realMathSuiteTable;
extern const ZTArtSetSuite artSetSuiteTable;
extern const ZTRasterizeSuite rasterizeSuiteTable;
extern const ZTArtStyleSuite artStyleSuiteTable;
extern const ZTPathStyleSuite pathStyleSuiteTable;

// The hook the Host installs in the basic library (basic/WBBasicControl.h):
// its two functions enter the fault plan like every suite operation.
ResultCode basicLibraryCall(int32_t call);

// What a reserved place does: nothing.
void reservedPlace();
inline void reserve(ReservedEntry& place) { place = &reservedPlace; }
template <std::size_t N>
void reserve(ReservedEntry (&places)[N]) {
    for (ReservedEntry& place : places) place = &reservedPlace;
}

}  // namespace harness
