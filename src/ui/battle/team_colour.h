// Colouring and switching of graphics by team relation (friendly, enemy, neutral) or by whether a
// unit belongs to the local player.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "variables/logic_unit_team.h"
#include "variables/value_source.h"

class Actor;
class IVariableTable;

namespace engine {
class Node;
}
namespace ui {
class Graphic;
class Image;
class Sprite;
}  // namespace ui

namespace hud {

enum class TeamRelation { Neutral, Friendly, Enemy };

/// Neutral for the neutral team, friendly for the local player's team, enemy otherwise.
TeamRelation RelationOf(LogicUnitTeam team);
/// The nearest variable table at or above the node (a holder's table), nullptr when none.
IVariableTable* NearestTable(const engine::Node& node);

}  // namespace hud

class UISetPlayerColor : public engine::Component {
public:
    engine::Color playerColor = engine::Color::white();
    engine::Color friendlyColor{0.2f, 0.5f, 1.0f, 1.0f};
    engine::Color enemyColor{1.0f, 0.25f, 0.2f, 1.0f};
    engine::Color neutralColor{0.6f, 0.6f, 0.6f, 1.0f};
    std::vector<engine::Ref<ui::Graphic>> targetGraphics;

    std::int32_t playerID() const { return m_playerID; }
    void set_playerID(std::int32_t id);
    /// The colour the player id gets now.
    engine::Color CurrentColor() const;

    void Awake() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void Apply();
    std::int32_t m_playerID = -1;
    bool m_listening = false;
};

/// Shared part of the team switches: a team value evaluated against the nearest table above.
class TeamSwitchBase : public engine::Component {
public:
    TeamSwitchBase();
    ValuePtr<LogicUnitTeam> m_team;

    void set_team(ValuePtr<LogicUnitTeam> team);
    /// Sets a constant team.
    void set_team(LogicUnitTeam team);
    LogicUnitTeam EvaluateTeam() const;

    void OnEnable() override { Apply(); }
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    virtual void Apply() = 0;
};

class UISetTeamColor : public TeamSwitchBase {
public:
    std::vector<engine::Ref<ui::Graphic>> targetGraphics;
    engine::Color neutral{0.6f, 0.6f, 0.6f, 1.0f};
    engine::Color friendly{0.2f, 0.5f, 1.0f, 1.0f};
    engine::Color enemy{1.0f, 0.25f, 0.2f, 1.0f};

    engine::Color GetTeamColor(LogicUnitTeam team) const;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Apply() override;
};

class UISetTeamSprite : public TeamSwitchBase {
public:
    std::vector<engine::Ref<ui::Image>> targetImages;
    engine::Ref<ui::Sprite> neutral, friendly, enemy;

    ui::Sprite* GetTeamSprite(LogicUnitTeam team) const;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Apply() override;
};

/// Shows one object for the local player's actor and another for everyone else's.
class ShowHideForPlayer : public engine::Component {
public:
    engine::Ref<Actor> actor;
    engine::Ref<engine::Node> forPlayer, forOthers;

    void Awake() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
