// The fighter family of heroes (Doctor, Logan, Lilith): the three-step melee combo whose step the
// hero graph advances and the combo task returns to the first step.
#pragma once

#include <cstdint>
#include <string>

#include "engine/vector3.h"
#include "units/player_actor.h"
#include "variables/object.h"

class Fighter_Actor : public BasePlayerActor {
public:
    Fighter_Actor();

    std::int32_t AttackIndex = 0;
    /// State names of the combo steps.
    variables::Array<std::string> Attacks;
    float Const_ComboColdDown = 5.0f;
    float ComboCharge = 0.0f;
    std::int32_t Const_AttackDamage = 0;
    std::int32_t Const_Attack01Damage = 0;
    std::int32_t Const_Attack02Damage = 0;
    std::int32_t Const_AttackFreezeFrame = 0;
    std::int32_t Const_Attack01FreezeFrame = 0;
    std::int32_t Const_Attack02FreezeFrame = 0;
    engine::Vector3 Const_AttackPush{0.0f, 0.0f, 0.0f};
    engine::Vector3 Const_Attack01Push{0.0f, 0.0f, 0.0f};
    engine::Vector3 Const_Attack02Push{0.0f, 0.0f, 0.0f};

    /// The state name of the current combo step; an index outside the list fails with
    /// IndexOutOfRangeException (the accessor's guard logs it).
    std::string Attack() const;

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    template <class V>
    void VisitFighterValues(V& v);
};
