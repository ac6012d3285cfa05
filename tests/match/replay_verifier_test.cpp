/*
 * Records a scripted battle, plays the recording back in a fresh engine and checks what the
 * verifier says about the two runs. One test leaves the replay alone, one changes a hero in
 * mid-match and one alters a recorded hash. The verifier must be attached after Restart, whose
 * static reset clears the frame-report handlers.
 */
#include "match/replay_verifier.h"

#include <gtest/gtest.h>

#include "core/logic_time.h"
#include "match/game_recorder.h"
#include "match/support/battle_run.h"

namespace {

using namespace matchtest;

/// Changes one unit once, at a logic frame, as a fault on one client would.
class InjectedChange : public engine::Component {
public:
    std::int32_t atFrame = 0;
    bool done = false;
    void Update() override {
        if (done || LogicTime::logicFrame() < atFrame) return;
        // Set before the lookup, so the change is tried once even when player 2 has no actor.
        done = true;
        if (Actor* hero = GameManager::GetPlayerActor(2)) hero->m_hp += 1;
    }
};

class ReplayVerifierTest : public BattleRun {};

TEST_F(ReplayVerifierTest, AReplayReproducesItsRecordedReports) {
    const GameReplayData data = RecordLocal("ScriptedBattle", 300);
    ASSERT_GE(data.reports.size(), 10u);
    Restart();
    ReplayVerifier verifier(data.reports);
    verifier.Attach();
    PlayReplay(data, "ScriptedBattle");
    EXPECT_EQ(LogicTime::logicFrame(), 300);
    EXPECT_EQ(verifier.compared(), 10) << "frames 0, 30, ..., 270";
    // GoogleTest evaluates the streamed message only on failure, so front() is reached only when
    // the list has an entry.
    EXPECT_TRUE(verifier.desyncs().empty()) << verifier.desyncs().front().detail;
}

TEST_F(ReplayVerifierTest, AnInjectedChangeIsNamedByFrameUnitAndField) {
    const GameReplayData data = RecordLocal("ScriptedBattle", 300);
    Restart();
    ReplayVerifier verifier(data.reports);
    verifier.Attach();
    GameRecorder::Install(data);
    FindBattleLevel("ScriptedBattle").build(data.randomSeed, false);
    // Reports come every 30 frames, so a change at 45 misses the report of frame 30 and shows
    // first in that of frame 60.
    MakeNode("Fault")->AddComponent<InjectedChange>()->atFrame = 45;
    replay = MakeNode("Stream")->AddComponent<ReplayFrameStream>();
    MTLS::GameManager::unpacedTicksPerFrame = 1;
    for (int i = 0; i < 100000 && !replay->replayFinished(); ++i) Frame(0.02f);
    ASSERT_FALSE(verifier.desyncs().empty());
    const ReplayDesync& first = verifier.desyncs().front();
    EXPECT_EQ(first.frame, 60) << "the first report after the change";
    EXPECT_NE(first.detail.find("(Hero2) hp:"), std::string::npos) << first.detail;
}

TEST_F(ReplayVerifierTest, WithoutADumpTheHashesAreNamed) {
    GameReplayData data = RecordLocal("ScriptedBattle", 60);
    for (ReplayReport& r : data.reports) r.dump.reset();
    // Index 1 is the report of frame 30, after that of frame 0. Flipping one bit is sure to change
    // the hash, while the other reports still match.
    data.reports[1].stateHash ^= 1;
    Restart();
    ReplayVerifier verifier(data.reports);
    verifier.Attach();
    PlayReplay(data, "ScriptedBattle");
    ASSERT_EQ(verifier.desyncs().size(), 1u);
    EXPECT_EQ(verifier.desyncs()[0].frame, 30);
    EXPECT_NE(verifier.desyncs()[0].detail.find("state hash"), std::string::npos);
}

}  // namespace
