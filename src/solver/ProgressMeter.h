// Progress and cancel state carried through a solve. While `counting` is set
// work is only estimated and the host is never polled; once cleared, work is
// done and the host is asked about cancelling after every sweep.
#pragma once

#include <cstdint>

struct ProgressMeter {
    int32_t workEstimate = 0;  // cell updates expected; saturates at 2147483647
    int32_t workDone = 0;      // cell updates done; saturates at 2147483647
    int32_t cancelled = 0;     // 1 once the host asked to stop; never cleared
    int32_t counting = 1;

    // Returns `cancelled`; asks the host's userCancelled only when not counting
    // and not cancelled yet.
    int32_t pollCancel();
    // Reports (workDone, workEstimate) to the host once the estimate exceeds 40000.
    void showProgress() const;
    // Adds to the estimate while counting, else to the work done; both saturate.
    void addWork(int64_t amount);
};
