// The golden hash of a scripted match through a whole cycle of the resource-and-load mode: resource
// points captured, buckets filled by points and kills, two loads, overtime contested and survived,
// and the win. The rules' state joins the match hash through the mode state unit, so the hash at
// every report frame pins captures, scores, PP and timers bit for bit.
#include "modes/mode_state.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "match/game_manager.h"
#include "match/local_frame_stream.h"
#include "match/match_driver.h"
#include "modes/control_point.h"
#include "modes/critical_time.h"
#include "modes/dp_control_point.h"
#include "modes/mode_events.h"
#include "modes/player_pp_manager.h"
#include "modes/player_score_manager.h"
#include "modes/res_load_game_mode.h"
#include "modes/support/mode_scene.h"
#include "variables/game_vt.h"

namespace {

using modestest::ModeHero;

// Enter and Leave travel as the press and release of an attack command, Hit and Kill as a skill
// press, so the script reaches the heroes through the same frame stream as player input.
enum class Act { Enter, Leave, Hit, Kill };
// The meaning of arg depends on the act: for Enter it is an index into ModeHero::places, for Leave
// it is ignored, and for Hit and Kill it is the number sent with the skill command.
struct Cue {
    std::int32_t frame;
    std::int32_t player;
    Act act;
    std::int32_t arg;
};

// Places: 0 Team1's resource point, 1 Team2's, 2 the middle, 3 the load point.
const Cue kScript[] = {
    {460, 0, Act::Enter, 2},  {460, 1, Act::Enter, 2},  {520, 2, Act::Enter, 2},  {580, 2, Act::Leave, 0},
    {700, 0, Act::Hit, 2},    {705, 1, Act::Kill, 2},   {720, 3, Act::Hit, 1},    {900, 0, Act::Leave, 0},
    {910, 0, Act::Enter, 3},  {1500, 2, Act::Enter, 3}, {1560, 2, Act::Leave, 0}, {2700, 2, Act::Kill, 0},
    {6300, 3, Act::Enter, 3}, {6450, 3, Act::Leave, 0},
};

/// Issues the script's commands for the next logic frame.
class Script : public engine::Component {
public:
    // Update may run more than once within a logic frame; remembering the frame keeps a cue from
    // being issued twice. Starting at -1 lets frame 0 through.
    std::int32_t lastFrame = -1;
    void Update() override {
        const std::int32_t f = LogicTime::logicFrame();
        if (f == lastFrame) return;
        lastFrame = f;
        // The whole table is scanned because several cues can share a frame, as the two at 460 do.
        for (const Cue& c : kScript) {
            if (c.frame != f) continue;
            switch (c.act) {
                case Act::Enter:
                    LocalFrameStream::AddCommand(
                        c.player, InputCommand::Attack(InputCommand::CommandType::Press, {}, c.arg));
                    break;
                case Act::Leave:
                    LocalFrameStream::AddCommand(
                        c.player, InputCommand::Attack(InputCommand::CommandType::Release, {}, 0));
                    break;
                case Act::Hit:
                case Act::Kill:
                    // Kill adds 10 to the argument so that the receiver can tell it from a plain
                    // hit: a kill with argument 2 is sent as 12, a hit as 2.
                    LocalFrameStream::AddCommand(
                        c.player, InputCommand::Skill(InputCommand::CommandType::Press, {},
                                                      c.act == Act::Kill ? c.arg + 10 : c.arg));
                    break;
            }
        }
    }
};

class ModeGolden : public modestest::ModeScene {
protected:
    // Creates the script, the match, the points, the rule managers and the mode, then subscribes
    // the recorders. The points must exist before the mode and GameVT are given pointers to them.
    // Everything is wired up before the caller's RunUntil starts to play the script.
    void Build() {
        MakeNode("Script")->AddComponent<Script>();
        MakeMatch(4);
        // The order of creation fixes the place numbers that the script uses: these three become
        // 0, 1 and 2, and the load point pushed after them becomes 3.
        for (const char* name : {"Res1", "Res2", "ResMid"}) {
            auto* point = MakeBehaviour<ControlPoint>(name);
            point->occupationDuration = 10.0f;
            point->multiOccupationMultiplier = {1.0f, 1.5f};
            ModeHero::places.push_back(&point->presence);
            res.push_back(point);
        }
        load = MakeBehaviour<DPControlPoint>("Load");
        load->occupationDuration = 10.0f;
        load->multiOccupationMultiplier = {1.0f, 1.5f};
        ModeHero::places.push_back(&load->presence);
        GameVT::instance()->controlPoint0 = res[0];
        GameVT::instance()->controlPoint1 = res[1];
        GameVT::instance()->controlPoint2 = res[2];
        MakeBehaviour<CriticalTime>("Critical");
        MakeBehaviour<PlayerScoreManager>("Scores");
        MakeBehaviour<PlayerPPManager>("PP");
        mode = MakeBehaviour<ResLoadGameMode>("Mode");
        for (ControlPoint* p : res) mode->resPoints.emplace_back(p);
        mode->team1ResPoint = res[0];
        mode->team2ResPoint = res[1];
        mode->loadPoint = load;
        MakeBehaviour<ModeStateUnit>("ModeState");
        // Only the first start is kept while each end overwrites the last one, so the two times
        // span from the first overtime's start to the latest end.
        GlobalGameEvent::AddEventHandler<GameMode_CriticalStart>(GameEventHandler::From(this, [this] {
            if (overtimes++ == 0) overtimeStart = LogicTime::logicTime();
        }));
        GlobalGameEvent::AddEventHandler<GameMode_CriticalEnd>(
            GameEventHandler::From(this, [this] { overtimeEnd = LogicTime::logicTime(); }));
        // Each report is stored as a pair of frame and hash, which lets two whole runs be compared
        // with a single equality.
        MTLS::GameManager::onFrameReport.Add(Delegate<void(const MTLS::FrameReport&)>::From(
            this, [this](const MTLS::FrameReport& r) { reports.emplace_back(r.frame, r.stateHash); }));
    }

