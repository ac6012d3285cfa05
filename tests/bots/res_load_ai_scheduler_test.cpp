/*
 * Checks how bots are sent to places in a mode with a load point and resource points. The game
 * start event gives each bot a duty that draws a point and a spot, writes the spot's node to the
 * controller and then keeps watching the field: it patrols, attacks, guards or switches as the
 * state changes. Most tests script the field and the dice first, create the bots, send the event,
 * step an exact number of frames and translate the chosen node back into point and spot. The last
 * test uses a loaded level instead of the fakes.
 */
#include "bots/res_load_ai_scheduler.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "bots/support/fake_field.h"
#include "bots/support/fake_world.h"
#include "common/log_capture.h"
#include "core/global_game_event.h"
#include "engine/resources.h"
#include "engine/transform.h"
#include "match/game_manager_events.h"
#include "modes/control_point.h"
#include "modes/dp_control_point.h"
#include "modes/res_load_game_mode.h"

namespace {

using bots::kLoadPointKey;
using bots::ResLoadAIScheduler;
using bots::SchedulerPoint;
using Btn = InputCommand::ButtonType;
using Type = InputCommand::CommandType;

constexpr LogicUnitTeam T1 = LogicUnitTeam::Team1;
constexpr LogicUnitTeam T2 = LogicUnitTeam::Team2;
constexpr LogicUnitTeam Neutral = LogicUnitTeam::Neutral;

class SchedulerTest : public botstest::BotTest {
protected:
    void SetUp() override {
        BotTest::SetUp();
        // The event handlers are global and outlast a test, so they are cleared here and again in
        // TearDown; a leftover scheduler would otherwise answer this test's events.
        GlobalGameEvent::ClearHandlersAndCache();
        engine::Node* node = engine::Node::Create("Scheduler");
        scheduler = node->AddComponent<ResLoadAIScheduler>();
        auto f = std::make_unique<botstest::FakeField>();
        // The scheduler takes ownership of the field and the dice. These raw pointers remain for
        // scripting and are valid only while the scheduler keeps the objects.
        field = f.get();
        scheduler->SetField(std::move(f));
        auto d = std::make_unique<botstest::ScriptedDice>();
        dice = d.get();
        // A draw with nothing scripted gives 0, which means the first candidate, so tests script
        // only the draws they care about.
        dice->fallback = 0.0f;
        scheduler->SetDice(std::move(d));
        Frames(1);  // the start callback subscribes
    }
    void TearDown() override {
        GlobalGameEvent::ClearHandlersAndCache();
        BotTest::TearDown();
    }
    /// `count` resource points (inactive, neutral) and the load point, each with `spots` spots.
    void MakePoints(int count, int spots = 2) {
        // Resizing keeps points that already exist together with their state. A test that calls
        // this in a loop has to set ownership and activity again in each pass.
        field->resPoints.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            field->resPoints[static_cast<std::size_t>(i)].spots = MakeSpots(i, spots);
        field->loadPoint.state.present = true;
        field->loadPoint.spots = MakeSpots(kLoadPointKey, spots);
    }
    std::vector<engine::Node*> MakeSpots(std::int32_t key, int spots) {
        std::vector<engine::Node*> nodes;
        for (int s = 0; s < spots; ++s) {
            engine::Node* n = engine::Node::Create("Spot");
            // Points lie 10 m apart and spots 3 m apart, far more than the 0.3 m arrival distance,
            // so standing on one spot never counts as arriving at another. Point 0, spot 1 is at
            // (20, 0, 3).
            n->transform().set_position(
                {10.0f * static_cast<float>(key + 2), 0.0f, 3.0f * static_cast<float>(s)});
            nodes.push_back(n);
            // Entries for older nodes stay in the map, which is why the looping tests clear it
            // before they make new points.
            owner[n] = {key, s};
        }
        return nodes;
    }
    // The handler runs within the send, so a test can read the first bot's destination directly
    // after this call.
    static void StartGame() { GlobalGameEvent::SendMessage<GameManager_GameStartEvent>(); }
    /// (point key, spot index) of the controller's destination; (-2, -1) for none.
    std::pair<std::int32_t, int> Where(const bots::BotController& c) const {
        // The pair for "none" uses a key that no point has, so a bot without a destination cannot
        // be mistaken for one at the load point.
        const auto it = owner.find(c.targetTransform.get());
        return it == owner.end() ? std::pair<std::int32_t, int>{-2, -1} : it->second;
    }
    std::int32_t PointOf(const bots::BotController& c) const { return Where(c).first; }

