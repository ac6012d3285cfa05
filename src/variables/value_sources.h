// The six kinds of value sources: Ref, Const, Extern, ArrayValue, ListValue and BranchOperator, in the
// two families Struct<T> (value types) and Class<T> (reference types).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ref.h"
#include "engine/throw.h"
#include "variables/object.h"
#include "variables/value_source.h"
#include "variables/value_text.h"
#include "variables/variable.h"
#include "variables/variable_ref.h"

namespace expressions {

/// Reads and writes a reference's fields: "identifier", "svtName" and "variable", the accessor's
/// stored class name ("__ExportVar<id>"); a variable path ("GameVT.team1Score") is also accepted.
void VisitReferenceFields(engine::FieldVisitor& v, VariableRef& ref);

template <class T>
const ValueSource<T>& Need(const ValuePtr<T>& source) {
    if (!source) engine::ThrowNullReference();
    return *source;
}

/// A value source whose evaluation is Derived's own (non-virtual) GetValue, which callers that know
/// the kind call directly.
template <class T, class Derived>
class SourceKind : public ValueSource<T> {
protected:
    T Evaluate(IVariableTable* table, ValueTag<T>) const final {
        return static_cast<const Derived*>(this)->GetValue(table);
    }
};

/// What both kinds of variable reference share: the bound accessor (and its typed view when its
/// value type is T), the authored fields and the text form. Derived supplies GetValue.
template <class T, class Derived>
class TypedVariableRef : public VariableRef, public SourceKind<T, Derived> {
public:
    /// Final, so that a read through a reference of known kind tests the binding without a call.
    const std::shared_ptr<Variable<>>& baseVariable() const final { return variable_; }
    std::type_index variableType() const override { return typeid(T); }
    static std::type_index GetVariableType() { return typeid(T); }

    std::string ToString() const override { return identifier; }
    void VisitFields(engine::FieldVisitor& v) override { VisitReferenceFields(v, *this); }

protected:
    /// The bound typed accessor's value (typed_ is not null). The member of a plain field is read in
    /// place once a read of the table's class has recorded where it lies (Variable<T>::FieldAddress).
    [[gnu::always_inline]] T ReadTyped(IVariableTable* table) const {
        Variable<T>* const typed = typed_;
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (typed->readsField()) {
                if (table != nullptr) [[likely]] {
                    if (const T* member = typed->RecordedField(table)) [[likely]]
                        return *member;
                }
                return typed->ReadAndRecord(table);
            }
        }
        return typed->GetValue(table);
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
        if (this->typed_ == nullptr) engine::ThrowNullReference();
        return this->ReadTyped(table);
    }
    /// Writes through the accessor; nothing when unbound. A plain field is written in place as it is
    /// read (ReadTyped).
    void SetValue(IVariableTable* table, T value) const {
        Variable<T>* const typed = this->typed_;
        if (typed == nullptr) return;
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (typed->writesField()) {
                if (table != nullptr) [[likely]] {
                    if (T* member = typed->RecordedField(table)) [[likely]] {
                        *member = value;
                        return;
                    }
                }
                typed->WriteAndRecord(table, std::move(value));
                return;
            }
        }
        typed->SetValue(table, std::move(value));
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

