// What a frame redraws after the last one, from draw lists built by hand: every changed pixel
// inside the damage, and what stayed put outside it.
#include "window/frame_damage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velkor {
namespace {

// Checks the damage rectangles that find_damage reports between successive frames. The tests
// describe a frame as plain rectangles, and the fixture turns them into ImGui draw lists and
// passes them on with the damage state kept from the frame before. The order of draws within a
// test therefore matters: the first sets the baseline and a later one is measured against it.
// Results are judged by counting the damaged pixels inside an area, so the tests don't depend on
// how the damage is split into rectangles.
constexpr int kWidth = 200;
constexpr int kHeight = 100;
// The ids are never dereferenced here. They only have to differ, since find_damage is told which
// one is the atlas.
const ImTextureID kAtlas = reinterpret_cast<ImTextureID>(1);
const ImTextureID kImage = reinterpret_cast<ImTextureID>(2);

// In display units before scaling, with max exclusive. Whole numbers keep covered_pixels and
// area_of in agreement, as the former truncates each corner.
struct Shape {
    ImVec2 min;
    ImVec2 max;
};

// One frame: the main list's shapes, optionally a popup list drawn after it (or before it),
// optionally an image.
struct Scene {
    std::vector<Shape> shapes;
    std::vector<Shape> popup;
    // Has no effect while popup is empty, because draw then leaves that list out.
    bool popup_first = false;
    std::vector<Shape> images;
    float scale = 1.0f;
};

Scene scene_of(std::vector<Shape> shapes, std::vector<Shape> popup = {},
               std::vector<Shape> images = {}) {
    Scene scene;
    scene.shapes = std::move(shapes);
    scene.popup = std::move(popup);
    scene.images = std::move(images);
    return scene;
}

class FrameDamageTest : public ::testing::Test {
protected:
    // The context must exist before draw asks for its shared draw list data.
    FrameDamageTest() { ImGui::CreateContext(); }
    ~FrameDamageTest() override { ImGui::DestroyContext(); }

    // Builds the scene's lists and finds the damage against the last scene given.
    const std::vector<PixelRect>& draw(const Scene& scene) {
        // New lists replace the last frame's, so whatever the comparison needs from that frame has
        // to live in damage_.
        main_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
        popup_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
        fill(*main_, "main", scene.shapes, scene.images);
        fill(*popup_, "popup", scene.popup, {});
        std::vector<ImDrawList*> lists{main_.get()};
        if (!scene.popup.empty())
            lists.insert(scene.popup_first ? lists.begin() : lists.end(), popup_.get());
        ImDrawData data;
        data.Valid = true;
        data.CmdLists = lists.data();
        data.CmdListsCount = static_cast<int>(lists.size());
        data.DisplaySize = ImVec2(kWidth, kHeight);
        data.FramebufferScale = ImVec2(scene.scale, scene.scale);
        // The background is the same for each frame, so damage after the first can come only from
        // the lists, their order or the scale.
        find_damage(damage_, data, FrameBackground{}, kAtlas);
        // This refers to the fixture's own state, which the next draw overwrites; a test that
        // needs the result for longer copies it.
        return damage_.rects;
    }

    static void fill(ImDrawList& list, const char* owner, const std::vector<Shape>& shapes,
                     const std::vector<Shape>& images) {
        list._ResetForNewFrame();
        // The list objects change with each frame, but the name stays the same for the same role.
        list._OwnerName = owner;
        // Set after the reset, which reloads the flags from the shared data. Without anti-aliasing
        // no fringe reaches past a shape's edges.
        list.Flags = ImDrawListFlags_None;
        list.PushClipRect(ImVec2(0, 0), ImVec2(kWidth, kHeight));
        list.PushTextureID(kAtlas);
        for (const Shape& shape : shapes) list.AddRectFilled(shape.min, shape.max, IM_COL32_WHITE);
        // A texture other than the current one makes ImGui start a separate draw command.
        for (const Shape& image : images) list.AddImage(kImage, image.min, image.max);
        list.PopTextureID();
        list.PopClipRect();
    }

