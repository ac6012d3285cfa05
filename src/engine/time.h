// Engine clocks. Frame times advance in PlayerLoop::RunFrame; inside a fixed step deltaTime() and
// time() read the fixed step's values. Presentation only: the simulation uses LogicTime.
#pragma once

namespace engine {

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    /// Throws ArgumentOutOfRangeException for a step that is not positive and finite.
    static void set_fixedDeltaTime(float value);
    /// Largest frame delta the clocks accept; longer frames are cut to it (default 1/3 s).
    static float maximumDeltaTime();
    static void set_maximumDeltaTime(float value);
    static float timeScale();
    /// Throws ArgumentOutOfRangeException for a negative or non-finite scale.
    static void set_timeScale(float value);
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static float fixedTime();
    static float fixedUnscaledTime();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    /// Frames started so far; the first frame is 1.
    static int frameCount();
    static bool inFixedTimeStep();

    /// Manual clock (tests, headless runs): real time advances only by the frame deltas given to
    /// RunFrame and by AdvanceManualClock, never by the wall clock.
    static void UseManualClock(bool manual);
    static bool manualClock();
    static void AdvanceManualClock(double seconds);
};

}  // namespace engine
