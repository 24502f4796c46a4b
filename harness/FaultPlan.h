// The fault plan: every host operation the harness serves, counted and logged
// as it is called, and the faults a test plans on them. It is the one way to
// make the host refuse something:
//
// - the nth call from now (1 = the next) of one operation, or of any
//   operation, answers a chosen code instead of being served;
// - a block that would take the live bytes of "WB Blocks Suite" past a budget
//   is refused with a chosen code;
// - the basic library's two functions are operations like the others: the
//   harness hooks them (basic/WBBasicControl.h), so a test plans a refused
//   object allocation exactly as it plans a refused suite call.
//
// Every planned fault that matches a call counts it; the first that comes due
// answers, and a fault that came due is spent. Operations that return nothing
// (reportProgress, concatTranslation, concatScaling) are counted, logged and
// spend a fault that comes due on them, but cannot fail: they are served anyway.
#pragma once

#include "host/ResultCodes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace harness {

// Operations under the suites' own field names, and the basic library's
// functions under theirs.
enum class Operation : uint8_t {
    // basic suite
    obtainSuite,
    returnSuite,
    // "WB Blocks Suite"
    newBlock,
    disposeBlock,
    // the plug-in framework
    registerSuite,
    pinPlugin,
    unpinPlugin,
    namePlugin,
    registerNotifier,
    enterHostContext,
    leaveHostContext,
    // "ZT User Suite", strings and dialogs
    userCancelled,
    reportProgress,
    showAlert,
    makeUnicodeString,
    disposeUnicodeString,
    lookupIndexedString,
    showAboutBox,
    hostStringSource,
    // "ZT Art Suite", "ZT Art Set Suite"
    createArt,
    removeArt,
    readArtBounds,
    createArtSet,
    removeArtSet,
    loadArtSet,
    // "ZT Path Suite"
    readSegmentCount,
    readSegments,
    readClosed,
    // "ZT Rasterize Suite"
    readArtSetBounds,
    rasterizeArtSet,
    // "ZT Raster Suite"
    readRasterInfo,
    writeRasterInfo,
    readRasterMatrix,
    writeRasterMatrix,
    writeRasterBounds,
    readTile,
    writeTile,
    // "ZT Real Math Suite"
    concatTranslation,
    concatScaling,
    // WBBasic.dll
    WBBasicAllocateBlock,
    WBBasicFreeBlock,
};
constexpr std::size_t kOperationCount = static_cast<std::size_t>(Operation::WBBasicFreeBlock) + 1;

const char* operationName(Operation operation);
// The operation of that name; throws std::invalid_argument for a name the
// harness does not serve, so that a misspelt plan cannot pass unnoticed.
Operation operationNamed(const std::string& name);

class FaultPlan {
public:
    // Counts and logs one call of `operation`; answers the code of a planned
    // fault that comes due on it, or 0.
    ResultCode enter(Operation operation);

    // Makes the nth call from now (1 = the next) of `operation` answer `code`.
    // nth below 1 plans nothing.
    void failCall(Operation operation, int nth, ResultCode code);
    // The same for the nth call of any operation.
    void failAnyCall(int nth, ResultCode code);
    void clearFaults() { faults_.clear(); }
    bool faultsPending() const { return !faults_.empty(); }

    int callCount(Operation operation) const { return counts_[static_cast<std::size_t>(operation)]; }
    const std::vector<Operation>& callLog() const { return log_; }
    // Empties the log; the counts go on.
    void clearCallLog() { log_.clear(); }

    // Refuses a block that would take the live bytes past `bytes`.
    void setAllocationBudget(std::size_t bytes, ResultCode code);
    void clearAllocationBudget() { budget_ = SIZE_MAX; }
    // 0 when `size` more bytes fit beside `liveBytes`; the budget's code otherwise.
    ResultCode admitBytes(std::size_t liveBytes, std::size_t size) const;

private:
    struct Fault {
        bool anyOperation;
        Operation operation;
        int remaining;
        ResultCode code;
    };

    std::array<int, kOperationCount> counts_{};
    std::vector<Operation> log_;
    std::vector<Fault> faults_;
    std::size_t budget_ = SIZE_MAX;
    ResultCode budgetCode_ = kNoMemory;
};

}  // namespace harness
