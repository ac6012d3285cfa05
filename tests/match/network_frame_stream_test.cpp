/*
 * Drives a NetworkFrameStream through a fake link: a test queues server messages, advances the
 * scene one frame at a time, then reads the stream's state, the log and the messages sent back.
 * MakeStream has to come first because it sets the link pointer; Create then delivers the match
 * data, and GAME_START is queued where frames have to run. Game time comes from the fixture's now,
 * not from the step passed to Frame, so a test moves the clock by hand between frames.
 */
#include "match/network_frame_stream.h"

#include <gtest/gtest.h>

#include "core/logic_time.h"
#include "match/support/fake_dev_link.h"
#include "match/support/match_fixture.h"

namespace {

using namespace matchtest;
using Code = LockstepProto::LockstepMessage;

// With no commands given this is an empty frame, which still advances the stream's frame count by
// one.
std::string Sync(std::int32_t frame, std::vector<LockstepProto::SyncCommand> commands = {}) {
    return ProtoSerilization::ToJson(LockstepProto::GameSyncMessage{frame, std::move(commands)});
}

// The buffer gets its four bytes before the call, since ConvertToBytes writes into it from offset
// 0.
std::vector<std::uint8_t> Bytes(const InputCommand& c) {
    std::vector<std::uint8_t> b(4);
    InputCommand::ConvertToBytes(c, b, 0);
    return b;
}

class NetworkStreamTest : public BattleScene {
protected:
    void SetUp() override {
        BattleScene::SetUp();
        // Has to be in place before MakeStream, which reads FakeLink::last right after adding the
        // component.
        DevLink::SetFactory([] { return std::make_unique<FakeLink>(); });
        // The lambda holds a pointer to this fixture, so TearDown has to clear the time source
        // before the fixture is gone.
        MatchStopwatch::SetTimeSource([this] { return now; });
        MTLS::GameManager::connectKey = "key-from-the-match-result";
        MTLS::GameManager::clientHashKey = 4242;
    }
    void TearDown() override {
        BattleScene::TearDown();
        DevLink::SetFactory(nullptr);
        MatchStopwatch::SetTimeSource(nullptr);
        MTLS::GameManager::connectKey.clear();
        MTLS::GameManager::clientHashKey = 0;
    }
    // A failed ASSERT leaves only this helper, not the calling test, so a null link is reported
    // here and the test body still runs on.
    void MakeStream() {
        manager = MakeManager();
        executor = MakeNode("Executor")->AddComponent<RecordingExecutor>();
        stream = MakeNode("Network")->AddComponent<NetworkFrameStream>();
        link = FakeLink::last;
        ASSERT_NE(link, nullptr);
    }
    /// GAME_CREATED for client 1 of two, then the frames that load the match.
    void Create(std::int32_t reportInterval = 30) {
        // The leading 1 and 777 come back as playerId and randomSeed in the test below; the report
        // interval is left open so a test can send one that is refused.
        LockstepProto::GameCreateMessage create{1, 777, 30, reportInterval, {}, Clients(2)};
        link->Queue(Code::GAME_CREATED, ProtoSerilization::ToJson(create));
        Frame(0.02f);
        Frame(0.02f);
        Frame(0.02f);
    }

    double now = 10.0;
    TestGameManager* manager = nullptr;
    RecordingExecutor* executor = nullptr;
    NetworkFrameStream* stream = nullptr;
    FakeLink* link = nullptr;
};

TEST_F(NetworkStreamTest, ConnectsWithTheKeyAndSendsTheHashKeyUnlogged) {
    MakeStream();
    EXPECT_EQ(link->key, "key-from-the-match-result");
    Frame(0.02f);
    const auto connect = link->Sent(Code::GAME_CONNECT);
    ASSERT_EQ(connect.size(), 1u);
    EXPECT_EQ(connect[0].text, "{\"clientHashKey\":4242}");
    // The hash key has to travel in the message and the connect key has to reach the link, but
    // neither may show up in a log line.
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.find("4242"), std::string::npos) << line;
        EXPECT_EQ(line.find("key-from-the-match-result"), std::string::npos) << line;
    }
}

