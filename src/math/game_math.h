// The single entry for float trigonometry on the simulation path: every function hands its
// argument unchanged to the physics plug-in and returns its result unchanged, so that every
// client gets the same bits. Radians in and out; no domain check.
#pragma once

class GameMath {
public:
    GameMath() = delete;

    /// Name of the native library that holds the seven functions.
    static constexpr const char* pluginName = "NativePlugin";

    static float Sin(float value);
    static float Cos(float value);
    static float Tan(float value);
    static float Asin(float value);
    static float Acos(float value);
    static float Atan(float value);
    /// Angle of the point (b, a) in [-pi, pi]: the ordinate comes first.
    static float Atan2(float a, float b);
};
