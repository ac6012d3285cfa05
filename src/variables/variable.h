// Accessors: one class per exported member, reading and writing that member on the table it is handed.
// Variable<> is the untyped base (boxed reads and writes), Variable<T> the typed one.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "engine/throw.h"
#include "variables/cast_cache.h"
#include "variables/object.h"
#include "variables/type_name.h"
#include "variables/variable_table.h"

enum class VariableAccessType : std::int32_t { Normal = 0, Singleton = 1, Static = 2 };

/// Descriptor carried by every accessor class.
struct VariableInfo {
    std::string variableName;
    std::type_index variableType;
    std::type_index variableTableType;
    VariableAccessType accessType = VariableAccessType::Normal;
};

template <class T = void>
class Variable;

template <>
class Variable<void> {
public:
    virtual ~Variable() = default;

    /// Full table type name, ".", member name.
    virtual std::string ToString() const;
    virtual void SetObject(IVariableTable* instance, const variables::object& value) = 0;
    virtual variables::object GetObject(IVariableTable* instance) const = 0;
    virtual std::type_index variableType() const = 0;
    /// Member name; every concrete accessor overrides it.
    virtual std::string variableName() const;
    /// Declaring table type; every concrete accessor overrides it.
    virtual std::type_index variableTableType() const;

    /// The value as an object handle, without boxing, for accessors of objects; false for the
    /// accessors of other values, which are read through GetObject.
    virtual bool ReadHandle(IVariableTable* /*instance*/, variables::ObjectHandle& /*out*/) const {
        return false;
    }

    std::string variableTableName() const { return variables::SimpleName(variableTableType()); }
    /// Simple name of the accessor's own class.
    std::string className() const { return variables::SimpleName(typeid(*this)); }
};

namespace variables::detail {

/// Where a plain data member lies from the table handed to its accessor, one record per table
/// class (keyed by vtable as in the cast cache: the class and the subobject fix the offset). Records
/// are immutable once published and freed with the accessor. A copy starts empty.
class FieldRecords {
public:
    static constexpr std::size_t kSlots = 16;

    FieldRecords() {
        for (auto& slot : slots_) slot.store(&kEmptySlot, std::memory_order_relaxed);
    }
    FieldRecords(const FieldRecords&) : FieldRecords() {}
    FieldRecords& operator=(const FieldRecords&) { return *this; }
    ~FieldRecords() {
        for (auto& slot : slots_) {
            const CastEntry* entry = slot.load(std::memory_order_relaxed);
            if (entry != &kEmptySlot) delete entry;
        }
    }

    /// The member inside table when one of the first two probes holds a record of table's class
    /// (see NextSlot); else null.
    [[gnu::always_inline]] void* Find(IVariableTable* table) const {
        const void* vtable = VtableOf(table);
        const std::size_t slot = CastSlot(vtable, kSlots);
        const CastEntry* entry = slots_[slot].load(std::memory_order_acquire);
        if (entry->vtable != vtable) [[unlikely]] {
            entry = slots_[NextSlot(slot, kSlots)].load(std::memory_order_acquire);
            if (entry->vtable != vtable) return nullptr;
        }
        return reinterpret_cast<char*>(table) + entry->delta;
    }
    /// The same, searching the probes after the first two.
    void* FindAfterInline(IVariableTable* table) const {
        const void* vtable = VtableOf(table);
        const std::size_t first = CastSlot(vtable, kSlots);
        for (std::size_t n = 1; n < kSlots; ++n) {
            const CastEntry* entry = slots_[(first + n) % kSlots].load(std::memory_order_acquire);
            if (entry == &kEmptySlot) break;
            if (entry->vtable == vtable) return reinterpret_cast<char*>(table) + entry->delta;
        }
        return nullptr;
    }
    bool full() const { return used_.load(std::memory_order_relaxed) >= kSlots * 3 / 4; }
    /// Records that member lies in table (both of one object) unless a record of its class exists.
    void Record(IVariableTable* table, const void* member) {
        const void* vtable = VtableOf(table);
        const std::size_t first = CastSlot(vtable, kSlots);
        auto* entry = new CastEntry{
            vtable, reinterpret_cast<const char*>(member) - reinterpret_cast<const char*>(table)};
        for (std::size_t n = 0; n < kSlots; ++n) {
            const CastEntry* expected = &kEmptySlot;
            auto& slot = slots_[(first + n) % kSlots];
            if (slot.compare_exchange_strong(expected, entry, std::memory_order_acq_rel)) {
                used_.fetch_add(1, std::memory_order_relaxed);
                return;
            }
            if (expected->vtable == vtable) break;  // another thread recorded this class first
        }
        delete entry;
    }

private:
    std::atomic<const CastEntry*> slots_[kSlots];
    std::atomic<std::size_t> used_{0};
};

/// The member a pointer to member names in x, when it is a data member of exactly type V; else null.
template <class V, class M, class B, class X>
V* FieldOf(M B::*member, X* x) {
    if constexpr (std::is_same_v<M, V> && std::is_trivially_copyable_v<V>)
        return &(x->*member);
    else
        return nullptr;
}
/// Anything else (a static member): no record.
template <class V, class P, class X>
V* FieldOf(P, X*) {
    return nullptr;
}

/// Whether P, the type of &Class::member, is a pointer to a data member of exactly type V.
template <class V, class P>
inline constexpr bool kPlainField = false;
template <class V, class B>
inline constexpr bool kPlainField<V, V B::*> = std::is_trivially_copyable_v<V>;

}  // namespace variables::detail

