#include "Progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace sorvel {

void ProgressBar::report(int32_t done, int32_t total) {
    if (!shown_ || total <= 0) return;
    const int percent = static_cast<int>(std::clamp(100.0 * done / total, 0.0, 100.0));
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    constexpr int kWidth = 40;
    const int filled = percent * kWidth / 100;
    const std::string bar = std::string(filled, '#') + std::string(kWidth - filled, ' ');
    std::fprintf(stderr, "\r[%s] %3d%%", bar.c_str(), percent);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::finish() {
    if (!drawn_) return;
    std::fprintf(stderr, "\r%*s\r", 48, "");
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace sorvel
