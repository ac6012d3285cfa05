/*
 * Evaluates cubic curves in fixed point and takes the magnitudes of a matrix's elements.
 * SmoothStep clamps its amount and hands over to Hermite; CatmullRom works alone and sums its
 * weights as double before one conversion back to F64.
 */
#include "math/fp_math.h"

#include "math/f64_matrix.h"

F64 FPMath::Hermite(F64 value1, F64 tangent1, F64 value2, F64 tangent2, F64 amount) {
    const F64 sq = amount * amount;
    const F64 cu = (amount * amount) * amount;
    const float asFloat = amount.AsFloat();
    if (asFloat == 0.0f) return value1;
    if (asFloat == 1.0f) return value2;
    // Coefficients of the cubed and squared amount. With values 0 and 1, tangents 0 and 1 and
    // amount 0.5, a is -1 and b is 2, so the sum is -0.125 + 0.5 = 0.375.
    const F64 a = ((F64(2) * value1 - F64(2) * value2) + tangent2) + tangent1;
    const F64 b = ((F64(3) * value2 - F64(3) * value1) - F64(2) * tangent1) - tangent2;
    return ((a * cu + b * sq) + tangent1 * amount) + value1;
}

F64 FPMath::SmoothStep(F64 value1, F64 value2, F64 amount) {
    return Hermite(value1, F64::Zero, value2, F64::One, Clamp(amount, F64::Zero, F64::One));
}

F64 FPMath::CatmullRom(F64 value1, F64 value2, F64 value3, F64 value4, F64 amount) {
    const F64 sq = amount * amount;
    const F64 cu = sq * amount;
    const F64 m = (value3 - value1) * amount;
    const double v1 = value1.AsDouble(), v2 = value2.AsDouble(), v3 = value3.AsDouble(),
                 v4 = value4.AsDouble();
    const double p = ((2.0 * v1 + (-5.0) * v2) + 4.0 * v3) - v4;
    const double q = ((3.0 * v2 - v1) - 3.0 * v3) + v4;
    // The powers and m were already rounded as F64. At amount 1 the bracket adds up to 2 * value3,
    // which the 0.5 halves.
    const double r = 0.5 * ((((v2 + v2) + m.AsDouble()) + sq.AsDouble() * p) + cu.AsDouble() * q);
    return F64(r);
}

void FPMath::Absolute(const F64Matrix& matrix, F64Matrix& result) {
    result.M11 = F64::Abs(matrix.M11);
    result.M12 = F64::Abs(matrix.M12);
    result.M13 = F64::Abs(matrix.M13);
    result.M21 = F64::Abs(matrix.M21);
    result.M22 = F64::Abs(matrix.M22);
    result.M23 = F64::Abs(matrix.M23);
    result.M31 = F64::Abs(matrix.M31);
    result.M32 = F64::Abs(matrix.M32);
    result.M33 = F64::Abs(matrix.M33);
}
