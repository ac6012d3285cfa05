/*
 * Builds heroes for tests from JSON tuning and gives them small state machines. StartHeroNode
 * makes an inactive node with pose, body and collider, the caller adds the hero component, and
 * FinishHero fills in its fields, links the parts and wakes them. The scene owns the machine data
 * that the players point to by raw pointer, which sets the order of the teardown. Accessor finds
 * the exported variables through which tests read a hero.
 */
#include "units/support/hero_scene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "actionplayer/state_data.h"
#include "core/logic_transform.h"
#include "engine/serializer.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "variables/variable_catalog.h"
#include "variables/variable_index.h"

#ifndef FRAY_SOURCE_DIR
#error "FRAY_SOURCE_DIR names the checkout"
#endif

namespace herotest {

// The base teardown comes last, after the machine owners and then their data are gone.
void HeroScene::TearDown() {
    // The machines' data must outlive the machines: their owners go first.
    for (const auto& owner : m_machineOwners)
        if (owner) engine::Object::DestroyImmediate(owner.get());
    m_machineOwners.clear();
    m_machines.clear();
    PlayerScene::TearDown();
}

// Returns the raw text and leaves parsing to FinishHero. A missing file throws with its full path,
// so it cannot pass for an empty set of fields.
std::string HeroScene::Fixture(const std::string& name) {
    const std::string path = std::string(FRAY_SOURCE_DIR) + "/tests/units/support/heroes/" + name + ".json";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("missing fixture " + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

engine::Node* HeroScene::StartHeroNode(const std::string& name, LogicUnitTeam team,
                                       engine::Vector3 position) {
    engine::Node* node = MakeNode(name);
    // Kept inactive until FinishHero, so that the hero is not active before its fields and links
    // are set.
    node->SetActive(false);
    auto* pose = node->AddComponent<LogicTransform>();
    pose->set_position(position);
    auto* body = node->AddComponent<GPBody>();
    body->bodyType = NativeBox2D::BodyType::DYNAMIC_BODY;
    // Without gravity or damping the body does not change its own velocity, so movement in a test
    // comes from the hero's code or the test.
    body->m_gravityScale = 0.0f;
    body->m_linearDamping = 0.0f;
    auto* collider = node->AddComponent<GPCollider>();
    collider->colliderType = GPColliderType::Circle;
    collider->radius = 0.5f;
    // Each team gets its own category bit: enum value 1 gives bit 16 and value 2 gives bit 24. A
    // value of 3 would shift a 32-bit int by 32, out of range.
    collider->m_categoryBits = 1 << (8 + 8 * static_cast<int>(team));
    collider->m_maskBits = 0;  // heroes do not collide here
    return node;
}

void HeroScene::FinishHero(BasePlayerActor& hero, LogicUnitTeam team, const std::string& fieldsJson) {
    engine::Node& node = hero.node();
    // Read first, so the links and the team assigned below win over anything the JSON says about
    // them.
    engine::ReadFields(hero, nlohmann::json::parse(fieldsJson), node.name() + ".json", "");
    auto* pose = node.GetComponent<LogicTransform>();
    auto* body = node.GetComponent<GPBody>();
    hero.logicTransform = pose;
    hero.GPBody = body;
    hero.GPCollider = node.GetComponent<GPCollider>();
    hero.set_team(team);
    body->userData = &hero;
    node.SetActive(true);
    // The body is woken ahead of the hero, so it is already awake when the hero's own wake runs.
    LogicBehaviour::LogicWakeup(body);
    LogicBehaviour::LogicWakeup(&hero);
}

HeroScene::Roster HeroScene::MakeOneOfEach() {
    Roster roster{
        MakeHeroOf<Doctor_Actor>("Doctor", LogicUnitTeam::Team1, {0.0f, 0.0f, 0.0f}, Fixture("Doctor")),
        MakeHeroOf<Avril_Actor>("Avril", LogicUnitTeam::Team1, {2.0f, 0.0f, 0.0f}, Fixture("Avril")),
        MakeHeroOf<Logan_Actor>("Logan", LogicUnitTeam::Team1, {4.0f, 0.0f, 0.0f}, Fixture("Logan")),
        MakeHeroOf<Violet_Actor>("Violet", LogicUnitTeam::Team2, {0.0f, 0.0f, 4.0f}, Fixture("Violet")),
        MakeHeroOf<Lilith_Actor>("Lilith", LogicUnitTeam::Team2, {2.0f, 0.0f, 4.0f}, Fixture("Lilith")),
    };
    BasePlayerActor* heroes[] = {roster.doctor, roster.avril, roster.logan, roster.violet, roster.lilith};
    // Ids follow the order of the array, so Violet is player 3. They are set before the tick
    // because the heroes register in it.
    for (int i = 0; i < 5; ++i) heroes[i]->PlayerId = i;
    Tick();  // they start: registered and born
    return roster;
}

ActionPlayer::Player* HeroScene::AddMachine(LogicUnit& unit, const std::vector<std::string>& states) {
    auto data = std::make_unique<ActionPlayer::StateMachineData>();
    for (const std::string& name : states) {
        auto state = std::make_unique<ActionPlayer::StateData>();
        state->stateName = name;
        // 30 frames at 30 per second make one loop last a second, and the state does not move on
        // by itself.
        state->frameCount = 30;
        state->frameRate = 30;
        state->nextType = ActionPlayer::NextType::LoopForever;
        data->AddState(std::move(state));
    }
    data->ValidateData();
    auto* player = unit.node().AddComponent<ActionPlayer::Player>();
    player->data = data.get();
    player->userData = &unit;
    player->updateMode = ActionPlayer::PlayMode::Manual;
    unit.ActionPlayer = player;
    player->ResetPlayer();
    // Moving the unique_ptr leaves the data at its address, so the pointer given to the player
    // above stays valid.
    m_machines.push_back(std::move(data));
    m_machineOwners.emplace_back(&unit.node());
    return player;
}

// Searches the exported rows for the table and name and builds the accessor of the first match.
// The two errors differ: one means that the row exists but its class cannot be created, the other
// that there is no such row.
std::shared_ptr<Variable<>> HeroScene::Accessor(const std::string& table, const std::string& name) {
    for (const auto& row : variables::ExportedVariables()) {
        if (table == row.tableType && name == row.name) {
            auto accessor = VariableCatalog::Instance().Create(row.className);
            if (accessor == nullptr) throw std::runtime_error(table + "." + name + " has no accessor built");
            return accessor;
        }
    }
    throw std::runtime_error(table + "." + name + " is not exported");
}

}  // namespace herotest
