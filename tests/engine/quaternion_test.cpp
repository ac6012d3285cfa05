/*
 * Pins down the rotation conventions of Quaternion and the algebra of Matrix4x4, mostly by
 * applying results to known vectors instead of comparing raw components. The cases fix the signs:
 * +90 about y turns forward to right, and +90 about x turns forward to down.
 */
#include "engine/quaternion.h"

#include <gtest/gtest.h>

#include "engine/matrix4x4.h"

namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(QuaternionTest, EulerRotatesZThenXThenY) {
    const struct {
        Vector3 euler, in, out;
    } cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},
        {{0, 0, 90}, Vector3::right(), Vector3::up()},
        {{90, 90, 0}, Vector3::up(), Vector3::right()},  // x first: up -> forward, then y: forward -> right
    };
    // The last case tells the orders apart: with y first, up would stay up and x would then take
    // it to forward, not right.
    for (auto& c : cases) ExpectNear(Quaternion::Euler(c.euler) * c.in, c.out);
}

TEST(QuaternionTest, EulerAnglesRoundTripInZeroTo360) {
    const Vector3 cases[] = {{10, 20, 30}, {350, 200, 5}, {80, 0, 270}, {0, 0, 0}};
    for (Vector3 e : cases) {
        const Vector3 back = Quaternion::Euler(e).eulerAngles();
        // Rotations are compared, not angles, because different angle triples can describe the
        // same rotation.
        EXPECT_TRUE(Quaternion::Euler(back) == Quaternion::Euler(e)) << e.x << " " << e.y << " " << e.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
}

TEST(QuaternionTest, LookRotationFromToAndSlerp) {
    ExpectNear(Quaternion::LookRotation({1, 0, 0}) * Vector3::forward(), {1, 0, 0});
    ExpectNear(Quaternion::LookRotation({0, 1, 0}) * Vector3::forward(), {0, 1, 0});
    ExpectNear(Quaternion::FromToRotation({1, 0, 0}, {0, 0, -1}) * Vector3(1, 0, 0), {0, 0, -1});
    // Opposite vectors have a zero cross product and so give no axis; a half turn about a
    // perpendicular one has to be used.
    ExpectNear(Quaternion::FromToRotation({1, 0, 0}, {-1, 0, 0}) * Vector3(1, 0, 0), {-1, 0, 0});
    const Quaternion half = Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f);
    EXPECT_NEAR(Quaternion::Angle(half, Quaternion::Euler(0, 45, 0)), 0.0f, 1e-2f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
}

TEST(Matrix4x4Test, TrsInverseAndPoints) {
    const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
    ExpectNear(m.MultiplyPoint3x4({0, 0, 0}), {1, 2, 3});
    const Matrix4x4 id = m * m.inverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(id(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
    // 2 * 3 * 4 from the scale; rotation and translation leave the determinant unchanged.
    EXPECT_NEAR(m.determinant(), 24.0f, 1e-3f);
    EXPECT_TRUE(Matrix4x4::Scale({0, 1, 1}).inverse() == Matrix4x4::zero()) << "singular gives zero";
    // A direction ignores the translation and gets the scale first, then the rotation.
    ExpectNear(m.MultiplyVector({1, 0, 0}), Quaternion::Euler(10, 20, 30) * Vector3(2, 0, 0));
}

}  // namespace
