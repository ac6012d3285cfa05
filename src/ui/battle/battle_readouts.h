// Read-outs of what happens to people: the match clock, the low-hit-point vignette, the respawn
// countdown, the hit feedback of the local player's shots and the teammate's map-mark message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/vector2.h"
#include "engine/vector3.h"

class Actor;
class LogicUnit;

namespace engine {
class Node;
}
namespace ui {
class CanvasGroup;
class RawImage;
class Text;
}  // namespace ui

/// The match clock: whole logic seconds as minutes and seconds, two digits each.
class BattleTimerUI : public engine::Component {
public:
    engine::Ref<ui::Text> secondText, minText;

    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    std::int32_t m_lastTime = -1;
};

/// The vignette that shows while the local hero is low on hit points.
class LowHPIndicatorUI : public engine::Component {
public:
    engine::Vector2 fadeRange{0.4f, 0.2f};
    float lerpSpeed = 0.15f;
    float targetAlpha = 0.0f;

    void Start() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Ref<ui::CanvasGroup> m_group;
};

/// One respawn of a player: the logic time at which it is due.
struct RespawnNotice {
    std::int32_t playerId = 0;
    float timeToRespawn = 0.0f;
};

/// The countdown to the local player's respawn, in logic seconds.
class RespawnInfoUI : public engine::Component {
public:
    engine::Ref<engine::Node> content;
    engine::Ref<ui::Text> text;
    /// One placeholder for the remaining seconds.
    std::string formatString = "{0:F1}";

    /// The spawn manager's respawn and interrupt events (the adapter forwards them).
    void OnRespawn(const RespawnNotice& notice);
    void OnInterrupt(std::int32_t playerId);
    bool counting() const { return m_latest >= 0.0f; }

    void Start() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    // Due times of the countdowns running side by side; the interrupt stops the latest.
    std::vector<float> m_due;
    float m_latest = -1.0f;
};

/// A hit by the local player's bullet (the adapter forwards Actor_ApplyDamage).
struct HitNotice {
    const Actor* attacker = nullptr;
    const LogicUnit* receiver = nullptr;
    bool throughBulletWithFeedback = false;
    bool kill = false;
    float damageDelt = 0.0f;
    engine::Vector3 receiverCenter;
};

class InjuryFeedbackUI : public engine::Component {
public:
    engine::Ref<ui::CanvasGroup> damageFeedback, killFeedback;
    float damageFadeDuration = 1.0f;
    float killFadeDuration = 1.0f;
    float radiusLimitScale = 0.2f;
    float maxSizeDamage = 3000.0f;
    engine::Vector2 sizeRange{1.0f, 1.5f};

    /// Whether the hit was taken (a bullet with feedback fired by the local player).
    bool OnApplyDamage(const HitNotice& hit);
    /// The size the latest damage feedback was worked out at, and where.
    float lastSize() const { return m_lastSize; }
    engine::Vector3 lastPosition() const { return m_lastPosition; }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    float m_lastSize = 0.0f;
    engine::Vector3 m_lastPosition;
};

/// The message that a teammate placed a map mark.
class PlayerMarkMessageUI : public engine::Component {
public:
    engine::Ref<ui::CanvasGroup> baseCanvasGroup;
    engine::Ref<engine::Node> groupMark, attackMark, defendMark;
    engine::Ref<ui::RawImage> playerFaceIcon;
    float displayTime = 2.0f;
    float fadeOutTime = 0.5f;

    /// The mark manager's notification: ignored for enemies and unknown types.
    void OnPlayerMark(std::int32_t type, const Actor* sender);

    void Start() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    bool m_running = false;
    float m_startTime = 0.0f;
};
