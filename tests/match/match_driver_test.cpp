/*
 * Renders frames by hand against a match manager and checks how many logic ticks run, in which
 * order commands, the start event and reports come, and what stops the loop. Most tests pair the
 * manager with a local stream and a recording executor, then read the static LogicTime counter.
 * Queued commands reach the executor just before the tick of their frame. StartBattle comes first
 * where ticks are counted, since loading and starting the match takes frames of its own.
 */
#include "match/match_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/global_game_event.h"
#include "core/logic_manager.h"
#include "core/logic_time.h"
#include "engine/exception.h"
#include "engine/time.h"
#include "match/debug_note.h"
#include "match/game_manager_events.h"
#include "match/local_frame_stream.h"
#include "match/support/match_fixture.h"

namespace {

using namespace matchtest;

constexpr float kFrame = 1.0f / 60.0f;

// These pointers only refer to components held by scene nodes. A hook that destroys a node sets
// the matching pointer to null, because the hook can run again within the same frame.
class DriverTest : public BattleScene {
protected:
    /// A battle scene with a local stream and a recording executor.
    void MakeBattle(std::int32_t seed = 12345) {
        manager = MakeManager(seed);
        stream = MakeNode("Stream")->AddComponent<LocalFrameStream>();
        executor = MakeNode("Executor")->AddComponent<RecordingExecutor>();
        GameManager::SetClientData(Clients(2));
    }
    /// Runs the frames that load and start the match; no tick has run yet.
    void StartBattle(std::int32_t seed = 12345) {
        MakeBattle(seed);
        for (int i = 0; i < 3; ++i) Frame(kFrame);
        ASSERT_TRUE(manager->started());
        ASSERT_EQ(LogicTime::logicFrame(), 0);
    }
    int TicksIn(float seconds) {
        const std::int32_t before = LogicTime::logicFrame();
        Frame(seconds);
        return LogicTime::logicFrame() - before;
    }

