/*
 * Checks how a local stream turns commands added between rendered frames into numbered logic
 * frames, and how it records and delivers them. A test adds commands, runs one rendered frame that
 * spans two ticks, and then compares the stream's frame and command lists with what the executor
 * received. Waiting commands go to the first of the two ticks; those added while that batch runs
 * go to the second. The remaining tests cover a missing executor, a failing command and a stream
 * destroyed during delivery.
 */
#include "match/local_frame_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/logic_time.h"
#include "engine/exception.h"
#include "match/support/match_fixture.h"

namespace {

using namespace matchtest;
using Frames = std::vector<LocalFrameStream::CommandFrame>;

// Half of a 1/30 s tick, so start-up advances in steps smaller than a tick.
constexpr float kFrame = 1.0f / 60.0f;

class LocalStreamTest : public BattleScene {
protected:
    void SetUp() override {
        BattleScene::SetUp();
        manager = MakeManager();
        stream = MakeNode("Stream")->AddComponent<LocalFrameStream>();
        GameManager::SetClientData(Clients(2));
    }
    // Kept apart from SetUp because one test needs a match that has no executor.
    void AddExecutor() { executor = MakeNode("Executor")->AddComponent<RecordingExecutor>(); }
    void Start() {
        for (int i = 0; i < 3; ++i) Frame(kFrame);
        // A failed ASSERT here returns from Start only; the calling test goes on.
        ASSERT_TRUE(manager->started()) << "a local stream loads and starts the match by itself";
        Frame(kFrame);  // the first ticks
    }
    /// The duration of a frame that runs exactly two ticks from the carried remainder.
    float TwoTickFrame() const { return 1.5f / 30.0f - stream->timeRemainder(); }

    TestGameManager* manager = nullptr;
    LocalFrameStream* stream = nullptr;
    RecordingExecutor* executor = nullptr;
};

TEST_F(LocalStreamTest, CommandsOfARenderedFrameBelongToItsFirstTick) {
    AddExecutor();
    Start();
    // n is the number of the next tick to run, and s is where its commands will begin in the
    // command list.
    const std::int32_t n = LogicTime::logicFrame();
    const auto s = static_cast<std::int32_t>(stream->GetCommandList().size());
    LocalFrameStream::AddCommand(0, InputCommand::Item(1));
    LocalFrameStream::AddCommand(1, InputCommand::Item(2));
    LocalFrameStream::AddCommand(0, InputCommand::Item(3));
    // The duration tops the carried remainder up to 1.5 tick lengths, 0.05 s, halfway between two
    // whole counts, so rounding cannot change the number of ticks. With a remainder of 0.01 s the
    // frame lasts 0.04 s. It has to be computed afresh for each frame, because the remainder
    // changes.
    Frame(TwoTickFrame());
    ASSERT_EQ(LogicTime::logicFrame(), n + 2);
    const Frames frames = stream->GetFrameList();
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(n + 2));
    EXPECT_EQ(frames[static_cast<std::size_t>(n)], (LocalFrameStream::CommandFrame{n, s, 3}));
    // The second tick has no commands but is still recorded, with its start just past the three of
    // the first.
    EXPECT_EQ(frames[static_cast<std::size_t>(n + 1)], (LocalFrameStream::CommandFrame{n + 1, s + 3, 0}));
    ASSERT_EQ(executor->executed.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(executor->executed[static_cast<std::size_t>(i)].frame, n) << "before the tick n -> n + 1";
        EXPECT_EQ(executor->executed[static_cast<std::size_t>(i)].command.index, i + 1) << "in arrival order";
    }
    EXPECT_EQ(executor->executed[1].playerId, 1);
    EXPECT_EQ(stream->pendingCount(), 0u);
    const auto commands = stream->GetCommandList();
    ASSERT_EQ(commands.size(), static_cast<std::size_t>(s + 3));
    EXPECT_EQ(commands[static_cast<std::size_t>(s + 2)].data.index, 3);
}

TEST_F(LocalStreamTest, WithoutAnExecutorFramesAreStillRecorded) {
    Start();
    LocalFrameStream::AddCommand(0, InputCommand::Item(1));
    Frame(TwoTickFrame());
    LocalFrameStream::AddCommand(0, InputCommand::Item(2));
    Frame(TwoTickFrame());
    // Each rendered frame runs two ticks, but only the first of them has a command, so two errors
    // are expected rather than four.
    const auto errors = log.Errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "InputCommand executor not found"), 2)
        << "once per frame that has commands";
    EXPECT_EQ(stream->GetCommandList().size(), 2u);
    EXPECT_EQ(stream->GetFrameList().size(), static_cast<std::size_t>(LogicTime::logicFrame()));
}

TEST_F(LocalStreamTest, ACommandAddedWhileCommandsRunBelongsToTheNextFrame) {
    AddExecutor();
    Start();
    bool added = false;
    executor->onExecute = [&added](std::int32_t, const InputCommand&) {
        // The added command is executed too and calls this hook again; without the flag every tick
        // would add a command for the next one.
        if (added) return;
        added = true;
        LocalFrameStream::AddCommand(1, InputCommand::Item(9));  // a bot reacting inside the tick
    };
    const std::int32_t n = LogicTime::logicFrame();
    LocalFrameStream::AddCommand(0, InputCommand::Item(1));
    Frame(TwoTickFrame());
    ASSERT_EQ(executor->executed.size(), 2u);
    EXPECT_EQ(executor->executed[0].frame, n);
    EXPECT_EQ(executor->executed[1].frame, n + 1);
    EXPECT_EQ(executor->executed[1].command.index, 9);
}

