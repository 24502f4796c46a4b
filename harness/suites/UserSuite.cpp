// "ZT User Suite": cancel polls, progress reports and alerts, recorded for tests.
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

// The alert is captured as the text of its string.
ResultCode showAlert(HostUnicodeStringRef text) {
    if (ResultCode fault = Host::current().enter("showAlert")) return fault;
    std::string shown;
    if (!Host::current().unicodeText(text, shown)) return kUnknownReference;
    Host::current().recordAlert(shown);
    return 0;
}

ZTUserSuite makeTable() {
    ZTUserSuite table{};
    table.userCancelled = &userCancelled;
    table.reportProgress = &reportProgress;
    table.showAlert = &showAlert;
    return table;
}

}  // namespace

const ZTUserSuite& userSuiteTable() {
    static const ZTUserSuite table = makeTable();
    return table;
}

}  // namespace harness
