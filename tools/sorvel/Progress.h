// A progress bar on standard error, fed by the host's progress reports.
#pragma once

#include <cstdint>

namespace sorvel {

class ProgressBar {
public:
    // Draws nothing unless `shown` (standard error is a terminal).
    explicit ProgressBar(bool shown) : shown_(shown) {}
    ~ProgressBar() { finish(); }
    void report(int32_t done, int32_t total);
    // Clears the bar's line, once.
    void finish();

private:
    bool shown_;
    bool drawn_ = false;
    int lastPercent_ = -1;
};

}  // namespace sorvel
