// Time of one frame's update without rendering: the demo running, every panel shown.
// Prints the median and the 95th percentile over many frames (figures, not a test).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "ui/headless.h"

int main() {
    velkor::test::HeadlessApp headless;
    for (int i = 0; i < 50; ++i) headless.frame(); // warm up: textures, layout, skimmer
    std::vector<double> milliseconds;
    for (int i = 0; i < 1000; ++i) {
        const auto start = std::chrono::steady_clock::now();
        headless.frame();
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("update without rendering, %zu frames: median %.3f ms, 95th percentile %.3f ms\n",
                milliseconds.size(), milliseconds[milliseconds.size() / 2],
                milliseconds[milliseconds.size() * 95 / 100]);
    return 0;
}
