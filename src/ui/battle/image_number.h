// A whole number drawn with digit sprites, one image per digit (most significant first), and the
// floating number that shows one for a moment and then goes back to its pool.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/vector3.h"

namespace ui {
class Image;
class Sprite;
}  // namespace ui

class ImageNumber : public engine::Component {
public:
    std::vector<engine::Ref<ui::Image>> digits;
    /// Exactly ten, index = digit.
    std::vector<engine::Ref<ui::Sprite>> sprites;
    bool hideHeadZero = true;

    std::int32_t value() const { return m_value; }
    void set_value(std::int32_t value) { Set(value); }
    /// Shows `value`; one above maxValue or below 0 is logged and shown as 0.
    void Set(std::int32_t value);
    /// 10^n - 1 for n digit images (capped at the largest int), 0 without digits.
    std::int32_t maxValue() const;
    std::int32_t GetMaxValue() const { return maxValue(); }

    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void Show();
    std::int32_t m_value = 0;
};

/// A floating number (damage, PP): shown when activated, gone after `disappearDuration` seconds of
/// engine time (back to its pool, or destroyed when it came from none).
class DropNumberUI : public engine::Component {
public:
    engine::Ref<ImageNumber> number;
    float disappearDuration = 1.0f;

    std::int32_t value() const;
    void set_value(std::int32_t value);

    void OnEnable() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    float m_disappearAt = 0.0f;
};

/// One hit as the actor reports it (the adapter forwards Actor_ReceiveDamage).
struct DamageNotice {
    /// The receiving actor's collider centre and heading (degrees).
    engine::Vector3 colliderCenter;
    float heading = 0.0f;
    /// Hit points actually lost.
    std::int32_t damageReceive = 0;
};

/// Floating damage numbers over every actor that loses hit points, from the engine-object pool.
class DamageNumberManager : public engine::Component {
public:
    engine::Ref<DropNumberUI> numberPrefab;
    std::int32_t preInitCount = 50;

    /// The number shown, nullptr without a template.
    DropNumberUI* OnReceiveDamage(const DamageNotice& hit);
    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// Floating PP numbers of the local player's kills and assists, over the victim.
class PPNumberManager : public engine::Component {
public:
    engine::Ref<DropNumberUI> killPPPrefab, assitPPPrefab;
    std::int32_t preInitCount = 10;

    /// PPManager_KillAssitPP (the adapter forwards it); nullptr when nothing is shown.
    DropNumberUI* OnKillAssistPP(std::int32_t playerId, bool isKill, engine::Vector3 victimCenter,
                                 float victimHeading, std::int32_t addPP);
    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
