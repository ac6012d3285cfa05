/*
 * Variables named "GameVT.…" are read and written through catalog accessors, and the results are
 * compared with the table behind them. The first access to an instance variable creates the table
 * as a component on a node in the kept-objects scene, so it outlives scene unloads. Clearing it or
 * destroying its node discards the values, and the next access starts a fresh table. The clock
 * variables are static and need no table at all.
 */
#include "variables/game_vt.h"

#include <gtest/gtest.h>

#include "core/logic_time.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/scene.h"
#include "engine/serializer.h"
#include "variables/value_source_types.h"
#include "variables/value_sources.h"
#include "variables/variable_catalog.h"
#include "variables/variable_index.h"

namespace {

std::shared_ptr<Variable<>> Accessor(const char* path) {
    return VariableCatalog::Instance().Create(VariableTypeInfo::GetVariableType(path));
}

class GameVTTest : public ::testing::Test {
protected:
    // The table survives scene changes, so clearing it on both sides of a test keeps one test's
    // values from reaching the next.
    void SetUp() override { GameVT::Clear(); }
    void TearDown() override { GameVT::Clear(); }
};

TEST_F(GameVTTest, FirstReadCreatesTheTableKeptAcrossLoads) {
    EXPECT_EQ(engine::Node::FindInScenes("GameVT"), nullptr);
    Struct<float>::Ref score(Accessor("GameVT.team1Score"));
    EXPECT_EQ(score.GetValue(nullptr), 0.0f);
    engine::Node* node = engine::Node::FindInScenes("GameVT");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->scene(), &engine::SceneManager::KeptObjectsScene());
    EXPECT_EQ(GameVT::instance(), node->GetComponent<GameVT>());
    score.SetValue(nullptr, 12.5f);
    GameVT* table = GameVT::instance();
    // Unloading the scene that was active keeps the table and its values.
    engine::SceneManager::UnloadScene(engine::SceneManager::GetActiveScene());
    EXPECT_EQ(GameVT::instance(), table);
    EXPECT_EQ(score.GetValue(nullptr), 12.5f);
}

TEST_F(GameVTTest, ACapturePointUnloadedWithItsSceneReadsAsNone) {
    Class<engine::Object*>::Ref point(Accessor("GameVT.controlPoint0"));
    Class<engine::Object*>::Ref other(Accessor("GameVT.controlPoint4"));
    GameVT::instance();  // kept across the unload below
    engine::Node* scenePoint = engine::Node::Create("point0");
    point.SetValue(nullptr, scenePoint);
    other.SetValue(nullptr, scenePoint);
    EXPECT_EQ(point.GetValue(nullptr), scenePoint);
    // The unload destroys the node while both slots in the kept table still refer to it. Reading
    // them must then give null, not a dangling pointer.
    engine::SceneManager::UnloadScene(engine::SceneManager::GetActiveScene());
    EXPECT_EQ(point.GetValue(nullptr), nullptr);
    EXPECT_EQ(other.GetValue(nullptr), nullptr);
}

TEST_F(GameVTTest, ClearDiscardsTheValues) {
    Struct<std::int32_t>::Ref takeOvers(Accessor("GameVT.pointTakeOver"));
    GameVT::instance()->OnControlPointTakeOver();
    GameVT::instance()->OnControlPointTakeOver();
    EXPECT_EQ(takeOvers.GetValue(nullptr), 2);
    GameVT::Clear();
    EXPECT_EQ(engine::Node::FindInScenes("GameVT"), nullptr);
    // The reference was made before the clear, yet it reads 0 rather than 2: it finds the table
    // anew at each read and does not hold on to the old one.
    EXPECT_EQ(takeOvers.GetValue(nullptr), 0);
    Struct<LogicUnitTeam>::Ref team(Accessor("GameVT.controlTeam"));
    team.SetValue(nullptr, LogicUnitTeam::Team2);
    // A write through the variable is visible in the member itself, so game code and variable
    // references share one value.
    EXPECT_EQ(GameVT::instance()->controlTeam, LogicUnitTeam::Team2);
}

TEST_F(GameVTTest, DestroyingItsNodeDiscardsTheTable) {
    GameVT* first = GameVT::instance();
    first->team1Score = 4.0f;
    engine::Object::Destroy(&first->node());
    EXPECT_EQ(GameVT::instance(), first);  // still alive until the end of the frame
    // Destroy is deferred, so running a frame is what removes the first table; before that,
    // instance() still returns it. DestroyImmediate below needs no frame, and the next instance()
    // call already builds a replacement.
    engine::PlayerLoop::RunFrame(0.0f);
    GameVT* second = GameVT::instance();
    EXPECT_EQ(second->team1Score, 0.0f);
    EXPECT_EQ(engine::Node::FindInScenes("GameVT"), &second->node());
    engine::Object::DestroyImmediate(&second->node());
    EXPECT_NE(GameVT::instance(), nullptr);
}

TEST_F(GameVTTest, ClockVariablesAreStaticAndReadOnly) {
    Struct<float>::Ref time(Accessor("GameVT.Time_LogicTime"));
    Struct<std::int32_t>::Ref frame(Accessor("GameVT.Time_LogicFrame"));
    EXPECT_EQ(time.GetValue(nullptr), LogicTime::logicTime());
    EXPECT_EQ(frame.GetValue(nullptr), LogicTime::logicFrame());
    EXPECT_EQ(VariableCatalog::Instance()
                  .Find(VariableTypeInfo::GetVariableType("GameVT.Time_LogicTime"))
                  ->info.accessType,
              VariableAccessType::Static);
    EXPECT_EQ(VariableTypeInfo::GetVariableType("GameVT.TARGET_SCORE"), "");
    EXPECT_EQ(engine::Node::FindInScenes("GameVT"), nullptr);  // static reads create nothing
}

TEST_F(GameVTTest, TeamSourcesLoadByName) {
    RegisterVariableTypes();
    // The "$type" text selects the concrete source class, and the enum value is given by name, not
    // by number.
    auto team = engine::ReadPolymorphic<ValueSource<LogicUnitTeam>>(
        {{"$type", "LogicUnitTeam.Const"}, {"value", "Team1"}}, "team.json");
    EXPECT_EQ(team->GetValue(nullptr), LogicUnitTeam::Team1);
    EXPECT_EQ(team->ToString(), "Team1");
}

}  // namespace
