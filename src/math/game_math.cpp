#include "math/game_math.h"

#include "native/plugin/native_trig.h"

// The plug-in is linked in, so each entry point is bound at link time; there is no lookup that
// could fail at run time.
float GameMath::Sin(float value) {
    return CppSin(value);
}
float GameMath::Cos(float value) {
    return CppCos(value);
}
float GameMath::Tan(float value) {
    return CppTan(value);
}
float GameMath::Asin(float value) {
    return CppAsin(value);
}
float GameMath::Acos(float value) {
    return CppAcos(value);
}
float GameMath::Atan(float value) {
    return CppAtan(value);
}
float GameMath::Atan2(float a, float b) {
    return CppAtan2(a, b);
}
