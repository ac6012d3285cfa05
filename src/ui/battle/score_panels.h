// Panels that list players: the heads per team with the ultimate-ready mark, the local player's
// kill, death and assist counters, the scoreboard with one row per player, the status canvas
// variant per actor and the local hero's skill board.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "ui/battle/battle_readings.h"
#include "variables/logic_unit_team.h"

class Actor;
class GameStatusPlayerPanel;

namespace engine {
class Node;
}
namespace ui {
class Image;
class RawImage;
class Sprite;
class Text;
class Toggle;
}  // namespace ui

class PlayerInfoUI : public engine::Component {
public:
    LogicUnitTeam team = LogicUnitTeam::Team1;
    std::int32_t index = 0;
    engine::Ref<ui::RawImage> faceIconImage;
    engine::Ref<engine::Node> skillReadyIcon;
    engine::Color aliveColor = engine::Color::white();
    engine::Color deadColor{0.3f, 0.3f, 0.3f, 1.0f};

    void OnGameStart();
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    std::int32_t m_playerId = -1;
    engine::Ref<Actor> m_actor;
    bool m_listening = false;
};

class MyPlayerScoreInfoUI : public engine::Component {
public:
    engine::Ref<ui::Text> killNum, deathNum, assistNum;

    /// The score manager's change notice (the adapter forwards PlayerScoreChangeMessage).
    void OnScoreChanged();
    void VisitFields(engine::FieldVisitor& v) override;

private:
    std::int32_t killCount = 0, deathCount = 0, assistCount = 0;
};

class GameStatusTeamPanel : public engine::Component {
public:
    std::vector<engine::Ref<GameStatusPlayerPanel>> playerPanels;

    void SetPlayerData(std::int32_t index, const hud::ScoreRecord& data, bool bSelfTeam);
    void SetPlayerNone(std::int32_t index);
    void SetTeamKillNum(std::int32_t) {}
    void VisitFields(engine::FieldVisitor& v) override;
};

class GameStatusPlayerPanel : public engine::Component {
public:
    engine::Ref<ui::RawImage> playerIcon;
    engine::Ref<ui::Text> playerName, playerLevel, killNum, deadNum, assistNum, fightValue, txtDefence,
        txtOffense;
    engine::Ref<ui::Toggle> btnMute;
    std::vector<engine::Ref<ui::RawImage>> equipements;
    engine::Ref<ui::Image> selfBg, otherBg, imgSelected;
    std::optional<hud::ScoreRecord> cachePlayerScoreData;

    void setPlayerScoreData(const hud::ScoreRecord& data);
    void initWithNonData();
    void setTeamSelf(bool bSelfTeam);

    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// The scoreboard overlay.
class BattleStatusInfoPanel : public engine::Component {
public:
    engine::Ref<GameStatusTeamPanel> leftTeamPanel, rightTeamPanel;
    engine::Ref<ui::Image> team1Title, team2Title;
    engine::Ref<ui::Sprite> friendlyTitleSprite, hostileTitleSprite;

    void Refresh();
    /// Refreshes while shown (the adapter forwards PlayerScoreChangeMessage).
    void OnScoreChanged();
    void Hide();

    void OnEnable() override { Refresh(); }
    void VisitFields(engine::FieldVisitor& v) override;
};

class HeroStatsUI : public engine::Component {
public:
    engine::Ref<engine::Node> playerStatsUI;
    engine::Ref<engine::Node> friendlyStatsUIPrefab, enemyStatsUIPrefab;

    void Awake() override;
    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class SkillInfoBoardUI : public engine::Component {
public:
    /// One per hero id, from hero id 1.
    std::vector<engine::Ref<engine::Node>> skillInfos;

    void OnEnable() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