    testsupport::LogCapture log;
    ResLoadAIScheduler* scheduler = nullptr;
    botstest::FakeField* field = nullptr;
    botstest::ScriptedDice* dice = nullptr;
    std::map<const engine::Node*, std::pair<std::int32_t, int>> owner;
};

TEST(ResPointSafety, SafeOnlyWhenActiveHeldAndNotPushedByTheHostileTeam) {
    struct Case {
        const char* name;
        // The initialisers below give, in order: present, active, the holding team, the pushing
        // team and one further number.
        SchedulerPoint point;
        LogicUnitTeam friendly;
        bool safe;
    };
    // Each false row breaks a single condition of the safe first row, or repeats that for Team2. A
    // push by the holder's own team does not make a point unsafe.
    const Case cases[] = {
        {"held and quiet", {true, true, T1, Neutral, 1}, T1, true},
        {"held, friendly push", {true, true, T1, T1, 1}, T1, true},
        {"held, hostile push", {true, true, T1, T2, 1}, T1, false},
        {"inactive", {true, false, T1, Neutral, 1}, T1, false},
        {"enemy owned", {true, true, T2, Neutral, 1}, T1, false},
        {"neutral", {true, true, Neutral, Neutral, 1}, T1, false},
        {"Team2 held, Team1 push", {true, true, T2, T1, 1}, T2, false},
        {"Team2 held and quiet", {true, true, T2, Neutral, 1}, T2, true},
        {"missing point", {false, true, T1, Neutral, 1}, T1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bots::IsResPointSafe(c.point, c.friendly, bots::HostileTeam(c.friendly)), c.safe) << c.name;
    EXPECT_EQ(bots::HostileTeam(T1), T2);
    EXPECT_EQ(bots::HostileTeam(T2), T1);
    // Neutral has no opponent of its own and falls to Team1, so a caller gets a real team for any
    // input.
    EXPECT_EQ(bots::HostileTeam(Neutral), T1);
}

class SpotPositionTest : public botstest::BotTest {};

TEST_F(SpotPositionTest, IsTheNodesWorldPositionAfterEveryChangeOfItsChain) {
    engine::Node* root = engine::Node::Create("Mode");
    engine::Node* point = engine::Node::Create("Point", root);
    engine::Node* other = engine::Node::Create("OtherPoint", root);
    engine::Node* spotNode = engine::Node::Create("Spot", point);
    point->transform().set_localPosition({3.0f, 0.0f, -2.0f});
    spotNode->transform().set_localPosition({0.7f, 0.1f, 1.3f});
    other->transform().set_localPosition({-5.0f, 0.0f, 4.0f});
    // Made before the changes: after a change of the point both spots' chains carry its stamp.
    engine::Node* sibling = engine::Node::Create("Sibling", point);
    sibling->transform().set_localPosition({-0.4f, 0.0f, 0.9f});
    engine::Ref<engine::Node> handle = spotNode;
    // One reader serves all the steps, so whatever it remembers from an earlier step is put to the
    // test by the next.
    bots::SpotPosition spot;
    const auto same = [&](const char* after) {
        const engine::Vector3 full = handle->transform().position();
        const engine::Vector3 read = spot.Of(handle, *handle);
        // Compares the bytes, not the values within a tolerance: the remembered position must be
        // the very one a full walk up the chain gives, down to the last bit.
        EXPECT_EQ(std::memcmp(&full, &read, sizeof(full)), 0) << after;
    };
    // The steps build on each other, so their order matters. They change each level of the chain
    // in turn, then swap the node. The sibling step is the subtle one: its chain carries the same
    // stamp as the first spot's, so a reader comparing stamps alone would return the wrong spot's
    // position.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"the spot moved",
         [&] {
             handle->transform().set_localPosition({0.7f, 0.1f, 1.6f});
         }},
        {"the point moved",
         [&] {
             point->transform().set_position({3.5f, 0.0f, -2.0f});
         }},
        {"the root turned",
         [&] {
             root->transform().set_localEulerAngles({0.0f, 33.0f, 0.0f});
         }},
        {"the point scaled",
         [&] {
             point->transform().set_localScale({2.0f, 1.0f, 0.5f});
         }},
        {"a sibling spot with the same chain stamp", [&] { handle = sibling; }},
        {"the first spot again", [&] { handle = spotNode; }},
        {"the spot moved to another point",
         [&] { handle->transform().SetParent(&other->transform(), false); }},
        {"nothing again", [] {}},
        {"the spot replaced by a new node",
         [&] {
             // The old node is gone before the new one is made, so the new one may get the same
             // address; comparing addresses alone would not be enough to notice the swap.
             engine::Object::DestroyImmediate(handle.get());
             handle = engine::Node::Create("Spot", other);
             handle->transform().set_localPosition({-1.0f, 0.0f, 0.25f});
         }},
        {"another spot", [&] { handle = engine::Node::Create("Spot2", point); }},
    };
    for (const auto& [after, change] : changes) {
        change();
        // The first read has to notice the change, the second has to give the same answer with
        // nothing changed in between.
        same(after);
        same(after);  // the second read answers from the first
    }
}

