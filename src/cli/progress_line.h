// A percentage on standard error for the long-running commands, redrawn only when it changes.
#pragma once

#include <cstdio>

namespace velkor::cli {

struct ProgressLine {
    const char* label = "decoding...";
    int shown = -1;
    void update(double fraction) {
        const int percent = static_cast<int>(fraction * 100.0);
        if (percent == shown) return;
        shown = percent;
        std::fprintf(stderr, "\r%s %3d%%", label, percent);
        std::fflush(stderr);
    }
    void clear() const {
        if (shown >= 0) std::fputs("\r                    \r", stderr);
    }
};

} // namespace velkor::cli