// The buffer of a frame's commands goes on in the storage of an earlier, delivered batch: frames of
// growing and shrinking sizes keep their own commands, and a command added while a batch runs (in
// the reused storage) still belongs to the next frame.
TEST_F(LocalStreamTest, ReusedBufferStorageKeepsEachFramesCommands) {
    AddExecutor();
    Start();
    executor->onExecute = [](std::int32_t, const InputCommand& c) {
        // Only the first command of a batch reacts: 101 % 100 is 1, while its reaction, 151,
        // leaves 51 and so triggers nothing further.
        if (c.index % 100 == 1) LocalFrameStream::AddCommand(1, InputCommand::Item(c.index + 50));
    };
    std::int32_t index = 0;
    // The zero checks that an empty frame gets no reaction, and the return to 8 after smaller
    // batches checks that no old commands reappear.
    for (const int count : {5, 1, 8, 0, 3, 8, 2}) {
        const std::int32_t n = LogicTime::logicFrame();
        const std::size_t before = executor->executed.size();
        const auto start = static_cast<std::int32_t>(stream->GetCommandList().size());
        // Each round has its own hundred, so a command left over from another round would show a
        // wrong index.
        index += 100;
        for (int k = 1; k <= count; ++k) LocalFrameStream::AddCommand(0, InputCommand::Item(index + k));
        Frame(TwoTickFrame());
        ASSERT_EQ(LogicTime::logicFrame(), n + 2);
        const Frames frames = stream->GetFrameList();
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(n + 2));
        EXPECT_EQ(frames[static_cast<std::size_t>(n)], (LocalFrameStream::CommandFrame{n, start, count}));
        const std::int32_t reactions = count > 0 ? 1 : 0;
        // The reaction starts right after the batch; in the empty round the entry is {n + 1,
        // start, 0}.
        EXPECT_EQ(frames[static_cast<std::size_t>(n + 1)],
                  (LocalFrameStream::CommandFrame{n + 1, start + count, reactions}));
        ASSERT_EQ(executor->executed.size(), before + static_cast<std::size_t>(count + reactions));
        for (int k = 0; k < count; ++k) {
            const auto& run = executor->executed[before + static_cast<std::size_t>(k)];
            EXPECT_EQ(run.frame, n);
            EXPECT_EQ(run.command.index, index + k + 1);
        }
        if (reactions > 0) {
            const auto& reaction = executor->executed.back();
            EXPECT_EQ(reaction.frame, n + 1);
            EXPECT_EQ(reaction.playerId, 1);
            EXPECT_EQ(reaction.command.index, index + 51);
        }
        EXPECT_EQ(stream->pendingCount(), 0u);
    }
    // The batch sizes add up to 27, and the six rounds that are not empty add one reaction each.
    EXPECT_EQ(stream->GetCommandList().size(), 27u + 6u) << "every command recorded once";
}

// A command that destroys the stream ends the delivery; nothing of the stream (its batch storage,
// its report) is touched afterwards.
TEST_F(LocalStreamTest, ACommandThatDestroysTheStreamEndsTheFrame) {
    AddExecutor();
    Start();
    executor->onExecute = [this](std::int32_t, const InputCommand& c) {
        // The stream is destroyed while it is still delivering this very command. From here on the
        // stream pointer is dangling, so the checks below go through derivedInstance.
        if (c.index == 1) engine::Object::DestroyImmediate(&stream->node());
    };
    const std::int32_t n = LogicTime::logicFrame();
    LocalFrameStream::AddCommand(0, InputCommand::Item(1));
    LocalFrameStream::AddCommand(0, InputCommand::Item(2));
    Frame(TwoTickFrame());
    ASSERT_EQ(executor->executed.size(), 1u) << "the rest of the batch is not delivered";
    EXPECT_EQ(LocalFrameStream::derivedInstance(), nullptr);
    // The duration is written out because TwoTickFrame would read the remainder of the destroyed
    // stream.
    Frame(1.5f / 30.0f);  // the stream (and its remainder) is gone
    // Still n: the tick whose command destroyed the stream did not advance the logic frame either.
    EXPECT_EQ(LogicTime::logicFrame(), n) << "without a stream no frame runs";
}

TEST_F(LocalStreamTest, AFailingCommandIsLoggedAndTheNextOneRuns) {
    AddExecutor();
    Start();
    executor->onExecute = [](std::int32_t, const InputCommand& c) {
        // The exception must not leave the delivery loop, or the second command would be lost.
        if (c.index == 1) throw engine::InvalidOperationException("bad command");
    };
    LocalFrameStream::AddCommand(0, InputCommand::Item(1));
    LocalFrameStream::AddCommand(0, InputCommand::Item(2));
    Frame(TwoTickFrame());
    // The command that threw counts as well, since the executor has recorded it.
    EXPECT_EQ(executor->executed.size(), 2u);
    EXPECT_TRUE(log.Has(engine::LogType::Exception, "bad command"));
}

}  // namespace
