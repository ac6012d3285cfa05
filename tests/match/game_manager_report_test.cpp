/*
 * Checks the state report that clients exchange to detect a desync, from writing it to comparing
 * it. The first tests register live units and decode the bytes the manager produces; the later
 * ones build reports by hand and read the comparison's result from the log. A report is a plain
 * run of 44-byte records without a header, so its length alone gives the number of units.
 */
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "actionplayer/player.h"
#include "actionplayer/state_data.h"
#include "actionplayer/state_machine.h"
#include "actionplayer/state_machine_data.h"
#include "match/game_manager.h"
#include "match/net_util.h"
#include "match/support/match_fixture.h"
#include "physics/gp_body.h"
#include "units/actor.h"
#include "units/building.h"

namespace {

using namespace matchtest;

// Cuts a report into its records. The bound is tested as at + 44 <= size, so an incomplete record
// at the end is left out and an empty report gives an empty list.
std::vector<UnitReportData> Records(const std::vector<std::uint8_t>& report) {
    std::vector<UnitReportData> out;
    for (std::size_t at = 0; at + 44 <= report.size(); at += 44)
        out.push_back(NetUtil::ToObj<UnitReportData>(std::span<const std::uint8_t>(report),
                                                     static_cast<std::int32_t>(at)));
    return out;
}

class ReportTest : public BattleScene {
protected:
    void SetUp() override {
        BattleScene::SetUp();
        manager = MakeManager();
        // Units can only be registered once the ids are seeded.
        manager->SeedUnitIds(99);
    }
    TestGameManager* manager = nullptr;
};

TEST_F(ReportTest, OneRecordPerUnitInRegistryOrderWithoutBreakableWalls) {
    auto* hero = MakeUnit<Actor>("Hero");
    hero->m_hp = 420;
    hero->logicTransform->set_position({1.0f, 0.5f, -2.0f});
    hero->logicTransform->set_plainRotation(30.0f);
    auto* body = hero->node().AddComponent<GPBody>();
    // The body keeps its motion on the ground as two components and its height speed apart. The
    // report joins them as x, height, z, so {3, -4} and 1.5 become (3, 1.5, -4).
    body->m_plainLinearVelocity = {3.0f, -4.0f};
    body->m_heightVelocity = 1.5f;
    hero->GPBody = body;
    auto* wall = MakeUnit<BreakableWall>("Wall");
    auto* tower = MakeUnit<Building>("Tower");
    tower->m_hp = 900;  // not an actor: reported as 0
    // The wall is registered between the other two, so the tower's record must move up to index 1
    // without leaving a gap.
    for (LogicUnit* u : std::vector<LogicUnit*>{hero, wall, tower}) GameManager::RegisterUnit(u);

    const std::vector<std::uint8_t> report = MTLS::GameManager::GetReportData();
    ASSERT_EQ(report.size(), 2u * 44u);
    const auto records = Records(report);
    EXPECT_EQ(records[0].id, hero->id);
    EXPECT_EQ(records[0].hp, 420);
    EXPECT_EQ(records[0].pos.x, 1.0f);
    EXPECT_EQ(records[0].pos.y, 0.5f);
    EXPECT_EQ(records[0].pos.z, -2.0f);
    EXPECT_NEAR(records[0].rot, 30.0f, 1e-4f);
    EXPECT_EQ(records[0].velocity.x, 3.0f);
    EXPECT_EQ(records[0].velocity.y, 1.5f);
    EXPECT_EQ(records[0].velocity.z, -4.0f);
    // With no action player, the state index is -1, which cannot be mistaken for the first state,
    // index 0.
    EXPECT_EQ(records[0].stateIndex, -1);
    EXPECT_EQ(records[0].stateTime, 0.0f);
    EXPECT_EQ(records[1].id, tower->id);
    EXPECT_EQ(records[1].hp, 0);
    EXPECT_EQ(records[1].velocity.x, 0.0f) << "no body: zero velocity";
}

TEST_F(ReportTest, StateIndexAndTimeComeFromTheActionPlayersCurrentState) {
    // The player gets only a raw pointer to this data, so the test has to keep it alive for as
    // long as the hero exists.
    auto data = std::make_unique<ActionPlayer::StateMachineData>();
    for (const char* name : {"Idle", "Run"}) {
        auto state = std::make_unique<ActionPlayer::StateData>();
        state->stateName = name;
        // 30 frames at 30 per second last one second, so the update by 0.25 s below stays well
        // inside the state.
        state->frameCount = 30;
        state->frameRate = 30;
        state->nextType = ActionPlayer::NextType::LoopForever;
        data->AddState(std::move(state));
    }
    data->ValidateData();
    auto* hero = MakeUnit<Actor>("Hero");
    auto* player = hero->node().AddComponent<ActionPlayer::Player>();
    player->data = data.get();
    // In manual mode the state time moves only through the explicit update below.
    player->updateMode = ActionPlayer::PlayMode::Manual;
    hero->ActionPlayer = player;
    player->ResetPlayer();
    player->stateMachine()->ForceTransit("Run", 0.0f);
    player->stateMachine()->Update(0.25f);
    GameManager::RegisterUnit(hero);

    const auto records = Records(MTLS::GameManager::GetReportData());
    ASSERT_EQ(records.size(), 1u);
    // The index follows the order in which the states were added: Idle is 0, Run is 1.
    EXPECT_EQ(records[0].stateIndex, 1);
    EXPECT_FLOAT_EQ(records[0].stateTime, player->stateMachine()->currentState->stateTime());
    EXPECT_GT(records[0].stateTime, 0.0f);
    engine::Object::DestroyImmediate(&hero->node());  // before its machine's data goes
}

// Sets only id, x and hp. The other fields keep their defaults, which show up in the expected
// lines below as zero rotation and velocity and state -1.
UnitReportData Record(std::int32_t id, float x, std::int32_t hp = 0) {
    UnitReportData r;
    r.id = id;
    r.pos = {x, 0.0f, 0.0f};
    r.hp = hp;
    return r;
}

// Joins the records without any separator, as the manager's own report does.
std::vector<std::uint8_t> Report(const std::vector<UnitReportData>& records) {
    std::vector<std::uint8_t> bytes;
    for (const auto& r : records) {
        const auto one = NetUtil::ToBytes(r);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

TEST_F(ReportTest, ComparisonPrintsOnlyTheUnitsInDisagreement) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::uint8_t>> reports;
        std::vector<std::string> errors;
    };
    // Each inner vector is the report of one client, and its position is the client number in the
    // log. A difference in hp alone is not a desync. Once a unit disagrees, a line is printed for
    // every client, including those that agree, and a client that lacks the unit gets a NULL line.
    const Case cases[] = {
        {"hp only", {Report({Record(5, 1, 10)}), Report({Record(5, 1, 99)})}, {}},
        {"missing in one",
         {Report({Record(5, 1), Record(6, 2)}), Report({Record(5, 1)})},
         {"Client 0: id: 6 Pos: (2.0, 0.0, 0.0) Rot: 0 Vel: (0.0, 0.0, 0.0) State: -1 StateTime: 0",
          "Client 1: id 6 NULL"}},
        {"moved in the second",
         {Report({Record(7, 1)}), Report({Record(7, 1.5f)}), Report({Record(7, 1)})},
         {"Client 0: id: 7 Pos: (1.0, 0.0, 0.0) Rot: 0 Vel: (0.0, 0.0, 0.0) State: -1 StateTime: 0",
          "Client 1: id: 7 Pos: (1.5, 0.0, 0.0) Rot: 0 Vel: (0.0, 0.0, 0.0) State: -1 StateTime: 0",
          "Client 2: id: 7 Pos: (1.0, 0.0, 0.0) Rot: 0 Vel: (0.0, 0.0, 0.0) State: -1 StateTime: 0"}},
        {"trailing bytes ignored",
         {[] {
              auto r = Report({Record(5, 1)});
              // 20 extra bytes are less than one record of 44, so they must not be read as another
              // unit.
              r.resize(r.size() + 20, 0xFF);
              return r;
          }(),
          Report({Record(5, 1)})},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        MTLS::GameManager::PrintReportData(c.reports);
        EXPECT_EQ(log.Errors(), c.errors);
    }
}

TEST_F(ReportTest, TheComparisonNamesTheFieldsThatDiffer) {
    UnitReportData moved = Record(7, 1.5f);
    moved.stateIndex = 3;
    UnitReportData turned = Record(7, 1.0f);
    turned.rot = 90.0f;
    // Client 0 is the reference for the others: client 1 differs in position and state, client 2
    // only in rotation, and client 3 matches, so it gets no warning.
    MTLS::GameManager::PrintReportData(
        {Report({Record(7, 1)}), Report({moved}), Report({turned}), Report({Record(7, 1)})});
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{"Desync: unit 7 of client 1 differs from client 0 in Pos, State",
                                        "Desync: unit 7 of client 2 differs from client 0 in Rot"}));
}

}  // namespace
