#include "variables/numeric_mod_table.h"

#include <cmath>
#include <string>

#include "core/int_arith.h"
#include "engine/log.h"

namespace {

// Moves the last entry into the slot of the first equal one, then drops the last slot.
void RemoveFirst(std::vector<float>& list, float value) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == value) {
            list[i] = list.back();
            list.pop_back();
            return;
        }
    }
}

float Recompute(float org, const std::vector<float>& adds, const std::vector<float>& addScales,
                const std::vector<float>& scales, float min, float max) {
    float v = org;
    for (float a : adds) v = v + a;
    for (float s : addScales) v = v + s * org;
    for (float m : scales) v = v * m;
    if (v < min) {
        v = min;
    } else if (v > max) {
        v = max;
    }
    return v;
}

template <class V>
V* Typed(const std::shared_ptr<Variable<>>& sv) {
    auto* typed = dynamic_cast<V*>(sv.get());
    if (typed == nullptr) throw engine::InvalidCastException();
    return typed;
}

}  // namespace

FloatModification::FloatModification(IVariableTable* varTable, std::shared_ptr<Variable<>> sv)
    : variableTable(varTable),
      accessor(std::move(sv)),
      staticVariable(Typed<Variable<float>>(accessor)),
      orgValue(staticVariable->GetValue(varTable)) {}

void FloatModification::RegisterModAdd(float value) {
    addValue.push_back(value), UpdateValue();
}
void FloatModification::UnregisterModAdd(float value) {
    RemoveFirst(addValue, value), UpdateValue();
}
void FloatModification::RegisterModAddScale(float value) {
    addScaleValue.push_back(value), UpdateValue();
}
void FloatModification::UnregisterModAddScale(float value) {
    RemoveFirst(addScaleValue, value), UpdateValue();
}
void FloatModification::RegisterModScale(float value) {
    scaleValue.push_back(value), UpdateValue();
}
void FloatModification::UnregisterModScale(float value) {
    RemoveFirst(scaleValue, value), UpdateValue();
}
void FloatModification::SetMax(float value) {
    max = value, UpdateValue();
}
void FloatModification::SetMin(float value) {
    min = value, UpdateValue();
}

void FloatModification::UpdateValue() {
    staticVariable->SetValue(variableTable,
                             Recompute(orgValue, addValue, addScaleValue, scaleValue, min, max));
}

IntModification::IntModification(IVariableTable* varTable, std::shared_ptr<Variable<>> sv)
    : variableTable(varTable),
      accessor(std::move(sv)),
      staticVariable(Typed<Variable<std::int32_t>>(accessor)),
      orgValue(staticVariable->GetValue(varTable)) {}

void IntModification::RegisterModAdd(float value) {
    addValue.push_back(value), UpdateValue();
}
void IntModification::UnregisterModAdd(float value) {
    RemoveFirst(addValue, value), UpdateValue();
}
void IntModification::RegisterModAddScale(float value) {
    addScaleValue.push_back(value), UpdateValue();
}
void IntModification::UnregisterModAddScale(float value) {
    RemoveFirst(addScaleValue, value), UpdateValue();
}
void IntModification::RegisterModScale(float value) {
    scaleValue.push_back(value), UpdateValue();
}
void IntModification::UnregisterModScale(float value) {
    RemoveFirst(scaleValue, value), UpdateValue();
}
void IntModification::SetMax(float value) {
    max = intarith::FloatToInt(std::floor(value)), UpdateValue();
}
void IntModification::SetMin(float value) {
    min = intarith::FloatToInt(std::ceil(value)), UpdateValue();
}

void IntModification::UpdateValue() {
    const float org = static_cast<float>(orgValue);
    const float v =
        Recompute(org, addValue, addScaleValue, scaleValue, static_cast<float>(min), static_cast<float>(max));
    staticVariable->SetValue(variableTable, intarith::RoundHalfEvenToInt(v));
}

BoolModification::BoolModification(IVariableTable* varTable, std::shared_ptr<Variable<>> sv)
    : variableTable(varTable),
      accessor(std::move(sv)),
      staticVariable(Typed<Variable<bool>>(accessor)),
      orgValue(staticVariable->GetValue(varTable)) {}

void BoolModification::RegisterKeep(bool value) {
    if (value) {
        keepTrueCounter = intarith::Add(keepTrueCounter, 1);
    } else {
        keepFalseCounter = intarith::Add(keepFalseCounter, 1);
    }
    UpdateValue();
}

