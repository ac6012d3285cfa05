// Read-outs of the game mode: a team's score bar, the resource-and-load bars, the phase countdowns
// and banners of that mode, the capture message, the load point's team bars and the rebuild bar of
// a broken wall.
#pragma once

#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "variables/logic_unit_team.h"

class BaseProgressBar;
class EffectPlayer;
class LogicBehaviour;

namespace engine {
class Node;
}
namespace ui {
class CanvasGroup;
class ClipPlayer;
class Image;
class Rect;
class Sprite;
class Text;
}  // namespace ui

class ControlScoreInfoUI : public engine::Component {
public:
    LogicUnitTeam team = LogicUnitTeam::Team1;
    engine::Ref<ui::Text> scoreText;
    engine::Ref<ui::Image> progressBar;
    engine::Ref<ui::Sprite> friendlyBarSprite, hostileBarSprite;
    engine::Color colorForNotControled{0.3f, 0.3f, 0.3f, 1.0f};
    /// The label's two gradient effects, one enabled at a time.
    engine::Ref<engine::Component> friendlyLabelColor, hostileLabelColor;

    /// The team's score (GameVT).
    float score() const;
    void OnGameStart();

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    std::int32_t m_lastScore = -1;
    bool m_listening = false;
};

class ResLoadScoreInfoUI : public engine::Component {
public:
    LogicUnitTeam team = LogicUnitTeam::Team1;
    engine::Ref<ui::Text> scoreText;
    engine::Ref<ui::Image> progressBar, bucketProgressBar;
    engine::Ref<ui::CanvasGroup> remainBlock;
    engine::Ref<ui::Sprite> friendlyBarSprite, hostileBarSprite, friendlyResBarSprite, hostileResBarSprite;
    engine::Ref<ui::ClipPlayer> loadingFX;
    engine::Ref<ui::Rect> resFXParentTransform;
    engine::Ref<EffectPlayer> friendlyResFX, hostileResFX;

    EffectPlayer* createdEffect() const { return m_effect.get(); }
    void OnGameStart();

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Ref<EffectPlayer> m_effect;
    std::int32_t m_lastScore = -1;
    std::int32_t m_lastBucketScore = -1;
    bool m_listening = false;
};

/// A countdown message over logic seconds; the label's authored text is its format.
class TimerMessageUI : public engine::Component {
public:
    engine::Ref<ui::Text> timeLabel;
    engine::Ref<engine::Node> sound;
    float soundCounterTime = 5.0f;

    void StartCounter(float time);
    bool running() const { return !m_counters.empty(); }

    void Awake() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    struct Counter {
        float target;
        std::int32_t shown;
    };
    // One step of a countdown; false once it has ended.
    bool Step(Counter& counter);

    std::string m_format;
    std::vector<Counter> m_counters;
};

/// The phase countdowns and banners of the resource-and-load mode.
class ResLoadGameModeMessageUI : public engine::Component {
public:
    engine::Ref<TimerMessageUI> resPointOpenMessage, resPointCloseMessage, loadPointOpenMessage;
    engine::Ref<engine::Node> onOpenLoadPoint, onCloseLoadPoint;
    float counterDownTime = 10.0f;
    float instanceMesssageTime = 2.0f;

    /// The mode's events (the adapter forwards them): seconds until the phase begins.
    void OnWillOpenResPoint(float time) { Schedule(resPointOpenMessage.get(), time); }
    void OnWillCloseResPoint(float time) { Schedule(resPointCloseMessage.get(), time); }
    void OnWillOpenLoadPoint(float time) { Schedule(loadPointOpenMessage.get(), time); }
    void OnOpenLoadPoint() { ShowBanner(onOpenLoadPoint.get()); }
    void OnCloseLoadPoint() { ShowBanner(onCloseLoadPoint.get()); }

    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void Schedule(TimerMessageUI* message, float time);
    void ShowBanner(engine::Node* banner);

    struct Pending {
        engine::Ref<TimerMessageUI> message;
        float startAt;
    };
    struct Banner {
        engine::Ref<engine::Node> banner;
        float hideAt;
    };
    std::vector<Pending> m_pending;
    std::vector<Banner> m_banners;
};

/// The message that a point was captured or lost.
class ControlPointMessageUI : public engine::Component {
public:
    engine::Ref<ui::CanvasGroup> baseCanvasGroup;
    engine::Ref<engine::Node> captureMessage, lostMessage;
    engine::Ref<ui::Text> label;
    std::string captureText = "{0}";
    std::string lostText = "{0}";
    float displayTime = 2.0f;
    float fadeOutTime = 0.5f;

    /// The global ControlPoint_TakeOver with its sending point (the adapter forwards it).
    void OnTakeOver(const LogicBehaviour* point);

    void Awake() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    bool m_running = false;
    float m_startTime = 0.0f;
};

class DPControlPointInfoUI : public engine::Component {
public:
    engine::Ref<LogicBehaviour> DPControlPoint;
    engine::Ref<BaseProgressBar> team1ProgressBar, team2ProgressBar;

    void Start() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// The rebuild bar of a breakable wall.
class BreakableWallInfoUI : public engine::Component {
public:
    engine::Ref<engine::Node> rebuildBarGroup;
    engine::Ref<ui::Image> rebuildBar;

    /// The wall's BreakableWallBroken and BreakableWallRebuild (the adapter forwards them).
    void OnBroken(float timeBroken, float timeToRebuild, float rebuildDuration);
    void OnRebuild();

    void Awake() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    bool m_running = false;
    float m_timeBroken = 0.0f;
    float m_timeToRebuild = 0.0f;
    float m_rebuildDuration = 0.0f;
};
