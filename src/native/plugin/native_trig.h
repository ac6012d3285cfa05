/* Single-precision trigonometry of the plug-in: the same result bits on every build and platform.
   Evaluated in IEEE double with our own argument reduction and polynomials, rounded once to float;
   never the system maths library. Angles in radians. */
#ifndef FRAY_NATIVE_PLUGIN_NATIVE_TRIG_H
#define FRAY_NATIVE_PLUGIN_NATIVE_TRIG_H

#ifdef __cplusplus
extern "C" {
#endif

/// Sine of a radian angle; NaN for NaN and infinities.
float CppSin(float value);
/// Cosine of a radian angle; NaN for NaN and infinities.
float CppCos(float value);
/// Tangent of a radian angle; NaN for NaN and infinities.
float CppTan(float value);
/// Arc sine in [-pi/2, pi/2]; NaN outside [-1, 1].
float CppAsin(float value);
/// Arc cosine in [0, pi]; NaN outside [-1, 1].
float CppAcos(float value);
/// Arc tangent in [-pi/2, pi/2].
float CppAtan(float value);
/// Angle of the point (b, a) in [-pi, pi]: a is the ordinate, b the abscissa.
float CppAtan2(float a, float b);

#ifdef __cplusplus
}
#endif

#endif
