#include "shell/SuiteAcquisition.h"

#include "base/Blocks.h"
#include "base/HostSuites.h"

#include <new>

namespace {

// The suite pointers are typed; the basic suite fills untyped places.
template <class Suite>
const void** placeOf(const Suite*& pointer) {
    return reinterpret_cast<const void**>(&pointer);
}

const SuiteRow frameworkRows[] = {
    {WBAccessSuite::name, WBAccessSuite::version, placeOf(accessSuite)},
    {WBPluginsSuite::name, WBPluginsSuite::version, placeOf(pluginsSuite)},
    {ZTNotifierSuite::name, ZTNotifierSuite::version, placeOf(notifierSuite)},
    {ZTContextSuite::name, ZTContextSuite::version, placeOf(contextSuite)},
    {TUIBasicSuite::name, TUIBasicSuite::version, placeOf(dialogSuite)},
};

const SuiteRow pluginRows[] = {
    {WBBlocksSuite::name, WBBlocksSuite::version, placeOf(blocksSuite)},
    {ZTArtSuite::name, ZTArtSuite::version, placeOf(artSuite)},
    {ZTArtSetSuite::name, ZTArtSetSuite::version, placeOf(artSetSuite)},
    {ZTArtStyleSuite::name, ZTArtStyleSuite::version, placeOf(artStyleSuite)},
    {ZTPathSuite::name, ZTPathSuite::version, placeOf(pathSuite)},
    {ZTPathStyleSuite::name, ZTPathStyleSuite::version, placeOf(pathStyleSuite)},
    {ZTRasterSuite::name, ZTRasterSuite::version, placeOf(rasterSuite)},
    {ZTRasterizeSuite::name, ZTRasterizeSuite::version, placeOf(rasterizeSuite)},
    {ZTRealMathSuite::name, ZTRealMathSuite::version, placeOf(realMathSuite)},
    {ZTUserSuite::name, ZTUserSuite::version, placeOf(userSuite)},
    {ZTUnicodeStringSuite::name, ZTUnicodeStringSuite::version, placeOf(unicodeStringSuite)},
    {WBSuitesSuite::name, WBSuitesSuite::version, placeOf(suitesSuite)},
    {WBInterfaceSuite::name, WBInterfaceSuite::version, placeOf(interfaceSuite)},
    {nullptr, 0, nullptr},
};

ResultCode obtainRow(const SuiteRow& row) {
    if (!row.place) return kNoError;
    ResultCode result = basicServices ? basicServices->obtainSuite(row.name, row.version, row.place) : kCant;
    // A refused suite is not held, whatever the host left in the place, so
    // that a later release never returns it.
    if (result != kNoError) *row.place = nullptr;
    return result;
}

ResultCode returnRow(const SuiteRow& row) {
    if (!row.place || !*row.place) return kNoError;
    ResultCode result = basicServices ? basicServices->returnSuite(row.name, row.version) : kCant;
    if (result == kNoError) *row.place = nullptr;
    return result;
}

const SuiteRow* endRow(const SuiteTables& tables) {
    const SuiteRow* row = tables.plugin;
    while (row->name) ++row;
    return row;
}

bool hasOptionalRows(const SuiteRow* end) { return end->version == kOptionalRowsFollow && end[1].name; }

}  // namespace

const SuiteTables moduleSuiteTables{frameworkRows, 5, pluginRows};

uint16_t suiteUseCount = 0;

ResultCode acquireSuites(const SuiteTables& tables) {
    if (suiteUseCount != 0) {
        ++suiteUseCount;
        return kNoError;
    }
    for (int i = 0; i < tables.frameworkCount; ++i) {
        if (ResultCode result = obtainRow(tables.framework[i])) return result;
    }
    for (const SuiteRow* row = tables.plugin; row->name; ++row) {
        if (ResultCode result = obtainRow(*row)) return result;
    }
    ++suiteUseCount;
    return kNoError;
}

ResultCode releaseSuites(const SuiteTables& tables) {
    if (--suiteUseCount != 0) return kNoError;
    for (int i = 0; i < tables.frameworkCount; ++i) {
        if (ResultCode result = returnRow(tables.framework[i])) return result;
    }
    for (const SuiteRow* row = tables.plugin; row->name; ++row) {
        if (ResultCode result = returnRow(*row)) return result;
    }
    return kNoError;
}

void buildSuiteSet(SuiteSet& set, const SuiteTables& tables) {
    set.optionalCount = 0;
    set.requiredCount = 0;
    set.optionalHeld = 0;
    set.tables = &tables;
    set.error = acquireSuites(tables);
    const SuiteRow* end = endRow(tables);
    set.requiredCount = static_cast<uint16_t>(end - tables.plugin);
    if (hasOptionalRows(end)) {
        const SuiteRow* row = end + 1;
        while (row->name) ++row;
        set.optionalCount = static_cast<uint16_t>(row - (end + 1));
    }
    if (set.error == kNoError) refreshOptionalSuites(set);
}

void refreshOptionalSuites(SuiteSet& set) {
    if (set.optionalHeld == set.optionalCount) return;
    const SuiteRow* optional = endRow(*set.tables) + 1;
    for (int i = 0; i < set.optionalCount && optional[i].place; ++i) {
        const SuiteRow& row = optional[i];
        if (*row.place) continue;
        // A missing optional suite is never an error: it is tried again next time.
        if (obtainRow(row) == kNoError) ++set.optionalHeld;
    }
}

ResultCode releaseSuiteSet(SuiteSet& set) {
    const SuiteTables& tables = *set.tables;
    const uint16_t countBefore = suiteUseCount;
    if (ResultCode result = releaseSuites(tables)) return result;
    if (static_cast<uint16_t>(countBefore - 1) != 0) return kNoError;  // an outer holder remains
    const SuiteRow* end = endRow(tables);
    if (end->version != kOptionalRowsFollow) return kNoError;
    for (const SuiteRow* row = end + 1; row->name && set.optionalHeld > 0; ++row) {
        if (!row->place || !*row->place) continue;
        if (ResultCode result = returnRow(*row)) return result;
        --set.optionalHeld;
    }
    return kNoError;
}

SuiteSet* makeSuiteSet(const SuiteTables& tables) noexcept {
    void* memory = allocObject(sizeof(SuiteSet));
    if (!memory) return nullptr;
    auto* set = new (memory) SuiteSet{};
    buildSuiteSet(*set, tables);
    return set;
}

void destroySuiteSet(SuiteSet* set) noexcept {
    if (!set) return;
    releaseSuiteSet(*set);
    freeObject(set);
}
