/*
 * Feeds hand-built race records and a movable clock to the network frame stream and follows them
 * from bytes to logic ticks. Pack delivers bytes; records that are whole extend the frame and
 * command lists and advance streamFrame. Rendering a frame then runs what has arrived, up to a
 * target taken from the clock. Other tests cover uploads, desyncs, reconnects, pings and the
 * handlers' lifetime, judged by captured messages, statuses and log lines. Most work on one
 * thread; where a second one delivers or sends, shared data is reached under the network hub's
 * lock.
 */
#include "match/net_race.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/logic_time.h"
#include "match/support/race_fixture.h"
#include "net/client_net.h"
#include "net/protocol/protocol_binding.h"

namespace {

using namespace matchtest;
using Race::ERaceCMD;

// The race is made but not started, and these tests render no frames: they look only at how the
// stream parses, stores and sends.
class NetRaceRecords : public RaceScene {
protected:
    void SetUp() override {
        RaceScene::SetUp();
        MakeRace();
    }
};

TEST_F(NetRaceRecords, RecordsSplitAnywhereBecomeFramesOnceWhole) {
    const auto block =
        Join({FrameRecord(0), SyncRecord(1, {{0, InputCommand::Item(5)}, {1, InputCommand::Item(6)}}),
              FrameRecord(2)});
    // The cuts fall near the front of the block, further in, and one byte before its end, so the
    // last record is incomplete in each first part.
    for (std::size_t cut : {std::size_t{3}, std::size_t{11}, block.size() - 1}) {
        // A new scene per cut lets streamFrame and the byte count start over; otherwise the second
        // pass would append to the frames of the first.
        SetUp();
        Pack({block.begin(), block.begin() + static_cast<std::ptrdiff_t>(cut)});
        const std::int32_t before = stream->streamFrame();
        Pack({block.begin() + static_cast<std::ptrdiff_t>(cut), block.end()});
        EXPECT_LT(before, 2) << "cut at " << cut;
        EXPECT_EQ(stream->streamFrame(), 2) << "cut at " << cut;
        // The count covers the bytes of both parts, however they were split. A reconnect reports
        // this number to the server.
        EXPECT_EQ(stream->receivedBytes(), static_cast<std::int32_t>(block.size()));
        const auto frames = stream->GetFrameList();
        ASSERT_EQ(frames.size(), 3u);
        // The middle number is the position in the shared command list where the frame's commands
        // begin: frame 1 holds entries 0 and 1, so frame 2 begins at 2 with a count of 0.
        EXPECT_EQ(frames[1], (NetWorkRCFrameStream::CommandFrame{1, 0, 2}));
        EXPECT_EQ(frames[2], (NetWorkRCFrameStream::CommandFrame{2, 2, 0}));
        const auto commands = stream->GetCommandList();
        ASSERT_EQ(commands.size(), 2u);
        EXPECT_EQ(commands[0].playerId, 0);
        EXPECT_EQ(commands[0].data.index, 5);
        EXPECT_EQ(commands[1].data.index, 6) << "two commands of one frame keep their order";
        TearDown();
    }
}

TEST_F(NetRaceRecords, FramesBehindStartWaitForTheNextPack) {
    Pack(Join({StartRecord(), FrameRecord(0), FrameRecord(1)}));
    EXPECT_TRUE(stream->bSrvGameStart());
    EXPECT_EQ(gameStarts, 1);
    EXPECT_EQ(stream->streamFrame(), -1);
    // The start record ends the processing of its pack, and the two frame records stay buffered.
    // Even a pack without bytes resumes the work and takes both.
    Pack({});
    EXPECT_EQ(stream->streamFrame(), 1);
}

TEST_F(NetRaceRecords, ASyncRecordWithoutEntriesClosesAnEmptyFrame) {
    Pack(SyncRecord(0, {}));
    ASSERT_EQ(stream->streamFrame(), 0);
    EXPECT_EQ(stream->GetFrameList()[0].count, 0);
}

TEST_F(NetRaceRecords, ALaterFrameAtTheFrontWaitsAndTheStallIsLoggedOnce) {
    Pack(Join({FrameRecord(0), FrameRecord(1), FrameRecord(2), FrameRecord(3)}));
    ASSERT_EQ(stream->streamFrame(), 3);
    Pack(SyncRecord(5, {{0, InputCommand::Item(1)}}));
    // This pack makes the stream look at the front again, where record 5 still waits. The log line
    // must nevertheless appear once, not once per pack.
    Pack(FrameRecord(6));
    EXPECT_EQ(stream->streamFrame(), 3) << "frame 5 waits for frame 4, and so does everything behind it";
    EXPECT_EQ(log.CountContaining("Frame record 5 waits at the front: expecting frame 4"), 1u);
    // Records are taken strictly from the front and never reordered, so the buffer now holds 5, 6,
    // 4 and the missing frame cannot be reached.
    Pack(FrameRecord(4));
    EXPECT_EQ(stream->streamFrame(), 3) << "frame 4 arrives behind the waiting record: the stream stalls";
}

TEST_F(NetRaceRecords, AnEarlierFrameNumberCountsAsTheNextFrame) {
    Pack(Join({FrameRecord(0), FrameRecord(1), FrameRecord(2), FrameRecord(3), FrameRecord(4)}));
    // Five frames have arrived, so 5 is expected. A lower number is logged but accepted under the
    // expected number, while a higher one, such as 7 when 6 is due, blocks the front.
    Pack(FrameRecord(3));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Expecting 5 but receive frame 3"));
    EXPECT_EQ(stream->streamFrame(), 5);
    EXPECT_EQ(stream->GetFrameList()[5].frame, 5);
    Pack(FrameRecord(7));
    EXPECT_EQ(stream->streamFrame(), 5) << "frame 7 waits";
}

TEST_F(NetRaceRecords, RecordsOfOtherKindsAreConsumedAndSkipped) {
    // Frame 1 sits behind three records that produce no frame. It can be found only if each of
    // them, the unknown kind included, is consumed at exactly its own length.
    Pack(Join({FrameRecord(0), Record(ERaceCMD::ER_ROBOT_OWNER, 1, 0, {3}), Record(ERaceCMD::ER_END, 1),
               Record(static_cast<ERaceCMD>(99), 1, 0, {1, 2, 3, 4, 5}), FrameRecord(1)}));
    EXPECT_EQ(stream->streamFrame(), 1);
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "Race record of unknown kind 99 (5 bytes) skipped"));
}

