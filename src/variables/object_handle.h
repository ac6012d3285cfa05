// A pointer to an object as a boxed reference holds it: the pointer with what it takes to reach the
// object's other classes, so that a reference to an Actor reads back as a LogicUnit, a component or
// a table. Exporters and engine objects are cast through those bases (down, up and across), other
// polymorphic classes reach their bases by rethrowing the pointer.
//
// A class is boxed and read only where it is complete: boxing or reading a pointer to a class that
// is only declared does not compile. The operations and reads of a class are inline templates, one
// copy of which the linker keeps for the whole program; a unit that saw the class only declared
// would build other ones under the same names (no casts), and every unit could get those. A class
// the simulation names but never defines (a presentation class it passes along) is declared opaque
// where it is declared (FRAY_OPAQUE_HANDLE_CLASS): its handles match their exact class only, in
// every unit alike.
#pragma once

#include <type_traits>
#include <typeinfo>

#include "engine/object.h"
#include "variables/cast_cache.h"
#include "variables/variable_table.h"

namespace variables {

/// True for a class declared opaque: handled without its definition, matching its exact class only.
template <class X>
struct OpaqueHandleClass : std::false_type {};

namespace detail {

struct HandleOps {
    const std::type_info* type;  // the static type boxed; null for an opaque class
    IVariableExporter* (*exporter)(void* p);
    engine::Object* (*engineObject)(void* p);
    const void* (*identity)(void* p);  // the complete object's address
    void (*rethrow)(void* p);
};

/// The operations of X. Instantiated only where X is complete (or X is opaque), so every copy is the
/// same.
template <class X, bool Opaque = OpaqueHandleClass<X>::value>
struct HandleOpsOf {
    static_assert(sizeof(X) > 0, "a pointer is boxed or read only where its class is complete");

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

    static constexpr HandleOps kOps{&typeid(X), &Exporter, &EngineObject, &Identity, &Rethrow};
};

template <class X>
struct HandleOpsOf<X, true> {
    static constexpr HandleOps kOps{nullptr, nullptr, nullptr, nullptr, nullptr};
};

}  // namespace detail

class ObjectHandle {
public:
    ObjectHandle() = default;

    /// The handle of p as a pointer to X; an empty handle for null.
    template <class X>
    static ObjectHandle Of(X* p) {
        using Plain = std::remove_cv_t<X>;
        const detail::HandleOps& ops = detail::HandleOpsOf<Plain>::kOps;
        ObjectHandle h;
        if (p != nullptr) {
            h.ptr_ = const_cast<Plain*>(p);
            h.ops_ = &ops;
        }
        return h;
    }

    explicit operator bool() const { return ptr_ != nullptr; }
    /// The class the pointer was boxed as; null for an opaque class.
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
        using Plain = std::remove_cv_t<X>;
        const detail::HandleOps& exact = detail::HandleOpsOf<Plain>::kOps;
        if (ptr_ == nullptr) return nullptr;
        if (ops_ == &exact) return static_cast<X*>(ptr_);
        if constexpr (!OpaqueHandleClass<Plain>::value) {
            if (ops_->rethrow == nullptr) return nullptr;  // an opaque class is only itself
            if constexpr (std::is_polymorphic_v<X>) {
                if (IVariableExporter* e = ops_->exporter(ptr_)) return detail::CachedCast<X>(e);
                if (engine::Object* o = ops_->engineObject(ptr_)) return detail::CachedCast<X>(o);
            }
            try {
                ops_->rethrow(ptr_);
            } catch (X* converted) {
                return converted;
            } catch (...) {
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

/// Declares X (declared only, never defined in the simulation) opaque; at global scope, right after
/// X's declaration and before any pointer to X is boxed.
#define FRAY_OPAQUE_HANDLE_CLASS(X) \
    template <>                     \
    struct variables::OpaqueHandleClass<X> : std::true_type {}
