/*
 * Pins the direction conventions of the 2D helpers with y pointing up: which way a positive angle
 * turns, what sign a result has and which operand is the reference. Quarter turns are compared
 * exactly, other angles with a tolerance.
 */
#include "math/fp_vector_ext.h"

#include <gtest/gtest.h>

#include "math/support/f64_test_support.h"

namespace {

using f64_test::D;
using f64_test::Near;
using f64_test::V2;

TEST(FPVectorExt, VectorsFromAngles) {
    EXPECT_EQ(FPVectorExt::Vector2ForAngle(F64(90)), V2(0, 1));
    EXPECT_EQ(FPVectorExt::Vector2ForAngle(F64(0)), V2(1, 0));
    const F64Vec2 d = FPVectorExt::Vector2ForAngle(F64(30));
    EXPECT_TRUE(Near(d.x, 0.8660254, 1e-5));
    EXPECT_TRUE(Near(d.y, 0.5, 1e-5));
}

TEST(FPVectorExt, RotateIsCounterClockwiseForPositiveDegrees) {
    const F64Vec2 r = FPVectorExt::Rotate(V2(1, 0), F64(90));
    EXPECT_EQ(r, V2(0, 1));
    // With cosine 0 and sine -1, (x * cos - y * sin, x * sin + y * cos) gives (1, -2).
    const F64Vec2 back = FPVectorExt::Rotate(V2(2, 1), F64(-90));
    EXPECT_EQ(back, V2(1, -2));
}

TEST(FPVectorExt, QuarterTurnsAndTurningDirection) {
    EXPECT_EQ(FPVectorExt::Rotate90CW(V2(1, 0)), V2(0, -1));
    EXPECT_EQ(FPVectorExt::Rotate90CCW(V2(1, 0)), V2(0, 1));
    // 1 * 4 - 2 * 3 = -2.
    EXPECT_EQ(FPVectorExt::Cross(V2(1, 2), V2(3, 4)), F64(-2));
    // The first argument is the one being placed: right lies clockwise of up.
    EXPECT_TRUE(FPVectorExt::ClockWiseTo(V2(1, 0), V2(0, 1)));
    EXPECT_FALSE(FPVectorExt::ClockWiseTo(V2(0, 1), V2(1, 0)));
    EXPECT_TRUE(FPVectorExt::CounterClockWiseTo(V2(0, 1), V2(1, 0)));
    // Parallel vectors have a cross product of zero and do not count as turned.
    EXPECT_FALSE(FPVectorExt::CounterClockWiseTo(V2(1, 0), V2(2, 0)));
}

TEST(FPVectorExt, DirectionAngles) {
    // This is 90 degrees less one raw step, so callers should not compare the angle with 90 for
    // equality.
    EXPECT_EQ(FPVectorExt::AngleCW(V2(0, 1)).RawValue(), 0x59FFFFFFFF);
    // The arctangent is approximate, and the expected value includes its error of about 0.24
    // degrees.
    EXPECT_TRUE(Near(FPVectorExt::AngleCW(V2(1, 1)), 45.238, 1e-3));
    EXPECT_EQ(FPVectorExt::AngleCW(V2(1, 0)), F64::Zero);
    // The one-vector forms differ in sign: up is about +90 for AngleCW and -90 here.
    EXPECT_EQ(FPVectorExt::AngleCCW(V2(0, 1)), -FPMath::PiOver2 * FPMath::Rad2Deg);
    EXPECT_TRUE(Near(FPVectorExt::AngleCCW(V2(-1, 0)), -180.0, 1e-3));
}

TEST(FPVectorExt, AngleBetweenTwoDirections) {
    // Turning clockwise from right to up takes three quarters of a circle, so the result is 270
    // and not -90. Swapping the operands gives the counter-clockwise angle.
    EXPECT_TRUE(Near(FPVectorExt::AngleCW(V2(1, 0), V2(0, 1)), 270.0, 1e-3));
    EXPECT_TRUE(Near(FPVectorExt::AngleCW(V2(0, 1), V2(1, 0)), 90.0, 1e-3));
    EXPECT_EQ(FPVectorExt::AngleCCW(V2(1, 0), V2(0, 1)), FPVectorExt::AngleCW(V2(0, 1), V2(1, 0)));
}

TEST(FPVectorExt, ComponentPicks) {
    // Three different components make a wrong pick or a swapped order visible.
    const F64Vec3 v(1, 2, 3);
    EXPECT_EQ(FPVectorExt::ZX(v), V2(3, 1));
    EXPECT_EQ(FPVectorExt::XY(v), V2(1, 2));
    EXPECT_EQ(FPVectorExt::YX(v), V2(2, 1));
    EXPECT_EQ(FPVectorExt::XZ(v), V2(1, 3));
    EXPECT_EQ(FPVectorExt::YZ(v), V2(2, 3));
    EXPECT_EQ(FPVectorExt::ZY(v), V2(3, 2));
}

}  // namespace
