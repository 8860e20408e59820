// Painting the waterfall's new rows runs on most frames: it must not touch the heap.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "ui/headless.h"
#include "ui/views/waterfall_view.h"

namespace {
std::atomic<long> allocation_count{0};
}

// Counting replacements of the global allocation functions, for this test binary (the
// toolkit allocates through malloc, so they count only our own containers).
void* operator new(std::size_t size) {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
// The replacements pair malloc with free themselves; GCC cannot see that across the pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
#pragma GCC diagnostic pop

namespace velkor {
namespace {

TEST(WaterfallAllocation, PaintingNewRowsAllocatesNothing) {
    test::HeadlessApp headless;
    AppState& app = *headless.app;
    app.pacing.running = false; // only the rows fed below
    int rows_sent = 0;
    app.services.update_texture_rows = [&](TextureId, const RgbaImage&, int, int rows) {
        rows_sent += rows;
    };
    headless.frame();
    headless.frame();
    const WaterfallPicture picture = app.waterfall_picture;
    ASSERT_GT(picture.width, 0);

    std::vector<float> block(3 * 512);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.5f * static_cast<float>(std::sin(0.4 * static_cast<double>(i)));
    for (int round = 0; round < 5; ++round) {
        app.engine->process_block(block);
        const long before = allocation_count.load();
        update_waterfall_texture(app, picture);
        EXPECT_EQ(allocation_count.load() - before, 0) << round;
    }
    EXPECT_GT(rows_sent, 0); // the rows were painted, not skipped
}

} // namespace
} // namespace velkor
