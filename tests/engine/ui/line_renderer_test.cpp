/*
 * Checks the mesh of a line through several points: one quad for each stretch with some length,
 * with width and colour running from the start values to the end values. It also checks the limits
 * on the point list.
 */
#include "engine/ui/line_renderer.h"

#include <gtest/gtest.h>

#include "engine/exception.h"
#include "support/ui_fixture.h"

namespace {

class LineRendererTest : public uitest::UiTest {};

TEST_F(LineRendererTest, OneQuadPerSegmentWithBlendedWidthAndColour) {
    engine::Node* canvas = MakeCanvas();
    engine::Node* node = MakeRect(canvas, "Line", {0, 0}, {0, 0}, {}, {}, {0, 0});  // local = pixels
    auto* line = node->AddComponent<ui::LineRenderer>();
    // A line is no hit target unless asked to be, so it does not block controls beneath it.
    EXPECT_FALSE(line->raycastTarget);
    line->SetPositions({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 10, 0}});
    line->startWidth = 2.0f;
    line->endWidth = 4.0f;
    line->startColor = {1, 0, 0, 1};
    line->endColor = {0, 0, 1, 1};
    const auto parts = line->BuildMesh();
    ASSERT_EQ(parts.size(), 1u);
    const auto& v = parts[0].vertices;
    ASSERT_EQ(v.size(), 2u * 6u);                         // the repeated last point adds nothing
    EXPECT_EQ(v[0].position, engine::Vector3(0, -1, 0));  // start, half of 2 to each side
    EXPECT_EQ(v[1].position, engine::Vector3(0, 1, 0));
    EXPECT_EQ(v[2].position, engine::Vector3(10, 1.5f, 0));  // midway: width 3
    EXPECT_EQ(v[0].color, engine::Color(1, 0, 0, 1));
    // Vertices 6 to 11 form the second quad, and its third vertex lies at the far end, so index 8
    // has the full end colour.
    EXPECT_EQ(v[8].color, engine::Color(0, 0, 1, 1));  // the end of the second segment
    // The middle point is halfway along, so red and blue are both at 0.5.
    EXPECT_EQ(v[2].color, engine::Color(0.5f, 0, 0.5f, 1));
}

TEST_F(LineRendererTest, PointsAreChecked) {
    auto* line = MakeRect(MakeCanvas(), "Line", {0, 0}, {0, 0}, {}, {})->AddComponent<ui::LineRenderer>();
    line->set_positionCount(2);
    // Raising the count creates points at the origin, which can be read before they are set.
    EXPECT_EQ(line->GetPosition(1), engine::Vector3());
    // With two points the valid indices are 0 and 1, so the count itself is already out of range.
    EXPECT_THROW(line->SetPosition(2, {}), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(line->set_positionCount(-1), engine::ArgumentOutOfRangeException);
    line->set_positionCount(1);
    // A single point makes no segment, so there is no mesh part at all, not an empty one.
    EXPECT_TRUE(line->BuildMesh().empty());
}

}  // namespace
