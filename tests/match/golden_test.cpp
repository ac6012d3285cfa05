// The battle's golden hash: a seeded match of four heroes that move and fire bolts by input
// commands, the bolts joining and leaving the unit registry and drawing from LogicRandom, played
// from a replay. The state hash at every report frame must not depend on how the ticks are paced,
// a recorded local match must replay to the same hashes, and the bits are pinned so that every
// compiler and optimisation level reproduces them (scripts/check-determinism.sh).
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "core/logic_random.h"
#include "core/logic_time.h"
#include "engine/scene.h"
#include "match/command_executor.h"
#include "match/local_frame_stream.h"
#include "match/replay_frame_stream.h"
#include "match/support/match_fixture.h"
#include "units/actor.h"

namespace {

using namespace matchtest;
using Reports = std::vector<std::pair<std::int32_t, std::uint64_t>>;

// A projectile whose lifetime, victim and damage all come from the shared LogicRandom. One draw
// more or less here shifts every later draw in the match, which is how a change in update order
// shows up in the hash.
class GoldenBolt : public LogicUnit {
public:
    engine::Vector3 velocity{0.0f, 0.0f, 0.0f};
    std::int32_t life = 0;

    LogicUnitType unitType() const override { return LogicUnitType::Bullet; }
    void LogicAwake() override { life = LogicRandom::Range(5, 25); }
    void LogicUpdate() override {
        logicTransform->set_position(logicTransform->position() + velocity * LogicTime::logicDeltaTime());
        // The count drops before the test, so a bolt with life 5 moves on five ticks and expires
        // on the fifth, after that tick's move.
        if (--life > 0) return;
        // The victim is drawn first and the damage only if that player has an actor, so a missing
        // actor also changes the number of draws.
        if (Actor* victim = GameManager::GetPlayerActor(LogicRandom::Range(0, 4)))
            victim->m_hp -= LogicRandom::Range(1, 20);
        LogicBehaviour::LogicDestroy(this);
    }
    // Ending the logic side does not remove the scene node, so the bolt destroys its node itself,
    // after the base class has done its part.
    void OnLogicDestroy() override {
        LogicUnit::OnLogicDestroy();
        engine::Object::Destroy(&node());
    }
    // Both fields decide what later ticks do, so they belong to the simulated state; base fields
    // come first, and the order is part of what is visited.
    void VisitSimulatedState(engine::FieldVisitor& v) override {
        LogicUnit::VisitSimulatedState(v);
        v.Field("velocity", velocity);
        v.Field("life", life);
    }
};

// A hero keeps the stick of its last Move command and walks along it on every tick until another
// Move replaces it. Its rotation draws from the same generator as the bolts.
class GoldenHero : public Actor {
public:
    engine::Vector2 direction{0.0f, 0.0f};

