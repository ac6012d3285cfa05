/*
 * Evaluates operators on units, teams and positions against the variable table passed to GetValue.
 * Units are read in two ways: LiveUnit turns an unbound reference or a destroyed unit into
 * nullptr, which the team operators answer with 0 or false, while NeedUnit throws a null reference
 * for the operators that cannot answer without a unit. Both actor lists come from one walk over
 * the match manager's player registry, each with its own filter.
 */
#include "units/unit_operators.h"

#include "engine/object.h"
#include "engine/throw.h"
#include "match/game_manager.h"
#include "units/actor.h"
#include "units/logic_unit.h"
#include "variables/number_operators.h"
#include "variables/value_source_types.h"

namespace unitops {

std::int32_t IdenticalIndex(LogicUnitTeam team) {
    // Tested first, so Neutral gives 0 even while the player's team is Neutral itself; IsFriendly
    // excludes it for the same reason.
    if (team == LogicUnitTeam::Neutral) return 0;
    return team == GameManager::playerTeam() ? 1 : 2;
}

bool IsFriendly(LogicUnitTeam team) {
    return team != LogicUnitTeam::Neutral && team == GameManager::playerTeam();
}

}  // namespace unitops

namespace {

/// The referenced unit when the reference is bound and the unit still exists.
LogicUnit* LiveUnit(const Class<LogicUnit*>::Ref& unit, IVariableTable* vh) {
    if (!unit.baseVariable()) return nullptr;
    LogicUnit* value = unit.GetValue(vh);
    return engine::IsAlive(value) ? value : nullptr;
}

LogicUnit& NeedUnit(const ValuePtr<LogicUnit*>& source, IVariableTable* vh) {
    LogicUnit* value = expressions::Need(source).GetValue(vh);
    if (!engine::IsAlive(value)) engine::ThrowNullReference();
    return *value;
}

/// The player actors that `keep` accepts, as objects in registry order; a manager is required.
template <class Keep>
variables::List<variables::object> PlayerActors(Keep&& keep) {
    GameManager* manager = GameManager::gm();
    if (manager == nullptr) engine::ThrowNullReference();
    auto list = std::make_shared<std::vector<variables::object>>();
    manager->playerActorIndex().ForEach([&](std::int32_t, const engine::Ref<Actor>& entry) {
        Actor* actor = entry.get();
        // Entries whose actor is gone are skipped. The value is boxed as an Actor pointer, the
        // type HasActorInList unboxes.
        if (actor != nullptr && keep(*actor)) list->push_back(variables::Box(actor));
    });
    return list;
}

}  // namespace

std::int32_t LogicUnitTeamGetIdenticalIndexOperator::GetValue(IVariableTable* vh) const {
    return unitops::IdenticalIndex(expressions::Need(team).GetValue(vh));
}

bool LogicUnitTeamIsFriendlyOperator::GetValue(IVariableTable* vh) const {
    return unitops::IsFriendly(expressions::Need(team).GetValue(vh));
}

std::int32_t LogicUnitTeamGetUnitIdenticalIndexOperator::GetValue(IVariableTable* vh) const {
    const LogicUnit* value = LiveUnit(unit, vh);
    return value != nullptr ? unitops::IdenticalIndex(value->team()) : 0;
}

bool LogicUnitTeamIsUnitFriendlyOperator::GetValue(IVariableTable* vh) const {
    const LogicUnit* value = LiveUnit(unit, vh);
    return value != nullptr && unitops::IsFriendly(value->team());
}

variables::List<variables::object> GetEnemyActors::GetValue(IVariableTable* vh) const {
    const LogicUnitTeam own = NeedUnit(unit, vh).team();
    // Only the teams are compared, so for a Neutral unit the actors of both sides are listed and
    // other Neutral ones are not.
    return PlayerActors([own](const Actor& actor) { return actor.team() != own; });
}

