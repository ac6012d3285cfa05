/*
 * Plays recordings through a ReplayFrameStream and checks which commands reach the executor, in
 * which logic frame, and how the end is announced. The recording sits in the static lists
 * repCommandList and repFrameList, which each test fills before MakeReplay creates the stream.
 * Playback is either unpaced, with a set number of ticks per engine frame, or paced by engine time
 * and the replay speed.
 */
#include "match/replay_frame_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/logic_time.h"
#include "match/support/match_fixture.h"

namespace {

using namespace matchtest;
using Entry = ReplayFrameStream::CommandFrame;
using Recorded = ReplayFrameStream::Command;

constexpr float kFrame = 1.0f / 60.0f;

class ReplayStreamTest : public BattleScene {
protected:
    /// A replay of `frames` entries; frame i carries i % 3 commands of player i % 2 with index i.
    void Record(int frames) {
        for (int i = 0; i < frames; ++i) {
            // The start is taken before the commands are added. Frames 0 to 3 get starts 0, 0, 1,
            // 3 and counts 0, 1, 2, 0.
            const auto start = static_cast<std::int32_t>(ReplayFrameStream::repCommandList.size());
            for (int k = 0; k < i % 3; ++k)
                ReplayFrameStream::repCommandList.push_back(Recorded{i % 2, InputCommand::Item(i)});
            ReplayFrameStream::repFrameList.push_back(Entry{i, start, i % 3});
        }
    }
    void MakeReplay() {
        manager = MakeManager();
        // Two clients, because Record gives its commands to players 0 and 1 in turn.
        GameManager::SetClientData(Clients(2));
        stream = MakeNode("Replay")->AddComponent<ReplayFrameStream>();
        executor = MakeNode("Executor")->AddComponent<RecordingExecutor>();
        ReplayFrameStream::onReplayFinished.Add(Delegate<void()>::From(this, [this] { ++finished; }));
    }
    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) Frame(kFrame);
    }

    TestGameManager* manager = nullptr;
    ReplayFrameStream* stream = nullptr;
    RecordingExecutor* executor = nullptr;
    int finished = 0;
};

TEST_F(ReplayStreamTest, PlaysEveryRecordedFrameAndFinishesOnce) {
    Record(100);
    MakeReplay();
    MTLS::GameManager::unpacedTicksPerFrame = 7;
    // At 7 ticks a frame, 100 logic frames need about 15 engine frames, so 40 also cover loading
    // and run well past the end.
    RunFrames(40);
    EXPECT_EQ(LogicTime::logicFrame(), 100) << "frames 0 to 99 ran, then the replay stands";
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(stream->replayFinished());
    std::size_t want = 0;
    // Frames 0 to 98 form 33 groups with 0, 1 and 2 commands and frame 99 has none, which makes 99
    // in all.
    for (int i = 0; i < 100; ++i) want += static_cast<std::size_t>(i % 3);
    ASSERT_EQ(executor->executed.size(), want);
    for (const Executed& e : executor->executed) {
        // Record stores the frame number as the item index, so a command run early or late shows
        // up here.
        EXPECT_EQ(e.command.index, e.frame) << "each command runs in its own frame";
        EXPECT_EQ(e.playerId, e.frame % 2);
    }
    RunFrames(3);
    EXPECT_EQ(finished, 1) << "later frames do not raise it again";
    EXPECT_EQ(LogicTime::logicFrame(), 100);
}

TEST_F(ReplayStreamTest, PacedByEngineTimeAtTheReplaySpeed) {
    Record(100);
    ReplayFrameStream::replaySpeedScale = 2.0f;
    MakeReplay();
    RunFrames(3);  // load, start
    ASSERT_TRUE(manager->started());
    EXPECT_EQ(MTLS::GameManager::playSpeed(), 2.0f);
    // 61 frames last about 1.02 s, or 2.03 s at double speed, which is 61 logic frames at 30 a
    // second. The margin of 2 allows for rounding and the start.
    RunFrames(61);  // about one second at double speed: sixty logic frames
    EXPECT_NEAR(LogicTime::logicFrame(), 61, 2);
    EXPECT_TRUE(GameManager::disableControl()) << "the replay switches the touch controls off";
}

TEST_F(ReplayStreamTest, CommandsFromControlsAndBotsAreIgnored) {
    Record(5);
    MakeReplay();
    // Live input must change neither the pending queue nor the recorded commands, or playback
    // would part from the recording.
    ReplayFrameStream::AddCommand(0, InputCommand::Item(77));
    EXPECT_EQ(stream->pendingCount(), 0u);
    EXPECT_EQ(stream->GetCommandList().size(), ReplayFrameStream::repCommandList.size());
}

TEST_F(ReplayStreamTest, AnEntryPointingOutsideTheCommandsIsRefused) {
    ReplayFrameStream::repCommandList.push_back(Recorded{0, InputCommand::Item(1)});
    // With one recorded command, frame 1 asks for indices 0 to 4 and frame 2 for index -1, so both
    // are refused. Frame 3 starts at the end of the list with a count of 0 and names no command.
    ReplayFrameStream::repFrameList = {Entry{0, 0, 1}, Entry{1, 0, 5}, Entry{2, -1, 1}, Entry{3, 1, 0}};
    MakeReplay();
    MTLS::GameManager::unpacedTicksPerFrame = 10;
    RunFrames(4);
    // Only frame 0's command runs. A refused entry loses its commands but does not hold up
    // playback, so the end is still reached.
    EXPECT_EQ(executor->executed.size(), 1u);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Frame 1 names commands 0 to 4, beyond the 1 recorded"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Frame 2 names commands -1 to -1, beyond the 1 recorded"));
    EXPECT_EQ(finished, 1);
}

TEST_F(ReplayStreamTest, AListenerThatEndsTheReplayAtOnceIsSafe) {
    Record(3);
    MakeReplay();
    ReplayFrameStream::onReplayFinished.Add(Delegate<void()>::From(&stream, [this] {
        // The stream is destroyed inside its own event, so it must not touch its members after
        // raising it. The test's pointers are stale from here on, which is why the last check asks
        // the static instance.
        engine::Object::DestroyImmediate(&stream->node());
        engine::Object::DestroyImmediate(&manager->node());
    }));
    MTLS::GameManager::unpacedTicksPerFrame = 10;
    RunFrames(4);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(MTLS::FrameStream<>::instance(), nullptr);
}

}  // namespace
