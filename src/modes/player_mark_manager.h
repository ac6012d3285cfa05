// Map marks (gather, attack, defend) that players of the local team send become short-lived minimap
// markers, at most one per unit every few seconds. The rule (team, cool-down, template) is decided
// in the logic tick; showing and removing the marker belongs to the presentation, through a hook.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "core/game_event_dispatcher.h"
#include "core/singleton_logic_behaviour.h"
#include "engine/ref.h"
#include "engine/vector3.h"
#include "units/actor.h"
#include "units/button_events.h"

class PlayerMarkManager : public SingletonLogicBehaviour<PlayerMarkManager> {
public:
    using MarkType = ::MarkType;

    float playerSendMarkCD = 5.0f;
    float markDuration = 5.0f;
    // Minimap marker templates (authored).
    engine::Ref<engine::Node> groupMark;
    engine::Ref<engine::Node> attackMark;
    engine::Ref<engine::Node> defendMark;

    /// Shows a copy of `markTemplate` following `sender` at `position` for `duration` seconds;
    /// installed by the presentation layer.
    static inline std::function<void(engine::Node& markTemplate, Actor& sender, engine::Vector3 position,
                                     float duration)>
        showMarker;
    /// Raised after a marker was sent (the kill feed shows a message).
    static inline std::function<void(MarkType type, Actor& sender)> onPlayerMark;

    /// Logic time of the unit's last accepted mark; 0 when it never marked.
    float GetMarkTime(std::int32_t id) const;
    void SetMarkTime(std::int32_t id);
    /// The mark handler's work; true when a marker was sent.
    bool OnMark(Actor* sender, MarkType type, engine::Vector2 position);
    void SendMark(MarkType type, engine::Node& markTemplate, Actor& sender, engine::Vector3 position);

    void LogicStart() override;
    void OnLogicDestroy() override;
    /// Destroyed by the engine without leaving the tick first: the same unsubscription.
    void OnDestroy() override { OnLogicDestroy(); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void OnMarkEvent(const GameEventArgs& args);
    std::map<std::int32_t, float> m_lastMarkTime;
    bool m_subscribed = false;
};