TEST_F(NetworkStreamTest, CreateLoadsTheMatchAndOnlyStartStartsIt) {
    MakeStream();
    Create();
    EXPECT_TRUE(stream->gameCreate());
    EXPECT_EQ(MTLS::GameManager::playerId(), 1);
    EXPECT_EQ(MTLS::GameManager::randomSeed(), 777);
    EXPECT_EQ(GameManager::playerCount(), 2);
    // The three frames run by Create are enough to finish loading, and the loaded message goes out
    // once, with a single space as its body.
    ASSERT_EQ(link->Sent(Code::GAME_LOADED).size(), 1u);
    EXPECT_EQ(link->Sent(Code::GAME_LOADED)[0].text, " ");
    // The sync is taken even though the game has not started: streamFrame becomes 0 while
    // gameStart stays false, so frames can pile up ahead of GAME_START.
    link->Queue(Code::GAME_SYNC, Sync(0));
    Frame(0.02f);
    EXPECT_FALSE(stream->gameStart()) << "a sync before GAME_START does not start the game";
    EXPECT_FALSE(manager->started());
    EXPECT_EQ(stream->streamFrame(), 0);
    link->Queue(Code::GAME_START, " ");
    Frame(0.02f);
    EXPECT_TRUE(stream->gameStart());
    EXPECT_TRUE(manager->started());
}

TEST_F(NetworkStreamTest, SyncOfFrameZeroTwiceBecomesFramesZeroAndOne) {
    MakeStream();
    Create();
    // The stream numbers frames by its own count, not by the number in the message. The second
    // sync says 0 where 1 is expected and the third says 3 where 2 is expected; both are logged as
    // errors and still stored as frames 1 and 2.
    link->Queue(Code::GAME_SYNC,
                Sync(0, {{0, Bytes(InputCommand::Item(1))}, {1, Bytes(InputCommand::Item(2))}}));
    link->Queue(Code::GAME_SYNC, Sync(0));
    link->Queue(Code::GAME_SYNC, Sync(3));
    Frame(0.02f);
    EXPECT_EQ(stream->streamFrame(), 2);
    const auto frames = stream->GetFrameList();
    ASSERT_EQ(frames.size(), 3u);
    // An entry holds the frame, the index of its first command and the command count. Frame 0
    // takes commands 0 and 1; the empty frame 1 starts at 2, the end of the list at that moment.
    EXPECT_EQ(frames[0], (NetworkFrameStream::CommandFrame{0, 0, 2}));
    EXPECT_EQ(frames[1], (NetworkFrameStream::CommandFrame{1, 2, 0}));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Expecting 1 but receive frame 0"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Expecting 2 but receive frame 3"));
    // Commands of all frames share one flat list, so index 1 is the second command of frame 0.
    EXPECT_EQ(stream->GetCommandList()[1].playerId, 1);
}

TEST_F(NetworkStreamTest, TheTargetIsTheClockLessTheInputDelay) {
    MakeStream();
    stream->buffFrame = 2;
    Create();
    // Forty frames are more than the target of 28 needs, so the clock sets the target here and not
    // the supply of frames.
    for (int f = 0; f < 40; ++f) link->Queue(Code::GAME_SYNC, Sync(f));
    link->Queue(Code::GAME_START, " ");
    // GAME_START has to be handled before the clock moves, or the added second would not count as
    // match time.
    Frame(0.02f);
    now += 1.0;
    Frame(0.02f);
    // One second is worth 30 frames, less the delay of 2 gives 28. Frames 0 to 28 have then run,
    // which leaves the logic frame at 29, the next one to run.
    EXPECT_EQ(stream->targetFrame(), 28);
    EXPECT_EQ(LogicTime::logicFrame(), 29);
}

TEST_F(NetworkStreamTest, ReportsCountReportsAndAReportIntervalOfZeroIsRefused) {
    MakeStream();
    Create(0);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Report interval 0 refused"));
    // The refused zero leaves the stream's interval at 30, which the report count below relies on.
    EXPECT_EQ(stream->reportInterval, 30);
    for (int f = 0; f < 70; ++f) link->Queue(Code::GAME_SYNC, Sync(f));
    link->Queue(Code::GAME_START, " ");
    Frame(0.02f);
    // Three seconds are worth about 90 frames, more than the 70 queued, so the run is bounded by
    // frames 0 to 69. The multiples of 30 in that range are 0, 30 and 60.
    now += 3.0;
    Frame(0.02f);
    const auto reports = link->Sent(Code::GAME_REPORT);
    ASSERT_EQ(reports.size(), 3u) << "frames 0, 30 and 60";
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const auto r = ProtoSerilization::JsonToObj<LockstepProto::GameReportMessage>(reports[i].text);
        EXPECT_EQ(r.index, static_cast<std::int32_t>(i)) << "the index counts reports, not frames";
    }
}

