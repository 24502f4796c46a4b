// Acquisition of the host suites: two tables of rows obtained in one pass
// into the module-wide suite pointers, nested by a use count, and returned in
// the order they were obtained.
#pragma once

#include <sorvel/HostTypes.h>
#include "base/Failure.h"

#include <cstdint>

struct SuiteRow {
    const char* name;    // null ends a run of rows
    int32_t version;     // in the end row of the required rows, 'OPTS' announces optional rows
    const void** place;  // receives the suite pointer; a null place is skipped
};

constexpr int32_t kOptionalRowsFollow = fourCharCode("OPTS");

// The two tables walked together: a counted run of framework rows, and the
// plug-in rows (required rows, an end row, optional rows when it says so).
struct SuiteTables {
    const SuiteRow* framework;
    int frameworkCount;
    const SuiteRow* plugin;
};

// The module's own tables: 5 framework rows and 13 required plug-in rows.
extern const SuiteTables moduleSuiteTables;

// Nesting count of acquisitions; only the outermost release returns suites.
extern uint16_t suiteUseCount;

// Obtains every required suite (nested); the first failing row's code is
// returned and the rows before it stay held.
ResultCode acquireSuites(const SuiteTables& tables = moduleSuiteTables);
// Gives back one use; the last use returns the suites in obtaining order.
ResultCode releaseSuites(const SuiteTables& tables = moduleSuiteTables);

// How a plug-in object holds its suites. Lives in object memory.
struct SuiteSet {
    ResultCode error;        // outcome of the acquisition made when it was built
    uint16_t optionalCount;  // optional rows in the table
    uint16_t requiredCount;  // required plug-in rows
    uint16_t optionalHeld;   // optional suites now held
    const SuiteTables* tables;
};

// Counts the rows, acquires, and obtains the optional suites; the outcome is in `error`.
void buildSuiteSet(SuiteSet& set, const SuiteTables& tables = moduleSuiteTables);
// Releases the suites and the optional suites the set holds; the block is the caller's.
ResultCode releaseSuiteSet(SuiteSet& set);
// Tries again every optional suite that is not held.
void refreshOptionalSuites(SuiteSet& set);

// A SuiteSet in object memory, built; null when no memory can be had.
SuiteSet* makeSuiteSet(const SuiteTables& tables = moduleSuiteTables) noexcept;
// Releases the set and frees its block; ignores null. The release's result is dropped.
void destroySuiteSet(SuiteSet* set) noexcept;
