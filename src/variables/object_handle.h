// A pointer to an object as a boxed reference holds it: the pointer with what it takes to reach the
// object's other classes, so that a reference to an Actor reads back as a LogicUnit, a component or
// a table. Exporters and engine objects are cast through those bases (down, up and across), other
// polymorphic classes reach their bases by rethrowing the pointer, and a class that is only declared
// where it is boxed matches its exact type only.
#pragma once

#include <type_traits>
#include <typeinfo>

#include "engine/object.h"
#include "variables/cast_cache.h"
#include "variables/variable_table.h"

namespace variables {

namespace detail {

/// Identity of a class independent of whether it is complete where it is used.
template <class X>
struct TypeKey {
    static constexpr char id = 0;
};

template <class T, class = void>
inline constexpr bool kIsComplete = false;
template <class T>
inline constexpr bool kIsComplete<T, decltype(void(sizeof(T)))> = true;

struct HandleOps {
    const void* key;             // &TypeKey<X>::id of the static type X
    const std::type_info* type;  // null for a class that is only declared where it was boxed
    IVariableExporter* (*exporter)(void* p);
    engine::Object* (*engineObject)(void* p);
    const void* (*identity)(void* p);  // the complete object's address
    void (*rethrow)(void* p);
};

template <class X>
struct HandleOpsOf {
    static IVariableExporter* Exporter(void* p) {
        if constexpr (std::is_base_of_v<IVariableExporter, X>) {
            return static_cast<X*>(p);
        } else {
            return nullptr;
        }
    }
    static engine::Object* EngineObject(void* p) {
        if constexpr (std::is_base_of_v<engine::Object, X>) {
            return static_cast<X*>(p);
        } else {
            return nullptr;
        }
    }
    static const void* Identity(void* p) {
        if constexpr (std::is_polymorphic_v<X>) {
            return dynamic_cast<const void*>(static_cast<X*>(p));
        } else {
            return p;
        }
    }
    [[noreturn]] static void Rethrow(void* p) { throw static_cast<X*>(p); }

    static constexpr HandleOps Make() {
        if constexpr (kIsComplete<X>) {
            return {&TypeKey<X>::id, &typeid(X), &Exporter, &EngineObject, &Identity, &Rethrow};
        } else {
            return {&TypeKey<X>::id, nullptr, nullptr, nullptr, nullptr, nullptr};
        }
    }
    static constexpr HandleOps kOps = Make();
};

}  // namespace detail

class ObjectHandle {
public:
    ObjectHandle() = default;

    /// The handle of p as a pointer to X; an empty handle for null.
    template <class X>
    static ObjectHandle Of(X* p) {
        using Plain = std::remove_cv_t<X>;
        ObjectHandle h;
        if (p != nullptr) {
            h.ptr_ = const_cast<Plain*>(p);
            h.ops_ = &detail::HandleOpsOf<Plain>::kOps;
        }
        return h;
    }

    explicit operator bool() const { return ptr_ != nullptr; }
    /// The class the pointer was boxed as; null when it was only declared there.
    const std::type_info* type() const { return ops_ != nullptr ? ops_->type : nullptr; }
    /// The object as a table, when it is one.
    IVariableExporter* exporter() const {
        return Has(&detail::HandleOps::exporter) ? ops_->exporter(ptr_) : nullptr;
    }
    /// The complete object's address: two handles name the same object when these are equal.
    const void* identity() const { return Has(&detail::HandleOps::identity) ? ops_->identity(ptr_) : ptr_; }

    /// The object as an X, or null when it is none or not an X.
    template <class X>
    X* As() const {
        if (ptr_ == nullptr) return nullptr;
        if (ops_->key == &detail::TypeKey<std::remove_cv_t<X>>::id) return static_cast<X*>(ptr_);
        if constexpr (detail::kIsComplete<X>) {
            if constexpr (std::is_polymorphic_v<X>) {
                if (ops_->exporter != nullptr) {
                    if (IVariableExporter* e = ops_->exporter(ptr_)) return detail::CachedCast<X>(e);
                    if (engine::Object* o = ops_->engineObject(ptr_)) return detail::CachedCast<X>(o);
                }
            }
            if (ops_->rethrow != nullptr) {
                try {
                    ops_->rethrow(ptr_);
                } catch (X* converted) {
                    return converted;
                } catch (...) {
                }
            }
        }
        return nullptr;
    }

    friend bool operator==(const ObjectHandle& a, const ObjectHandle& b) {
        return a.identity() == b.identity();
    }

private:
    template <class F>
    bool Has(F member) const {
        return ops_ != nullptr && ops_->*member != nullptr;
    }

    void* ptr_ = nullptr;
    const detail::HandleOps* ops_ = nullptr;
};

/// A boxed handle names its object (see BoxedValue::identity).
inline const void* ReferenceIdentity(const ObjectHandle& handle) noexcept {
    return handle.identity();
}

}  // namespace variables
