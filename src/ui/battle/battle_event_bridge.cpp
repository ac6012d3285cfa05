#include "ui/battle/battle_event_bridge.h"

#include <any>
#include <type_traits>
#include <vector>

#include "core/game_event.h"
#include "core/global_game_event.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "match/game_manager.h"
#include "modes/control_point.h"
#include "modes/mode_events.h"
#include "modes/player_mark_manager.h"
#include "modes/player_pp_manager.h"
#include "modes/player_respawn.h"
#include "modes/player_score_manager.h"
#include "ui/battle/battle_readouts.h"
#include "ui/battle/control_point_info_ui.h"
#include "ui/battle/equip_shop.h"
#include "ui/battle/hud_commands.h"
#include "ui/battle/image_number.h"
#include "ui/battle/kill_feed.h"
#include "ui/battle/mode_readouts.h"
#include "ui/battle/score_panels.h"
#include "ui/battle/screen_limiters.h"
#include "units/actor.h"
#include "units/actor_events.h"
#include "units/breakable_wall.h"
#include "units/building_events.h"
#include "units/bullet.h"
#include "units/equipment.h"

namespace hud {
namespace {

/// The enabled receivers below `root`, held by liveness handles: a receiver's handler may destroy
/// another receiver (or the bridge's whole tree) before its turn.
template <class T>
std::vector<engine::Ref<T>> Receivers(engine::Node& root, bool includeHidden = false) {
    std::vector<engine::Ref<T>> out;
    for (T* receiver : root.GetComponentsInChildren<T>(includeHidden))
        if (receiver->enabled() && (includeHidden || receiver->node().activeInHierarchy()))
            out.emplace_back(receiver);
    return out;
}

template <class T, class F>
void Deliver(const engine::Ref<BattleEventBridge>& bridge, F&& call) {
    if (!bridge) return;
    for (const engine::Ref<T>& receiver : Receivers<T>(bridge->node()))
        if (T* live = receiver.get()) call(*live);
}

/// Delivery to the receivers below a unit (its edge indicator, a wall's rebuild bar), while the
/// bridge and the unit live. `includeHidden`: receivers that hide their own object until shown.
template <class T, class U, class F>
void DeliverBelow(const engine::Ref<BattleEventBridge>& bridge, const engine::Ref<U>& unit,
                  bool includeHidden, F&& call) {
    if (!bridge || !unit) return;
    for (const engine::Ref<T>& receiver : Receivers<T>(unit->node(), includeHidden)) {
        if (!bridge || !unit) return;
        if (T* live = receiver.get()) call(*live);
    }
}

/// The unit whose dispatcher sent the event, as T; nullptr for another sender, or when the unit
/// was destroyed by an earlier handler of this send (its dispatcher then reads as none).
template <class T>
T* SenderAs(const GameEventArgs& args) {
    return dynamic_cast<T*>(LogicUnit::SenderOf(args.dispatcher));
}

/// A unit named in a message, or nullptr. A unit destroyed by an earlier handler of this send is
/// not told apart here: that is the message's sender's contract (it clears what it destroys).
template <class T>
T* As(LogicUnit* unit) {
    return dynamic_cast<T*>(unit);
}

template <class Message>
Message* Current() {
    return dynamic_cast<Message*>(GameEvent::instance());
}

/// The capture point that sent the event, or nullptr (a dispatcher destroyed during its send, another
/// sender).
LogicBehaviour* PointOf(const GameEventArgs& args) {
    ControlPoint* const* point = std::any_cast<ControlPoint*>(&args.sender());
    return point != nullptr ? static_cast<LogicBehaviour*>(*point) : nullptr;
}

template <class F>
void DeliverToPointWidgets(const engine::Ref<BattleEventBridge>& bridge, const GameEventArgs& args,
                           F&& call) {
    LogicBehaviour* point = PointOf(args);
    if (point == nullptr) return;
    // The point changed inside this frame's logic tick: the widgets read it anew.
    RefreshReadings();
    Deliver<ControlPointInfoUI>(bridge, [&](ControlPointInfoUI& widget) {
        if (widget.ControlPoint.get() == point) call(widget);
    });
}

/// One subscription on the global channel, added or removed: handlers with or without the
/// event's arguments, by the member's signature.
template <class Event, auto Method>
void Subscribe(BattleEventBridge* self, bool on) {
    if constexpr (std::is_invocable_v<decltype(Method), BattleEventBridge*, const GameEventArgs&>) {
        const auto handler = GameEventHandlerWithArgs::Bind<Method>(self);
        if (on) {
            GlobalGameEvent::AddEventHandler<Event>(handler);
        } else {
            GlobalGameEvent::RemoveEventHandler<Event>(handler);
        }
    } else {
        const auto handler = GameEventHandler::Bind<Method>(self);
        if (on) {
            GlobalGameEvent::AddEventHandler<Event>(handler);
        } else {
            GlobalGameEvent::RemoveEventHandler<Event>(handler);
        }
    }
}

// The mark manager has one hook; the bridge that installed it is the one that removes it.
const BattleEventBridge* g_markHookOwner = nullptr;

}  // namespace

void BattleEventBridge::Listen(bool on) {
    Subscribe<PlayerScore_Kill, &BattleEventBridge::OnKill>(this, on);
    Subscribe<SpawnPlayer_Respawn, &BattleEventBridge::OnRespawn>(this, on);
    Subscribe<SpawnPlayer_Interrupt, &BattleEventBridge::OnInterrupt>(this, on);
    Subscribe<PlayerScoreChangeMessage, &BattleEventBridge::OnScoreChanged>(this, on);
    Subscribe<ActorEquip_Equip, &BattleEventBridge::OnEquipChanged>(this, on);
    Subscribe<ActorEquip_Disarm, &BattleEventBridge::OnEquipChanged>(this, on);
    Subscribe<ControlPoint_Activate, &BattleEventBridge::OnPointActivate>(this, on);
    Subscribe<ControlPoint_Deactivate, &BattleEventBridge::OnPointDeactivate>(this, on);
    Subscribe<ControlPoint_TakeOver, &BattleEventBridge::OnPointTakeOver>(this, on);
    Subscribe<Actor_ReceiveDamage, &BattleEventBridge::OnReceiveDamage>(this, on);
    Subscribe<Actor_ApplyDamage, &BattleEventBridge::OnApplyDamage>(this, on);
    Subscribe<PPManager_KillAssitPP, &BattleEventBridge::OnKillAssistPP>(this, on);
    Subscribe<BreakableWallBroken, &BattleEventBridge::OnWallBroken>(this, on);
    Subscribe<BreakableWallRebuild, &BattleEventBridge::OnWallRebuild>(this, on);
    Subscribe<ResLoadGameMode_WillOpenResPoint, &BattleEventBridge::OnWillOpenResPoint>(this, on);
    Subscribe<ResLoadGameMode_WillCloseResPoint, &BattleEventBridge::OnWillCloseResPoint>(this, on);
    Subscribe<ResLoadGameMode_WillOpenLoadPoint, &BattleEventBridge::OnWillOpenLoadPoint>(this, on);
    Subscribe<ResLoadGameMode_OpenLoadPoint, &BattleEventBridge::OnOpenLoadPoint>(this, on);
    Subscribe<ResLoadGameMode_CloseLoadPoint, &BattleEventBridge::OnCloseLoadPoint>(this, on);
    if (on) {
        // The hook outlives no bridge: it holds a liveness handle, and the owner removes it.
        PlayerMarkManager::onPlayerMark = [self = engine::Ref<BattleEventBridge>(this)](MarkType type,
                                                                                        Actor& sender) {
            if (BattleEventBridge* bridge = self.get())
                bridge->OnPlayerMark(static_cast<std::int32_t>(type), sender);
        };
        g_markHookOwner = this;
    } else if (g_markHookOwner == this) {
        PlayerMarkManager::onPlayerMark = nullptr;
        g_markHookOwner = nullptr;
    }
}

void BattleEventBridge::OnEnable() {
    if (m_listening) return;
    Listen(true);
    m_listening = true;
}

void BattleEventBridge::OnDisable() {
    if (!m_listening) return;
    Listen(false);
    m_listening = false;
}

void BattleEventBridge::OnKill() {
    const PlayerScore_Kill* message = Current<PlayerScore_Kill>();
    if (message == nullptr) return;
    KillNotice notice;
    notice.killer = message->killer;
    notice.victim = message->victim;
    notice.helper.emplace();
    if (message->helper) notice.helper->assign(message->helper->begin(), message->helper->end());
    notice.killStreak = message->killStreak;
    notice.terminated = message->terminated;
    notice.transcendent = message->transcendent;
    notice.firstBlood = message->firstBlood;
    Deliver<KillInfoUI>(engine::Ref<BattleEventBridge>(this), [&](KillInfoUI& feed) { feed.OnKill(notice); });
}

void BattleEventBridge::OnRespawn() {
    const SpawnPlayer_Respawn* message = Current<SpawnPlayer_Respawn>();
    if (message == nullptr) return;
    const RespawnNotice notice{message->playerId, message->timeToRespawn};
    Deliver<RespawnInfoUI>(engine::Ref<BattleEventBridge>(this),
                           [&](RespawnInfoUI& counter) { counter.OnRespawn(notice); });
}

void BattleEventBridge::OnInterrupt() {
    const SpawnPlayer_Interrupt* message = Current<SpawnPlayer_Interrupt>();
    if (message == nullptr) return;
    const std::int32_t player = message->playerId;
    Deliver<RespawnInfoUI>(engine::Ref<BattleEventBridge>(this),
                           [&](RespawnInfoUI& counter) { counter.OnInterrupt(player); });
}

void BattleEventBridge::OnScoreChanged() {
    const engine::Ref<BattleEventBridge> self(this);
    Deliver<MyPlayerScoreInfoUI>(self, [](MyPlayerScoreInfoUI& own) { own.OnScoreChanged(); });
    Deliver<BattleStatusInfoPanel>(self, [](BattleStatusInfoPanel& board) { board.OnScoreChanged(); });
}

void BattleEventBridge::OnEquipChanged(const GameEventArgs& args) {
    // The shop shows the local player's equipment only; refreshing it switches its item toggles
    // off, so another player's purchase would drop the local player's selection.
    const Actor* actor = nullptr;
    if (const auto* equip = dynamic_cast<const ActorEquip_Equip*>(args.message)) actor = equip->actor;
    if (const auto* disarm = dynamic_cast<const ActorEquip_Disarm*>(args.message)) actor = disarm->actor;
    if (actor != nullptr && actor->PlayerId != LocalPlayerId()) return;
    Deliver<EquipMenuUI>(engine::Ref<BattleEventBridge>(this),
                         [](EquipMenuUI& shop) { shop.OnEquipChanged(); });
}

void BattleEventBridge::OnPointActivate(const GameEventArgs& args) {
    DeliverToPointWidgets(engine::Ref<BattleEventBridge>(this), args,
                          [](ControlPointInfoUI& widget) { widget.OnActivate(); });
}

void BattleEventBridge::OnPointDeactivate(const GameEventArgs& args) {
    DeliverToPointWidgets(engine::Ref<BattleEventBridge>(this), args,
                          [](ControlPointInfoUI& widget) { widget.OnDeactivate(); });
}

void BattleEventBridge::OnPointTakeOver(const GameEventArgs& args) {
    const engine::Ref<BattleEventBridge> self(this);
    DeliverToPointWidgets(self, args, [](ControlPointInfoUI& widget) { widget.OnTakeOver(); });
    // The capture message announces every point's take-over.
    if (LogicBehaviour* point = PointOf(args))
        Deliver<ControlPointMessageUI>(self,
                                       [&](ControlPointMessageUI& message) { message.OnTakeOver(point); });
}

namespace {

template <class Message>
const Message* MessageOf(const GameEventArgs& args) {
    return dynamic_cast<const Message*>(args.message);
}

}  // namespace

void BattleEventBridge::OnReceiveDamage(const GameEventArgs& args) {
    const auto* message = MessageOf<Actor_ReceiveDamage>(args);
    const engine::Ref<Actor> actor(SenderAs<Actor>(args));
    if (message == nullptr || !actor) return;
    // Everything the receivers need is read before the first of them runs: a receiver may destroy
    // the actor, or the message's attacker.
    DamageNotice hit;
    hit.colliderCenter = actor->colliderCenter();
    if (const LogicTransform* pose = actor->logicTransform.get()) hit.heading = pose->plainRotation();
    hit.damageReceive = message->damageReceive;
    const engine::Ref<Actor> attacker(As<Actor>(message->sender));
    const bool kill = message->kill;
    const engine::Ref<BattleEventBridge> self(this);
    Deliver<DamageNumberManager>(self, [&](DamageNumberManager& numbers) { numbers.OnReceiveDamage(hit); });
    DeliverBelow<ActorDirectionIndicator>(self, actor, false, [&](ActorDirectionIndicator& indicator) {
        indicator.OnReceiveDamage(attacker.get(), kill);
    });
}

void BattleEventBridge::OnApplyDamage(const GameEventArgs& args) {
    const auto* message = MessageOf<Actor_ApplyDamage>(args);
    if (message == nullptr) return;
    const engine::Ref<Actor> attacker(SenderAs<Actor>(args));
    if (!attacker) return;
    const auto* bullet = As<Bullet>(message->damageSender);
    const LogicUnit* receiver = message->receiver;
    HitNotice hit;
    hit.attacker = attacker.get();
    hit.receiver = receiver;
    hit.throughBulletWithFeedback = bullet != nullptr && bullet->showHitFeedback;
    hit.kill = message->kill;
    hit.damageDelt = static_cast<float>(message->damageDelt);
    if (receiver != nullptr) hit.receiverCenter = receiver->colliderCenter();
    Deliver<InjuryFeedbackUI>(engine::Ref<BattleEventBridge>(this), [&](InjuryFeedbackUI& feedback) {
        // The feedback reads the attacker's player id: only while it lives.
        if (attacker) feedback.OnApplyDamage(hit);
    });
}

void BattleEventBridge::OnKillAssistPP(const GameEventArgs& args) {
    const auto* message = MessageOf<PPManager_KillAssitPP>(args);
    if (message == nullptr) return;
    // Shown over the victim: without its actor there is no place to show the number.
    const Actor* victim = GameManager::GetPlayerActor(message->victimID);
    if (victim == nullptr) return;
    const engine::Vector3 at = victim->colliderCenter();
    const LogicTransform* pose = victim->logicTransform.get();
    const float heading = pose != nullptr ? pose->plainRotation() : 0.0f;
    const std::int32_t player = message->playerId, pp = message->addPP;
    const bool isKill = message->isKill;
    Deliver<PPNumberManager>(engine::Ref<BattleEventBridge>(this), [&](PPNumberManager& numbers) {
        numbers.OnKillAssistPP(player, isKill, at, heading, pp);
    });
}

void BattleEventBridge::OnWallBroken(const GameEventArgs& args) {
    const auto* message = MessageOf<BreakableWallBroken>(args);
    const engine::Ref<BreakableWall> wall(SenderAs<BreakableWall>(args));
    if (message == nullptr || !wall) return;
    const float broken = message->timeBroken, due = message->timeToRebuild,
                duration = message->rebuildDuration;
    // The bar hides its own object until the wall breaks.
    DeliverBelow<BreakableWallInfoUI>(engine::Ref<BattleEventBridge>(this), wall, true,
                                      [&](BreakableWallInfoUI& bar) { bar.OnBroken(broken, due, duration); });
}

void BattleEventBridge::OnWallRebuild(const GameEventArgs& args) {
    const engine::Ref<BreakableWall> wall(SenderAs<BreakableWall>(args));
    DeliverBelow<BreakableWallInfoUI>(engine::Ref<BattleEventBridge>(this), wall, true,
                                      [](BreakableWallInfoUI& bar) { bar.OnRebuild(); });
}

namespace {

/// Seconds until the announced phase begins, or a negative value for another message.
float AnnouncedTime(const GameEventArgs& args) {
    const auto* inform = dynamic_cast<const ResLoadGameMode_InformEvent*>(args.message);
    return inform != nullptr ? inform->time : -1.0f;
}

}  // namespace

void BattleEventBridge::OnWillOpenResPoint(const GameEventArgs& args) {
    const float time = AnnouncedTime(args);
    if (time < 0.0f) return;
    Deliver<ResLoadGameModeMessageUI>(engine::Ref<BattleEventBridge>(this),
                                      [&](ResLoadGameModeMessageUI& ui) { ui.OnWillOpenResPoint(time); });
}

void BattleEventBridge::OnWillCloseResPoint(const GameEventArgs& args) {
    const float time = AnnouncedTime(args);
    if (time < 0.0f) return;
    Deliver<ResLoadGameModeMessageUI>(engine::Ref<BattleEventBridge>(this),
                                      [&](ResLoadGameModeMessageUI& ui) { ui.OnWillCloseResPoint(time); });
}

void BattleEventBridge::OnWillOpenLoadPoint(const GameEventArgs& args) {
    const float time = AnnouncedTime(args);
    if (time < 0.0f) return;
    Deliver<ResLoadGameModeMessageUI>(engine::Ref<BattleEventBridge>(this),
                                      [&](ResLoadGameModeMessageUI& ui) { ui.OnWillOpenLoadPoint(time); });
}

void BattleEventBridge::OnOpenLoadPoint() {
    Deliver<ResLoadGameModeMessageUI>(engine::Ref<BattleEventBridge>(this),
                                      [](ResLoadGameModeMessageUI& ui) { ui.OnOpenLoadPoint(); });
}

void BattleEventBridge::OnCloseLoadPoint() {
    Deliver<ResLoadGameModeMessageUI>(engine::Ref<BattleEventBridge>(this),
                                      [](ResLoadGameModeMessageUI& ui) { ui.OnCloseLoadPoint(); });
}

void BattleEventBridge::OnPlayerMark(std::int32_t type, const Actor& sender) {
    const engine::Ref<Actor> marker(const_cast<Actor*>(&sender));
    Deliver<PlayerMarkMessageUI>(engine::Ref<BattleEventBridge>(this), [&](PlayerMarkMessageUI& message) {
        if (marker) message.OnPlayerMark(type, marker.get());
    });
}

}  // namespace hud
