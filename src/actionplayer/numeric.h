// One animator parameter value of three kinds: float, int or bool.
#pragma once

#include "core/int_arith.h"

namespace ActionPlayer {

enum class NumericType : int { Float = 0, Int = 1, Bool = 2 };

struct Numeric {
    int m_intValue = 0;
    float m_value = 0;
    NumericType type = NumericType::Float;

    Numeric() = default;
    /// The int view truncates toward zero (saturating; NaN gives 0).
    Numeric(float v) : m_intValue(intarith::FloatToInt(v)), m_value(v), type(NumericType::Float) {}
    Numeric(int v) : m_intValue(v), m_value(static_cast<float>(v)), type(NumericType::Int) {}
    Numeric(bool b) : m_intValue(b ? 1 : 0), m_value(b ? 1.0f : 0.0f), type(NumericType::Bool) {}

    float value() const { return m_value; }
    void set_value(float v) { *this = Numeric(v); }
    int intValue() const { return m_intValue; }
    void set_intValue(int v) { *this = Numeric(v); }
    bool boolValue() const { return m_intValue != 0; }
    void set_boolValue(bool b) { *this = Numeric(b); }
    bool asBool() const { return type == NumericType::Bool; }

    explicit operator float() const { return m_value; }
    explicit operator int() const { return m_intValue; }
    explicit operator bool() const { return boolValue(); }

    /// Same kind, the same float (exactly) and the same int.
    friend bool operator==(const Numeric& a, const Numeric& b) {
        return a.type == b.type && a.m_value == b.m_value && a.m_intValue == b.m_intValue;
    }
};

}  // namespace ActionPlayer
