// Operators that read units and the match: teams relative to the local player (presentation
// only: the two sides of a match get opposite answers), the player actors of a team, actor tests
// on lists, and unit positions.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/vector3.h"
#include "units/logic_unit.h"
#include "variables/logic_unit_team.h"
#include "variables/object.h"
#include "variables/operator_base.h"
#include "variables/value_sources.h"

// LogicUnit is complete here: a constant of an engine-object pointer keeps a handle only when the
// class is known to be one, and every file must build the constant below the same way.

namespace unitops {
/// 0 for Neutral, 1 for the local player's team, 2 for the other team.
std::int32_t IdenticalIndex(LogicUnitTeam team);
/// Not Neutral and the local player's team.
bool IsFriendly(LogicUnitTeam team);
}  // namespace unitops

class LogicUnitTeamGetIdenticalIndexOperator : public BaseIntOperator {
public:
    static constexpr const char* kMenu = "LogicUnitTeam/Get Identical Index";
    ValuePtr<LogicUnitTeam> team = std::make_shared<Struct<LogicUnitTeam>::Const>(LogicUnitTeam::Neutral);
    std::int32_t GetValue(IVariableTable* vh) const override;
    void VisitFields(engine::FieldVisitor& v) override { v.Field("team", team); }
};

class LogicUnitTeamIsFriendlyOperator : public TypedOperator<bool> {
public:
    static constexpr const char* kMenu = "LogicUnitTeam/Is Friendly";
    ValuePtr<LogicUnitTeam> team = std::make_shared<Struct<LogicUnitTeam>::Const>(LogicUnitTeam::Neutral);
    bool GetValue(IVariableTable* vh) const override;
    void VisitFields(engine::FieldVisitor& v) override { v.Field("team", team); }
};

/// 0 for no unit or a destroyed one.
class LogicUnitTeamGetUnitIdenticalIndexOperator : public BaseIntOperator {
public:
    static constexpr const char* kMenu = "LogicUnitTeam/Get Unit Identical Index";
    Class<LogicUnit*>::Ref unit;
    std::int32_t GetValue(IVariableTable* vh) const override;
    void VisitFields(engine::FieldVisitor& v) override { v.Field("unit", unit); }
};

/// False for no unit or a destroyed one.
class LogicUnitTeamIsUnitFriendlyOperator : public TypedOperator<bool> {
public:
    static constexpr const char* kMenu = "LogicUnitTeam/Is Unit Friendly";
    Class<LogicUnit*>::Ref unit;
    bool GetValue(IVariableTable* vh) const override;
    void VisitFields(engine::FieldVisitor& v) override { v.Field("unit", unit); }
};

/// A new list of the player actors of every other team (Neutral ones included for a team unit),
/// in the registry's order.
class GetEnemyActors : public TypedOperator<variables::List<variables::object>> {
public:
    static constexpr const char* kMenu = "Logic/Enemy Actors";
    ValuePtr<LogicUnit*> unit = std::make_shared<Class<LogicUnit*>::Ref>();
    variables::List<variables::object> GetValue(IVariableTable* vh) const override;
    void VisitFields(engine::FieldVisitor& v) override { v.Field("unit", unit); }
};

/// A new list of the player actors of the unit's team, the unit itself unless includeSelf is false.
class GetFriendlyActors : public TypedOperator<variables::List<variables::object>> {
public:
    static constexpr const char* kMenu = "Logic/Friendly Actors";
    ValuePtr<LogicUnit*> unit = std::make_shared<Class<LogicUnit*>::Ref>();
    ValuePtr<bool> includeSelf = std::make_shared<Struct<bool>::Const>(true);
    variables::List<variables::object> GetValue(IVariableTable* vh) const override;
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("unit", unit);
        v.Field("includeSelf", includeSelf);
    }
};

/// Whether a present element of the list is an actor.
class HasActorInList : public TypedOperator<bool> {
public:
    static constexpr const char* kMenu = "Logic/Has Actor In List";
    ValuePtr<variables::List<variables::object>> list;
    bool GetValue(IVariableTable* vh) const override;
    void VisitFields(engine::FieldVisitor& v) override { v.Field("list", list); }
};

namespace unitops {
/// The unit's logic pose position. In this namespace because the physics plug-in's C interface
/// declares a global function of the same name; it registers and prints as "GetPosition".
class GetPosition : public TypedOperator<engine::Vector3> {
public:
    static constexpr const char* kMenu = "Logic/Position";
    ValuePtr<LogicUnit*> unit = std::make_shared<Class<LogicUnit*>::Const>(nullptr);
    engine::Vector3 GetValue(IVariableTable* vh) const override;
    void VisitFields(engine::FieldVisitor& v) override { v.Field("unit", unit); }
};
}  // namespace unitops

/// A ground point at a distance from the evaluating unit's body along the offset's direction: the
/// distance runs from minRange to maxRange as the offset's length goes from 0 to 1. Height 0.
class GetOffsetPosition : public TypedOperator<engine::Vector3> {
public:
    static constexpr const char* kMenu = "Logic/Offset Position";
    ValuePtr<engine::Vector3> offset = std::make_shared<Struct<engine::Vector3>::Const>(engine::Vector3{});
    ValuePtr<float> minRange = std::make_shared<Struct<float>::Const>(1.0f);
    ValuePtr<float> maxRange = std::make_shared<Struct<float>::Const>(0.0f);
    /// Authored, not consulted: the result always lies at height 0.
    bool projectToGround = false;
    engine::Vector3 GetValue(IVariableTable* vh) const override;
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("offset", offset);
        v.Field("minRange", minRange);
        v.Field("maxRange", maxRange);
        v.Field("projectToGround", projectToGround);
    }
};

/// Registers the operators above with the type registry.
void RegisterUnitOperators();
