/*
 * Checks the factor by which a canvas is scaled to the screen, and that an anchored control keeps
 * its scaled distance from the corner. One parameterised test runs over several screen sizes with
 * a fixed reference resolution; a plain test covers writes that are out of range.
 */
#include "engine/ui/canvas_scaler.h"

#include <gtest/gtest.h>

#include "engine/exception.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect.h"
#include "support/ui_fixture.h"

namespace {

using engine::Vector2;

// `match` weighs the two ratios of screen to reference: 0 follows the width, 1 the height. `scale`
// is the expected factor.
struct ScreenCase {
    const char* name;
    int width, height;
    float match;
    float scale;
};

class CanvasScaling : public uitest::UiTest, public ::testing::WithParamInterface<ScreenCase> {};

// Reference 1280 x 720; a button anchored to the bottom-right corner 20 units in, 100 x 50.
TEST_P(CanvasScaling, ScalesTheCanvasAndKeepsAnchoredControlsInPlace) {
    const ScreenCase& c = GetParam();
    engine::Screen::SetResolution(c.width, c.height);
    engine::Node* root = MakeCanvas();
    auto* scaler = root->AddComponent<ui::CanvasScaler>();
    scaler->set_uiScaleMode(ui::ScaleMode::ScaleWithScreenSize);
    scaler->set_referenceResolution({1280, 720});
    scaler->set_matchWidthOrHeight(c.match);
    // For 2340 x 1080 the ratios are 2340 / 1280 = 1.828125 and 1080 / 720 = 1.5. At match 0.5
    // they combine as a geometric mean: 1920 x 720 gives sqrt(1.5 * 1) = 1.2247.
    EXPECT_NEAR(scaler->scaleFactor(), c.scale, 1e-4f);
    const ui::Canvas* canvas = root->GetComponent<ui::Canvas>();
    // The canvas is measured in its own units: 2340 pixels at a factor of 1.5 are 1560 units.
    EXPECT_NEAR(canvas->size().x, c.width / c.scale, 1e-2f);
    EXPECT_NEAR(canvas->size().y, c.height / c.scale, 1e-2f);
    EXPECT_EQ(canvas->pixelRect(),
              engine::Rect(0, 0, static_cast<float>(c.width), static_cast<float>(c.height)));

    // Anchor and pivot are both the bottom-right corner, so the offset (-20, 20) places exactly
    // that corner of the button.
    engine::Node* button = MakeRect(root, "Button", {1, 0}, {1, 0}, {-20, 20}, {100, 50}, {1, 0});
    const auto corners = button->GetComponent<ui::Rect>()->GetWorldCorners();
    // Canvas-world of a screen canvas is pixels: the corner sits 20 units (scaled) from the edge.
    EXPECT_NEAR(corners[3].x, c.width - 20 * c.scale, 1e-2f);
    // Corner 3 is the bottom-right and corner 1 the top-left, so the differences below are minus
    // the width and plus the height, both scaled.
    EXPECT_NEAR(corners[3].y, 20 * c.scale, 1e-2f);
    EXPECT_NEAR(corners[1].x - corners[3].x, -100 * c.scale, 1e-2f);
    EXPECT_NEAR(corners[1].y - corners[3].y, 50 * c.scale, 1e-2f);
}

// The last argument names each run after its case, so the names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Screens, CanvasScaling,
                         ::testing::Values(ScreenCase{"reference", 1280, 720, 0.0f, 1.0f},
                                           ScreenCase{"double_width_match_width", 2560, 1440, 0.0f, 2.0f},
                                           ScreenCase{"wide_match_height", 2340, 1080, 1.0f, 1.5f},
                                           ScreenCase{"wide_match_width", 2340, 1080, 0.0f, 1.828125f},
                                           ScreenCase{"wide_half_match", 1920, 720, 0.5f, 1.2247449f},
                                           ScreenCase{"small_phone", 640, 360, 1.0f, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

using ScalerTest = uitest::UiTest;

TEST_F(ScalerTest, ScalerWritesAreClampedAndChecked) {
    ui::CanvasScaler* s = MakeCanvas()->AddComponent<ui::CanvasScaler>();
    // Values beyond the range end at its limit, 3 becoming 1, while NaN falls back to 0.
    s->set_matchWidthOrHeight(3.0f);
    EXPECT_EQ(s->matchWidthOrHeight(), 1.0f);
    s->set_matchWidthOrHeight(NAN);
    EXPECT_EQ(s->matchWidthOrHeight(), 0.0f);
    // No scale mode is set here, so the factor read is the constant one; 0 is raised to 0.01,
    // which keeps divisions by it finite.
    s->set_constantScaleFactor(0.0f);
    EXPECT_EQ(s->scaleFactor(), 0.01f);
    // A resolution is refused outright when a side is 0 or NaN, and both failed writes leave the
    // default of 800 x 600 in place.
    EXPECT_THROW(s->set_referenceResolution({0, 720}), engine::ArgumentException);
    EXPECT_THROW(s->set_referenceResolution({1280, NAN}), engine::ArgumentException);
    EXPECT_EQ(s->referenceResolution(), Vector2(800, 600));
}

}  // namespace
