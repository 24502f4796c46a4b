// "ZT User Suite": cancel polls, progress reports and alerts, recorded for tests.
#include "HostCall.h"
#include "suites/Suites.h"
#include "suites/UserHooks.h"

namespace harness {

namespace {

// A planned fault answers "not cancelled".
int32_t userCancelled() {
    return hostCallValue(Operation::userCancelled, int32_t{0}, [](Host& host) {
        const int32_t planned = host.nextCancelAnswer();
        const UserHooks* hooks = ScopedUserHooks::current();
        const bool asked = hooks && hooks->cancelRequested && hooks->cancelRequested();
        return planned != 0 || asked ? int32_t{1} : int32_t{0};
    });
}

void reportProgress(int32_t done, int32_t total) {
    hostCallVoid(Operation::reportProgress, [&](Host& host) {
        host.recordProgress(done, total);
        const UserHooks* hooks = ScopedUserHooks::current();
        if (hooks && hooks->progress) hooks->progress(done, total);
    });
}

ResultCode showAlert(HostUnicodeStringRef text) {
    return hostCall(Operation::showAlert, [&](Host& host) { return host.showAlert(text); });
}

}  // namespace

const ZTUserSuite userSuiteTable = [] {
    ZTUserSuite table{};
    table.userCancelled = &userCancelled;
    table.reportProgress = &reportProgress;
    reserve(table.reserved3To43);
    table.showAlert = &showAlert;
    return table;
}();

}  // namespace harness