    void OnApplyCommand(const InputCommand& c) override {
        if (c.btn == InputCommand::ButtonType::Move) direction = c.pos();
        if (c.btn != InputCommand::ButtonType::Attack) return;
        engine::Node* node = engine::Node::CreateIn(engine::SceneManager::GetActiveScene(), "Bolt");
        auto* pose = node->AddComponent<::LogicTransform>();
        pose->set_position(logicTransform->position());
        auto* bolt = node->AddComponent<GoldenBolt>();
        // Pose and velocity are set before the wakeup, because LogicUpdate uses both without a
        // check.
        bolt->logicTransform = pose;
        // The stick's y becomes the world's z. A stick of (0.6, 0.8) gives the velocity (3.6, 0,
        // 4.8).
        bolt->velocity = engine::Vector3(c.x, 0.0f, c.y) * 6.0f;
        LogicBehaviour::LogicWakeup(bolt);
    }
    void LogicUpdate() override {
        logicTransform->set_position(logicTransform->position() +
                                     engine::Vector3(direction.x, 0.0f, direction.y) *
                                         (2.0f * LogicTime::logicDeltaTime()));
        logicTransform->set_plainRotation(logicTransform->plainRotation() + LogicRandom::Range(-5.0f, 5.0f));
    }
    void VisitSimulatedState(engine::FieldVisitor& v) override {
        Actor::VisitSimulatedState(v);
        v.Field("direction", direction);
    }
};

// ScriptFor picks entries by position, so reordering or editing them changes the pinned hash.
const engine::Vector2 kSticks[] = {{0.6f, 0.8f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.25f, -0.5f}, {-0.7f, -0.7f}};

/// The commands that the script issues for logic frame f.
std::vector<std::pair<std::int32_t, InputCommand>> ScriptFor(std::int32_t f) {
    std::vector<std::pair<std::int32_t, InputCommand>> out;
    // The number of commands cycles through 0, 1 and 2. Frame 5 has two: player 1 attacks with
    // stick 0, as 5 % 5 is 0, and player 2 moves with stick 3, as (5 + 3) % 5 is 3. The result
    // depends on f alone, so a live script and a recorded one agree.
    for (std::int32_t k = 0; k < (f * 7) % 3; ++k) {
        const std::int32_t player = (f + k) % 4;
        const engine::Vector2 stick = kSticks[(f + 3 * k) % 5];
        out.emplace_back(player, (f + k) % 5 == 0
                                     ? InputCommand::Attack(InputCommand::CommandType::Release, stick, 0)
                                     : InputCommand::Move(InputCommand::CommandType::Drag, stick, 0));
    }
    return out;
}

/// Adds the script's commands for the next logic frame, once per logic frame.
class ScriptedPlayers : public engine::Component {
public:
    std::int32_t lastFrame = -1;
    void Update() override {
        const std::int32_t f = LogicTime::logicFrame();
        // A rendered frame may pass without a tick; without this check the same logic frame would
        // get its commands twice.
        if (f == lastFrame) return;
        lastFrame = f;
        for (const auto& [player, command] : ScriptFor(f)) LocalFrameStream::AddCommand(player, command);
    }
};

class BattleGolden : public BattleScene {
protected:
    // Builds the same manager, seed and heroes for both kinds of match; only the source of the
    // commands differs. A replay gets no script, since its commands come from the recorded lists.
    void MakeMatch(bool fromReplay) {
        if (!fromReplay)
            MakeNode("Script")->AddComponent<ScriptedPlayers>();  // before the driver in scene order
        manager = MakeManager(424242);
        GameManager::SetClientData(Clients(4));
        for (std::int32_t i = 0; i < 4; ++i) {
            auto* hero = MakeUnit<GoldenHero>("Hero" + std::to_string(i));
            // Ids 0 to 3 are what the script addresses and what bolts look up through
            // GetPlayerActor.
            hero->PlayerId = i;
            hero->m_hp = hero->m_maxHp = 500;
            hero->logicTransform->set_position({static_cast<float>(i) * 3.0f, 0.0f, 0.0f});
        }
        MakeNode("Executor")->AddComponent<CommandExecutor>();
        if (fromReplay) {
            replay = MakeNode("Stream")->AddComponent<ReplayFrameStream>();
        } else {
            local = MakeNode("Stream")->AddComponent<LocalFrameStream>();
        }
        // Every match subscribes anew, so the teardown in between must have dropped the earlier
        // subscription, or each report would be stored twice.
        MTLS::GameManager::onFrameReport.Add(Delegate<void(const MTLS::FrameReport&)>::From(
            this, [this](const MTLS::FrameReport& r) { reports.emplace_back(r.frame, r.stateHash); }));
    }
    static void RecordScript(std::int32_t frames) {
        for (std::int32_t f = 0; f < frames; ++f) {
            // Each frame entry holds its number, the index of its first command in the shared
            // list, and a count. The first four are {0, 0, 0}, {1, 0, 1}, {2, 1, 2} and {3, 3, 0};
            // a frame without commands still gets an entry.
            const auto start = static_cast<std::int32_t>(ReplayFrameStream::repCommandList.size());
            const auto commands = ScriptFor(f);
            for (const auto& [player, command] : commands)
                ReplayFrameStream::repCommandList.push_back({player, command});
            ReplayFrameStream::repFrameList.push_back({f, start, static_cast<std::int32_t>(commands.size())});
        }
    }
    /// Plays the replay lists to their end; returns the final state hash.
    std::uint64_t PlayReplay(float frameSeconds, std::int32_t unpacedTicks) {
        MakeMatch(true);
        MTLS::GameManager::unpacedTicksPerFrame = unpacedTicks;
        // The cap ends the loop if a replay never finishes, so the test fails on its checks
        // instead of hanging.
        for (int i = 0; i < 100000 && !replay->replayFinished(); ++i) Frame(frameSeconds);
        return manager->GetStateHash();
    }
    /// Ends the running match and empties the scene, keeping the replay lists.
    void EndMatch() {
        // The lists are copied before the teardown and put back after the new setup. The pointers
        // manager, local and replay are not reset here, so a test must take what it needs from
        // them first.
        const auto frames = ReplayFrameStream::repFrameList;
        const auto commands = ReplayFrameStream::repCommandList;
        BattleScene::TearDown();
        BattleScene::SetUp();
        ReplayFrameStream::repFrameList = frames;
        ReplayFrameStream::repCommandList = commands;
        reports.clear();
    }

