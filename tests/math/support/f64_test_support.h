// Shared helpers of the fixed-point tests: readable failure output and exact comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "math/f64.h"
#include "math/f64_quat.h"
#include "math/f64_vec2.h"
#include "math/f64_vec3.h"

// gtest finds these by argument-dependent lookup (the types live in the global namespace).
inline void PrintTo(const F64& v, std::ostream* os) {
    *os << v.AsDouble() << " (raw 0x" << std::hex << static_cast<std::uint64_t>(v.RawValue()) << std::dec
        << ")";
}
// Prints through the scalar overload, so a failed comparison shows the raw bits of each component
// beside its decimal value.
inline void PrintTo(const F64Vec2& v, std::ostream* os) {
    *os << "(";
    PrintTo(v.x, os);
    *os << ", ";
    PrintTo(v.y, os);
    *os << ")";
}
inline void PrintTo(const F64Vec3& v, std::ostream* os) {
    *os << "(";
    PrintTo(v.x, os);
    *os << ", ";
    PrintTo(v.y, os);
    *os << ", ";
    PrintTo(v.z, os);
    *os << ")";
}

namespace f64_test {

// Takes the raw integer as it is. A double has 53 significant bits, fewer than a 64-bit raw value
// can use, so tests that pin exact results need this and not D.
inline F64 Raw(std::int64_t raw) {
    return F64::FromRaw(raw);
}
inline F64 D(double value) {
    return F64(value);
}
inline F64Vec2 V2(double x, double y) {
    return {F64(x), F64(y)};
}
inline F64Vec3 V3(double x, double y, double z) {
    return {F64(x), F64(y), F64(z)};
}

/// The four raw components are equal.
inline ::testing::AssertionResult SameBits(const F64Quat& a, const F64Quat& b) {
    // Compares sign as well, so a quaternion and its negation differ here although they turn the
    // same way; SameRotation accepts that pair.
    if (a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w) return ::testing::AssertionSuccess();
    // Raw values are added because two numbers one raw step apart can look the same in rounded
    // decimal text.
    return ::testing::AssertionFailure()
           << a.ToString() << " vs " << b.ToString() << " raw (" << a.x.RawValue() << ", " << a.y.RawValue()
           << ", " << a.z.RawValue() << ", " << a.w.RawValue() << ") vs (" << b.x.RawValue() << ", "
           << b.y.RawValue() << ", " << b.z.RawValue() << ", " << b.w.RawValue() << ")";
}

/// |a - b| <= tolerance, compared in double.
inline ::testing::AssertionResult Near(F64 a, double b, double tolerance) {
    const double d = a.AsDouble() - b;
    // Both bounds are inclusive. Written this way round, a NaN difference or tolerance fails,
    // since comparisons with NaN are false.
    if (d <= tolerance && d >= -tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.AsDouble() << " is not within " << tolerance << " of " << b;
}
// The tolerance applies to each axis on its own, so the distance between the points may reach
// about 1.73 times that value.
inline ::testing::AssertionResult Near(const F64Vec3& a, double x, double y, double z, double tolerance) {
    // The && keeps only the outcome of the scalar checks and drops their messages, so the failure
    // below prints the whole vector again.
    if (Near(a.x, x, tolerance) && Near(a.y, y, tolerance) && Near(a.z, z, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << a.ToString() << " (" << a.x.AsDouble() << ", " << a.y.AsDouble() << ", " << a.z.AsDouble()
           << ") is not within " << tolerance << " of (" << x << ", " << y << ", " << z << ")";
}
/// Same rotation: the components agree up to sign.
inline ::testing::AssertionResult SameRotation(const F64Quat& a, const F64Quat& b, double tolerance) {
    // One sign is used for all four components. Choosing it per component would also accept (x, y,
    // z, -w), which is the opposite rotation.
    const auto close = [&](double sign) {
        return Near(a.x, sign * b.x.AsDouble(), tolerance) && Near(a.y, sign * b.y.AsDouble(), tolerance) &&
               Near(a.z, sign * b.z.AsDouble(), tolerance) && Near(a.w, sign * b.w.AsDouble(), tolerance);
    };
    // Tries b as given, then negated: (0, 0, 1, 0) and (0, 0, -1, 0) match on the second try.
    if (close(1.0) || close(-1.0)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << a.ToString() << " (" << a.x.AsDouble() << ", " << a.y.AsDouble() << ", " << a.z.AsDouble()
           << ", " << a.w.AsDouble() << ") is not the rotation " << b.ToString() << " (" << b.x.AsDouble()
           << ", " << b.y.AsDouble() << ", " << b.z.AsDouble() << ", " << b.w.AsDouble() << ")";
}

}  // namespace f64_test