variables::List<variables::object> GetFriendlyActors::GetValue(IVariableTable* vh) const {
    const LogicUnit& self = NeedUnit(unit, vh);
    const LogicUnitTeam own = self.team();
    const bool withSelf = expressions::Need(includeSelf).GetValue(vh);
    return PlayerActors([&](const Actor& actor) {
        // Compared as LogicUnit addresses because the unit need not be an actor. If it is not,
        // includeSelf changes nothing, since only registered player actors can appear in the list.
        return actor.team() == own && (withSelf || static_cast<const LogicUnit*>(&actor) != &self);
    });
}

bool HasActorInList::GetValue(IVariableTable* vh) const {
    const variables::List<variables::object> items = expressions::Need(list).GetValue(vh);
    // A missing list is an error, while an empty one simply gives false.
    if (!items) engine::ThrowNullReference();
    for (const variables::object& item : *items) {
        Actor* actor = nullptr;
        // Elements of another type and destroyed actors are passed over; the first live actor
        // settles the answer.
        if (variables::Unbox(item, actor) && engine::IsAlive(actor)) return true;
    }
    return false;
}

engine::Vector3 unitops::GetPosition::GetValue(IVariableTable* vh) const {
    // Reads the logic pose, whereas GetOffsetPosition starts from the physics body, so the two
    // need not agree at every moment.
    const ::LogicTransform* pose = NeedUnit(unit, vh).LogicTransform();
    if (pose == nullptr) engine::ThrowNullReference();
    return pose->position();
}

engine::Vector3 GetOffsetPosition::GetValue(IVariableTable* vh) const {
    // The table itself must be the unit. Any other table throws, even when the offset is zero.
    auto* origin = dynamic_cast<LogicUnit*>(vh);
    if (origin == nullptr || !engine::IsAlive(origin)) engine::ThrowNullReference();
    const engine::Vector3 o = expressions::Need(offset).GetValue(vh);
    const float lo = expressions::Need(minRange).GetValue(vh);
    const float hi = expressions::Need(maxRange).GetValue(vh);
    const ::GPBody* body = origin->GPBody.get();
    if (body == nullptr) engine::ThrowNullReference();
    engine::Vector3 point = body->position();
    // A zero offset has no direction and would divide by zero, so the point stays at the body and
    // both ranges are ignored.
    if (!(o == engine::Vector3{0.0f, 0.0f, 0.0f})) {
        const float m = o.magnitude();
        // With a range of 2 to 6, an offset of length 0.5 gives 4 * 0.5 + 2 = 4. Lengths above 1
        // count as 1. A maximum below the minimum is allowed: from 1 to 0, longer offsets land
        // closer.
        const float distance = (hi - lo) * expressions::Clamp01(m) + lo;
        point = point + (o / m) * distance;
    }
    // Height is dropped only now, after it has counted in the offset's length: (0.6, 0.8, 0) has
    // length 1 but moves the point sideways by just 0.6 of the distance.
    return {point.x, 0.0f, point.z};
}

// An operator added to this group needs its own entry here to be registered with the rest.
void RegisterUnitOperators() {
    FRAY_REGISTER_OPERATOR(LogicUnitTeamGetIdenticalIndexOperator);
    FRAY_REGISTER_OPERATOR(LogicUnitTeamIsFriendlyOperator);
    FRAY_REGISTER_OPERATOR(LogicUnitTeamGetUnitIdenticalIndexOperator);
    FRAY_REGISTER_OPERATOR(LogicUnitTeamIsUnitFriendlyOperator);
    FRAY_REGISTER_OPERATOR(GetEnemyActors);
    FRAY_REGISTER_OPERATOR(GetFriendlyActors);
    FRAY_REGISTER_OPERATOR(HasActorInList);
    expressions::RegisterOperator<unitops::GetPosition>("GetPosition");
    FRAY_REGISTER_OPERATOR(GetOffsetPosition);
}
