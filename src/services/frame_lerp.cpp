/*
 * Scales easing to the frame's length: speed 0.75 over 0.5 s gives 0.5.
 */
#include "services/frame_lerp.h"

#include <cmath>

#include "engine/time.h"

namespace NumberExt {

float GetFrameLerp(float lerpSpeed) {
    return 1.0f - std::pow(1.0f - lerpSpeed, engine::Time::deltaTime());
}

}  // namespace NumberExt
