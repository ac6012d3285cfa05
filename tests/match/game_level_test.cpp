/*
 * Checks the gizmo outline of the level's mapped area by catching the drawn lines in a sink and
 * measuring their bounds.
 */
#include "match/game_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/gizmos.h"
#include "match/support/match_fixture.h"

namespace {

using namespace matchtest;

class GameLevelTest : public BattleScene {
protected:
    void TearDown() override {
        // The sink holds a reference to a vector local to the test, so it must go before anything
        // else draws.
        engine::Gizmos::SetSink({});
        BattleScene::TearDown();
    }
};

TEST_F(GameLevelTest, OutlinesTheMappedAreaOnTheGroundInYellow) {
    auto* level = MakeNode("Level")->AddComponent<GameLevel>();
    EXPECT_EQ(GameLevel::instance(), level);
    level->offset = {10.0f, -20.0f};
    level->areaSize = {40.0f, 60.0f};
    std::vector<engine::GizmoLine> lines;
    engine::Gizmos::SetSink([&lines](const engine::GizmoLine& line) { lines.push_back(line); });
    level->OnDrawGizmos();
    // A box has twelve edges; with no height they all lie at y = 0.
    ASSERT_EQ(lines.size(), 12u);
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const auto& line : lines) {
        EXPECT_EQ(line.color, engine::Color::yellow());
        for (const engine::Vector3& p : {line.from, line.to}) {
            EXPECT_EQ(p.y, 0.0f);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        }
    }
    // The offset is the centre: x runs 10 ± 20, and z, taken from the second component, -20 ± 30.
    EXPECT_EQ(minX, -10.0f);
    EXPECT_EQ(maxX, 30.0f);
    EXPECT_EQ(minZ, -50.0f);
    EXPECT_EQ(maxZ, 10.0f);
}

}  // namespace
