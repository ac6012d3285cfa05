// The state widget of one capture point: progress, owner, name letter, and a blink while enemies
// take it.
#pragma once

#include <string_view>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "variables/logic_unit_team.h"

class LogicBehaviour;

namespace ui {
class ClipPlayer;
class Image;
class Sprite;
}  // namespace ui

class ControlPointInfoUI : public engine::Component {
public:
    /// The point shown (authored, or set by the minimap's point icon).
    engine::Ref<LogicBehaviour> ControlPoint;
    engine::Ref<ui::Image> controlTeamImage, occupationProgressImage, nameImage;
    engine::Ref<ui::Sprite> pointAName, pointBName, pointCName, pointXName;
    engine::Ref<ui::Sprite> neutralSprite, friendlySprite, hostileSprite;
    engine::Color neutralColor = engine::Color::white();
    engine::Color friendlyColor{0.0f, 0.0f, 1.0f, 1.0f};
    engine::Color hostileColor{1.0f, 0.0f, 0.0f, 1.0f};
    engine::Ref<ui::ClipPlayer> twinkleAnimation;

    ui::Sprite* GetTeamSprite(LogicUnitTeam team) const;
    engine::Color GetTeamColor(LogicUnitTeam team) const;
    /// The letter sprite of the name's first letter (A, B, C, X, any case); none for others.
    ui::Sprite* GetNameSprite(std::string_view pointName) const;

    /// The point's own events (the adapter forwards them).
    void OnTakeOver();
    void OnActivate();
    void OnDeactivate();

    void Start() override;
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
