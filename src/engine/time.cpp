/*
 * Keeps the frame, fixed-step and real-time clocks in one process-wide state that the Time
 * accessors read. BeginFrameClock advances the frame clocks, then NextFixedStep is called until it
 * returns false, each true moving the fixed clock one step towards frame time. While a step is
 * open, the delta and time accessors answer with fixed-step values. Sums are kept as doubles and
 * narrowed to float only when read.
 */
#include "engine/time.h"

#include <chrono>
#include <cmath>

#include "engine/detail/runtime.h"
#include "engine/exception.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

struct ClockState {
    double deltaTime = 0.0;
    double unscaledDeltaTime = 0.0;
    double fixedDeltaTime = static_cast<double>(0.02f);  // the clocks hold float steps exactly
    double maximumDeltaTime = 1.0 / 3.0;
    double timeScale = 1.0;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    double fixedUnscaledTime = 0.0;
    int frameCount = 0;
    bool inFixedStep = false;
    bool manual = false;
    double manualRealtime = 0.0;
    // Taken when the state is first used or reset, so real time counts from that moment.
    Clock::time_point start = Clock::now();
};

ClockState& State() {
    static ClockState state;
    return state;
}

}  // namespace

float Time::deltaTime() {
    const ClockState& s = State();
    return static_cast<float>(s.inFixedStep ? s.fixedDeltaTime : s.deltaTime);
}
float Time::unscaledDeltaTime() {
    const ClockState& s = State();
    return static_cast<float>(s.inFixedStep ? s.fixedDeltaTime : s.unscaledDeltaTime);
}
float Time::fixedDeltaTime() {
    return static_cast<float>(State().fixedDeltaTime);
}
void Time::set_fixedDeltaTime(float value) {
    // The negated comparison also rejects NaN, which would pass a plain value <= 0 test.
    if (!(value > 0.0f) || !std::isfinite(value))
        throw ArgumentOutOfRangeException("fixedDeltaTime must be positive");
    State().fixedDeltaTime = static_cast<double>(value);
}
float Time::maximumDeltaTime() {
    return static_cast<float>(State().maximumDeltaTime);
}
void Time::set_maximumDeltaTime(float value) {
    if (!(value > 0.0f) || !std::isfinite(value))
        throw ArgumentOutOfRangeException("maximumDeltaTime must be positive");
    State().maximumDeltaTime = value;
}
float Time::timeScale() {
    return static_cast<float>(State().timeScale);
}
void Time::set_timeScale(float value) {
    // Zero is allowed and stops time and the fixed steps, while the unscaled clock keeps running.
    if (!(value >= 0.0f) || !std::isfinite(value))
        throw ArgumentOutOfRangeException("timeScale must be zero or positive");
    State().timeScale = value;
}
float Time::time() {
    return static_cast<float>(timeAsDouble());
}
double Time::timeAsDouble() {
    const ClockState& s = State();
    return s.inFixedStep ? s.fixedTime : s.time;
}
float Time::unscaledTime() {
    const ClockState& s = State();
    return static_cast<float>(s.inFixedStep ? s.fixedUnscaledTime : s.unscaledTime);
}
float Time::fixedTime() {
    return static_cast<float>(State().fixedTime);
}
float Time::fixedUnscaledTime() {
    return static_cast<float>(State().fixedUnscaledTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(realtimeSinceStartupAsDouble());
}
double Time::realtimeSinceStartupAsDouble() {
    const ClockState& s = State();
    if (s.manual) return s.manualRealtime;
    return std::chrono::duration<double>(Clock::now() - s.start).count();
}
int Time::frameCount() {
    return State().frameCount;
}
bool Time::inFixedTimeStep() {
    return State().inFixedStep;
}

void Time::UseManualClock(bool manual) {
    ClockState& s = State();
    // Manual time continues from the current wall reading, so entering the mode causes no jump. A
    // repeated call keeps the manual value.
    if (manual && !s.manual) s.manualRealtime = std::chrono::duration<double>(Clock::now() - s.start).count();
    s.manual = manual;
}
bool Time::manualClock() {
    return State().manual;
}
void Time::AdvanceManualClock(double seconds) {
    // Zero, negative and NaN amounts are ignored, so the clock cannot run backwards.
    if (seconds > 0.0) State().manualRealtime += seconds;
}

namespace detail {

void BeginFrameClock(float realDelta) {
    ClockState& s = State();
    double real = std::isfinite(realDelta) && realDelta > 0.0f ? realDelta : 0.0;
    // Added before the cut below: with the default limit and a time scale of 0.5, a 1 s frame adds
    // 1 to manual real time, 1/3 to unscaled time and 1/6 to time.
    if (s.manual) s.manualRealtime += real;
    if (real > s.maximumDeltaTime) real = s.maximumDeltaTime;
    ++s.frameCount;
    s.unscaledDeltaTime = real;
    s.deltaTime = real * s.timeScale;
    s.unscaledTime += real;
    s.time += s.deltaTime;
}

// Opens the next step if it fits into the frame time. From zero, with a step of 0.02 and a frame
// of 0.05, it returns true twice and then false; the remaining 0.01 counts towards the next frame.
bool NextFixedStep() {
    ClockState& s = State();
    // A microsecond of tolerance keeps a frame of exactly one step from missing it by rounding.
    if (s.fixedTime + s.fixedDeltaTime > s.time + 1e-6) {
        s.inFixedStep = false;
        return false;
    }
    s.fixedTime += s.fixedDeltaTime;
    // Steps of the same frame share this value, since unscaled time moves only once per frame.
    s.fixedUnscaledTime = s.unscaledTime;
    s.inFixedStep = true;
    return true;
}

// Closes an open step without asking for another, for a loop left before NextFixedStep returned
// false.
void EndFixedSteps() {
    State().inFixedStep = false;
}

void ResetClocks() {
    ClockState& s = State();
    const bool manual = s.manual;
    // This also puts the time scale, step length and frame limit back to their defaults; only the
    // manual mode survives, restarting at zero.
    s = ClockState();
    s.manual = manual;
}

}  // namespace detail
}  // namespace engine