TEST_F(NetRaceRecords, AMalformedSyncRecordClosesItsFrameWithoutCommands) {
    // Two entries announced, one present; then a record whose command is 3 bytes long.
    auto bad = Record(ERaceCMD::ER_SyncCMD, 0, 2, {1, 4, 1, 2, 3, 4});
    // An entry is one byte, a length byte and that many command bytes. {1, 3, 1, 2, 3} is complete
    // by its own length, yet 3 bytes do not make a command.
    auto shortCommand = Record(ERaceCMD::ER_SyncCMD, 1, 1, {1, 3, 1, 2, 3});
    Pack(Join({bad, shortCommand, SyncRecord(2, {{1, InputCommand::Item(9)}})}));
    ASSERT_EQ(stream->streamFrame(), 2);
    // The frames still close, so frame 2 behind them is not held up. Frame 0 loses its intact
    // entry too: a malformed record gives all of its commands away, not just the broken part.
    EXPECT_EQ(stream->GetFrameList()[0].count, 0);
    EXPECT_EQ(stream->GetFrameList()[1].count, 0);
    EXPECT_EQ(stream->GetFrameList()[2].count, 1);
    EXPECT_EQ(log.CountContaining("is malformed; its commands are dropped"), 2u);
}

TEST_F(NetRaceRecords, ABadPackSizeIsRefused) {
    const std::vector<std::uint8_t> block = FrameRecord(0);
    // The size is passed apart from the bytes, so it can disagree with them. A size beyond the
    // block or below zero is rejected before any byte is counted.
    stream->PushAndProcessRaceCMD(block, 100);
    stream->PushAndProcessRaceCMD(block, -1);
    EXPECT_EQ(stream->streamFrame(), -1);
    EXPECT_EQ(stream->receivedBytes(), 0);
}