TEST_F(SchedulerTest, LoadDutyBeforeAPhaseStartsTheBotsOnePerFrame) {
    MakePoints(3, 3);
    botstest::Bot<bots::BotController> first;
    botstest::Bot<bots::BotController> second;
    second.world->self.team = T2;
    // Before a phase there is no point to choose, so each bot uses one value, for its spot: the
    // first takes 2, the second takes 1 a frame later. The second bot is on Team2, which makes no
    // difference to load duty.
    dice->values = {2, 1};
    StartGame();
    EXPECT_TRUE(log.Has(engine::LogType::Log, "On Game Start"));
    EXPECT_EQ(Where(*first.controller), (std::pair<std::int32_t, int>{kLoadPointKey, 2}));
    EXPECT_TRUE(first.controller->hasTargetPosition);
    EXPECT_FALSE(second.controller->hasTargetPosition);  // staggered: its duty starts next frame
    Frames(1);
    EXPECT_EQ(Where(*second.controller), (std::pair<std::int32_t, int>{kLoadPointKey, 1}));
    EXPECT_TRUE(second.controller->hasTargetPosition);
}

TEST_F(SchedulerTest, AnnouncedPhaseSwitchesTheDutyWithinTwoFrames) {
    for (const bool loadHeld : {false, true}) {
        SCOPED_TRACE(loadHeld ? "load point held" : "load point not held");
        owner.clear();
        MakePoints(2);
        field->willOpenResPoint = false;
        // Run both ways because the duty may wait in a different state once its team holds the
        // load point; the announcement has to end either one equally fast.
        field->loadPoint.state.controlTeam = loadHeld ? T1 : Neutral;
        botstest::Bot<bots::BotController> bot;
        StartGame();
        Frames(3);
        ASSERT_EQ(PointOf(*bot.controller), kLoadPointKey);
        field->willOpenResPoint = true;  // announced: nobody holds a resource point, all unsafe
        dice->values = {1, 1};           // k = 1 → point 1, spot 1
        Frames(2);
        EXPECT_EQ(Where(*bot.controller), (std::pair<std::int32_t, int>{1, 1}));
        EXPECT_TRUE(bot.controller->hasTargetPosition);
        // Destroy takes effect at the end of a frame, so one is run here. Otherwise the old bot's
        // duty could still be alive in the next pass and use up its scripted draws.
        engine::Object::Destroy(bot.node);
        Frames(1);
    }
}