    std::vector<ControlPoint*> res;
    DPControlPoint* load = nullptr;
    ResLoadGameMode* mode = nullptr;
    int overtimes = 0;
    float overtimeStart = 0.0f;
    float overtimeEnd = 0.0f;
    std::vector<std::pair<std::int32_t, std::uint64_t>> reports;
};

TEST_F(ModeGolden, AScriptedMatchThroughCaptureLoadOvertimeAndWinIsPinned) {
    Build();
    // The last cue falls on frame 6450, which is 215 s at 30 Hz, and the last report on frame
    // 6900, or 230 s. The 400 s are an upper bound with room to spare.
    RunUntil(400.0f);
    ASSERT_NE(GameManager::finishData(), nullptr) << "the match ends";
    EXPECT_EQ(GameManager::finishData()->winner, LogicUnitTeam::Team1);
    EXPECT_GE(overtimes, 1) << "the winning load went through overtime";
    EXPECT_EQ(res[2]->controlTeam, LogicUnitTeam::Neutral) << "resource points close between phases";
    EXPECT_GE(GameVT::instance()->team1Score, 100.0f);
    const PlayerScoreData* killer = PlayerScoreManager::instance()->GetPlayerScore(1);
    ASSERT_NE(killer, nullptr);
    // Player 1's kill at frame 705 follows player 0's hit with the same argument at frame 700,
    // which earns player 0 the assist checked next.
    EXPECT_EQ(killer->kill, 1);
    EXPECT_EQ(PlayerScoreManager::instance()->GetPlayerScore(0)->assist, 1);
    EXPECT_GT(killer->contestTime, 0.0f);
    // Players start with a total of 500 PP, so anything above that was earned during the match.
    EXPECT_GT(PlayerPPManager::GetTotalPP(1), 500);

    const StateDump dump = static_cast<GameManager*>(manager)->GetStateDump();
    bool sawMode = false;
    for (const StateField& f : dump)
        sawMode = sawMode || f.field.find("ResLoadGameMode.team1Score") != std::string::npos;
    EXPECT_TRUE(sawMode) << "the rules' state is in the dump";

    // The contest during overtime restarted the countdown, so it ended more than 15 s after it began.
    EXPECT_GT(overtimeEnd - overtimeStart, 15.5f);

    ASSERT_FALSE(reports.empty());
    // This has to be a copy, because reports is emptied and filled again by the second run.
    const auto firstRun = reports;
    EXPECT_EQ(firstRun.back().first, 6900);
    // Any change to the rules that alters hashed state moves this figure, even when the winner
    // stays the same. The failure message prints the new hash in hexadecimal.
    EXPECT_EQ(firstRun.back().second, 0x23bbfd05f56006d9ull)
        << std::hex << "got 0x" << firstRun.back().second;

    // The same script again, in a fresh scene: the same hash at every report.
    TearDown();
    // The fixture object outlives the scene, so its vectors must be emptied by hand: Build appends
    // to res, and without the clear res[0] would still point at a component of the first scene.
    // The framework's own TearDown later closes this second scene.
    SetUp();
    res.clear();
    reports.clear();
    Build();
    RunUntil(400.0f);
    EXPECT_EQ(reports, firstRun);
}

// Changes one field of the mode and one of a point between hash calls with no frame in between, so
// a difference can come only from the written field.
TEST_F(ModeGolden, TheRulesStateMovesTheHash) {
    Build();
    RunUntil(20.0f);
    const std::uint64_t before = static_cast<GameManager*>(manager)->GetStateHash();
    mode->team2BucketScore += 1.0f;
    EXPECT_NE(static_cast<GameManager*>(manager)->GetStateHash(), before);
    // The first change is taken back so that the second comparison depends on the point's progress
    // instead of the bucket.
    mode->team2BucketScore -= 1.0f;
    res[2]->occupationProgress += 0.5f;
    EXPECT_NE(static_cast<GameManager*>(manager)->GetStateHash(), before);
}

}  // namespace