TEST_F(NetRaceRecords, UploadsOnlyForTheLocalPlayerAndOwnedBots) {
    NetWorkRCFrameStream::AddCommand(0, InputCommand::Item(1));
    NetWorkRCFrameStream::AddCommand(0, InputCommand::Item(2));
    // Player 3 is neither the local player nor a bot run here yet, so this command is dropped with
    // a warning. The same call after OnStartControlBot is sent: four commands, three uploads.
    NetWorkRCFrameStream::AddCommand(3, InputCommand::Item(3));
    stream->OnStartControlBot(3);  // on the main thread: at once
    NetWorkRCFrameStream::AddCommand(3, InputCommand::Item(4));
    const auto uploads = Sent(kRaceCmdId);
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_EQ(uploads[0].body[0], 255) << "the local player is robot index 255";
    EXPECT_EQ(uploads[0].I32(1), 4);
    EXPECT_EQ(uploads[1].body[0], 255);
    EXPECT_EQ(uploads[2].body[0], 3) << "a bot this client runs goes under its seat";
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "Command for player 3 not sent"));
    EXPECT_EQ(stream->pendingCount(), 0u) << "nothing takes effect before the server relays it";
    EXPECT_TRUE(stream->GetCommandList().empty());
}

// Starts the race and remembers the clock at that moment, so that tests can express a target frame
// as time since the start.
class NetRaceTiming : public RaceScene {
protected:
    void SetUp() override {
        RaceScene::SetUp();
        MakeRace();
        StartRace();
        start = now;
    }
    // Delivers the frames after the newest one up to and including `last`, so repeated calls
    // continue the sequence. Frames divisible by four carry one command of player 1 whose index is
    // the frame number, which lets a test tell from the executor how far the match got.
    void Frames(std::int32_t last) {
        std::vector<std::vector<std::uint8_t>> records;
        for (std::int32_t f = stream->streamFrame() + 1; f <= last; ++f)
            records.push_back(f % 4 == 0 ? SyncRecord(f, {{1, InputCommand::Item(f)}}) : FrameRecord(f));
        Pack(Join(records));
    }
    /// Sets the clock so that the target is `frame` (no input delay).
    void TargetAt(std::int32_t frame) { now = start + (frame + 0.5) / 30.0; }

    double start = 0.0;
};

TEST_F(NetRaceTiming, FramesRunUpToTheTargetWhenTheyHaveArrived) {
    Frames(12);
    TargetAt(10);
    // A single rendered frame of 0.02 s runs eleven logic frames: the race clock sets the pace
    // here, not the frame's duration. The last command comes from frame 8, the highest multiple of
    // four up to 10.
    Frame(0.02f);
    EXPECT_EQ(stream->targetFrame(), 10);
    EXPECT_EQ(LogicTime::logicFrame(), 11) << "frames 0 to 10 ran; 11 waits for the next rendered frame";
    ASSERT_FALSE(executor->executed.empty());
    EXPECT_EQ(executor->executed.back().frame, 8);
    EXPECT_EQ(executor->executed.back().command.index, 8);
}

TEST_F(NetRaceTiming, FramesRunUpToTheLastArrivedFrameBeforeTheTarget) {
    Frames(8);
    TargetAt(10);
    Frame(0.02f);
    EXPECT_EQ(LogicTime::logicFrame(), 9);
    Frames(10);
    // The clock has not moved. Frames 9 and 10 were already due and run as soon as they are there.
    Frame(0.02f);
    EXPECT_EQ(LogicTime::logicFrame(), 11);
}

