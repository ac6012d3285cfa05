// The value-source types the action player evaluates: conditions (bool), durations and speeds
// (float), and the variable table they are evaluated against. This is the one place that names
// the variables subsystem's types.
#pragma once

#include <memory>
#include <string>

class IVariableTable;

namespace ActionPlayer {

// Stand-in until the variables subsystem's value sources land: the same one-operation shape
// (GetValue against a possibly absent table). Replaced by aliases of Struct<T>::IValue.
template <class T>
class ValueSource {
public:
    virtual ~ValueSource() = default;
    virtual T GetValue(IVariableTable* table) const = 0;
    virtual std::string ToString() const { return "ValueSource"; }
};

using BoolSource = ValueSource<bool>;
using FloatSource = ValueSource<float>;
using BoolSourcePtr = std::shared_ptr<BoolSource>;
using FloatSourcePtr = std::shared_ptr<FloatSource>;

/// The source's text form (display lines).
template <class T>
std::string ValueSourceText(const ValueSource<T>& source) {
    return source.ToString();
}

/// A constant float source (the shared speed 1 of unmatched tweak boundaries).
FloatSourcePtr MakeFloatConst(float value);
/// oprandA / oprandB (the speed of a duration tweak).
FloatSourcePtr MakeFloatDiv(FloatSourcePtr oprandA, FloatSourcePtr oprandB);

}  // namespace ActionPlayer
