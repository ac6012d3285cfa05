/*
 * Builds and combines 4x4 transforms for column vectors, with translation in the last column. In a
 * product the right-hand matrix therefore acts first. Points are multiplied with w = 1 and
 * directions with w = 0, and only MultiplyPoint divides by the resulting w, as projections need.
 * The determinant and the inverse share one set of 2x2 minors.
 */
#include "engine/matrix4x4.h"

namespace engine {

Matrix4x4 Matrix4x4::identity() {
    Matrix4x4 r;
    // Only the diagonal is written; the other elements must already be zero from construction, as
    // the other builders here also assume.
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Translate(Vector3 v) {
    Matrix4x4 r = identity();
    r(0, 3) = v.x;
    r(1, 3) = v.y;
    r(2, 3) = v.z;
    return r;
}

// Expects a unit quaternion; nothing here normalizes it. For 90 degrees about z, z and w are about
// 0.7071, so zz and wz are 1 and the first column becomes (0, 1, 0): the x axis turns onto y.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
    const float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
    const float xx = q.x * x, yy = q.y * y, zz = q.z * z;
    const float xy = q.x * y, xz = q.x * z, yz = q.y * z;
    const float wx = q.w * x, wy = q.w * y, wz = q.w * z;
    Matrix4x4 r;
    r(0, 0) = 1.0f - (yy + zz);
    r(1, 0) = xy + wz;
    r(2, 0) = xz - wy;
    r(0, 1) = xy - wz;
    r(1, 1) = 1.0f - (xx + zz);
    r(2, 1) = yz + wx;
    r(0, 2) = xz + wy;
    r(1, 2) = yz - wx;
    r(2, 2) = 1.0f - (xx + yy);
    r(3, 3) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 v) {
    Matrix4x4 r;
    r(0, 0) = v.x;
    r(1, 1) = v.y;
    r(2, 2) = v.z;
    r(3, 3) = 1.0f;
    return r;
}

// Equals Translate * Rotate * Scale without the two full products: scaling first means multiplying
// each rotation column by its own factor.
Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    Matrix4x4 r = Rotate(rotation);
    for (int row = 0; row < 3; ++row) {
        r(row, 0) *= scale.x;
        r(row, 1) *= scale.y;
        r(row, 2) *= scale.z;
    }
    r(0, 3) = position.x;
    r(1, 3) = position.y;
    r(2, 3) = position.z;
    return r;
}

// Maps the box to -1..1 on each axis, looking down negative z: z = -zNear gives -1 and z = -zFar
// gives 1. With left 0 and right 800, x = 800 becomes 2 - 1 = 1. Opposite planes must differ, or
// the divisions have a zero divisor.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r = identity();
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = -2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

// The field of view is vertical and in degrees; 90 gives f = 1.
Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
    const float f = 1.0f / Mathf::Tan(fov * Mathf::Deg2Rad * 0.5f);
    Matrix4x4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    r(2, 2) = (zFar + zNear) / (zNear - zFar);
    r(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
    // Puts -z into w, so the divide in MultiplyPoint shrinks distant points. After it, depth runs
    // from -1 at zNear to 1 at zFar.
    r(3, 2) = -1.0f;
    return r;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a(row, k) * b(k, col);
            r(row, col) = s;
        }
    return r;
}

Vector4 operator*(const Matrix4x4& a, Vector4 v) {
    Vector4 r;
    for (int row = 0; row < 4; ++row)
        r[row] = a(row, 0) * v.x + a(row, 1) * v.y + a(row, 2) * v.z + a(row, 3) * v.w;
    return r;
}

// Exact comparison without tolerance: rounding differences count, and a matrix holding NaN is not
// equal to itself.
bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}

void Matrix4x4::SetColumn(int i, Vector4 v) {
    for (int row = 0; row < 4; ++row) (*this)(row, i) = v[row];
}

void Matrix4x4::SetRow(int i, Vector4 v) {
    for (int col = 0; col < 4; ++col) (*this)(i, col) = v[col];
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const Vector4 r = *this * Vector4(p, 1.0f);
    // A point with w = 0 has no finite image; it yields the zero vector instead of infinities.
    const float w = r.w != 0.0f ? 1.0f / r.w : 0.0f;
    return {r.x * w, r.y * w, r.z * w};
}