    FrameDamage damage_;
    std::unique_ptr<ImDrawList> main_;
    std::unique_ptr<ImDrawList> popup_;
};

long covered_pixels(const std::vector<PixelRect>& rects, const Shape& area) {
    long count = 0;
    for (int y = static_cast<int>(area.min.y); y < static_cast<int>(area.max.y); ++y)
        for (int x = static_cast<int>(area.min.x); x < static_cast<int>(area.max.x); ++x)
            for (const PixelRect& r : rects)
                if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                    ++count;
                    // Rectangles may overlap, so a pixel counts once however many cover it;
                    // otherwise the total could exceed area_of.
                    break;
                }
    return count;
}

long area_of(const Shape& area) {
    return static_cast<long>((area.max.x - area.min.x) * (area.max.y - area.min.y));
}

const Shape kLeft{{10, 10}, {40, 40}};
const Shape kRight{{150, 50}, {190, 90}};
// kRight moved 10 left and 5 down. The two overlap, and each covers 40 x 40 = 1600 pixels.
const Shape kRightMoved{{140, 55}, {180, 95}};
const Shape kMiddle{{80, 20}, {120, 60}};

TEST_F(FrameDamageTest, FirstFrameIsWholeAndAnUnchangedOneIsNothing) {
    const Scene scene = scene_of({kLeft, kRight});
    EXPECT_EQ(covered_pixels(draw(scene), {{0, 0}, {kWidth, kHeight}}), kWidth * kHeight);
    EXPECT_TRUE(draw(scene).empty());
}

TEST_F(FrameDamageTest, MovedShapeDamagesWhereItWasAndIsButNotTheShapeThatStayed) {
    draw(scene_of({kLeft, kRight}));
    const std::vector<PixelRect> rects = draw(scene_of({kLeft, kRightMoved}));
    // Full coverage is required of the old and new places, yet extra damage around them is
    // tolerated as long as it stays off kLeft.
    EXPECT_EQ(covered_pixels(rects, kRight), area_of(kRight));
    EXPECT_EQ(covered_pixels(rects, kRightMoved), area_of(kRightMoved));
    EXPECT_EQ(covered_pixels(rects, kLeft), 0);
}

TEST_F(FrameDamageTest, ListThatComesOrGoesDamagesItsArea) {
    draw(scene_of({kLeft}));
    const Scene with_popup = scene_of({kLeft}, {kMiddle});
    const std::vector<PixelRect> opened = draw(with_popup);
    EXPECT_EQ(covered_pixels(opened, kMiddle), area_of(kMiddle));
    EXPECT_EQ(covered_pixels(opened, kLeft), 0);
    const std::vector<PixelRect> closed = draw(scene_of({kLeft}));
    EXPECT_EQ(covered_pixels(closed, kMiddle), area_of(kMiddle));
    EXPECT_EQ(covered_pixels(closed, kLeft), 0);
}

TEST_F(FrameDamageTest, ListsInAnotherOrderRedrawEverything) {
    draw(scene_of({kLeft}, {kMiddle}));
    Scene reordered = scene_of({kLeft}, {kMiddle});
    reordered.popup_first = true;
    EXPECT_EQ(covered_pixels(draw(reordered), {{0, 0}, {kWidth, kHeight}}), kWidth * kHeight);
}

TEST_F(FrameDamageTest, ImageIsRedrawnEveryFrameSinceItsPixelsMayChange) {
    const Scene scene = scene_of({kLeft}, {}, {kRight});
    draw(scene);
    const std::vector<PixelRect> rects = draw(scene);
    EXPECT_EQ(covered_pixels(rects, kRight), area_of(kRight));
    EXPECT_EQ(covered_pixels(rects, kLeft), 0);
}

TEST_F(FrameDamageTest, ScaledFramebufferDamagesScaledPixels) {
    Scene scene = scene_of({kLeft, kRight});
    scene.scale = 2.0f;
    draw(scene); // a new size: whole
    scene.shapes = {kLeft, kRightMoved};
    const std::vector<PixelRect> rects = draw(scene);
    // The shapes stay in display units and only the framebuffer scale grows: 140..180 by 55..95
    // becomes 280..360 by 110..190, or 6400 pixels.
    const Shape moved_in_pixels{{kRightMoved.min.x * 2, kRightMoved.min.y * 2},
                                {kRightMoved.max.x * 2, kRightMoved.max.y * 2}};
    EXPECT_EQ(covered_pixels(rects, moved_in_pixels), area_of(moved_in_pixels));
    EXPECT_EQ(covered_pixels(rects, {{kLeft.min.x * 2, kLeft.min.y * 2}, {80, 80}}), 0);
}

} // namespace
} // namespace velkor
