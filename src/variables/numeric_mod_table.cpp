/*
 * Applies stacked changes to table variables and takes them back without undoing any arithmetic. A
 * public operation goes through Apply to GetModification, which finds or creates the record for
 * the accessor's class; the record edits its lists, bounds or counters, and UpdateValue recomputes
 * the variable from the base value captured at creation. A value written to the variable by other
 * means is therefore overwritten at the next change. The record's type has to match the operation,
 * or Apply logs an error instead.
 */
#include "variables/numeric_mod_table.h"

#include <cmath>
#include <string>

#include "core/int_arith.h"
#include "engine/exception.h"
#include "engine/log.h"

namespace {

// Moves the last entry into the slot of the first equal one, then drops the last slot.
void RemoveFirst(std::vector<float>& list, float value) {
    // Removal reorders the list: taking 1 out of 1, 2, 3 leaves 3, 2. UpdateValue works in list
    // order, so this can affect the last bits of a float result, and an order-preserving erase
    // would not give the same values.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == value) {
            list[i] = list.back();
            list.pop_back();
            return;
        }
    }
}

template <class V>
Variable<V>* Typed(const std::shared_ptr<Variable<>>& sv) {
    // The cast also yields null for an empty pointer, so a missing accessor and one of another
    // value type fail alike.
    auto* typed = dynamic_cast<Variable<V>*>(sv.get());
    if (typed == nullptr) throw engine::InvalidCastException();
    return typed;
}

}  // namespace

// Members initialise in the order the class declares them: sv is moved into accessor first,
// staticVariable is taken from accessor, and orgValue is read through staticVariable. Reordering
// those fields would break the chain.
template <ModifiableNumber V>
NumericModification<V>::NumericModification(IVariableTable* varTable, std::shared_ptr<Variable<>> sv)
    : variableTable(varTable),
      accessor(std::move(sv)),
      staticVariable(Typed<V>(accessor)),
      orgValue(staticVariable->GetValue(varTable)) {}

template <ModifiableNumber V>
void NumericModification<V>::RegisterModAdd(float value) {
    addValue.push_back(value), UpdateValue();
}
template <ModifiableNumber V>
void NumericModification<V>::UnregisterModAdd(float value) {
    // The amount must equal the registered float exactly. Without a match the list stays as it is,
    // but the variable is still recomputed and written.
    RemoveFirst(addValue, value), UpdateValue();
}
template <ModifiableNumber V>
void NumericModification<V>::RegisterModAddScale(float value) {
    addScaleValue.push_back(value), UpdateValue();
}
template <ModifiableNumber V>
void NumericModification<V>::UnregisterModAddScale(float value) {
    RemoveFirst(addScaleValue, value), UpdateValue();
}
template <ModifiableNumber V>
void NumericModification<V>::RegisterModScale(float value) {
    scaleValue.push_back(value), UpdateValue();
}
template <ModifiableNumber V>
void NumericModification<V>::UnregisterModScale(float value) {
    RemoveFirst(scaleValue, value), UpdateValue();
}

// An int variable's bounds round inward, so that the clamped result stays inside them.
template <ModifiableNumber V>
void NumericModification<V>::SetMax(float value) {
    // A bound replaces the previous one rather than stacking, and has no matching unregister.
    if constexpr (std::is_same_v<V, float>) {
        max = value;
    } else {
        // A maximum of 7.9 is stored as 7.
        max = intarith::FloatToInt(std::floor(value));
    }
    UpdateValue();
}
template <ModifiableNumber V>
void NumericModification<V>::SetMin(float value) {
    if constexpr (std::is_same_v<V, float>) {
        min = value;
    } else {
        // A minimum of 2.1 is stored as 3.
        min = intarith::FloatToInt(std::ceil(value));
    }
    UpdateValue();
}

