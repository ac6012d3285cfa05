/*
 * Builds, blends and decomposes rotations held as unit quaternions, with angles in degrees at the
 * public methods. LookRotation makes an orthonormal basis and hands it to FromBasis, falling back
 * to FromToRotation when the up vector gives no sideways axis; FromToRotation in turn uses
 * AngleAxis for opposite directions. Euler and eulerAngles share one axis order and must change
 * together. Zero-length directions give the identity rather than a division by zero.
 */
#include "engine/quaternion.h"

namespace engine {
namespace {

// Takes radians and returns degrees from 0 up to but not including 360, for inputs within half a
// turn either way. The second test must follow the first: a tiny negative angle plus 360 rounds to
// exactly 360 and has to become 0.
float WrapDegrees(float a) {
    a = a * Mathf::Rad2Deg;
    if (a < 0.0f) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Quaternion FromBasis(Vector3 xAxis, Vector3 yAxis, Vector3 zAxis) {
    const float m00 = xAxis.x, m01 = yAxis.x, m02 = zAxis.x;
    const float m10 = xAxis.y, m11 = yAxis.y, m12 = zAxis.y;
    const float m20 = xAxis.z, m21 = yAxis.z, m22 = zAxis.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times one component, chosen so that the divisor stays well away
    // from zero. For a half turn about z the trace is -1, which would make this divisor 0; the
    // last branch gets s = 4 and q = (0, 0, 1, 0).
    if (trace > 0.0f) {
        const float s = Mathf::Sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = Mathf::Sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = Mathf::Sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = Mathf::Sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}

}  // namespace

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
    const Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity();
    const float half = angle * Mathf::Deg2Rad * 0.5f;
    const float s = Mathf::Sin(half);
    return {n.x * s, n.y * s, n.z * s, Mathf::Cos(half)};
}

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    const float hx = ex * Mathf::Deg2Rad * 0.5f, hy = ey * Mathf::Deg2Rad * 0.5f,
                hz = ez * Mathf::Deg2Rad * 0.5f;
    const Quaternion qx(Mathf::Sin(hx), 0.0f, 0.0f, Mathf::Cos(hx));
    const Quaternion qy(0.0f, Mathf::Sin(hy), 0.0f, Mathf::Cos(hy));
    const Quaternion qz(0.0f, 0.0f, Mathf::Sin(hz), Mathf::Cos(hz));
    // This order gives the matrix Ry * Rx * Rz, whose m12 entry is -sin(x); eulerAngles relies on
    // that.
    return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
    const Quaternion q = Normalize(*this);
    const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    // Rounding can push the sine slightly past 1, where Asin would return NaN.
    const float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
    const float ax = Mathf::Asin(sx);
    float ay, az;
    if (Mathf::Abs(sx) < 0.9999999f) {
        ay = Mathf::Atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        az = Mathf::Atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    } else {
        // With x at a quarter turn, y and z turn about the same axis and both Atan2 calls above
        // would get values near zero. The whole turn is given to y: (90, 30, 10) is the same
        // rotation as (90, 20, 0).
        ay = Mathf::Atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        az = 0.0f;
    }
    return {WrapDegrees(ax), WrapDegrees(ay), WrapDegrees(az)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
    const Vector3 zAxis = forward.normalized();
    if (zAxis.sqrMagnitude() == 0.0f) return identity();
    Vector3 xAxis = Vector3::Cross(upwards, zAxis).normalized();
    if (xAxis.sqrMagnitude() == 0.0f) return FromToRotation(Vector3::forward(), zAxis);
    // Recomputing y makes the basis orthogonal, so upwards need not be perpendicular to forward;
    // it is already unit length.
    const Vector3 yAxis = Vector3::Cross(zAxis, xAxis);
    return FromBasis(xAxis, yAxis, zAxis);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 f = from.normalized(), t = to.normalized();
    if (f.sqrMagnitude() == 0.0f || t.sqrMagnitude() == 0.0f) return identity();
    const float d = Vector3::Dot(f, t);
    // Directions less than about 0.08 degrees apart count as equal.
    if (d >= 0.999999f) return identity();
    if (d <= -0.999999f) {
        // Opposite vectors have no unique axis and a near-zero cross product, so a perpendicular
        // one is picked; the second choice covers f lying along x.
        Vector3 axis = Vector3::Cross(Vector3::right(), f);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), f);
        return AngleAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::Cross(f, t);
    // The parts are sin(a) times the axis and 1 + cos(a), which normalize to the half-angle form
    // without trigonometric calls.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float cosom = Dot(a, b);
    // q and -q are the same rotation, so flipping b selects the shorter arc.
    if (cosom < 0.0f) {
        cosom = -cosom;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float s0, s1;
    // For nearly equal inputs sinom approaches 0, so linear weights replace the division.
    if (1.0f - cosom > 1e-6f) {
        const float omega = Mathf::Acos(Mathf::Min(cosom, 1.0f));
        const float sinom = Mathf::Sin(omega);
        s0 = Mathf::Sin((1.0f - t) * omega) / sinom;
        s1 = Mathf::Sin(t * omega) / sinom;
    } else {
        s0 = 1.0f - t;
        s1 = t;
    }
    return Normalize({s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w});
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize(
        {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // Inputs 90 degrees apart with a limit of 30 give t = 1/3; the cap at 1 prevents overshoot,
    // while a negative limit turns away from the target.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

}  // namespace engine
