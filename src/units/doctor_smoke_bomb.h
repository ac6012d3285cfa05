// The Doctor's smoke: a building that holds the values of the smoke skill for its graph (how long
// the smoke stays, its radius and its scale). The fog, the blinding and the return to the pool are
// the graph's.
#pragma once

#include "units/building.h"

class Doctor_SmokeBomb : public Building {
public:
    /// Seconds the smoke stays.
    float Const_KeepTime = 0.0f;
    float Const_SmokeRadius = 0.0f;
    float Const_SmokeScale = 0.0f;

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    void VisitSmokeValues(engine::FieldVisitor& v);
};
