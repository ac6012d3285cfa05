// Hands the battle's events to the HUD components that show them. Global events go to the enabled
// receivers below the bridge's node: kills to the kill feed, the respawn countdown and its
// interruption to the respawn counter, score changes to the own counters and the scoreboard,
// the local player's equipment changes to the shop, PP awards to the PP numbers, the resource-and-load mode's
// phase announcements to its messages. Events a unit sends on its own dispatcher (heard on the global
// channel) go to the canvas's receivers and to those below the sending unit: damage taken to the
// damage numbers and the unit's edge indicator, damage dealt to the hit feedback, a capture point's
// activation, deactivation and take-over to the widgets of that point, a breakable wall's break and
// rebuild to the rebuild bar under that wall. Map marks come through the mark manager's hook.
//
// Receivers are looked up when an event arrives and held by liveness handles, so a component
// destroyed or disabled meanwhile, by another's handler too, is never called; a unit destroyed
// before or during the delivery is read as gone.
#pragma once

#include <cstdint>

#include "engine/component.h"

class Actor;
struct GameEventArgs;

namespace hud {

class BattleEventBridge : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    void OnKill();
    void OnRespawn();
    void OnInterrupt();
    void OnScoreChanged();
    void OnEquipChanged(const GameEventArgs& args);
    void OnPointActivate(const GameEventArgs& args);
    void OnPointDeactivate(const GameEventArgs& args);
    void OnPointTakeOver(const GameEventArgs& args);
    void OnReceiveDamage(const GameEventArgs& args);
    void OnApplyDamage(const GameEventArgs& args);
    void OnKillAssistPP(const GameEventArgs& args);
    void OnWallBroken(const GameEventArgs& args);
    void OnWallRebuild(const GameEventArgs& args);
    void OnWillOpenResPoint(const GameEventArgs& args);
    void OnWillCloseResPoint(const GameEventArgs& args);
    void OnWillOpenLoadPoint(const GameEventArgs& args);
    void OnOpenLoadPoint();
    void OnCloseLoadPoint();
    /// The mark manager's notification (installed on its hook while the bridge is enabled).
    void OnPlayerMark(std::int32_t type, const Actor& sender);

private:
    void Listen(bool on);
    bool m_listening = false;
};

}  // namespace hud
