// "ZT User Suite": cancel polls and progress reports, recorded for tests.
#include "Host.h"
#include "suites/Suites.h"

namespace harness {

namespace {

int32_t userCancelled() {
    if (Host::current().enter("userCancelled") != 0) return 0;
    return Host::current().nextCancelAnswer();
}

void reportProgress(int32_t done, int32_t total) {
    Host::current().enter("reportProgress");
    Host::current().recordProgress(done, total);
}

ZTUserSuite makeTable() {
    ZTUserSuite table{};
    table.userCancelled = &userCancelled;
    table.reportProgress = &reportProgress;
    return table;
}

}  // namespace

const ZTUserSuite& userSuiteTable() {
    static const ZTUserSuite table = makeTable();
    return table;
}

}  // namespace harness
