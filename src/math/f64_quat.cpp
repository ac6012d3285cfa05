/*
 * Builds, combines, interpolates and applies fixed-point rotation quaternions. Slerp and
 * RotateTowards share one path: ShorterArc picks the sign of the target, Acos of the dot gives
 * half the turn between the rotations, and SlerpWeighted blends. LookRotation goes through
 * F64Matrix::LookAt and CreateFromMatrix, which agree on the row layout. Rotating a vector and
 * eulerAngles pass through single-precision floats, so there the grouping of sums and the places
 * of conversion are part of the result.
 */
#include "math/f64_quat.h"

#include "engine/format.h"
#include "math/f64_matrix.h"
#include "math/fp_math.h"

namespace {

// Fl and Fx mark the crossings between F64 and float. A crossing can drop low bits, so moving one
// inside an expression can change the result.
float Fl(F64 value) {
    return value.AsFloat();
}
F64 Fx(float value) {
    return F64(value);
}

/// from * Sin((1 - t) * theta) + to * Sin(t * theta), times One / Sin(theta). When Sin(theta) is 0
/// (the two rotations are the same, or too close for the table) that quotient has no meaning and the
/// normalised linear interpolation, exact in that limit, takes its place.
F64Quat SlerpWeighted(const F64Quat& from, const F64Quat& to, F64 t, F64 theta) {
    const F64 sinTheta = F64::Sin(theta);
    if (sinTheta == F64::Zero) return F64Quat::LerpUnclamped(from, to, t);
    // At t = 0 the weights are Sin(theta) and 0, which returns from; at t = 1 they swap. With
    // theta at 90 degrees and t = 0.5 both are about 0.707. t is not clamped here, and
    // RotateTowards relies on that for negative steps.
    const F64 wa = F64::Sin((F64::One - t) * theta);
    const F64 wb = F64::Sin(t * theta);
    return F64Quat::Multiply(F64Quat::Add(F64Quat::Multiply(from, wa), F64Quat::Multiply(to, wb)),
                             F64::One / sinTheta);
}

/// Dot(from, to), with `to` negated when the dot is negative so the two lie on the shorter arc.
F64 ShorterArc(const F64Quat& from, F64Quat& to) {
    F64 d = F64Quat::Dot(from, to);
    // q and -q are the same rotation, so flipping the sign changes the path but not the
    // destination. It overwrites the caller's object, which is why callers pass a copy. The
    // returned dot is never negative, keeping theta within 90 degrees.
    if (d < F64::Zero) {
        to = F64Quat::Multiply(to, -F64::One);
        d = -d;
    }
    return d;
}

F64 Doubled(F64 value) {
    return value + value;
}

}  // namespace

// LookRotation depends on a zero quaternion coming out as zero, since it tests for one after
// FromToRotation has normalised.
void F64Quat::Normalize() {
    const F64 k = F64::One / F64::Sqrt(x * x + y * y + z * z + w * w);
    *this = Multiply(*this, k);
}

F64 F64Quat::Angle(const F64Quat& a, const F64Quat& b) {
    // The relative turn that takes a to b; for unit inputs its w is the cosine of half the angle
    // between them.
    const F64Quat p = b * Inverse(a);
    const F64 r = Doubled(F64::Acos(p.w)) * F64::Rad2Deg;
    // Acos reaches 180 degrees, so the doubled value reaches 360. A w of -0.5 gives 120, doubled
    // 240, folded back to 120.
    return r > F64(180) ? F64(360) - r : r;
}

void F64Quat::CreateFromYawPitchRoll(F64 yaw, F64 pitch, F64 roll, F64Quat& result) {
    const F64 hr = roll * F64::Half, sr = F64::Sin(hr), cr = F64::Cos(hr);
    const F64 hp = pitch * F64::Half, sp = F64::Sin(hp), cp = F64::Cos(hp);
    const F64 hy = yaw * F64::Half, sy = F64::Sin(hy), cy = F64::Cos(hy);
    // The expanded product of the three half-angle quaternions, yaw * pitch * roll. With pitch and
    // roll at 0 it shrinks to (0, sy, 0, cy), a pure turn about y.
    result = F64Quat(cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
                     cy * cp * cr + sy * sp * sr);
}

F64Quat F64Quat::Euler(F64 x, F64 y, F64 z) {
    F64Quat result;
    // The order changes here: y is passed as yaw, x as pitch. The parameters share one type, so a
    // swapped pair would still compile.
    CreateFromYawPitchRoll(y * F64::Deg2Rad, x * F64::Deg2Rad, z * F64::Deg2Rad, result);
    return result;
}