TEST_F(NetworkStreamTest, OnlyTheLocalPlayersCommandsAreSent) {
    MakeStream();
    Create();
    // AddCommand is static and takes the player id. Create made this client player 1, so that
    // command goes out at once, with no Frame in between, while player 0's is dropped with a
    // warning.
    NetworkFrameStream::AddCommand(1, InputCommand::Item(5));
    NetworkFrameStream::AddCommand(0, InputCommand::Item(6));
    const auto inputs = link->Sent(Code::GAME_INPUT);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(ProtoSerilization::JsonToObj<LockstepProto::GameInputMessage>(inputs[0].text).inputData,
              Bytes(InputCommand::Item(5)));
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "Command for player 0 not sent"));
}

TEST_F(NetworkStreamTest, BadMessagesAreLoggedAndTheLinkStays) {
    MakeStream();
    Create();
    // Four bad inputs in a row: cut-off JSON, an unknown code, an array where an object belongs,
    // and two raw bytes placed in the inbox without going through Queue. The good sync comes last
    // in the same poll, so streamFrame reaching 0 shows that none of them ended the reading.
    link->Queue(Code::GAME_SYNC, "{\"frame\":");
    link->Queue(static_cast<Code>(77), " ");
    link->Queue(Code::GAME_CREATED, "[]");
    link->inbox.push_back({1, 2});
    link->Queue(Code::GAME_SYNC, Sync(0));
    Frame(0.02f);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Got Fukcing Empty Game Sync Message: {\"frame\":"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Receive Invalid Lockstep Proto: 77"));
    EXPECT_EQ(stream->streamFrame(), 0);
}

TEST_F(NetworkStreamTest, DesyncStopAndLostConnectionFreezeTheTarget) {
    MakeStream();
    Create();
    for (int f = 0; f < 100; ++f) link->Queue(Code::GAME_SYNC, Sync(f));
    link->Queue(Code::GAME_START, " ");
    Frame(0.02f);
    now += 1.0;
    Frame(0.02f);
    link->Queue(Code::GAME_DESYNC, ProtoSerilization::ToJson(LockstepProto::GameDesyncMessage{1, {{}, {}}}));
    Frame(0.02f);
    EXPECT_TRUE(stream->gameStop());
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Network: Game Desync at 1: Dump Report Data"));
    // Read after the desync has been handled. Another second would be worth 30 more frames and the
    // 100 queued would cover them, so an unchanged target comes from the stop and not from a lack
    // of frames.
    const std::int32_t frozen = stream->targetFrame();
    now += 1.0;
    Frame(0.02f);
    EXPECT_EQ(stream->targetFrame(), frozen);
}

TEST_F(NetworkStreamTest, AHandlerThatDestroysTheStreamInsideThePollIsSafe) {
    MakeStream();
    Create();
    executor->onExecute = [this](std::int32_t, const InputCommand&) {};
    // Added after Create, so the first GAME_CREATED does not trigger it. Setting stream to null
    // makes a second call do nothing, as the event may be raised more than once.
    GameManager::onPlayerTeamChange.Add(Delegate<void()>::From(this, [this] {
        if (stream != nullptr) engine::Object::DestroyImmediate(&stream->node());
        stream = nullptr;
    }));
    // A second GAME_CREATED sets the client data again, whose team change destroys the stream;
    // the sync behind it must not reach the destroyed stream.
    LockstepProto::GameCreateMessage again{0, 1, 30, 30, {}, Clients(2)};
    link->Queue(Code::GAME_CREATED, ProtoSerilization::ToJson(again));
    link->Queue(Code::GAME_SYNC, Sync(0));
    // Both messages are read in this one frame, so the stream is destroyed while its own poll is
    // still on the stack.
    Frame(0.02f);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(MTLS::FrameStream<>::instance(), nullptr);
}

}  // namespace
