// Painting the waterfall's new rows runs on most frames: it must not touch the heap.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "allocation_counter.h"
#include "ui/headless.h"
#include "ui/views/waterfall_view.h"

namespace velkor {
namespace {

TEST(WaterfallAllocation, PaintingNewRowsAllocatesNothing) {
    test::HeadlessApp headless;
    AppState& app = *headless.app;
    app.pacing.running = false; // only the rows fed below
    int rows_sent = 0;
    app.services.textures.update_rows = [&](TextureId, const RgbaImage&, int, int rows) {
        rows_sent += rows;
    };
    headless.frame();
    headless.frame();
    WaterfallState& waterfall = headless.ui.waterfall;
    const WaterfallPicture picture = waterfall.picture;
    ASSERT_GT(picture.width, 0);

    std::vector<float> block(3 * 512);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.5f * static_cast<float>(std::sin(0.4 * static_cast<double>(i)));
    for (int round = 0; round < 5; ++round) {
        app.engine->process_block(block);
        const long before = test::allocations_so_far();
        update_waterfall_texture(waterfall, app.engine->spectrum(), waterfall.colours,
                                 app.services.textures, picture);
        EXPECT_EQ(test::allocations_so_far() - before, 0) << round;
    }
    EXPECT_GT(rows_sent, 0); // the rows were painted, not skipped
}

} // namespace
} // namespace velkor
