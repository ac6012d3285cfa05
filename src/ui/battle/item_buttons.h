// Canvas buttons that buy battle items (an item command) showing price and cooldown, the respawn
// button with its countdown, the help panel's switch, and the grey label of a button that is not
// interactable.
#pragma once

#include <cstdint>
#include <string>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace engine {
class Node;
}
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

class ItemButtonUI : public engine::Component {
public:
    std::int32_t itemIndex = 0;
    engine::Ref<ui::Button> uiButton;
    engine::Ref<ui::Image> cdCover;
    engine::Ref<ui::Text> price;

    void OnButton();
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    std::int32_t m_price = -1;
};

class RespawnButtonUI : public engine::Component {
public:
    std::int32_t itemIndex = 0;
    engine::Ref<ui::Text> price;
    engine::Ref<ui::Text> cdCounter;
    /// {0}: the seconds part, {1}: whole minutes.
    std::string cdCounterFormatText = "{1}:{0:D2}";
    std::string cdReadyText = "Ready";
    engine::Ref<ui::Button> uiButton;

    /// Whole seconds left of the cooldown.
    std::int32_t RemainingSeconds() const;
    void OnButton();

    void OnEnable() override { m_lastRemainSecond = 0; }
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    std::int32_t m_price = -1;
    std::int32_t m_lastRemainSecond = 0;
};

class BattleTipsHelp : public engine::Component {
public:
    engine::Ref<engine::Node> TipsHelpPanel;

    void OpenTipsHelp();
    void ClosedTipsHelp();
    void OnEnable() override { ClosedTipsHelp(); }
    void VisitFields(engine::FieldVisitor& v) override;
};

class ButtonStateEffect : public engine::Component {
public:
    engine::Ref<ui::Button> button;
    engine::Ref<ui::Text> text;
    engine::Color normal = engine::Color::white();
    engine::Color gray{0.5f, 0.5f, 0.5f, 1.0f};
    bool currentState = false;

    void Start() override { Apply(); }
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void Apply();
};
