/*
 * Runs a battle without graphics for the loadout tests and logs what the equipment effects do. A
 * test picks its assets and adds players and templates, whose behaviours collect in a pending
 * list; Start wakes them and runs the first tick. Recording tasks and items then append to the
 * global list of sightings, each with the target's name and the equipment manager's bonus context.
 * As hooks, indexes and that list are static, they are reset both before and after each test.
 */
#include "units/support/loadout_battle.h"

#include "actionplayer/tasks/task_registration.h"
#include "core/global_game_event.h"
#include "core/logic_manager.h"
#include "core/logic_transform.h"
#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/type_registry.h"
#include "physics/combat/combat_registration.h"
#include "units/actor_equip_manager.h"
#include "units/equipment.h"
#include "units/equipment_catalogue.h"
#include "units/hero_catalogue.h"
#include "units/loadout_hooks.h"
#include "variables/value_source_types.h"

FRAY_REGISTER_TYPE(loadouttest::RecordingTask, "LoadoutTest.RecordingTask", "Test/Recording Task");
FRAY_REGISTER_TYPE(loadouttest::RecordingInstant, "LoadoutTest.RecordingInstant", "Test/Recording Instant");
FRAY_REGISTER_TYPE(loadouttest::RecordingModifyItem, "LoadoutTest.RecordingModifyItem",
                   "Test/Recording Item");

namespace loadouttest {

std::vector<Seen> seen;

namespace {

// The equipment code's current target goes before the table the task runs on. With neither an
// actor in place nor a table that is one, the name is empty.
std::string ActorName(IVariableTable* table) {
    if (const Actor* actor = CommonActorEquipSO::targetActor.get()) return actor->node().name();
    if (const auto* actor = dynamic_cast<Actor*>(table)) return actor->node().name();
    return {};
}

Seen Record(std::string what, std::string actor) {
    Seen s{std::move(what), std::move(actor)};
    // Without a manager both bonus values stay 0, which looks the same as a manager with no bonus.
    if (const ActorEquipManager* m = ActorEquipManager::instance()) {
        s.addHp = m->contextAddHp;
        s.addDamageScale = m->contextAddDamageScale;
    }
    return s;
}

void ResetStatics() {
    engine::PlayerLoop::Reset();
    GlobalGameEvent::ClearHandlersAndCache();
    LoadoutHooks::Clear();
    ActorEquipIndex::Reset();
    ActorInfoIndex::Reset();
    seen.clear();
}

}  // namespace

void RecordingTask::Enter(IVariableTable* table) {
    seen.push_back(Record("enter:" + tag, ActorName(table)));
    // The entry is recorded before the throw, so a failing effect still shows up as entered.
    if (failOnEnter) throw engine::InvalidOperationException("the effect of " + tag + " failed");
}

void RecordingTask::Exit(IVariableTable* table) {
    seen.push_back(Record("exit:" + tag, ActorName(table)));
}

void RecordingTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("tag", tag);
    v.Field("failOnEnter", failOnEnter);
}

void RecordingInstant::Do(IVariableTable* table) {
    // Unlike RecordingTask, this looks at the table alone and ignores the equipment target.
    const auto* actor = dynamic_cast<Actor*>(table);
    seen.push_back(Record("do:" + tag, actor != nullptr ? actor->node().name() : std::string()));
}

void RecordingInstant::VisitFields(engine::FieldVisitor& v) {
    v.Field("tag", tag);
}

void RecordingModifyItem::Enter(IVariableTable*, IVariableTable* targetTable,
                                ActionPlayer::ModifyRegistration& out) {
    const auto* actor = dynamic_cast<Actor*>(targetTable);
    seen.push_back(Record("bonus+", actor != nullptr ? actor->node().name() : std::string()));
    out.registered = true;
}

void RecordingModifyItem::Exit(IVariableTable*, IVariableTable* targetTable,
                               const ActionPlayer::ModifyRegistration&) {
    const auto* actor = dynamic_cast<Actor*>(targetTable);
    seen.push_back(Record("bonus-", actor != nullptr ? actor->node().name() : std::string()));
}

