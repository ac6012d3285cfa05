// Least form of the logic unit that the match runtime and the hit tests need, to be replaced by the
// units layer's full unit (collision routing, events, exported variables, child units): identity
// (registry id, team, kind), the links to its body and action player, hit points, joining and
// leaving the match manager's registry, the one description of its simulated state, and the unit as
// the variable table and body holder that its actions evaluate against.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "actionplayer/player.h"
#include "core/logic_behaviour.h"
#include "engine/field_visitor.h"
#include "engine/ref.h"
#include "physics/gp_body.h"
#include "units/actor_info.h"
#include "variables/builtin_variables.h"
#include "variables/logic_unit_team.h"
#include "variables/numeric_mod_table.h"
#include "variables/variable_table.h"

enum class LogicUnitType : std::int32_t { Actor = 0, Bullet = 1, SolidBullet = 2, Building = 3 };
FRAY_ENUM(LogicUnitType, {LogicUnitType::Actor, "Actor"}, {LogicUnitType::Bullet, "Bullet"},
          {LogicUnitType::SolidBullet, "SolidBullet"}, {LogicUnitType::Building, "Building"});

class LogicUnit : public LogicBehaviour, public IVariableTable, public ::ActionPlayer::IGPBodyHolder {
public:
    /// Registry id from the match manager; 0 while the unit is not registered.
    std::uint16_t id = 0;
    /// Catalogue entry of the hero that owns the unit (authored).
    engine::Ref<ActorInfoSO> actorInfo;
    /// The unit's physics body (authored).
    engine::Ref<::GPBody> GPBody;
    /// The unit's action player (authored).
    engine::Ref<::ActionPlayer::Player> ActionPlayer;
    /// Skin of the owning hero.
    std::int32_t skinIndex = 0;

    virtual LogicUnitTeam team() const { return m_team; }
    virtual void set_team(LogicUnitTeam value) { m_team = value; }
    /// Hit points; a unit without any has none (reads 0, ignores writes).
    virtual std::int32_t hp() const { return 0; }
    virtual void set_hp(std::int32_t) {}
    virtual std::int32_t maxHp() const { return 0; }
    virtual void set_maxHp(std::int32_t) {}
    virtual LogicUnitType unitType() const = 0;
    /// actorInfo's name, or "(None Actor Info)".
    std::string ActorName() const;
    /// The unit's node name (its name as a variable table).
    std::string name() const override { return node().name(); }
    /// The unit's modification stack, made on first request.
    NumericModTable* modTable() override;
    /// The unit's body, none when it has none or it was destroyed.
    ::GPBody* gpbody() override { return GPBody.get(); }
    /// A unit owns the logic behaviours on its object and below it.
    bool masterLogic() const override { return true; }

    /// The state machine's current state, or nullptr without player, machine or state.
    const ::ActionPlayer::State* currentState() const;

    /// Lists every simulated field of the unit, in a fixed order. This one routine feeds the match
    /// state hash and its readable dump (match/unit_state_visitor.h); each kind of unit appends its own
    /// fields after those of its base.
    virtual void VisitSimulatedState(engine::FieldVisitor& v);

    /// Makes the unit its body's owner, so that contacts, queries and hit tests find it.
    void LogicAwake() override;
    /// Joins the match: resets the action player and registers with the match manager.
    void LogicStart() override;
    /// Leaves the match manager's registry.
    void OnLogicDestroy() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    LogicUnitTeam m_team = LogicUnitTeam::Neutral;

private:
    std::unique_ptr<NumericModTable> m_modTable;
};
