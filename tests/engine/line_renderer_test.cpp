/*
 * Exercises LineRenderer as a resizable list of points, first through its setters and then through
 * ReadFields filling a component from JSON. Each test makes its own node, so no points carry over
 * from one to the other.
 */
#include "engine/line_renderer.h"

#include <gtest/gtest.h>

#include "engine/exception.h"
#include "engine/serializer.h"
#include "support/engine_fixture.h"

namespace {

using engine::LineRenderer;
using engine::Vector3;

class LineRendererTest : public enginetest::EngineTest {};

TEST_F(LineRendererTest, PointsGrowShrinkAndRefuseBadIndexes) {
    auto* line = engine::Node::Create("beam")->AddComponent<LineRenderer>();
    EXPECT_EQ(line->positionCount(), 0);
    line->set_positionCount(2);
    // Only index 1 is written, so the check of index 0 shows that a new point starts at zero.
    line->SetPosition(1, Vector3(0, 0, 5));
    EXPECT_EQ(line->GetPosition(0), Vector3(0, 0, 0));
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 0, 5));
    line->set_positionCount(3);
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 0, 5));
    // This leaves 0 as the sole valid index: 1 is the first past the end, and 2 was valid until
    // now.
    line->set_positionCount(1);
    for (int bad : {-1, 1, 2}) {
        EXPECT_THROW(line->GetPosition(bad), engine::ArgumentOutOfRangeException) << bad;
        EXPECT_THROW(line->SetPosition(bad, Vector3(1, 1, 1)), engine::ArgumentOutOfRangeException) << bad;
    }
    EXPECT_THROW(line->set_positionCount(-1), engine::ArgumentOutOfRangeException);
    // The refused count must leave the old one in place.
    EXPECT_EQ(line->positionCount(), 1);
}

TEST_F(LineRendererTest, AuthoredFieldsLoad) {
    auto* line = engine::Node::Create("beam")->AddComponent<LineRenderer>();
    const auto data = nlohmann::json::parse(
        R"({"positions": [[0, 0, 0], [0, 0, 8]], "useWorldSpace": false, "startWidth": 0.25, "endWidth": 0.5})");
    engine::ReadFields(*line, data, "beam", "");
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 0, 8));
    EXPECT_FALSE(line->useWorldSpace);
    EXPECT_EQ(line->startWidth, 0.25f);
    EXPECT_EQ(line->endWidth, 0.5f);
}

}  // namespace
