// HexPrinter: the byte patterns of floats, doubles and float vectors as hexadecimal text, lowest
// byte first, so that logs of two devices can be compared bit for bit.
#pragma once

#include <string>

#include "engine/quaternion.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "engine/vector4.h"

struct HexPrinter {
    HexPrinter() = delete;

    /// The 4 bytes in memory order (little-endian), two upper-case digits each: 1.0f is "0000803F".
    static std::string ToHex(float val);
    /// The 8 bytes in memory order: 1.0 is "000000000000F03F".
    static std::string ToHex(double val);
    /// "(x, y)" with the hex text of each component.
    static std::string ToHex(engine::Vector2 val);
    static std::string ToHex(engine::Vector3 val);
    static std::string ToHex(engine::Vector4 val);
    static std::string ToHex(engine::Quaternion val);
};