TEST_F(SchedulerTest, GuardsPatrolSpotsAndTurnAttackersWhenAPointIsThreatened) {
    MakePoints(3, 3);
    field->willOpenResPoint = true;
    // With every point held by the bot's own team and nobody pushing, nothing is unsafe and the
    // bot guards. That takes two draws, the point and then the spot.
    field->HoldAll(T1);
    botstest::Bot<bots::BotController> bot;
    dice->values = {2, 0};  // guard point 2, spot 0
    StartGame();
    ASSERT_EQ(Where(*bot.controller), (std::pair<std::int32_t, int>{2, 0}));
    Frames(3);
    EXPECT_EQ(Where(*bot.controller), (std::pair<std::int32_t, int>{2, 0}));  // not arrived: same spot

    // Arrived (within 0.3 m on the ground): the next pass picks a fresh spot of the same point.
    bot.world->self.position =
        bot.controller->targetTransform->transform().position() + engine::Vector3{0.2f, 5, 0};
    // A single value is enough, as patrolling keeps the point and draws only a new spot.
    dice->values = {1};
    Frames(1);
    EXPECT_EQ(Where(*bot.controller), (std::pair<std::int32_t, int>{2, 1}));

    // Point 0 is pushed by Team2: after the wait the bot re-evaluates and attacks it.
    field->resPoints[0].state.offenseTeam = T2;
    // Now the bot is back at the choice and draws both again. The point draw counts among unsafe
    // points only, so 2 modulo 1 gives the first of them.
    dice->values = {2, 2};  // k = 2 with one unsafe point → point 0; spot 2
    Frames(1);
    EXPECT_EQ(Where(*bot.controller), (std::pair<std::int32_t, int>{0, 2}));
}

TEST_F(SchedulerTest, SafetyIsJudgedForEachBotsOwnTeam) {
    MakePoints(3);
    field->willOpenResPoint = true;
    // The same field reads as safe for Team2 and unsafe for Team1, so one shared judgement would
    // send one of the two bots to the wrong duty.
    field->HoldAll(T2);
    botstest::Bot<bots::BotController> team2;
    team2.world->self.team = T2;
    botstest::Bot<bots::BotController> team1;
    // The starts are staggered, so the script is filled separately for each: Team2's bot draws
    // inside StartGame, Team1's in the following frame.
    dice->values = {1, 0};  // Team2 guards point 1, spot 0
    StartGame();
    EXPECT_EQ(Where(*team2.controller), (std::pair<std::int32_t, int>{1, 0}));
    dice->values = {2, 1};  // Team1 finds every point unsafe: k = 2 → point 2, spot 1
    Frames(1);
    EXPECT_EQ(Where(*team1.controller), (std::pair<std::int32_t, int>{2, 1}));
    // The second bot's choice must not disturb the first, which has not arrived and keeps its
    // spot.
    EXPECT_EQ(Where(*team2.controller), (std::pair<std::int32_t, int>{1, 0}));
}

TEST_F(SchedulerTest, UnsafePointDrawWalksTheUnsafePointsCyclically) {
    struct Case {
        std::int32_t k;
        std::int32_t point;
    };
    for (const Case c : {Case{0, 1}, Case{1, 3}, Case{2, 1}, Case{3, 3}}) {
        SCOPED_TRACE("k = " + std::to_string(c.k));
        owner.clear();
        MakePoints(4);
        field->willOpenResPoint = true;
        field->HoldAll(T1);
        // Points 1 and 3 become unsafe for different reasons, one by its owner and one by being
        // inactive. Both belong in the same list, so k modulo 2 picks between them.
        field->resPoints[1].state.controlTeam = T2;
        field->resPoints[3].state.active = false;
        botstest::Bot<bots::BotController> bot;
        dice->values = {static_cast<float>(c.k), 0};
        StartGame();
        EXPECT_EQ(PointOf(*bot.controller), c.point);
        engine::Object::Destroy(bot.node);
        Frames(1);
    }
}

TEST_F(SchedulerTest, AttackerWhoseTeamTakesThePointBecomesAGuardAfterTwoFrames) {
    MakePoints(2);
    field->willOpenResPoint = true;
    field->HoldAll(T1);
    field->resPoints[1].state.controlTeam = T2;
    botstest::Bot<bots::BotController> bot;
    // Point 1 is the only unsafe one and therefore the first candidate for draw 0.
    dice->values = {0, 0};  // attack point 1, spot 0
    StartGame();
    ASSERT_EQ(PointOf(*bot.controller), 1);
    Frames(2);
    EXPECT_EQ(PointOf(*bot.controller), 1);  // still attacking

    field->resPoints[1].state.controlTeam = T1;  // captured: everything safe now
    // Scripted three frames ahead of use: the values stay untouched while the bot notes the
    // capture and waits the extra frame. An early draw would show as a changed destination in the
    // checks between.
    dice->values = {0, 1};                       // guard point 0, spot 1
    Frames(1);                                   // the pass notes the point held
    EXPECT_EQ(PointOf(*bot.controller), 1);
    Frames(1);  // the extra frame
    EXPECT_EQ(PointOf(*bot.controller), 1);
    Frames(1);  // back at the choice
    EXPECT_EQ(Where(*bot.controller), (std::pair<std::int32_t, int>{0, 1}));
}