void BoolModification::UnregisterKeep(bool value) {
    if (value) {
        keepTrueCounter = intarith::Sub(keepTrueCounter, 1);
    } else {
        keepFalseCounter = intarith::Sub(keepFalseCounter, 1);
    }
    UpdateValue();
}

void BoolModification::UpdateValue() {
    const std::int32_t d = intarith::Sub(keepTrueCounter, keepFalseCounter);
    staticVariable->SetValue(variableTable, d > 0 ? true : d < 0 ? false : orgValue);
}

NumericModTable* NumericModTable::Get(IVariableTable* variableTable) {
    if (variableTable == nullptr) throw engine::NullReferenceException();
    return variableTable->modTable();
}

NumericModTable& NumericModTable::Require(IVariableTable* variableTable) {
    NumericModTable* table = Get(variableTable);
    if (table == nullptr) throw engine::NullReferenceException();
    return *table;
}

NumericModTable::Record* NumericModTable::GetModification(const VariableRef& sv) {
    const std::shared_ptr<Variable<>>& variable = sv.baseVariable();
    if (!variable) throw engine::NullReferenceException();
    const Variable<>& accessor = *variable;
    auto found = modifications_.find(std::type_index(typeid(accessor)));
    if (found != modifications_.end()) return &found->second;
    Record record;
    const std::type_index type = variable->variableType();
    if (type == typeid(std::int32_t)) {
        record.emplace<IntModification>(variableTable_, variable);
    } else if (type == typeid(float)) {
        record.emplace<FloatModification>(variableTable_, variable);
    } else if (type == typeid(bool)) {
        record.emplace<BoolModification>(variableTable_, variable);
    } else {
        return nullptr;  // other value types cannot be modified
    }
    return &modifications_.emplace(std::type_index(typeid(accessor)), std::move(record)).first->second;
}

template <class R, class Op>
void NumericModTable::Apply(const VariableRef& sv, Op&& op) {
    Record* record = GetModification(sv);
    if (R* r = record ? std::get_if<R>(record) : nullptr) {
        op(*r);
    } else {
        engine::Debug::LogError("Modification Or Value " + sv.ToString() + " Is Invalid");
    }
}

#define FRAY_MOD_OP(Ref, Record, Name)                            \
    void NumericModTable::Name(const Ref& sv, float value) {      \
        Apply<Record>(sv, [value](Record& r) { r.Name(value); }); \
    }

FRAY_MOD_OP(Struct<float>::Ref, FloatModification, RegisterModAdd)
FRAY_MOD_OP(Struct<float>::Ref, FloatModification, UnregisterModAdd)
FRAY_MOD_OP(Struct<float>::Ref, FloatModification, RegisterModAddScale)
FRAY_MOD_OP(Struct<float>::Ref, FloatModification, UnregisterModAddScale)
FRAY_MOD_OP(Struct<float>::Ref, FloatModification, RegisterModScale)
FRAY_MOD_OP(Struct<float>::Ref, FloatModification, UnregisterModScale)
FRAY_MOD_OP(Struct<float>::Ref, FloatModification, SetMax)
FRAY_MOD_OP(Struct<float>::Ref, FloatModification, SetMin)
FRAY_MOD_OP(Struct<std::int32_t>::Ref, IntModification, RegisterModAdd)
FRAY_MOD_OP(Struct<std::int32_t>::Ref, IntModification, UnregisterModAdd)
FRAY_MOD_OP(Struct<std::int32_t>::Ref, IntModification, RegisterModAddScale)
FRAY_MOD_OP(Struct<std::int32_t>::Ref, IntModification, UnregisterModAddScale)
FRAY_MOD_OP(Struct<std::int32_t>::Ref, IntModification, RegisterModScale)
FRAY_MOD_OP(Struct<std::int32_t>::Ref, IntModification, UnregisterModScale)
FRAY_MOD_OP(Struct<std::int32_t>::Ref, IntModification, SetMax)
FRAY_MOD_OP(Struct<std::int32_t>::Ref, IntModification, SetMin)

#undef FRAY_MOD_OP

void NumericModTable::RegisterKeep(const VariableRef& sv, bool value) {
    Apply<BoolModification>(sv, [value](BoolModification& r) { r.RegisterKeep(value); });
}

void NumericModTable::UnregisterKeep(const VariableRef& sv, bool value) {
    Apply<BoolModification>(sv, [value](BoolModification& r) { r.UnregisterKeep(value); });
}