TEST_F(NetRaceTiming, ReportsEveryThirtyFramesButNotWhileTheServerReplays) {
    Frames(100);
    TargetAt(61);
    Frame(0.02f);
    auto reports = Sent(kReportSynId);
    ASSERT_EQ(reports.size(), 3u);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        // Reports fall on frames 0, 30 and 60. The number at offset 8 is the length of what
        // follows the 12 header bytes.
        EXPECT_EQ(reports[i].U32(0), 30 * i);
        EXPECT_EQ(reports[i].I32(4), 10000);
        EXPECT_EQ(reports[i].I32(8), static_cast<std::int32_t>(reports[i].body.size()) - 12);
    }
    stream->ProcessReconResult(client::Net::SeReconResultType::SRRT_BEGIN, 0);
    // Frames 62 to 95 run during the replay and include 90, whose report is left out. It is not
    // made up for later: the next one sent is for 120.
    TargetAt(95);
    Frame(0.02f);
    EXPECT_EQ(LogicTime::logicFrame(), 96) << "frames keep running while the server replays";
    EXPECT_EQ(Sent(kReportSynId).size(), 3u);
    stream->ProcessReconResult(client::Net::SeReconResultType::SRRT_END, 0);
    Frames(130);
    TargetAt(120);
    Frame(0.02f);
    EXPECT_EQ(Sent(kReportSynId).size(), 4u);
    EXPECT_EQ(Sent(kReportSynId).back().U32(0), 120u);
}

TEST_F(NetRaceTiming, ADesyncFreezesTheTarget) {
    Frames(920);
    TargetAt(905);
    Frame(0.02f);
    client::Net::SeRC_RaceReportDeSyn desync;
    desync.dwFrame = 900;
    stream->OnGameDesync(desync);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Network: Game Desync at Frame900: Dump Report Data"));
    // Records up to 920 are already there and the clock moves on, so only the frozen target can
    // hold the match at 905.
    TargetAt(915);
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_EQ(stream->targetFrame(), 905);
    EXPECT_EQ(LogicTime::logicFrame(), 906) << "frames up to 905 ran; the match then stays there";
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), GameNetworkStatus::Desync);
}

TEST_F(NetRaceTiming, ADesyncReadsNoMoreThanEachReportHolds) {
    client::Net::SeRC_RaceReportDeSyn desync;
    desync.dwFrame = 30;
    desync.gameData.resize(2);
    desync.gameData[0].iSize = 44;
    desync.gameData[1].iSize = 6000;  // beyond the 5120 bytes of the record
    // The oversized report is skipped and named by its index, counted from 0. The match stops all
    // the same.
    stream->OnGameDesync(desync);
    EXPECT_TRUE(stream->gameStop());
    EXPECT_TRUE(log.Has(engine::LogType::Error, "Desync report 1 claims 6000 bytes of 5120; not compared"));
}

struct TunerCase {
    const char* name;
    std::vector<std::int32_t> samples;  // streamFrame - targetFrame, one per rendered frame
    float shiftFrames;                  // of the delay, in frames at 30 per second
};

class NetRaceTuner : public NetRaceTiming {
protected:
    /// One rendered frame whose target lies `lead` frames behind the newest frame.
    void RenderWithLead(std::int32_t lead) {
        const std::int32_t target = stream->streamFrame() - lead;
        now = start + static_cast<double>(stream->bufferFixTime()) + (target + 0.5) / 30.0;
        Frame(0.02f);
        ASSERT_EQ(stream->targetFrame(), target);
    }
};