TEST_F(SchedulerTest, AttackEndsWithTheResourcePhase) {
    MakePoints(2);
    // New points are neutral and inactive, hence unsafe, so the bot attacks one of them without
    // further setup.
    field->willOpenResPoint = true;
    botstest::Bot<bots::BotController> bot;
    StartGame();
    ASSERT_GE(PointOf(*bot.controller), 0);
    // Nothing about the point itself changes; the end of the phase alone has to break off the
    // attack.
    field->willOpenResPoint = false;
    Frames(2);
    EXPECT_EQ(PointOf(*bot.controller), kLoadPointKey);
}

TEST_F(SchedulerTest, DisabledControllerIsLookedAtEveryFiveFramesAndGetsNoDestination) {
    MakePoints(1);
    botstest::Bot<bots::BotController> bot;
    // The first look happens at game start and finds the controller off. Enabling it after two
    // frames changes nothing until the five-frame wait has run out: 2 + 2 + 1.
    bot.controller->set_enabled(false);
    StartGame();
    Frames(2);
    EXPECT_FALSE(bot.controller->hasTargetPosition);
    bot.controller->set_enabled(true);
    Frames(2);  // frame 4 of the wait
    EXPECT_FALSE(bot.controller->hasTargetPosition);
    EXPECT_EQ(bot.controller->targetTransform.get(), nullptr);
    Frames(1);  // frame 5: looked at again
    EXPECT_TRUE(bot.controller->hasTargetPosition);
    EXPECT_EQ(PointOf(*bot.controller), kLoadPointKey);
}

TEST_F(SchedulerTest, BotsGetDestinationsAtStartButStaySilentUntilTheHomesOpen) {
    MakePoints(1);
    botstest::Bot<bots::BotController> bot;
    // Starts the bot with the homes still closed. The scheduler does not wait for them, so a
    // destination is set while the bot itself sends nothing.
    bot.Start(false);
    StartGame();
    Frames(20);
    EXPECT_TRUE(bot.controller->hasTargetPosition);
    EXPECT_TRUE(bot.world->commands.empty());
    bot.controller->OnHomeOpen();
    Frames(20);
    // The drags show that the destination received before the opening is followed afterwards, with
    // no new game start needed.
    EXPECT_GT(botstest::Count(bot.world->commands, Btn::Move, Type::Drag), 0);
}

TEST_F(SchedulerTest, PointWithoutSpotsGivesNoDestinationAndIsReportedOnce) {
    // Zero spots leave the load point present but with nowhere to stand, so the duty has nothing
    // to draw from.
    MakePoints(1, 0);
    botstest::Bot<bots::BotController> a;
    botstest::Bot<bots::BotController> b;
    StartGame();
    Frames(6);
    EXPECT_FALSE(a.controller->hasTargetPosition);
    EXPECT_FALSE(b.controller->hasTargetPosition);
    // Two bots meet the same gap over several frames, yet one warning is expected: the report is
    // kept per point, not per bot or pass.
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "the load point has no bot spot"));
}

TEST_F(SchedulerTest, ControllerOrActorThatIsGoneEndsOrPausesItsDuty) {
    MakePoints(1);
    botstest::Bot<bots::BotController> gone;
    botstest::Bot<bots::BotController> actorless;
    // The controller exists but has no actor yet. Its duty must wait and look again, whereas the
    // duty of the destroyed bot ends for good.
    actorless.world->selfPresent = false;
    StartGame();
    Frames(1);
    engine::Object::Destroy(gone.node);
    Frames(6);
    EXPECT_FALSE(actorless.controller->hasTargetPosition);
    actorless.world->selfPresent = true;
    // Five frames cover a whole wait, so the actor is noticed wherever in the wait it appeared.
    Frames(5);
    EXPECT_TRUE(actorless.controller->hasTargetPosition);
}