// Skips the divide, so it matches MultiplyPoint only when the last row is (0, 0, 0, 1), as TRS
// builds it.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    const Vector4 r = *this * Vector4(p, 1.0f);
    return {r.x, r.y, r.z};
}

// With w = 0 the translation column drops out, while rotation and scale still apply.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    const Vector4 r = *this * Vector4(v, 0.0f);
    return {r.x, r.y, r.z};
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r(row, col) = (*this)(col, row);
    return r;
}

namespace {

// The 2x2 minors of the first two and the last two columns of a, from which both the
// determinant and the inverse are built.
struct Minors {
    float s0, s1, s2, s3, s4, s5;
    float c0, c1, c2, c3, c4, c5;

    // Both sets go through the index pairs in the order 01, 02, 03, 12, 13, 23, where each index
    // picks a group of four consecutive floats.
    explicit Minors(const float* a)
        : s0(a[0] * a[5] - a[4] * a[1]),
          s1(a[0] * a[9] - a[8] * a[1]),
          s2(a[0] * a[13] - a[12] * a[1]),
          s3(a[4] * a[9] - a[8] * a[5]),
          s4(a[4] * a[13] - a[12] * a[5]),
          s5(a[8] * a[13] - a[12] * a[9]),
          c0(a[2] * a[7] - a[6] * a[3]),
          c1(a[2] * a[11] - a[10] * a[3]),
          c2(a[2] * a[15] - a[14] * a[3]),
          c3(a[6] * a[11] - a[10] * a[7]),
          c4(a[6] * a[15] - a[14] * a[7]),
          c5(a[10] * a[15] - a[14] * a[11]) {}

    // Laplace expansion: each s is multiplied by the c of the two remaining groups, such as s1
    // (02) with c4 (13), with the sign of that permutation.
    float determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

}  // namespace

float Matrix4x4::determinant() const {
    return Minors(m).determinant();
}

Matrix4x4 Matrix4x4::inverse() const {
    const float* a = m;
    const Minors minors(a);
    // Names bind in declaration order, so reordering the fields of Minors would silently change
    // the formulas below.
    const auto& [s0, s1, s2, s3, s4, s5, c0, c1, c2, c3, c4, c5] = minors;
    const float det = minors.determinant();
    // A singular matrix gives the zero matrix, which callers can test for. Only an exact zero
    // counts; a tiny determinant still produces very large elements.
    if (det == 0.0f) return zero();
    const float inv = 1.0f / det;
    // Indices in m[] layout: element (row r, col c) is a[r + 4c]; the formulas work on the transpose,
    // which is consistent because inverse(transpose) = transpose(inverse).
    Matrix4x4 r;
    float* b = r.m;
    // Each element is a cofactor divided by the determinant, with the 2x2 parts taken from the
    // minors. Results go to a separate matrix because every formula reads the unmodified source.
    b[0] = (a[5] * c5 - a[9] * c4 + a[13] * c3) * inv;
    b[4] = (-a[4] * c5 + a[8] * c4 - a[12] * c3) * inv;
    b[8] = (a[7] * s5 - a[11] * s4 + a[15] * s3) * inv;
    b[12] = (-a[6] * s5 + a[10] * s4 - a[14] * s3) * inv;
    b[1] = (-a[1] * c5 + a[9] * c2 - a[13] * c1) * inv;
    b[5] = (a[0] * c5 - a[8] * c2 + a[12] * c1) * inv;
    b[9] = (-a[3] * s5 + a[11] * s2 - a[15] * s1) * inv;
    b[13] = (a[2] * s5 - a[10] * s2 + a[14] * s1) * inv;
    b[2] = (a[1] * c4 - a[5] * c2 + a[13] * c0) * inv;
    b[6] = (-a[0] * c4 + a[4] * c2 - a[12] * c0) * inv;
    b[10] = (a[3] * s4 - a[7] * s2 + a[15] * s0) * inv;
    b[14] = (-a[2] * s4 + a[6] * s2 - a[14] * s0) * inv;
    b[3] = (-a[1] * c3 + a[5] * c1 - a[9] * c0) * inv;
    b[7] = (a[0] * c3 - a[4] * c1 + a[8] * c0) * inv;
    b[11] = (-a[3] * s3 + a[7] * s1 - a[11] * s0) * inv;
    b[15] = (a[2] * s3 - a[6] * s1 + a[10] * s0) * inv;
    return r;
}

}  // namespace engine
