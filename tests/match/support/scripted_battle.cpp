/*
 * Plays a small battle driven by a seed and scripted commands, so that a replay can be compared
 * with its recording. ScriptedPlayers feeds the commands of ScriptFor to the frame stream, and the
 * heroes answer them by moving or firing bolts. Heroes and bolts draw from the shared LogicRandom,
 * so the number and order of draws are part of the result: an added, dropped or moved draw changes
 * what follows.
 */
#include "match/support/scripted_battle.h"

#include <algorithm>
#include <map>

#include "core/logic_random.h"
#include "core/logic_time.h"
#include "core/logic_transform.h"
#include "engine/exception.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "match/command_executor.h"
#include "match/frame_stream.h"
#include "match/game_manager.h"

namespace matchtest {

void ScriptBolt::LogicAwake() {
    life = LogicRandom::Range(5, 25);
}

void ScriptBolt::LogicUpdate() {
    logicTransform->set_position(logicTransform->position() + velocity * LogicTime::logicDeltaTime());
    // A bolt with life 5 moves on five updates and ends on the fifth. The victim is drawn by
    // player id, wherever the bolt is, and the damage is drawn only when that player has an actor.
    if (--life > 0) return;
    if (Actor* victim = GameManager::GetPlayerActor(LogicRandom::Range(0, 4)))
        victim->m_hp -= LogicRandom::Range(1, 20);
    LogicBehaviour::LogicDestroy(this);
}

void ScriptBolt::OnLogicDestroy() {
    LogicUnit::OnLogicDestroy();
    // The node was made for this one bolt, so it goes too; otherwise spent bolts would pile up in
    // the scene.
    engine::Object::Destroy(&node());
}

void ScriptBolt::VisitSimulatedState(engine::FieldVisitor& v) {
    LogicUnit::VisitSimulatedState(v);
    // Both values steer later updates. A new field that does so belongs here as well, or a
    // difference in it would not be named.
    v.Field("velocity", velocity);
    v.Field("life", life);
}

void ScriptHero::OnApplyCommand(const InputCommand& c) {
    // Kept until the next Move, so a hero goes on walking between commands.
    if (c.btn == InputCommand::ButtonType::Move) direction = c.pos();
    if (c.btn != InputCommand::ButtonType::Attack) return;
    engine::Node* node = engine::Node::CreateIn(engine::SceneManager::GetActiveScene(), "Bolt");
    auto* pose = node->AddComponent<::LogicTransform>();
    pose->set_position(logicTransform->position());
    auto* bolt = node->AddComponent<ScriptBolt>();
    bolt->logicTransform = pose;
    // The command's y becomes world z: x 0.6 and y 0.8 give a velocity of (3.6, 0, 4.8).
    bolt->velocity = engine::Vector3(c.x, 0.0f, c.y) * 6.0f;
    // Comes last, when the bolt already has its pose and velocity.
    LogicBehaviour::LogicWakeup(bolt);
}

void ScriptHero::LogicUpdate() {
    // The direction is not normalized, so a stick of (0.25, -0.5) walks more slowly than (0, 1).
    logicTransform->set_position(logicTransform->position() +
                                 engine::Vector3(direction.x, 0.0f, direction.y) *
                                     (2.0f * LogicTime::logicDeltaTime()));
    logicTransform->set_plainRotation(logicTransform->plainRotation() + LogicRandom::Range(-5.0f, 5.0f));
}

void ScriptHero::VisitSimulatedState(engine::FieldVisitor& v) {
    Actor::VisitSimulatedState(v);
    v.Field("direction", direction);
}

namespace {

// ScriptFor picks an entry with % 5, so that number must follow the size of this table.
const engine::Vector2 kSticks[] = {{0.6f, 0.8f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.25f, -0.5f}, {-0.7f, -0.7f}};

void BuildScriptedBattle(std::int32_t seed, bool setPlayers) {
    engine::Scene& scene = engine::SceneManager::GetActiveScene();
    engine::Node* match = engine::Node::CreateIn(scene, "Match");
    match->SetActive(false);
    auto* manager = match->AddComponent<GameManager>();
    manager->m_randomSeed = seed;
    match->SetActive(true);
    if (setPlayers) {
        std::vector<ClientData> clients;
        for (int i = 0; i < 4; ++i) clients.push_back({"Player" + std::to_string(i), std::nullopt});
        GameManager::SetClientData(clients);
    }
    for (std::int32_t i = 0; i < 4; ++i) {
        engine::Node* node = engine::Node::CreateIn(scene, "Hero" + std::to_string(i));
        auto* pose = node->AddComponent<::LogicTransform>();
        auto* hero = node->AddComponent<ScriptHero>();
        hero->logicTransform = pose;
        // The id matches the number in the node's name: player 2 is Hero2, which the
        // injected-change test looks for in the report.
        hero->PlayerId = i;
        hero->m_hp = hero->m_maxHp = 500;
        pose->set_position({static_cast<float>(i) * 3.0f, 0.0f, 0.0f});
    }
    engine::Node::CreateIn(scene, "Executor")->AddComponent<CommandExecutor>();
}

}  // namespace

// The result depends on f alone. Frame 5 has 35 % 3 = 2 commands: player 1 attacks with stick 0,
// since 5 % 5 is 0, and player 2 moves with stick 8 % 5 = 3. A frame number divisible by 3 has
// none.
std::vector<std::pair<std::int32_t, InputCommand>> ScriptFor(std::int32_t f) {
    std::vector<std::pair<std::int32_t, InputCommand>> out;
    for (std::int32_t k = 0; k < (f * 7) % 3; ++k) {
        const std::int32_t player = (f + k) % 4;
        const engine::Vector2 stick = kSticks[(f + 3 * k) % 5];
        out.emplace_back(player, (f + k) % 5 == 0
                                     ? InputCommand::Attack(InputCommand::CommandType::Release, stick, 0)
                                     : InputCommand::Move(InputCommand::CommandType::Drag, stick, 0));
    }
    return out;
}

const BattleLevel& FindBattleLevel(const std::string& name) {
    // Static, so the returned reference stays valid after the call.
    static const std::map<std::string, BattleLevel> levels = {
        {"ScriptedBattle", BattleLevel{"ScriptedBattle", 4, BuildScriptedBattle}},
    };
    auto it = levels.find(name);
    if (it == levels.end()) throw engine::ArgumentException("no battle named " + name);
    return it->second;
}

void ScriptedPlayers::Update() {
    const std::int32_t f = LogicTime::logicFrame();
    // A second Update within one logic frame would add the same commands again. When the counter
    // goes from 0 to 7 between updates, frames 1 to 6 get no commands. lastFrame starts at -1, so
    // frame 0 is served.
    if (f == lastFrame) return;
    lastFrame = f;
    for (const auto& [player, command] : ScriptFor(f)) {
        if (!players.empty() && std::find(players.begin(), players.end(), player) == players.end()) continue;
        MTLS::FrameStream<InputCommand>::AddCommand(player, command);
    }
}

}  // namespace matchtest