// The balances are static, so the hooks need no capture. There is room for players 0 to 7; at()
// throws for any other id, and a negative one becomes a huge index. The consuming hook does not
// check the balance, so validatePP has to be asked first.
void Purse::Install(int startPP) {
    pp.fill(startPP);
    bounty.fill(0);
    LoadoutHooks::validatePP = [](std::int32_t player, std::int32_t cost) {
        return pp.at(static_cast<std::size_t>(player)) >= cost;
    };
    LoadoutHooks::consumePP = [](std::int32_t player, std::int32_t cost) {
        pp.at(static_cast<std::size_t>(player)) -= cost;
    };
    LoadoutHooks::addBaseBounty = [](std::int32_t player, std::int32_t amount) {
        bounty.at(static_cast<std::size_t>(player)) += amount;
    };
}

void LoadoutBattle::SetUp() {
    ResetStatics();
    RegisterVariableTypes();
    ActionPlayer::RegisterTaskTypes();
    RegisterCombatTypes();
    // Has to follow ResetStatics, which clears the hooks installed here.
    Purse::Install(1000);
    gm = engine::Node::Create("Match")->AddComponent<SeededGameManager>();
    // A fixed seed makes the random draws the same on every run.
    gm->Seed(77);
    LogicManager::Init();
    LogicManager::InitLogic(1);
}

void LoadoutBattle::TearDown() {
    // The statics are cleared while the fixture set is still loaded; dropping the assets then
    // unloads it.
    ResetStatics();
    m_assets.reset();
}

void LoadoutBattle::UseAssets(const std::string& set) {
    // The old set must go before the new one is built. Assigning directly would construct the new
    // set first, and the old one's destructor would then unload everything and clear the new root.
    m_assets.reset();
    m_assets = std::make_unique<FixtureAssets>(set);
}

void LoadoutBattle::AddPlayer(std::int32_t actorId, std::optional<std::vector<std::int32_t>> offer) {
    PlayerInfo player;
    // The id is the player's index in playerInfos, and heroes grows in step with it, so hero(id)
    // finds the right actor.
    player.id = static_cast<std::int32_t>(gm->playerInfos.size());
    player.playerData.actorId = actorId;
    // An empty list still counts as a filled offer; leaving the argument out is what marks it as
    // not filled.
    if (offer) {
        player.playerData.equipmentsFilled = true;
        player.playerData.equipmentsAvailable = std::move(offer);
    }
    gm->playerInfos.push_back(player);
    engine::Node* node = engine::Node::Create("Hero" + std::to_string(player.id));
    Actor* actor = node->AddComponent<Actor>();
    actor->logicTransform = node->AddComponent<LogicTransform>();
    actor->PlayerId = player.id;
    heroes.push_back(actor);
    pending.push_back(actor);
}

void LoadoutBattle::AddPlayerWithoutHero(std::int32_t actorId) {
    PlayerInfo player;
    player.id = static_cast<std::int32_t>(gm->playerInfos.size());
    player.playerData.actorId = actorId;
    gm->playerInfos.push_back(player);
    // The null entry keeps later players' ids and heroes aligned.
    heroes.push_back(nullptr);
}

engine::Node* LoadoutBattle::Spawn(const std::string& path) {
    const auto* original = engine::Resources::Load<engine::Node>(path);
    if (original == nullptr) throw engine::NullReferenceException("no fixture template " + path);
    engine::Node* copy = engine::Object::Instantiate(*original);
    // Children are included, so behaviours deeper in the template are woken as well.
    for (LogicBehaviour* behaviour : copy->GetComponentsInChildren<LogicBehaviour>())
        pending.push_back(behaviour);
    if (started) WakePending();
    return copy;
}

void LoadoutBattle::WakePending() {
    for (LogicBehaviour* behaviour : pending) LogicBehaviour::LogicWakeup(behaviour);
    // Emptied so that a later Add or Spawn does not wake the same behaviours again.
    pending.clear();
}

void LoadoutBattle::Start() {
    // The step is set before the first tick, so that one already lasts a thirtieth of a second.
    if (auto* manager = LogicManager::liveInstance()) manager->logicTimeStep = 1.0f / 30.0f;
    WakePending();
    // From here on Add and Spawn wake what they create at once instead of leaving it pending.
    started = true;
    Tick();
}

void LoadoutBattle::Tick(int count) {
    for (int i = 0; i < count; ++i) LogicManager::TickLogic();
}

}  // namespace loadouttest
