#include "FaultPlan.h"

#include <iterator>
#include <stdexcept>

namespace harness {

namespace {

struct OperationName {
    Operation operation;
    const char* name;
};

constexpr OperationName kOperationNames[] = {
    {Operation::obtainSuite, "obtainSuite"},
    {Operation::returnSuite, "returnSuite"},
    {Operation::newBlock, "newBlock"},
    {Operation::disposeBlock, "disposeBlock"},
    {Operation::registerSuite, "registerSuite"},
    {Operation::pinPlugin, "pinPlugin"},
    {Operation::unpinPlugin, "unpinPlugin"},
    {Operation::namePlugin, "namePlugin"},
    {Operation::registerNotifier, "registerNotifier"},
    {Operation::enterHostContext, "enterHostContext"},
    {Operation::leaveHostContext, "leaveHostContext"},
    {Operation::userCancelled, "userCancelled"},
    {Operation::reportProgress, "reportProgress"},
    {Operation::showAlert, "showAlert"},
    {Operation::makeUnicodeString, "makeUnicodeString"},
    {Operation::disposeUnicodeString, "disposeUnicodeString"},
    {Operation::lookupIndexedString, "lookupIndexedString"},
    {Operation::showAboutBox, "showAboutBox"},
    {Operation::hostStringSource, "hostStringSource"},
    {Operation::createArt, "createArt"},
    {Operation::removeArt, "removeArt"},
    {Operation::readArtBounds, "readArtBounds"},
    {Operation::createArtSet, "createArtSet"},
    {Operation::removeArtSet, "removeArtSet"},
    {Operation::loadArtSet, "loadArtSet"},
    {Operation::readSegmentCount, "readSegmentCount"},
    {Operation::readSegments, "readSegments"},
    {Operation::readClosed, "readClosed"},
    {Operation::readArtSetBounds, "readArtSetBounds"},
    {Operation::rasterizeArtSet, "rasterizeArtSet"},
    {Operation::readRasterInfo, "readRasterInfo"},
    {Operation::writeRasterInfo, "writeRasterInfo"},
    {Operation::readRasterMatrix, "readRasterMatrix"},
    {Operation::writeRasterMatrix, "writeRasterMatrix"},
    {Operation::writeRasterBounds, "writeRasterBounds"},
    {Operation::readTile, "readTile"},
    {Operation::writeTile, "writeTile"},
    {Operation::concatTranslation, "concatTranslation"},
    {Operation::concatScaling, "concatScaling"},
    {Operation::WBBasicAllocateBlock, "WBBasicAllocateBlock"},
    {Operation::WBBasicFreeBlock, "WBBasicFreeBlock"},
};

// Row n names operation n, so the table is also the lookup by value.
constexpr bool everyOperationInOrder() {
    if (std::size(kOperationNames) != kOperationCount) return false;
    for (std::size_t k = 0; k < kOperationCount; ++k) {
        if (static_cast<std::size_t>(kOperationNames[k].operation) != k) return false;
    }
    return true;
}
static_assert(everyOperationInOrder(), "one row per operation, in the enumeration's order");

}  // namespace

const char* operationName(Operation operation) {
    return kOperationNames[static_cast<std::size_t>(operation)].name;
}

Operation operationNamed(const std::string& name) {
    for (const OperationName& row : kOperationNames) {
        if (name == row.name) return row.operation;
    }
    throw std::invalid_argument("the harness serves no operation named \"" + name + "\"");
}

ResultCode FaultPlan::enter(Operation operation) {
    log_.push_back(operation);
    ++counts_[static_cast<std::size_t>(operation)];
    ResultCode answer = 0;
    for (auto fault = faults_.begin(); fault != faults_.end();) {
        const bool matches = fault->anyOperation || fault->operation == operation;
        if (matches && --fault->remaining == 0) {
            if (answer == 0) answer = fault->code;
            fault = faults_.erase(fault);
        } else {
            ++fault;
        }
    }
    return answer;
}

void FaultPlan::failCall(Operation operation, int nth, ResultCode code) {
    if (nth > 0) faults_.push_back({false, operation, nth, code});
}

void FaultPlan::failAnyCall(int nth, ResultCode code) {
    if (nth > 0) faults_.push_back({true, Operation::obtainSuite, nth, code});
}

void FaultPlan::setAllocationBudget(std::size_t bytes, ResultCode code) {
    budget_ = bytes;
    budgetCode_ = code;
}

ResultCode FaultPlan::admitBytes(std::size_t liveBytes, std::size_t size) const {
    return size > budget_ || liveBytes > budget_ - size ? budgetCode_ : 0;
}

}  // namespace harness
