// The six kinds of value sources: Ref, Const, Extern, ArrayValue, ListValue and BranchOperator, in the
// two families Struct<T> (value types) and Class<T> (reference types).
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/exception.h"
#include "engine/ref.h"
#include "variables/object.h"
#include "variables/value_source.h"
#include "variables/value_text.h"
#include "variables/variable.h"
#include "variables/variable_ref.h"

namespace valuesources {

/// Reads and writes a reference's fields: "identifier", "svtName" and "variable", the accessor's
/// stored class name ("__ExportVar<id>"); a variable path ("TestVTA.testField0") is also accepted.
void VisitReferenceFields(engine::FieldVisitor& v, VariableRef& ref);

[[noreturn]] inline void ThrowNull() {
    throw engine::NullReferenceException();
}

template <class T>
const ValueSource<T>& Need(const ValuePtr<T>& source) {
    if (!source) ThrowNull();
    return *source;
}

/// What both kinds of variable reference share: the bound accessor (and its typed view when its
/// value type is T), the authored fields and the text form. Derived supplies GetValue.
template <class T, class Derived>
class TypedVariableRef : public VariableRef, public ValueSource<T> {
public:
    const std::shared_ptr<Variable<>>& baseVariable() const override { return variable_; }
    std::type_index variableType() const override { return typeid(T); }
    static std::type_index GetVariableType() { return typeid(T); }

    std::string ToString() const override { return identifier; }
    void VisitFields(engine::FieldVisitor& v) override { VisitReferenceFields(v, *this); }

protected:
    T Evaluate(IVariableTable* table, ValueTag<T>) const override {
        return static_cast<const Derived*>(this)->GetValue(table);
    }

    std::shared_ptr<Variable<>> variable_;
    Variable<T>* typed_ = nullptr;
};

/// A reference to a variable of value type T: binds only a Variable<T>.
template <class T>
class StructRef : public TypedVariableRef<T, StructRef<T>> {
public:
    StructRef() = default;
    explicit StructRef(std::shared_ptr<Variable<>> variable) { set_baseVariable(std::move(variable)); }
    template <class V, class = std::enable_if_t<std::is_base_of_v<Variable<T>, V>>>
    StructRef(std::shared_ptr<V> variable) : StructRef(std::shared_ptr<Variable<>>(std::move(variable))) {}

    /// Keeps the accessor only when its value type is T; otherwise the reference becomes unbound.
    void set_baseVariable(std::shared_ptr<Variable<>> variable) override {
        this->typed_ = dynamic_cast<Variable<T>*>(variable.get());
        if (this->typed_ == nullptr) variable.reset();
        this->variable_ = std::move(variable);
    }

    /// The accessor's value; a null-reference failure when unbound.
    T GetValue(IVariableTable* table) const {
        if (this->typed_ == nullptr) ThrowNull();
        return this->typed_->GetValue(table);
    }
    /// Writes through the accessor; nothing when unbound.
    void SetValue(IVariableTable* table, T value) const {
        if (this->typed_ != nullptr) this->typed_->SetValue(table, std::move(value));
    }
    /// The typed accessor, or null when unbound.
    Variable<T>* variable() const { return this->typed_; }
};

/// A reference to an object variable: binds any accessor and reads its value as a T, or null when
/// the value is not a T.
template <class T>
class ClassRef : public TypedVariableRef<T, ClassRef<T>> {
public:
    ClassRef() = default;
    explicit ClassRef(std::shared_ptr<Variable<>> variable) { set_baseVariable(std::move(variable)); }
    template <class V, class = std::enable_if_t<std::is_base_of_v<Variable<>, V>>>
    ClassRef(std::shared_ptr<V> variable) : ClassRef(std::shared_ptr<Variable<>>(std::move(variable))) {}

    void set_baseVariable(std::shared_ptr<Variable<>> variable) override {
        this->typed_ = dynamic_cast<Variable<T>*>(variable.get());
        this->variable_ = std::move(variable);
    }

    T GetValue(IVariableTable* table) const {
        if (!this->variable_) ThrowNull();
        // An accessor of exactly T needs no boxing.
        if (this->typed_ != nullptr) return this->typed_->GetValue(table);
        T out{};
        if (!boxing::Unbox(this->variable_->GetObject(table), out)) return T{};
        return out;
    }
    void SetValue(IVariableTable* table, const T& value) const {
        if (this->variable_) this->variable_->SetObject(table, boxing::Box<T>(value));
    }
};

/// Default of a constant; the animation curve's is a flat curve at 1 from time 0 to time 1.
template <class T>
struct ConstDefault {
    static T Make() { return T{}; }
};
template <>
struct ConstDefault<engine::AnimationCurve> {
    static engine::AnimationCurve Make() { return engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f); }
};

/// How a constant keeps its value: engine objects as handles, so that a constant whose object was
/// destroyed (its scene unloaded while the data lives on) reads as none instead of dangling.
template <class T, class = void>
struct ConstStorage {
    using type = T;
    static const T& Read(const T& v) { return v; }
};
template <class T>
struct ConstStorage<T, std::enable_if_t<valuefields::kEngineObjectPointer<T>>> {
    using type = engine::Ref<std::remove_pointer_t<T>>;
    static T Read(const type& v) { return v.get(); }
};