    TestGameManager* manager = nullptr;
    LocalFrameStream* local = nullptr;
    ReplayFrameStream* replay = nullptr;
    Reports reports;
};

TEST_F(BattleGolden, PacingDoesNotChangeTheMatchAndTheHashIsPinned) {
    RecordScript(600);
    const std::uint64_t paced = PlayReplay(1.0f / 60.0f, 0);
    const Reports pacedReports = reports;
    ASSERT_EQ(LogicTime::logicFrame(), 600);
    // 600 ticks with 20 reports means one report every 30 ticks.
    ASSERT_EQ(pacedReports.size(), 20u);
    const std::int32_t units = manager->unitIndex().Count();
    EXPECT_GT(units, 4) << "bolts are in flight at the end";
    std::int32_t damage = 0;
    for (std::int32_t i = 0; i < 4; ++i) damage += 500 - GameManager::GetPlayerActor(i)->m_hp;
    EXPECT_GT(damage, 0) << "bolts that expired hit heroes";

    EndMatch();
    // No time passes in these frames, so the ticks come from the unpaced count. 600 is not a
    // multiple of 13, so the last rendered frame has only 2 ticks left to run.
    const std::uint64_t unpaced = PlayReplay(0.0f, 13);
    EXPECT_EQ(LogicTime::logicFrame(), 600);
    EXPECT_EQ(unpaced, paced);
    EXPECT_EQ(reports, pacedReports);
    // Changing the script, the sticks, the order of draws or the visited fields changes this
    // value, even when both playbacks still agree.
    EXPECT_EQ(paced, 0xc72ec059cbd255feull) << std::hex << "got 0x" << paced;
}

TEST_F(BattleGolden, ARecordedLocalMatchReplaysToTheSameReports) {
    MakeMatch(false);
    // 400 frames of 1/45 s are about 8.9 s, or some 266 ticks at 30 per second, which is enough
    // for the 8 reports required below.
    for (int i = 0; i < 400; ++i) Frame(1.0f / 45.0f);
    const Reports played = reports;
    ASSERT_GE(played.size(), 8u);
    const std::uint64_t finalHash = manager->GetStateHash();
    const std::int32_t frames = LogicTime::logicFrame();
    const auto frameList = local->GetFrameList();
    ASSERT_EQ(static_cast<std::int32_t>(frameList.size()), frames);
    ReplayFrameStream::repFrameList = frameList;
    ReplayFrameStream::repCommandList = local->GetCommandList();

    EndMatch();
    EXPECT_EQ(PlayReplay(0.0f, 50), finalHash);
    EXPECT_EQ(reports, played);
}

}  // namespace
