/*
 * Turns floating-point values into hexadecimal text of their bit patterns. The float and double
 * overloads pass the value to BytesOf with an unsigned integer of the same width, and the vector
 * and quaternion overloads join those results in parentheses. Nothing is rounded, so 0.0 and -0.0
 * give different text.
 */
#include "math/hex_printer.h"

#include <cstdint>
#include <cstring>

namespace {

// Lowest byte first whatever the host's byte order, so every device prints the same text.
template <class T, class Bits>
std::string BytesOf(T value) {
    static_assert(sizeof(T) == sizeof(Bits));
    Bits bits;
    // Copying the bytes keeps the pattern; a cast would convert the number, turning 1.5f into 1.
    std::memcpy(&bits, &value, sizeof bits);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(sizeof(T) * 2);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        // For 1.0f the bits are 0x3F800000, so the passes yield 00, 00, 80 and 3F.
        const auto byte = static_cast<unsigned>((bits >> (8 * i)) & 0xFFu);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xFu];
    }
    return text;
}

}  // namespace

std::string HexPrinter::ToHex(float val) {
    return BytesOf<float, std::uint32_t>(val);
}

std::string HexPrinter::ToHex(double val) {
    return BytesOf<double, std::uint64_t>(val);
}

std::string HexPrinter::ToHex(engine::Vector2 val) {
    return "(" + ToHex(val.x) + ", " + ToHex(val.y) + ")";
}

std::string HexPrinter::ToHex(engine::Vector3 val) {
    return "(" + ToHex(val.x) + ", " + ToHex(val.y) + ", " + ToHex(val.z) + ")";
}

std::string HexPrinter::ToHex(engine::Vector4 val) {
    return "(" + ToHex(val.x) + ", " + ToHex(val.y) + ", " + ToHex(val.z) + ", " + ToHex(val.w) + ")";
}

std::string HexPrinter::ToHex(engine::Quaternion val) {
    return "(" + ToHex(val.x) + ", " + ToHex(val.y) + ", " + ToHex(val.z) + ", " + ToHex(val.w) + ")";
}
