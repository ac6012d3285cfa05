// Colour and 4D vector conversions, component for component, without clamping.
#pragma once

#include "engine/color.h"
#include "engine/vector4.h"

struct ColorExtension {
    static engine::Vector4 ToVector4(engine::Color color) { return {color.r, color.g, color.b, color.a}; }
    static engine::Color ToColor(engine::Vector4 v) { return {v.x, v.y, v.z, v.w}; }
};