TEST_F(NetRaceTuner, TheDelayFollowsThePercentilesOverFiveFrames) {
    // Each set has 150 samples, enough for one evaluation. If the 16th smallest exceeds 2, the
    // delay shrinks by the excess: 5 - 2 = 3 frames. If the 136th smallest is below 0, the delay
    // grows by the shortfall, here 2 frames.
    const std::vector<TunerCase> cases = {
        {"stream five frames ahead", std::vector<std::int32_t>(150, 5), -3.0f},
        {"stream two frames behind", std::vector<std::int32_t>(150, -2), 2.0f},
        // The 16th smallest at the threshold 2 and the 136th at or above 0: no change.
        {"16th smallest 2, 136th smallest 2",
         [] {
             std::vector<std::int32_t> s(150, 2);
             // Fifteen zeros are one too few to reach the 16th place, which therefore stays at 2.
             for (int i = 0; i < 15; ++i) s[static_cast<std::size_t>(i)] = 0;
             return s;
         }(),
         0.0f},
        {"all at the target", std::vector<std::int32_t>(150, 0), 0.0f},
    };
    for (const TunerCase& c : cases) {
        // The tear-down comes first because the scene is already set up, by the test framework or
        // by the previous case. Each case then starts with its own race, delay and samples.
        TearDown();
        SetUp();
        Frames(800);
        for (std::int32_t lead : c.samples) RenderWithLead(lead);
        EXPECT_EQ(stream->fixSamples(), 0u) << c.name << ": the samples are discarded after an evaluation";
        EXPECT_EQ(stream->insertRun(), c.shiftFrames != 0.0f) << c.name;
        const float before = stream->bufferFixTime();
        const float shift = c.shiftFrames / 30.0f;
        if (c.shiftFrames == 0.0f) continue;
        // Step k covers k/5 of the distance still left: 1/5 of 1 is 0.2, 2/5 of 0.8 adds 0.32 for
        // 0.52, 3/5 of 0.48 adds 0.288 for 0.808, 4/5 of 0.192 adds 0.1536 for 0.9616, and the
        // fifth covers the rest.
        const float steps[] = {0.2f, 0.52f, 0.808f, 0.9616f, 1.0f};
        for (float fraction : steps) {
            // The clock is set from the delay before the frame, and RenderWithLead checks the
            // target afterwards. The target must therefore be computed before the frame changes
            // the delay.
            RenderWithLead(0);
            EXPECT_NEAR(stream->bufferFixTime(), before + shift * fraction, 1e-6f) << c.name;
        }
        EXPECT_FALSE(stream->insertRun()) << c.name;
        EXPECT_EQ(stream->fixSamples(), 0u) << c.name << ": no sample while adjusting";
        RenderWithLead(0);
        EXPECT_EQ(stream->fixSamples(), 1u) << c.name << ": a new set starts after the adjustment";
    }
}

TEST_F(NetRaceTiming, ReconnectAttemptsEndInLostConnection) {
    auto& net = client::Net::GNet::Net();
    ASSERT_TRUE(net.InitUDP());
    MTLS::GameManager::serverIp = "127.0.0.1";
    MTLS::GameManager::serverPort = 9;  // nothing answers: the attempts are counted, never completed
    stream->tryReconnectCount = 3;
    // Each reported loss counts as one attempt, so three use up the limit and the fourth reports
    // the connection as lost.
    for (int i = 0; i < 3; ++i) stream->onRSDisconnect(0, 0);
    EXPECT_EQ(stream->reconnectTimes(), 3);
    EXPECT_EQ(stream->raceState(), NetWorkRCFrameStream::RaceState::eRT_Reconn);
    EXPECT_EQ(statuses.back(), GameNetworkStatus::TryReconnect);
    stream->onRSDisconnect(0, 0);
    EXPECT_EQ(stream->reconnectTimes(), 3) << "no attempt past the limit";
    EXPECT_EQ(statuses.back(), GameNetworkStatus::LostConnection);
    EXPECT_TRUE(log.Has(engine::LogType::Log,
                        "reconnectTimes:3 tryReconnectCount:3 noTryReconnet:False gameStart:True"));

    stream->ProcessReconResult(client::Net::SeReconResultType::SRRT_BEGIN, 0);
    EXPECT_EQ(stream->reconnectTimes(), 0) << "the count starts again when the server replays";
    EXPECT_EQ(stream->raceState(), NetWorkRCFrameStream::RaceState::eRT_Reconning);
    EXPECT_TRUE(stream->onReconnecting());
    stream->ProcessReconResult(client::Net::SeReconResultType::SRRT_END, 0);
    EXPECT_EQ(stream->raceState(), NetWorkRCFrameStream::RaceState::eRT_Running);
    EXPECT_EQ(statuses.back(), GameNetworkStatus::Normal);
    // The network hub is shared by the whole test program; releasing and reopening it ends the
    // pending attempts before another test uses it.
    net.ReleaseUDP();
    net.InitUDP();
}