    /// An accessor of exactly T is read in place (a bound typed view implies a bound accessor);
    /// any other goes through ReadConverted.
    T GetValue(IVariableTable* table) const {
        if (this->typed_ != nullptr) [[likely]]
            return this->ReadTyped(table);
        return ReadConverted(table);
    }
    void SetValue(IVariableTable* table, const T& value) const {
        if (this->variable_) this->variable_->SetObject(table, variables::Box<T>(value));
    }

private:
    /// The value of an accessor of another type, or a null-reference failure when unbound.
    [[gnu::noinline]] T ReadConverted(IVariableTable* table) const {
        if (!this->variable_) engine::ThrowNullReference();
        if constexpr (variables::kIsObjectPointer<T>) {
            // An accessor of another class (a base, a derived class, object): its handle, unboxed.
            variables::ObjectHandle handle;
            if (this->variable_->ReadHandle(table, handle)) return handle.As<std::remove_pointer_t<T>>();
        }
        T out{};
        if (!variables::Unbox(this->variable_->GetObject(table), out)) return T{};
        return out;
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
struct ConstStorage<T, std::enable_if_t<detail::kEngineObjectPointer<T>>> {
    using type = engine::Ref<std::remove_pointer_t<T>>;
    static T Read(const type& v) { return v.get(); }
};

template <class T, bool kQuoted>
class ConstValue : public SourceKind<T, ConstValue<T, kQuoted>> {
    static_assert(detail::kPointeeComplete<T>,
                  "a constant of an object pointer is made only where its class is complete");
    using Storage = ConstStorage<T>;

public:
    typename Storage::type value = ConstDefault<T>::Make();

    ConstValue() = default;
    explicit ConstValue(T v) : value(std::move(v)) {}

    T GetValue(IVariableTable* /*table*/ = nullptr) const { return Storage::Read(value); }
    void VisitFields(engine::FieldVisitor& v) override {
        if constexpr (detail::kInlineValue<T>) {
            v.Field("value", value);
        } else if constexpr (detail::kInlineList<T>) {
            // A list of inline values is a JSON array; a missing list stays missing.
            std::optional<typename T::element_type> items;
            if (!v.reading() && value) items = *value;
            OptionalField(v, "value", items);
            if (v.reading() && items) value = std::make_shared<typename T::element_type>(std::move(*items));
        } else if constexpr (detail::kEngineObjectPointer<T>) {
            // Engine objects are stored as references ({"$ref": ...} or {"$asset": ...}).
            v.Field("value", value);
        }
    }
    static std::type_index GetVariableType() { return typeid(T); }

    /// Struct constants show the value; Class constants the value in double quotes, or one blank.
    std::string ToString() const override {
        if constexpr (kQuoted) {
            if (!HasValue()) return " ";
            return "\"" + variables::ValueText(GetValue()) + "\"";
        } else {
            return variables::ValueText(GetValue());
        }
    }

private:
    bool HasValue() const {
        if constexpr (std::is_same_v<T, variables::object>) {
            return value.has_value();
        } else if constexpr (std::is_pointer_v<T> || variables::kIsShared<T>) {
            return GetValue() != nullptr;
        } else {
            return true;
        }
    }
};

/// Evaluates the inner source in another table.
template <class T>
class ExternValue : public SourceKind<T, ExternValue<T>> {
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
};

/// An element of an array or list; out of range or without a collection, the default of T.
template <class T>
class ElementValue : public SourceKind<T, ElementValue<T>> {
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
};

template <class T>
class ArrayValue : public ElementValue<T> {};
template <class T>
class ListValue : public ElementValue<T> {};

/// Evaluates the condition, then only the chosen branch.
template <class T>
class BranchOperator : public SourceKind<T, BranchOperator<T>> {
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
};

}  // namespace expressions

namespace expressions {
/// The interface and the six kinds of one family of value sources.
template <class T, class RefKind, bool kQuotedConst>
struct SourceFamily {
    using IValue = ValueSource<T>;
    using Ref = RefKind;
    using Const = ConstValue<T, kQuotedConst>;
    using Extern = ExternValue<T>;
    using ArrayValue = expressions::ArrayValue<T>;
    using ListValue = expressions::ListValue<T>;
    using BranchOperator = expressions::BranchOperator<T>;
};
}  // namespace expressions

/// Sources of value types (numbers, flags, vectors, colours, enumerations).
template <class T>
struct Struct : expressions::SourceFamily<T, expressions::StructRef<T>, false> {};

/// Sources of reference types (objects, tables, strings, lists, arrays); all share one body.
template <class T>
struct Class : expressions::SourceFamily<T, expressions::ClassRef<T>, true> {};