F64Quat F64Quat::AngleAxis(F64 angle, const F64Vec3& axis) {
    const F64Vec3 a = axis.normalized();
    const F64 h = (angle * F64::Deg2Rad) * F64::Half;
    const F64 s = F64::Sin(h), c = F64::Cos(h);
    return {a.x * s, a.y * s, a.z * s, c};
}

F64Quat F64Quat::FromToRotation(const F64Vec3& fromVector, const F64Vec3& toVector) {
    const F64Vec3 c = F64Vec3::Cross(fromVector, toVector);
    const F64 d = F64Vec3::Dot(fromVector, toVector);
    // The cross product has length |a||b|sin and w is |a||b|(1 + cos), which is the half-angle
    // quaternion up to a common factor that Normalize removes; the inputs need not be unit
    // vectors. From (1, 0, 0) to (0, 1, 0) gives (0, 0, 1, 1), normalised to 90 degrees about z.
    const F64 w = d + F64::Sqrt(fromVector.sqrMagnitude() * toVector.sqrMagnitude());
    F64Quat q(c.x, c.y, c.z, w);
    q.Normalize();
    return q;
}

F64Quat F64Quat::LookRotation(const F64Vec3& forward, const F64Vec3& upwards) {
    const F64Vec3 f = forward.normalized();
    if (f.IsZero()) return identity;
    // A zero upwards also lands in this branch, as its cross product is zero too.
    if (F64Vec3::Cross(upwards, f).IsZero()) {
        // No plane for the up direction: the shortest turn of (0, 0, 1) onto forward still looks
        // along it; straight back along -z that turn is undefined and half a turn about y serves.
        const F64Quat turn = FromToRotation(F64Vec3::forward, f);
        if (Dot(turn, turn) == F64::Zero) return {F64::Zero, F64::One, F64::Zero, F64::Zero};
        return turn;
    }
    return CreateFromMatrix(F64Matrix::LookAt(forward, upwards));
}

F64Quat F64Quat::CreateFromMatrix(const F64Matrix& matrix) {
    F64Quat result;
    CreateFromMatrix(matrix, result);
    return result;
}

void F64Quat::CreateFromMatrix(const F64Matrix& m, F64Quat& result) {
    // For a unit rotation the trace is 4w² - 1, so a positive trace means w is large enough to
    // divide by. Otherwise the largest diagonal element picks x, y or z as the divisor. Either way
    // s is at least 1 and the division stays well conditioned.
    const F64 trace = m.M11 + m.M22 + m.M33;
    if (trace > F64::Zero) {
        const F64 s = F64::Sqrt(trace + F64::One);
        const F64 k = F64::Half / s;
        // s is 2w and k is 1 / (4w). M23 - M32 equals 4wx in the row layout, so multiplying by k
        // leaves x.
        result = F64Quat((m.M23 - m.M32) * k, (m.M31 - m.M13) * k, (m.M12 - m.M21) * k, s * F64::Half);
    } else if (m.M11 >= m.M22 && m.M11 >= m.M33) {
        // Here s is 2x. Half a turn about x has the diagonal (1, -1, -1): the trace is -1, s is 2,
        // and the result is (1, 0, 0, 0).
        const F64 s = F64::Sqrt(F64::One + m.M11 - m.M22 - m.M33);
        const F64 k = F64::Half / s;
        result = F64Quat(F64::Half * s, (m.M12 + m.M21) * k, (m.M13 + m.M31) * k, (m.M23 - m.M32) * k);
    } else if (m.M22 > m.M33) {
        const F64 s = F64::Sqrt(F64::One + m.M22 - m.M11 - m.M33);
        const F64 k = F64::Half / s;
        result = F64Quat((m.M21 + m.M12) * k, F64::Half * s, (m.M32 + m.M23) * k, (m.M31 - m.M13) * k);
    } else {
        const F64 s = F64::Sqrt(F64::One + m.M33 - m.M11 - m.M22);
        const F64 k = F64::Half / s;
        result = F64Quat((m.M31 + m.M13) * k, (m.M32 + m.M23) * k, F64::Half * s, (m.M12 - m.M21) * k);
    }
}

F64Quat F64Quat::LerpUnclamped(const F64Quat& a, const F64Quat& b, F64 t) {
    // The signs are used as given, so the blend may take the longer way round; SlerpWeighted's
    // callers run ShorterArc beforehand.
    F64Quat r = Add(Multiply(a, F64::One - t), Multiply(b, t));
    r.Normalize();
    return r;
}