TEST_F(NetRaceTiming, ThreeHundredTriesThenLostConnection) {
    auto& net = client::Net::GNet::Net();
    ASSERT_TRUE(net.InitUDP());
    MTLS::GameManager::serverIp = "127.0.0.1";
    MTLS::GameManager::serverPort = 9;
    // This test leaves the limit at its default of 300. Loss 300 still starts an attempt, loss 301
    // does not.
    for (int i = 0; i < 300; ++i) stream->onRSDisconnect(0, 0);
    EXPECT_EQ(stream->reconnectTimes(), 300);
    EXPECT_EQ(statuses.back(), GameNetworkStatus::TryReconnect);
    stream->onRSDisconnect(0, 0);
    EXPECT_EQ(stream->reconnectTimes(), 300);
    EXPECT_EQ(statuses.back(), GameNetworkStatus::LostConnection);
    net.ReleaseUDP();
    net.InitUDP();
}

TEST_F(NetRaceRecords, ALossBeforeTheStartIsFinal) {
    EXPECT_EQ(stream->tryReconnectCount, 300);
    // Although 300 attempts are allowed, none is made before the game has started.
    stream->onRSDisconnect(0, 0);
    EXPECT_EQ(stream->reconnectTimes(), 0);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), GameNetworkStatus::LostConnection);
}

TEST_F(NetRaceTiming, ReconnectedTheStreamRevalidatesFromTheBytesReceived) {
    Frames(20);
    RaceDatInfo::playerID = 77;
    stream->onRSConnected(1);
    const auto validate = Sent(kRaceValidateId);
    ASSERT_EQ(validate.size(), 1u);
    EXPECT_EQ(validate[0].U32(0), 77u);
    EXPECT_EQ(validate[0].I32(12), 1) << "SRVT_RECON";
    EXPECT_EQ(validate[0].I32(20), stream->receivedBytes());
    EXPECT_EQ(validate[0].U32(24), 21u) << "the next frame";
    // The player id is static and would otherwise carry over into later tests.
    RaceDatInfo::playerID = 0;
}

TEST_F(NetRaceTiming, APingGoesOutAtMostOncePerSecondAndOnlyWhenAnswered) {
    stream->PollOnce();
    now += 1.0;
    stream->PollOnce();
    stream->PollOnce();
    EXPECT_EQ(Sent(kPingId).size(), 1u);
    now += 2.0;
    stream->PollOnce();
    EXPECT_EQ(Sent(kPingId).size(), 1u) << "the previous ping is unanswered";
    stream->ProcessPing();
    // More than a second has passed since the first ping, so once it is answered the next poll
    // sends another without further waiting.
    stream->PollOnce();
    EXPECT_EQ(Sent(kPingId).size(), 2u);
}

TEST_F(NetRaceTiming, PacketsAfterTheStreamIsGoneReachNothing) {
    auto& slots = client::Net::GProtocol::Slots();
    ASSERT_FALSE(slots.onProcessRC_RacePack.empty());
    engine::Object::DestroyImmediate(&stream->node());
    stream = nullptr;
    // The handler slots belong to the process-wide network layer and outlive the stream, so the
    // stream has to clear its own entries when it goes.
    EXPECT_TRUE(slots.onProcessRC_RacePack.empty());
    EXPECT_TRUE(slots.onProcessRC_ReconPack.empty());
    EXPECT_FALSE(client::Net::GNet::Net().onRSDisconnect) << "the link-loss slot no longer names the stream";
    // Late traffic reaches no handler (the sanitizer build checks that nothing freed is touched).
    Pack(FrameRecord(0));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "onUnHandleProtocol : client.Net.SeRC_RacePack"));
    client::Net::GNet::Net().OnNetUdpDisconnect(12345, 0);
}

