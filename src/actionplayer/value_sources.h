// The value-source types the action player evaluates: conditions (bool), durations and speeds
// (float), and the variable table they are evaluated against.
#pragma once

#include <memory>
#include <string>

#include "variables/value_source.h"
#include "variables/variable_table.h"

namespace ActionPlayer {

using BoolSource = ValueSource<bool>;
using FloatSource = ValueSource<float>;
using BoolSourcePtr = ValuePtr<bool>;
using FloatSourcePtr = ValuePtr<float>;

/// The source's text form (display lines).
template <class T>
std::string ValueSourceText(const ValueSource<T>& source) {
    return source.ToString();
}

/// A constant float source (`Float.Const`).
FloatSourcePtr MakeFloatConst(float value);
/// oprandA / oprandB (`OperatorFloatDiv`).
FloatSourcePtr MakeFloatDiv(FloatSourcePtr oprandA, FloatSourcePtr oprandB);

}  // namespace ActionPlayer