TEST_F(SchedulerTest, SecondGameStartReplacesTheDutiesAndADestroyedSchedulerStopsListening) {
    MakePoints(1, 3);
    botstest::Bot<bots::BotController> bot;
    StartGame();
    StartGame();  // one duty per bot: a single draw per pass
    dice->values = {};
    // Placing the bot on its spot makes the next pass treat it as arrived and draw again. Spot 2
    // rather than the fallback 0 proves that the scripted value reached this bot.
    bot.world->self.position = bot.controller->targetTransform->transform().position();
    dice->values = {2};
    Frames(1);
    EXPECT_EQ(Where(*bot.controller), (std::pair<std::int32_t, int>{kLoadPointKey, 2}));
    EXPECT_TRUE(dice->values.empty());

    engine::Object::Destroy(&scheduler->node());
    // The scheduler goes at the end of this frame, so the next game start is sent only after it.
    Frames(1);
    // The old destination is wiped by hand; left in place, it would look like one assigned by the
    // second event.
    bot.controller->targetTransform = nullptr;
    bot.controller->hasTargetPosition = false;
    StartGame();
    Frames(3);
    EXPECT_FALSE(bot.controller->hasTargetPosition);
}

TEST_F(SchedulerTest, LevelPieceDrivesTheBotsFromTheModeAndItsPoints) {
    engine::Object::Destroy(&scheduler->node());  // the level brings its own
    Frames(1);
    engine::Resources::SetRoot(std::filesystem::path(FRAY_SOURCE_DIR) / "tests/bots/fixtures");
    engine::Node* piece = engine::Resources::Load<engine::Node>("Bots/SchedulerLevel");
    // The resource root is global, so it is put back as soon as the piece is loaded and later
    // tests do not look in the fixture folder.
    engine::Resources::SetRoot({});
    ASSERT_NE(piece, nullptr);
    engine::Node* level = engine::Object::Instantiate(*piece);
    auto* loaded = level->GetComponentInChildren<ResLoadAIScheduler>(true);
    ASSERT_NE(loaded, nullptr);
    auto* mode = level->GetComponentInChildren<ResLoadGameMode>(true);
    ASSERT_NE(mode, nullptr);
    botstest::Bot<bots::BotController> bot;
    // The level's scheduler needs this frame for its start callback, which subscribes it; a game
    // start sent earlier would pass it by.
    Frames(1);
    EXPECT_EQ(ResLoadAIScheduler::instance(), loaded);
    StartGame();
    ASSERT_NE(bot.controller->targetTransform.get(), nullptr);
    EXPECT_EQ(bot.controller->targetTransform->name(), "Spot_L0");
    EXPECT_EQ(bot.controller->Destination(), (engine::Vector3{0, 0, -8}));

    // The mode itself is changed here, not a fake, so this also shows that the scheduler reads the
    // running mode each pass and not a copy made at the start.
    mode->willOpenResPoint = true;  // the west point is neutral: attack it
    Frames(2);
    ASSERT_NE(bot.controller->targetTransform.get(), nullptr);
    EXPECT_EQ(bot.controller->targetTransform->parent()->name(), "ResPoint_W");
    // A point lacking spots would be reported as a warning, so an empty log also vouches for the
    // fixture's setup.
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_TRUE(log.Errors().empty());

    // A point's holder read alone is the full view's, for the load point, the resource point
    // and a key beyond the points.
    ASSERT_FALSE(mode->resPoints.empty());
    // The two holders differ on purpose; a read that mixed up the keys would then disagree with
    // the full view.
    mode->loadPoint->controlTeam = LogicUnitTeam::Team2;
    mode->resPoints[0]->controlTeam = LogicUnitTeam::Team1;
    // Is given no mode and finds the current one itself, so it has to see the holders set just
    // above.
    const bots::BattleResLoadField field;
    const auto points = static_cast<std::int32_t>(mode->resPoints.size());
    for (std::int32_t key = bots::kLoadPointKey; key <= points; ++key)
        EXPECT_EQ(field.ControlTeam(key), field.Point(key).controlTeam) << "key " << key;
    // The loop only compares two reads with each other. This check ties one of them to a known
    // value, so that both being wrong in the same way cannot pass.
    EXPECT_EQ(field.ControlTeam(bots::kLoadPointKey), LogicUnitTeam::Team2);
}

}  // namespace
