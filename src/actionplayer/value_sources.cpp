#include "actionplayer/value_sources.h"

namespace ActionPlayer {

namespace {

class FloatConst final : public FloatSource {
public:
    explicit FloatConst(float value) : m_value(value) {}
    float GetValue(IVariableTable*) const override { return m_value; }
    std::string ToString() const override {
        std::string text = std::to_string(m_value);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.') text.pop_back();
        return text;
    }

private:
    float m_value;
};

class FloatDiv final : public FloatSource {
public:
    FloatDiv(FloatSourcePtr a, FloatSourcePtr b) : m_a(std::move(a)), m_b(std::move(b)) {}
    float GetValue(IVariableTable* table) const override {
        const float a = m_a->GetValue(table);
        const float b = m_b->GetValue(table);
        return a / b;
    }
    std::string ToString() const override { return "(" + m_a->ToString() + " / " + m_b->ToString() + ")"; }

private:
    FloatSourcePtr m_a, m_b;
};

}  // namespace

FloatSourcePtr MakeFloatConst(float value) {
    return std::make_shared<FloatConst>(value);
}
FloatSourcePtr MakeFloatDiv(FloatSourcePtr oprandA, FloatSourcePtr oprandB) {
    return std::make_shared<FloatDiv>(std::move(oprandA), std::move(oprandB));
}

}  // namespace ActionPlayer
