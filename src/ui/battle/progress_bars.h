// Progress read-outs: the segmented hit-point bar with its trailing bar, a bar split over several
// images, a marker riding the end of a fill, the switch shown on a full fill, the per-unit status
// canvas, and the HUD settings singleton that tunes the hit-point bars.
#pragma once

#include <vector>

#include "actionplayer/tasks/ui_targets.h"
#include "core/singleton_behaviour.h"
#include "engine/color.h"
#include "engine/component.h"
#include "engine/ref.h"

class LogicUnit;

namespace engine {
class Node;
}
namespace ui {
class Canvas;
class Image;
class Rect;
}  // namespace ui

class StatsUIManager : public SingletonBehaviour<StatsUIManager> {
public:
    engine::Color skillIndicatorAvailableColor = engine::Color::white();
    engine::Color skillIndicatorUnavailableColor{1.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t hpBlockSize = 400;
    float hpReduceDelay = 1.0f;
    float hpReduceSpeed = 0.5f;

    void VisitFields(engine::FieldVisitor& v) override;
};

/// The status canvas above a unit: hidden while its actor is hidden from the HUD, invisible or dead.
class StatsUI : public engine::Component {
public:
    engine::Ref<LogicUnit> unit;
    engine::Ref<ui::Canvas> canvas;

    void Awake() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// A read-out with one float progress; the interface tasks write it.
class BaseProgressBar : public engine::Component, public ActionPlayer::IUIProgressBar {
public:
    virtual float progress() const = 0;
    void set_progress(float value) override = 0;
};

class HPBarUI : public BaseProgressBar {
public:
    static constexpr std::int32_t ACTOR_HP_LIMIT = 20000;

    engine::Ref<ui::Image> HPBar;
    engine::Ref<ui::Image> reducedHPBar;
    engine::Ref<ui::Image> splitterTemplate;

    float progress() const override { return m_progress; }
    void set_progress(float value) override;
    void SetProgress(float value) { set_progress(value); }

    /// The cloned segment lines (for read-outs and tests).
    const std::vector<engine::Ref<ui::Image>>& splitters() const { return m_splitter; }
    float deltaProgressSize() const { return m_deltaProgressSize; }

    void Start() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    std::int32_t UnitMaxHp() const;
    void LayOut();
    void RefreshLines();

    float m_progress = 0.0f;
    std::int32_t m_blockSize = 100;
    float m_lastReduceTime = -100.0f;
    float m_maxProgress = 0.0f;
    engine::Ref<StatsUI> m_statsUI;
    std::vector<engine::Ref<ui::Image>> m_splitter;
    std::int32_t m_maxHP = 0;
    float m_deltaProgressSize = 0.0f;
    std::int32_t m_maxBlocks = 0;
    bool m_started = false;
};

/// A bar drawn over several images, filled in order.
class MultiProgressBar : public BaseProgressBar {
public:
    std::vector<engine::Ref<ui::Image>> bars;

    float progress() const override { return m_progress; }
    void set_progress(float value) override;
    void SetProgress(float value) { set_progress(value); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    float m_progress = 0.0f;
};

/// Moves `attach` to the end of the fill, in the bar's own rectangle.
class FillBarDecoration : public BaseProgressBar {
public:
    engine::Ref<ui::Rect> attach;

    float progress() const override { return m_progress; }
    void set_progress(float value) override;
    void Start() override { Place(); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void Place();
    float m_progress = 0.0f;
};

/// `activeTarget` is active exactly while `onFilledImage` is full.
class ActiveOnFilled : public engine::Component {
public:
    engine::Ref<ui::Image> onFilledImage;
    engine::Ref<engine::Node> activeTarget;

    void LateUpdate() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