TEST_F(NetRaceTiming, AnOlderStreamGoingLeavesTheNewerStreamsHandlers) {
    NetWorkRCFrameStream* older = stream;
    auto* newer = MakeNode("Race2")->AddComponent<NetWorkRCFrameStream>();
    // Creating the newer stream has already replaced the handlers. The older one may clear only
    // entries that are still its own, or the newer stream would be cut off.
    engine::Object::DestroyImmediate(&older->node());
    stream = newer;
    Pack(FrameRecord(0));
    EXPECT_EQ(newer->streamFrame(), 0) << "the packet reaches the stream that replaced the handlers";
    EXPECT_TRUE(client::Net::GNet::Net().onRSDisconnect);
}

class NetRacePickThread : public RaceScene {
protected:
    void SetUp() override {
        RaceScene::SetUp();
        // The pick thread reads the match clock: a clock it can read while the test moves it.
        MatchStopwatch::SetTimeSource([this] { return clock.load(); });
        // The time source must be in place first, because the pick thread may read the clock as
        // soon as the race exists.
        MakeRace(2, true);
    }
    std::atomic<double> clock{100.0};
    /// Pings sent so far; the pick thread sends under the hub's lock, so the capture is read under it.
    std::size_t PingsSent() {
        std::lock_guard lock(client::Net::GNet::Net().lockObject());
        return Sent(kPingId).size();
    }
    bool WaitForPings(std::size_t count) {
        // Waits at most 400 * 5 ms = 2 s. PingsSent releases the lock before each sleep, which
        // lets the pick thread send.
        for (int i = 0; i < 400 && PingsSent() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return PingsSent() >= count;
    }
};

TEST_F(NetRacePickThread, IdlesUntilTheStartThenPingsAndDropsTheLinkWhenTheStreamGoes) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(PingsSent(), 0u) << "before the start the pick thread only sleeps";
    StartRace();
    // One second after the initial 100.0, enough for a ping to be due.
    clock = 101.0;
    ASSERT_TRUE(WaitForPings(1)) << "the pick thread polls and pings once the game has started";
    clock = 103.0;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(PingsSent(), 1u) << "no second ping while the first is unanswered";
    engine::Object::DestroyImmediate(&stream->node());  // joins the pick thread
    stream = nullptr;
    EXPECT_TRUE(log.Has(engine::LogType::Log, "PickThreadLoop DisconnectUDP"));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Pick Thread End"));
    EXPECT_FALSE(log.Has(engine::LogType::Log, "NetRace OnDestroy")) << "the pick thread dropped the link";
}

TEST_F(NetRaceTiming, ThePickThreadFeedsFramesWhileTheMainThreadRunsThem) {
    // The pick thread's side: records arrive under the hub's lock on another thread while the main
    // loop reads entries and their commands.
    std::atomic<bool> done{false};
    std::thread feeder([&] {
        for (std::int32_t f = 0; f < 600; ++f) {
            Pack(SyncRecord(f, {{0, InputCommand::Item(f)}, {1, InputCommand::Item(f + 1)}}));
        }
        done = true;
    });
    now = start + 20.5;                   // target 615: everything that has arrived runs
    // Without this the tuner would collect samples and shift the delay, and with it the target
    // that has to stay above the last frame, 599.
    stream->bufferFixInterval = 1 << 30;  // and the delay tuner keeps it there
    // The main loop runs while the feeder is still at work, then the frames that are left.
    for (int after = 0; LogicTime::logicFrame() < 600 && after < 10; after += done ? 1 : 0) Frame(0.02f);
    feeder.join();
    EXPECT_TRUE(done);
    ASSERT_EQ(LogicTime::logicFrame(), 600)
        << "stream frame " << stream->streamFrame() << ", target " << stream->targetFrame() << " errors "
        << log.Errors().size() << " " << (log.Errors().empty() ? "" : log.Errors()[0]);
    ASSERT_EQ(executor->executed.size(), 1200u);
    for (std::size_t i = 0; i < executor->executed.size(); ++i) {
        const Executed& e = executor->executed[i];
        // Command indices wrap at 256: in frame 300 player 0's index arrives as 300 - 256 = 44 and
        // player 1's as 45.
        EXPECT_EQ(e.command.index, (e.playerId == 0 ? e.frame : e.frame + 1) & 0xFF)
            << "the wire carries 8 bits";
    }
}

}  // namespace
