/*
 * Holds a fighter's combo values and turns the current step into a state name. AttackIndex picks
 * an entry of Attacks, and Attack only reads it, so advancing and resetting the step happen
 * elsewhere. One private walk lists the values for both the simulated state and the authored data,
 * after the base class has listed its own.
 */
#include "units/fighter_actor.h"

#include <memory>
#include <vector>

#include "engine/exception.h"
#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(Fighter_Actor, "Fighter_Actor", "Units/Fighter_Actor");

// Each hero allocates its own list, so changing one hero's names leaves the others alone.
Fighter_Actor::Fighter_Actor()
    : Attacks(std::make_shared<std::vector<std::string>>(
          std::vector<std::string>{"Attack", "Attack_01", "Attack_02"})) {}

std::string Fighter_Actor::Attack() const {
    // The sign is tested before the cast, because -1 would become a huge unsigned number. With the
    // three default names, 0 to 2 pass and 3 throws; a null list throws too.
    if (!Attacks || AttackIndex < 0 || static_cast<std::size_t>(AttackIndex) >= Attacks->size())
        throw engine::IndexOutOfRangeException();
    return (*Attacks)[static_cast<std::size_t>(AttackIndex)];
}

template <class V>
void Fighter_Actor::VisitFighterValues(V& v) {
    v.Field("AttackIndex", AttackIndex);
    // A template's list replaces the default; every clone keeps a list of its own.
    if (!Attacks) Attacks = std::make_shared<std::vector<std::string>>();
    // The visitor receives the vector and not its handle, so the handle must be filled by now.
    v.Field("Attacks", *Attacks);
    v.Field("Const_ComboColdDown", Const_ComboColdDown);
    v.Field("ComboCharge", ComboCharge);
    v.Field("Const_AttackDamage", Const_AttackDamage);
    v.Field("Const_Attack01Damage", Const_Attack01Damage);
    v.Field("Const_Attack02Damage", Const_Attack02Damage);
    v.Field("Const_AttackFreezeFrame", Const_AttackFreezeFrame);
    v.Field("Const_Attack01FreezeFrame", Const_Attack01FreezeFrame);
    v.Field("Const_Attack02FreezeFrame", Const_Attack02FreezeFrame);
    v.Field("Const_AttackPush", Const_AttackPush);
    v.Field("Const_Attack01Push", Const_Attack01Push);
    v.Field("Const_Attack02Push", Const_Attack02Push);
}

void Fighter_Actor::VisitSimulatedState(engine::FieldVisitor& v) {
    BasePlayerActor::VisitSimulatedState(v);
    VisitFighterValues(v);
}

void Fighter_Actor::VisitFields(engine::FieldVisitor& v) {
    BasePlayerActor::VisitFields(v);
    VisitFighterValues(v);
}