template <class T>
class Variable : public Variable<void> {
public:
    using ValueType = T;

    /// Whether the reads (writes) of this accessor are plain reads (assignments) of the data member
    /// FieldAddress names. Only generated accessors of instance fields say so.
    bool readsField() const { return readsField_; }
    bool writesField() const { return writesField_; }

    /// The member of table this accessor reads and writes, for an accessor of a plain data member
    /// of exactly T; null otherwise. A table that is no table of the member's class fails as a read.
    virtual T* FieldAddress(IVariableTable* /*table*/) const { return nullptr; }

    /// The member inside table, found by the record of table's class (see FieldRecords); null when
    /// there is none in the first two probes. Meant for non-null tables.
    [[gnu::always_inline]] T* RecordedField(IVariableTable* table) const {
        return static_cast<T*>(fieldRecords_.Find(table));
    }
    /// A read that the inline probes did not answer: a later probe's record, else GetValue and a
    /// record of where the member lies for the next read of table's class.
    [[gnu::noinline]] T ReadAndRecord(IVariableTable* table) const {
        if (table != nullptr) {
            if (const T* member = static_cast<const T*>(fieldRecords_.FindAfterInline(table))) return *member;
        }
        T value = GetValue(table);
        RecordField(table);
        return value;
    }
    /// The same for a write.
    [[gnu::noinline]] void WriteAndRecord(IVariableTable* table, T value) {
        if (table != nullptr) {
            if (T* member = static_cast<T*>(fieldRecords_.FindAfterInline(table))) {
                *member = std::move(value);
                return;
            }
        }
        SetValue(table, std::move(value));
        RecordField(table);
    }

    /// Unboxes and writes. A missing value type is a null-reference failure; another type an
    /// invalid-cast failure; a missing reference type passes as null.
    void SetObject(IVariableTable* instance, const variables::object& value) override {
        if (!value.has_value() && !variables::kIsReferenceType<T>) engine::ThrowNullReference();
        T unboxed{};
        if (!variables::Unbox(value, unboxed)) engine::ThrowInvalidCast();
        SetValue(instance, std::move(unboxed));
    }
    variables::object GetObject(IVariableTable* instance) const override {
        return variables::Box<T>(GetValue(instance));
    }
    std::type_index variableType() const override { return typeid(T); }
    bool ReadHandle(IVariableTable* instance, variables::ObjectHandle& out) const override {
        if constexpr (variables::kIsObjectPointer<T>) {
            out = variables::ObjectHandle::Of(GetValue(instance));
            return true;
        } else if constexpr (std::is_same_v<T, variables::object>) {
            const variables::object value = GetValue(instance);
            if (!value.has_value()) {
                out = {};
                return true;
            }
            if (const auto* handle = value.get_if<variables::ObjectHandle>()) {
                out = *handle;
                return true;
            }
            return false;
        } else {
            return Variable<void>::ReadHandle(instance, out);
        }
    }

    /// Read-only accessors keep this no-op.
    virtual void SetValue(IVariableTable* /*instance*/, T /*value*/) {}
    /// Write-only accessors keep this default.
    virtual T GetValue(IVariableTable* /*instance*/) const { return T{}; }

protected:
    /// Set by a generated accessor of an instance field whose member FieldAddress names: plain
    /// when the member is of exactly T (kPlainField), reads and writes as the accessor makes them.
    void UseFieldRecords(bool plain, bool reads, bool writes) {
        readsField_ = plain && reads;
        writesField_ = plain && writes;
    }

private:
    // After a read or write has succeeded on table, so the member's class holds it.
    void RecordField(IVariableTable* table) const {
        if (table == nullptr || fieldRecords_.full()) return;
        if (const T* member = FieldAddress(table)) fieldRecords_.Record(table, member);
    }

    bool readsField_ = false;
    bool writesField_ = false;
    mutable variables::detail::FieldRecords fieldRecords_;
};

namespace variables {

namespace detail {
/// The failure of an access without a fitting table or instance, out of the read's way.
[[noreturn, gnu::cold, gnu::noinline]] void ThrowNoTable();
}  // namespace detail

/// The table as the declaring type X, or a null-reference failure when it is absent or not an X.
/// The conversion is made once per table class and then found in the cast cache, which keeps a
/// read within a small factor of a virtual call at any depth below X.
template <class X>
[[gnu::always_inline]] inline X* As(IVariableTable* table) {
    if (table != nullptr) [[likely]] {
        if (X* x = detail::CachedCast<X>(table)) [[likely]]
            return x;
    }
    detail::ThrowNoTable();
}

/// A singleton's current instance as the declaring type X, or a null-reference failure.
template <class X, class Instance>
[[gnu::always_inline]] inline X* AsInstance(Instance* instance) {
    if (instance != nullptr) [[likely]] {
        if constexpr (std::is_base_of_v<X, Instance>) {
            return static_cast<X*>(instance);
        } else {
            if (X* x = detail::CachedCast<X>(instance)) [[likely]]
                return x;
        }
    }
    detail::ThrowNoTable();
}

}  // namespace variables
