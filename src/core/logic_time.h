// Logic time as simulation code reads it: the values of the live logic manager, fixed defaults
// when there is none.
#pragma once

#include <cstdint>

class LogicTime {
public:
    LogicTime() = delete;

    /// Logic ticks per second; 0 until the match driver sets it.
    static inline int32_t logicTickRate = 0;
    /// The engine's frame counter after the last rendered frame (written by the render loop).
    static inline int32_t updateFrame = 0;

    /// Time at the end of the last completed tick.
    static float logicTime();
    /// Time at the end of the current tick (logicTime + logicDeltaTime).
    static float logicTimeNext();
    static float logicDeltaTime();
    /// Completed ticks.
    static int32_t logicFrame();
    static float logicTimeScale();
    static void set_logicTimeScale(float value);
    static bool paused();
    static void set_paused(bool value);
    static float updateTime();
    static float deltaUpdateTime();
    static float compensiteTime();
    /// logicTickRate / 10; 0 below a rate of 10.
    static int32_t sparseUpdateFrameInterval() { return logicTickRate / 10; }
    /// True on every sparseUpdateFrameInterval-th frame; false when the interval is 0.
    static bool sparseUpdate();
};