// (org + adds + addScales * org) * scales, in list order and single precision, then the clamp with
// the lower bound tested first; an int result rounds half to even and saturates.
template <ModifiableNumber V>
void NumericModification<V>::UpdateValue() {
    // With base 10, an addition of 5, an added scale of 0.5 and a multiplier of 2, the result is
    // (10 + 5 + 5) * 2 = 40; a maximum of 30 then makes it 30.
    const float org = static_cast<float>(orgValue);
    float v = org;
    for (float a : addValue) v = v + a;
    // Scales the base, not the running value, so two entries of 0.5 on a base of 10 add 5 each and
    // do not compound.
    for (float s : addScaleValue) v = v + s * org;
    for (float m : scaleValue) v = v * m;
    if (v < static_cast<float>(min)) {
        v = static_cast<float>(min);
    } else if (v > static_cast<float>(max)) {
        v = static_cast<float>(max);
    }
    if constexpr (std::is_same_v<V, float>) {
        staticVariable->SetValue(variableTable, v);
    } else {
        // The largest int becomes 2147483648 as a float, one above the int range, so the clamp
        // alone cannot keep the result in range; the saturating conversion does.
        staticVariable->SetValue(variableTable, intarith::RoundHalfEvenToInt(v));
    }
}

template class NumericModification<float>;
template class NumericModification<std::int32_t>;

BoolModification::BoolModification(IVariableTable* varTable, std::shared_ptr<Variable<>> sv)
    : variableTable(varTable),
      accessor(std::move(sv)),
      staticVariable(Typed<bool>(accessor)),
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
    // The side with more keeps wins and a tie restores the base value: two true and one false give
    // true. Calls must be paired, since an unmatched UnregisterKeep(true) leaves -1 and forces
    // false.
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
    // typeid of the dereferenced accessor gives its dynamic class, so separate accessor objects of
    // one class share a record, which holds on to the first of them.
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
    // Map entries do not move on later insertions, so the returned pointer stays valid as the
    // table grows.
    return &modifications_.emplace(std::type_index(typeid(accessor)), std::move(record)).first->second;
}

template <class R, class Op>
void NumericModTable::Apply(const VariableRef& sv, Op&& op) {
    Record* record = GetModification(sv);
    // On a mismatch the record may already have been created, which fixes the base value even
    // though the operation itself is not applied.
    if (R* r = record ? std::get_if<R>(record) : nullptr) {
        op(*r);
    } else {
        engine::Debug::LogError("Modification Or Value " + sv.ToString() + " Is Invalid");
    }
}

// The template bodies are defined in this source file, so each operation is instantiated here for
// float and int to let other sources link to it.
#define FRAY_NUMBER_MOD_OP(Name)                                                                  \
    template <ModifiableNumber V>                                                                 \
    void NumericModTable::Name(const expressions::StructRef<V>& sv, float value) {                \
        Apply<NumericModification<V>>(sv, [value](NumericModification<V>& r) { r.Name(value); }); \
    }                                                                                             \
    template void NumericModTable::Name<float>(const expressions::StructRef<float>&, float);      \
    template void NumericModTable::Name<std::int32_t>(const expressions::StructRef<std::int32_t>&, float);

FRAY_NUMBER_MOD_OP(RegisterModAdd)
FRAY_NUMBER_MOD_OP(UnregisterModAdd)
FRAY_NUMBER_MOD_OP(RegisterModAddScale)
FRAY_NUMBER_MOD_OP(UnregisterModAddScale)
FRAY_NUMBER_MOD_OP(RegisterModScale)
FRAY_NUMBER_MOD_OP(UnregisterModScale)
FRAY_NUMBER_MOD_OP(SetMax)
FRAY_NUMBER_MOD_OP(SetMin)

#undef FRAY_NUMBER_MOD_OP

void NumericModTable::RegisterKeep(const VariableRef& sv, bool value) {
    Apply<BoolModification>(sv, [value](BoolModification& r) { r.RegisterKeep(value); });
}

void NumericModTable::UnregisterKeep(const VariableRef& sv, bool value) {
    Apply<BoolModification>(sv, [value](BoolModification& r) { r.UnregisterKeep(value); });
}
