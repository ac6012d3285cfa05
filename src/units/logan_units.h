// Logan's units: the quake of the ultimate. Its behaviour (the three widening shock rings) is written
// in its authored machine; the class only adds the values that machine reads.
#pragma once

#include "units/bullet.h"

class Logan_Quake : public Bullet {
public:
    /// Seconds of stun each ring gives the enemies it hits.
    float Const_StunTime = 0.0f;

    void VisitSimulatedState(engine::FieldVisitor& v) override;
    void VisitFields(engine::FieldVisitor& v) override;
};