F64Quat F64Quat::Lerp(const F64Quat& a, const F64Quat& b, F64 t) {
    return LerpUnclamped(a, b, FPMath::Clamp(t, F64::Zero, F64::One));
}

F64Quat F64Quat::Slerp(const F64Quat& from, const F64Quat& to, F64 t) {
    t = FPMath::Clamp(t, F64::Zero, F64::One);
    F64Quat target = to;
    // ShorterArc may negate target, so it must run before the blend reads it. At t = 1 the result
    // can therefore be -to, the same rotation with opposite signs.
    const F64 theta = F64::Acos(ShorterArc(from, target));
    return SlerpWeighted(from, target, t, theta);
}

F64Quat F64Quat::RotateTowards(const F64Quat& from, const F64Quat& to, F64 maxDegreesDelta) {
    F64Quat target = to;
    const F64 theta = F64::Acos(ShorterArc(from, target));
    const F64 step = maxDegreesDelta * F64::Deg2Rad;
    const F64 angle = Doubled(theta);
    // Already there: nothing to turn towards, and no direction to turn away in.
    if (angle == F64::Zero) return target;
    // Both step and angle measure the full turn, while theta is half of it. For rotations 90
    // degrees apart and a limit of 30, the fraction is 1/3 and theta 45 degrees. A negative step
    // gives a negative fraction, which moves past from.
    if (step < angle) return SlerpWeighted(from, target, step / angle, theta);
    return target;
}

F64Vec3 operator*(const F64Quat& quat, const F64Vec3& vec) {
    const F64 x = quat.x, y = quat.y, z = quat.z, w = quat.w;
    const F64 tx = Fx(Fl(x) * 2.0f), ty = Fx(Fl(y) * 2.0f), tz = Fx(Fl(z) * 2.0f);
    const F64 xx = x * tx, yy = y * ty, zz = z * tz;
    const F64 xy = x * ty, xz = x * tz, yz = y * tz;
    const F64 wx = w * tx, wy = w * ty, wz = w * tz;
    // The x and y sums convert each product to float before adding, whereas z adds its first two
    // products in F64 and converts once. Regrouping them can change the low bits. quat is taken to
    // be of unit length; a zero quaternion leaves vec unturned.
    const float rx = ((1.0f - Fl(yy + zz)) * Fl(vec.x) + Fl((xy - wz) * vec.y)) + Fl((xz + wy) * vec.z);
    const float ry = (Fl((xy + wz) * vec.x) + (1.0f - Fl(xx + zz)) * Fl(vec.y)) + Fl((yz - wx) * vec.z);
    const float rz = Fl((xz - wy) * vec.x + (yz + wx) * vec.y) + (1.0f - Fl(xx + yy)) * Fl(vec.z);
    return {Fx(rx), Fx(ry), Fx(rz)};
}

F64Vec3 F64Quat::eulerAngles() const {
    const F64 ys = y * y;
    // t0, t1, t3 and t4 correspond to M11, M21, M32 and M33 of CreateFromQuaternion, and t2 to
    // -M31. For 90 degrees about x, t3 is -1 and t4 is 0, so Atan2 gives -90 and the final
    // negation 90.
    const F64 t0 = Fx(Fl(ys + z * z) * -2.0f + 1.0f);
    const F64 t1 = Fx(Fl(x * y - w * z) * 2.0f);
    float t2f = Fl(x * z + w * y) * -2.0f;
    const F64 t3 = Fx(Fl(y * z - w * x) * 2.0f);
    const F64 t4 = Fx(1.0f - Fl(x * x + ys) * 2.0f);
    // t2 is formed as an F64 and clamped through its float form, then taken back to F64.
    t2f = Fl(Fx(t2f));
    // Rounding can push the value just past 1 in size, outside the domain of Asin.
    if (t2f > 1.0f) t2f = 1.0f;
    if (t2f < -1.0f) t2f = -1.0f;
    const F64 t2 = Fx(t2f);
    const F64Vec3 e(F64::Atan2(t3, t4) * F64::Rad2Deg, F64::Asin(t2) * F64::Rad2Deg,
                    F64::Atan2(t1, t0) * F64::Rad2Deg);
    return e * -F64::One;
}

std::string F64Quat::ToString() const {
    return engine::Format("({0:f1}, {1:f1}, {2:f1}, {3:f1})", Fl(x), Fl(y), Fl(z), Fl(w));
}