template <class T, bool kQuoted>
class ConstValue : public ValueSource<T> {
    using Storage = ConstStorage<T>;

public:
    typename Storage::type value = ConstDefault<T>::Make();

    ConstValue() = default;
    explicit ConstValue(T v) : value(std::move(v)) {}

    T GetValue(IVariableTable* /*table*/ = nullptr) const { return Storage::Read(value); }
    void VisitFields(engine::FieldVisitor& v) override {
        if constexpr (valuefields::kInlineValue<T>) {
            v.Field("value", value);
        } else if constexpr (valuefields::kInlineList<T>) {
            // A list of inline values is a JSON array; a missing list stays missing.
            if (v.reading()) {
                typename T::element_type items;
                if (v.Enter("value")) {
                    if (!v.IsNull()) {
                        v.Value(items);
                        value = std::make_shared<typename T::element_type>(std::move(items));
                    }
                    v.Leave();
                }
            } else if (value) {
                v.Field("value", *value);
            }
        } else if constexpr (valuefields::kEngineObjectPointer<T>) {
            // Engine objects are stored as references ({"$ref": ...} or {"$asset": ...}).
            v.Field("value", value);
        }
    }
    static std::type_index GetVariableType() { return typeid(T); }

    /// Struct constants show the value; Class constants the value in double quotes, or one blank.
    std::string ToString() const override {
        if constexpr (kQuoted) {
            if (!HasValue()) return " ";
            return "\"" + valuetext::Of(GetValue()) + "\"";
        } else {
            return valuetext::Of(GetValue());
        }
    }

protected:
    T Evaluate(IVariableTable*, ValueTag<T>) const override { return GetValue(); }

private:
    bool HasValue() const {
        if constexpr (std::is_same_v<T, object>) {
            return value.has_value();
        } else if constexpr (std::is_pointer_v<T> || boxing::IsShared<T>::value) {
            return GetValue() != nullptr;
        } else {
            return true;
        }
    }
};

/// Evaluates the inner source in another table.
template <class T>
class ExternValue : public ValueSource<T> {
public:
    ValuePtr<IVariableTable*> externalTable;
    ValuePtr<T> value;

    T GetValue(IVariableTable* table) const {
        IVariableTable* other = Need(externalTable).GetValue(table);
        return Need(value).GetValue(other);
    }
    std::string ToString() const override { return TextOf(value) + "@" + TextOf(externalTable); }
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("externalTable", externalTable);
        v.Field("value", value);
    }

protected:
    T Evaluate(IVariableTable* table, ValueTag<T>) const override { return GetValue(table); }
};

/// An element of an array or list; out of range or without a collection, the default of T.
template <class T>
class ElementValue : public ValueSource<T> {
public:
    ValuePtr<std::shared_ptr<std::vector<T>>> array =
        std::make_shared<ConstValue<std::shared_ptr<std::vector<T>>, true>>();
    ValuePtr<int> index = std::make_shared<ConstValue<int, false>>(0);

    T GetValue(IVariableTable* table) const {
        auto collection = Need(array).GetValue(table);
        const int i = Need(index).GetValue(table);
        if (collection && i >= 0 && static_cast<std::size_t>(i) < collection->size()) {
            return (*collection)[static_cast<std::size_t>(i)];
        }
        return T{};
    }
    std::string ToString() const override { return TextOf(array) + "[" + TextOf(index) + "]"; }
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("array", array);
        v.Field("index", index);
    }

protected:
    T Evaluate(IVariableTable* table, ValueTag<T>) const override { return GetValue(table); }
};

template <class T>
class ArrayValue : public ElementValue<T> {};
template <class T>
class ListValue : public ElementValue<T> {};

/// Evaluates the condition, then only the chosen branch.
template <class T>
class BranchOperator : public ValueSource<T> {
public:
    ValuePtr<bool> condition;
    ValuePtr<T> trueValue;
    ValuePtr<T> falseValue;

    T GetValue(IVariableTable* table) const {
        return Need(condition).GetValue(table) ? Need(trueValue).GetValue(table)
                                               : Need(falseValue).GetValue(table);
    }
    /// Keeps the ordinary object text.
    std::string ToString() const override { return "BranchOperator"; }
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("condition", condition);
        v.Field("trueValue", trueValue);
        v.Field("falseValue", falseValue);
    }

protected:
    T Evaluate(IVariableTable* table, ValueTag<T>) const override { return GetValue(table); }
};

}  // namespace valuesources

/// Sources of value types (numbers, flags, vectors, colours, enumerations).
template <class T>
struct Struct {
    using IValue = ValueSource<T>;
    using Ref = valuesources::StructRef<T>;
    using Const = valuesources::ConstValue<T, false>;
    using Extern = valuesources::ExternValue<T>;
    using ArrayValue = valuesources::ArrayValue<T>;
    using ListValue = valuesources::ListValue<T>;
    using BranchOperator = valuesources::BranchOperator<T>;
};

/// Sources of reference types (objects, tables, strings, lists, arrays); all share one body.
template <class T>
struct Class {
    using IValue = ValueSource<T>;
    using Ref = valuesources::ClassRef<T>;
    using Const = valuesources::ConstValue<T, true>;
    using Extern = valuesources::ExternValue<T>;
    using ArrayValue = valuesources::ArrayValue<T>;
    using ListValue = valuesources::ListValue<T>;
    using BranchOperator = valuesources::BranchOperator<T>;
};
