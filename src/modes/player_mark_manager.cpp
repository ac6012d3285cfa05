/*
 * Turns mark events from the local player's team into minimap markers. An Actor_Mark_Target event
 * reaches OnMarkEvent, which finds the sending actor and passes it to OnMark; that checks team and
 * cool-down, picks the template and hands over to SendMark. Showing the marker and announcing it
 * are left to two static hooks, so the rule runs the same when neither is installed.
 */
#include "modes/player_mark_manager.h"

#include "core/global_game_event.h"
#include "core/logic_time.h"
#include "engine/type_registry.h"
#include "match/game_manager.h"
#include "physics/ground_height.h"

FRAY_REGISTER_TYPE(PlayerMarkManager, "PlayerMarkManager", "Modes/PlayerMarkManager");

float PlayerMarkManager::GetMarkTime(std::int32_t id) const {
    const auto it = m_lastMarkTime.find(id);
    return it != m_lastMarkTime.end() ? it->second : 0.0f;
}

void PlayerMarkManager::SetMarkTime(std::int32_t id) {
    m_lastMarkTime[id] = LogicTime::logicTime();
}

void PlayerMarkManager::LogicStart() {
    GlobalGameEvent::AddEventHandler<Actor_Mark_Target>(
        GameEventHandlerWithArgs::Bind<&PlayerMarkManager::OnMarkEvent>(this));
    m_subscribed = true;
}

void PlayerMarkManager::OnLogicDestroy() {
    // Logic teardown and the engine's OnDestroy both end here; the flag makes the second call do
    // nothing.
    if (!m_subscribed) return;
    GlobalGameEvent::RemoveEventHandler<Actor_Mark_Target>(
        GameEventHandlerWithArgs::Bind<&PlayerMarkManager::OnMarkEvent>(this));
    m_subscribed = false;
}

void PlayerMarkManager::OnMarkEvent(const GameEventArgs& args) {
    const auto* mark = dynamic_cast<const Actor_Mark_Target*>(args.message);
    if (mark == nullptr) return;
    // The marking actor is the one whose dispatcher sent the event.
    OnMark(dynamic_cast<Actor*>(LogicUnit::SenderOf(args.dispatcher)), mark->type, mark->position);
}

bool PlayerMarkManager::OnMark(Actor* sender, MarkType type, engine::Vector2 position) {
    if (sender == nullptr || sender->team() != GameManager::playerTeam()) return false;
    // With the default of 5 seconds, a unit that marked at 12.0 is refused at 16.9 and accepted
    // again at 17.0.
    if (LogicTime::logicTime() - GetMarkTime(sender->id) < playerSendMarkCD) return false;
    SetMarkTime(sender->id);
    engine::Node* markTemplate = type == MarkType::Group    ? groupMark.get()
                                 : type == MarkType::Attack ? attackMark.get()
                                 : type == MarkType::Defend ? defendMark.get()
                                                            : nullptr;
    if (markTemplate == nullptr) return false;
    // The mark is a flat map point whose y is the world's z: (4, 7) becomes (4, 0, 7) before the
    // ground lookup.
    SendMark(type, *markTemplate, *sender, GroundHeight::GetGroundPosition({position.x, 0.0f, position.y}));
    return true;
}

void PlayerMarkManager::SendMark(MarkType type, engine::Node& markTemplate, Actor& sender,
                                 engine::Vector3 position) {
    // An empty std::function throws when called, so both hooks are tested first.
    if (showMarker) showMarker(markTemplate, sender, position, markDuration);
    if (onPlayerMark) onPlayerMark(type, sender);
}

void PlayerMarkManager::VisitFields(engine::FieldVisitor& v) {
    SingletonLogicBehaviour<PlayerMarkManager>::VisitFields(v);
    v.Field("playerSendMarkCD", playerSendMarkCD);
    v.Field("markDuration", markDuration);
    v.Field("groupMark", groupMark);
    v.Field("attackMark", attackMark);
    v.Field("defendMark", defendMark);
}
