// Lilith's projectile units. Their behaviour is authored in their graphs; the classes only hold the
// values those graphs read and write.
#pragma once

#include <cstdint>

#include "engine/ref.h"
#include "units/bullet.h"
#include "units/logic_unit.h"

/// The soul blast: `BlastCount` blasts of `BlastRadius` every `BlastInterval` seconds at the unit it
/// follows (or where it stands), each slowing those it hits to `SpeedDebuffScale` for
/// `SpeedDebuffDuration` seconds.
class Lilith_Soulblast : public Bullet {
public:
    engine::Ref<LogicUnit> FollowTarget;
    std::int32_t BlastCountRemain = 0;
    float BlastRadius = 2.0f;
    std::int32_t BlastCount = 3;
    float BlastInterval = 0.0f;
    float SpeedDebuffDuration = 0.5f;
    float SpeedDebuffScale = 0.8f;

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void VisitValues(engine::FieldVisitor& v);
};
