// Packing of two small integers into one key (hit records, transition tables): the first argument
// goes in the high half. Pure bit operations, no checks.
#pragma once

#include <cstdint>

// Joins two integers by shifting the first into the upper half and OR-ing the second into the
// lower, and splits them again with the matching shift and narrowing casts. Signed overloads go
// through unsigned types of the same width, so a negative second argument is not sign-extended
// over the first, and decoding restores both signs. Overload choice follows the argument types, so
// a key should be decoded with the signedness it was encoded with.
struct Misc {
    static std::int64_t EncodeLong(std::int32_t a, std::int32_t b) {
        // EncodeLong(1, -1) gives 0x00000001FFFFFFFF; widening b directly would set all upper bits
        // and lose a.
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
                                         static_cast<std::uint32_t>(b));
    }
    static std::uint64_t EncodeLong(std::uint32_t a, std::uint32_t b) {
        return (static_cast<std::uint64_t>(a) << 32) | b;
    }
    static void DecodeLong(std::int64_t input, std::int32_t& a, std::int32_t& b) {
        const auto bits = static_cast<std::uint64_t>(input);
        a = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32));
        b = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    }
    static void DecodeLong(std::uint64_t input, std::uint32_t& a, std::uint32_t& b) {
        a = static_cast<std::uint32_t>(input >> 32);
        b = static_cast<std::uint32_t>(input);
    }
    static std::int32_t EncodeInt(std::int16_t a, std::int16_t b) {
        // EncodeInt(-1, 2) gives 0xFFFF0002, which is -65534 as a signed key.
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(a)) << 16) |
                                         static_cast<std::uint16_t>(b));
    }
    static std::uint32_t EncodeInt(std::uint16_t a, std::uint16_t b) {
        return (static_cast<std::uint32_t>(a) << 16) | b;
    }
    static void DecodeInt(std::int32_t input, std::int16_t& a, std::int16_t& b) {
        const auto bits = static_cast<std::uint32_t>(input);
        a = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits >> 16));
        b = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
    }
    static void DecodeInt(std::uint32_t input, std::uint16_t& a, std::uint16_t& b) {
        a = static_cast<std::uint16_t>(input >> 16);
        b = static_cast<std::uint16_t>(input);
    }
};
