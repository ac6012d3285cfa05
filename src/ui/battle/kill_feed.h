// The kill feed: one pooled line per kill with the killer's and victim's faces and teams, the
// assisting players and the kill-streak title, each shown for a few engine seconds.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"

class Actor;
class UISetTeamSprite;

namespace engine {
class Node;
}
namespace ui {
class RawImage;
class Text;
}  // namespace ui

/// One kill as the score manager reports it (the adapter forwards PlayerScore_Kill).
struct KillNotice {
    const Actor* killer = nullptr;
    const Actor* victim = nullptr;
    /// Assisting actors; absent when the event carries no list.
    std::optional<std::vector<const Actor*>> helper;
    std::int32_t killStreak = 0;
    bool terminated = false;
    bool transcendent = false;
    bool firstBlood = false;
};

class KillInfoItemUI : public engine::Component {
public:
    std::vector<engine::Ref<UISetTeamSprite>> setKillerTeamSprite, setVictimTeamSprite;
    engine::Ref<ui::RawImage> killerFaceIcon, victimFaceIcon;
    engine::Ref<engine::Node> killerInfo, helperInfo, killStreakInfo;
    std::vector<engine::Ref<ui::RawImage>> helperFaceIcon;
    std::vector<engine::Ref<engine::Node>> helperFrame;
    engine::Ref<ui::Text> killStreakLabel;

    void VisitFields(engine::FieldVisitor& v) override;
};

class KillInfoUI : public engine::Component {
public:
    engine::Ref<KillInfoItemUI> killInfoItemTemplate;
    float showDuration = 5.0f;
    /// Titles of streaks 1 .. killStreakMax - 1.
    std::vector<std::string> killStreakTitle;
    std::string killStreakTranscendent;
    std::string killStreakTerminated;
    /// Not shown by the feed.
    std::string killStreakFirstblood;

    /// Shows one line; returns it (nullptr without a template).
    KillInfoItemUI* OnKill(const KillNotice& kill);
    /// Lines on show, oldest first.
    std::vector<KillInfoItemUI*> shownLines() const;

    void Start() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    std::vector<std::pair<engine::Ref<KillInfoItemUI>, float>> m_shown;
};
