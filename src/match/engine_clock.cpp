/*
 * Wraps the engine's frame time and time scale and formats the local wall clock.
 */
#include "match/engine_clock.h"

#include <cmath>
#include <ctime>

#include "engine/time.h"

namespace EngineClock {

float scaledFrameTime() {
    return engine::Time::deltaTime();
}

void SetTimeScale(float value) {
    engine::Time::set_timeScale(std::isfinite(value) && value > 0.0f ? value : 0.0f);
}

float timeScale() {
    return engine::Time::timeScale();
}

std::string LocalDateStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // The stamp takes 13 characters, which fits the 32-byte buffer, and strftime returns that
    // length without the terminating zero.
    const std::size_t length = std::strftime(text, sizeof(text), "%y%m%d_%H%M%S", &local);
    return std::string(text, length);
}

}  // namespace EngineClock
