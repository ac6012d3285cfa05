/*
 * Forwards each draw to the engine's random generator; EngineDice keeps no seed or state of its
 * own.
 */
#include "bots/bot_world.h"

#include "engine/random.h"

namespace bots {

float EngineDice::Value() {
    return engine::Random::value();
}

float EngineDice::Range(float min, float max) {
    return engine::Random::Range(min, max);
}

std::int32_t EngineDice::Range(std::int32_t min, std::int32_t max) {
    return engine::Random::Range(min, max);
}

}  // namespace bots
