// A whole number drawn with digit sprites, one image per digit (most significant first), and the
// floating number that shows one for a moment and then goes back to its pool.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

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