    TestGameManager* manager = nullptr;
    LocalFrameStream* stream = nullptr;
    RecordingExecutor* executor = nullptr;
};

TEST_F(DriverTest, BeforeTheStartTimeStandsStillAndNothingTicks) {
    // Only the manager is made here: without a stream or client data, the three frames that are
    // enough in StartBattle leave the match unstarted.
    manager = MakeManager();
    for (int i = 0; i < 3; ++i) {
        Frame(kFrame);
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    }
    EXPECT_FALSE(manager->started());
    EXPECT_EQ(LogicManager::instance(), nullptr);
    EXPECT_EQ(LogicTime::logicFrame(), 0);
}

TEST_F(DriverTest, FirstTickSeedsLogsAndStartsAfterFrameZerosCommands) {
    StartBattle(12345);
    LocalFrameStream::AddCommand(1, InputCommand::Item(4));
    // Neither 0 nor 1, so a start event that never fires shows up in the check.
    std::size_t executedAtStart = 99;
    GlobalGameEvent::AddEventHandler<GameManager_GameStartEvent>(
        GameEventHandler::From(this, [&] { executedAtStart = executor->executed.size(); }));
    Frame(kFrame);  // frame 0 costs no time: two ticks
    EXPECT_EQ(LogicTime::logicFrame(), 2);
    EXPECT_EQ(executedAtStart, 1u) << "frame 0's commands run before the game starts";
    ASSERT_EQ(executor->executed.size(), 1u);
    EXPECT_EQ(executor->executed[0].frame, 0);
    EXPECT_EQ(executor->executed[0].playerId, 1);
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Start Game with Random Seed: 12345"));
    ASSERT_NE(MTLS::GameManager::random(), nullptr);
    // A fresh generator with the same seed gives the same first value, so the two ticks have drawn
    // nothing from the match generator.
    EXPECT_EQ(MTLS::GameManager::random()->Next(), LogicRandomGenerator(12345).Next());
    EXPECT_EQ(LogicTime::logicTickRate, 30);
    EXPECT_EQ(MTLS::GameManager::logicThreadInterval(), 1.0 / 30.0);
    EXPECT_EQ(LogicManager::instance()->logicTimeStep, static_cast<float>(1.0 / 30.0));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(DriverTest, PacedTicksFollowEngineTimeWithTheFirstFrameFree) {
    StartBattle();
    // 0.05 s: frame 0 costs nothing, then two steps of 1/30 s, leaving about -0.0167 s.
    EXPECT_EQ(TicksIn(0.05f), 3);
    // A tick runs while any time is left, even less than a whole step. After the free tick, 0.05 s
    // pays one step and leaves 0.0167 s, which starts another and ends 0.0167 s in debt.
    EXPECT_NEAR(stream->timeRemainder(), 0.05f - 2.0f / 30.0f, 1e-6f);
    EXPECT_EQ(TicksIn(0.01f), 0);
    EXPECT_NEAR(LogicManager::instance()->compensiteTime(), stream->timeRemainder(), 1e-6f);
    int ticks = 0;
    // The debt is now 0.0167 - 0.01 = 0.0067 s. Adding 1 s leaves 0.9933 s to spend, which is 29.8
    // steps; the started step counts, so 30 ticks run.
    for (int i = 0; i < 60; ++i) ticks += TicksIn(kFrame);
    EXPECT_EQ(ticks, 30) << "one second of frames is 30 ticks";
}

TEST_F(DriverTest, TimeScaleAndPlaySpeed) {
    StartBattle();
    manager->m_timeScale = 0.5f;
    MTLS::GameManager::set_playSpeed(2.0f);
    Frame(kFrame);
    // The engine runs at the product of both factors, 0.5 * 2 = 1, while the logic manager gets
    // the match factor alone.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(LogicManager::instance()->logicTimeScale(), 0.5f);
    EXPECT_THROW(MTLS::GameManager::set_playSpeed(-1.0f), engine::ArgumentException);
    manager->m_timeScale = 0.0f;
    // Writing the field directly applies no lower bound; OnValidate does, turning 0 into 0.0001.
    manager->OnValidate();
    EXPECT_EQ(manager->m_timeScale, 0.0001f);
}

TEST_F(DriverTest, StartGameTwiceChangesNothing) {
    StartBattle();
    // A second start that took effect would pick up this rate and move the tick rate to 60.
    manager->m_logicThreadFps = 60;
    MTLS::GameManager::StartGame();
    EXPECT_EQ(LogicTime::logicTickRate, 30);
}

TEST_F(DriverTest, ARateThatIsNotPositiveFallsBackToThirty) {
    manager = MakeManager();
    manager->m_logicThreadFps = 0;
    MTLS::GameManager::StartGame();
    EXPECT_EQ(MTLS::GameManager::logicThreadFps, 30);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Logic rate 0 is not positive"));
}

TEST_F(DriverTest, EntryPointsNeedADriver) {
    EXPECT_THROW(MTLS::GameManager::StartGame(), engine::NullReferenceException);
    EXPECT_THROW(MTLS::GameManager::playerId(), engine::NullReferenceException);
    EXPECT_EQ(MTLS::GameManager::random(), nullptr);
    EXPECT_TRUE(MTLS::GameManager::GetReportData().empty());
    // Without a manager these two calls simply return; an exception would fail the test, so no
    // expectation is needed.
    MTLS::GameManager::PrintReportData({});
    MTLS::GameManager::RecordFrameReport(0);
}

TEST_F(DriverTest, UnpacedRunsAFixedNumberOfTicksWithoutEngineTime) {
    StartBattle();
    // The fixed count replaces the time account: frames of 0 s and 1 s both give four ticks, and
    // no remainder is left to compensate.
    MTLS::GameManager::unpacedTicksPerFrame = 4;
    EXPECT_EQ(TicksIn(0.0f), 4);
    EXPECT_EQ(TicksIn(1.0f), 4);
    EXPECT_EQ(LogicManager::instance()->compensiteTime(), 0.0f);
}

TEST_F(DriverTest, FinishedMatchStopsTickingWhileFramesGoOn) {
    StartBattle();
    Frame(0.1f);
    GameManager::SetGameFinish(LogicUnitTeam::Team2);
    const std::int32_t frame = LogicTime::logicFrame();
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    EXPECT_EQ(LogicTime::logicFrame(), frame);
}

TEST_F(DriverTest, FinishInsideAFrameStopsAfterThatTick) {
    StartBattle();
    // With ten ticks allowed, stopping at one must come from the finish, which frame 0's command
    // sets before that frame's tick.
    MTLS::GameManager::unpacedTicksPerFrame = 10;
    LocalFrameStream::AddCommand(0, InputCommand::Item(1));
    executor->onExecute = [](std::int32_t, const InputCommand&) {
        GameManager::SetGameFinish(LogicUnitTeam::Team1);
    };
    Frame(kFrame);
    EXPECT_EQ(LogicTime::logicFrame(), 1) << "the frame whose commands ended the match still ticks";
}

TEST_F(DriverTest, ReportsEveryThirtyFramesBeforeTheTick) {
    StartBattle();
    std::vector<std::int32_t> reported;
    MTLS::GameManager::onFrameReport.Add(
        Delegate<void(const MTLS::FrameReport&)>::From(this, [&reported](const MTLS::FrameReport& r) {
            reported.push_back(r.frame);
            EXPECT_EQ(LogicTime::logicFrame(), r.frame) << "the report comes before the tick";
        }));
    // Frames 0 to 60 take 61 ticks, just enough to reach the third report.
    MTLS::GameManager::unpacedTicksPerFrame = 61;
    Frame(kFrame);
    EXPECT_EQ(reported, (std::vector<std::int32_t>{0, 30, 60}));
    EXPECT_EQ(manager->lastFrameReport().frame, 60);
    ASSERT_GE(DebugNote::count(), 3);
    const std::string note = DebugNote::NoteText(0);
    // Searching backwards from position 0 makes this a starts-with test. Of the state text only
    // the length is checked, not the value.
    EXPECT_EQ(note.rfind("Frame 0 State ", 0), 0u);
    EXPECT_EQ(note.size(), std::string("Frame 0 State ").size() + 16) << note << ": sixteen hex digits";
}

TEST_F(DriverTest, DestroyingTheDriverEndsTheLogicTickOwner) {
    StartBattle();
    Frame(0.1f);
    // A Ref turns false once its object is destroyed, so it can be tested where a raw pointer
    // would dangle.
    const engine::Ref<LogicManager> logic(LogicManager::instance());
    ASSERT_TRUE(logic);
    engine::Object::Destroy(&manager->node());
    Frame(kFrame);
    EXPECT_FALSE(logic);
}

// Hooks that end what is calling them: the loop must stop touching the destroyed objects.
TEST_F(DriverTest, ACommandThatDestroysTheDriverAtOnceEndsTheLoopSafely) {
    StartBattle();
    MTLS::GameManager::unpacedTicksPerFrame = 5;
    LocalFrameStream::AddCommand(0, InputCommand::Item(1));
    LocalFrameStream::AddCommand(1, InputCommand::Item(2));
    executor->onExecute = [this](std::int32_t, const InputCommand&) {
        // The hook runs for both commands of frame 0; the null check keeps the second call from
        // using the destroyed manager.
        if (manager != nullptr) engine::Object::DestroyImmediate(&manager->node());
        manager = nullptr;
    };
    Frame(kFrame);
    EXPECT_EQ(executor->executed.size(), 2u) << "the stream goes on with the frame's commands";
    Frame(kFrame);
    EXPECT_EQ(LogicTime::logicFrame(), 0) << "no driver, no tick";
}

TEST_F(DriverTest, ACommandThatDestroysTheStreamAtOnceEndsTheLoopSafely) {
    StartBattle();
    MTLS::GameManager::unpacedTicksPerFrame = 5;
    LocalFrameStream::AddCommand(0, InputCommand::Item(1));
    LocalFrameStream::AddCommand(1, InputCommand::Item(2));
    executor->onExecute = [this](std::int32_t, const InputCommand&) {
        if (stream != nullptr) engine::Object::DestroyImmediate(&stream->node());
        stream = nullptr;
    };
    Frame(kFrame);
    EXPECT_EQ(executor->executed.size(), 1u) << "a destroyed stream delivers nothing more";
    EXPECT_EQ(LogicTime::logicFrame(), 0);
    Frame(kFrame);
    EXPECT_EQ(LogicTime::logicFrame(), 0);
}

TEST_F(DriverTest, AwakeStartsAFreshJournalAndTellsTheReplayHook) {
    DebugNote::debugNoteEnable = true;
    DebugNote::Add([] { return std::string("old"); });
    int awakened = 0;
    // Registered before MakeManager, because the hook fires inside that call with no frame
    // rendered.
    MTLS::GameManager::onGameManagerAwake.Add(Delegate<void()>::From(this, [&awakened] { ++awakened; }));
    MakeManager();
    EXPECT_EQ(awakened, 1);
    EXPECT_EQ(DebugNote::count(), 0);
    EXPECT_TRUE(DebugNote::debugNoteEnable);
}

}  // namespace
