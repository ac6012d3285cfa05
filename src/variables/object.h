// Boxed values ("object"): std::any, with one rule for pointers to polymorphic classes so that a
// reference to an Actor can be read back as a LogicUnit, a component or a table.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/object.h"
#include "variables/variable_table.h"

using object = std::any;

/// A list (or array) of authored data: a shared, growable sequence, absent when null.
template <class T>
using List = std::shared_ptr<std::vector<T>>;
template <class T>
using Array = std::shared_ptr<std::vector<T>>;

namespace boxing {

/// The box of a non-null pointer to a polymorphic class. Exporters are cast through their anchor
/// (dynamic_cast reaches every base and derived class); other classes reach their bases by rethrowing.
template <class X>
struct TypeKey {
    static constexpr char id = 0;
};

struct ObjectBox {
    void* ptr = nullptr;
    const void* key = nullptr;             // &TypeKey<X>::id of the boxed static type X
    const std::type_info* type = nullptr;  // null for a forward-declared class
    IVariableExporter* exporter = nullptr;
    engine::Object* engineObject = nullptr;  // second anchor, for engine objects that are not tables
    const void* identity = nullptr;          // most-derived address, for identity comparisons
    void (*rethrow)(void*) = nullptr;
};

template <class T>
inline constexpr bool kIsObjectPointer =
    std::is_pointer_v<T>&& std::is_class_v<std::remove_cv_t<std::remove_pointer_t<T>>>;

template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};

/// True for the types C# treats as references: a missing value passes as null.
template <class T>
inline constexpr bool kIsReferenceType =
    std::is_pointer_v<T> || IsShared<T>::value || std::is_same_v<T, std::string> || std::is_same_v<T, object>;

/// Forward-declared classes box by their exact type only.
template <class T, class = void>
struct IsComplete : std::false_type {};
template <class T>
struct IsComplete<T, decltype(void(sizeof(T)))> : std::true_type {};

template <class X>
[[noreturn]] void Rethrow(void* p) {
    throw static_cast<X*>(p);
}

template <class T>
object Box(const T& value) {
    if constexpr (std::is_same_v<T, object>) {
        return value;
    } else if constexpr (kIsObjectPointer<T>) {
        using X = std::remove_cv_t<std::remove_pointer_t<T>>;
        if (value == nullptr) return object();
        ObjectBox box;
        box.ptr = const_cast<X*>(value);
        box.key = &TypeKey<X>::id;
        box.identity = value;
        if constexpr (IsComplete<X>::value) {
            box.type = &typeid(X);
            if constexpr (std::is_polymorphic_v<X>) {
                box.identity = dynamic_cast<const void*>(value);
                box.rethrow = &Rethrow<X>;
                if constexpr (std::is_base_of_v<IVariableExporter, X>) {
                    box.exporter = const_cast<X*>(value);
                }
                if constexpr (std::is_base_of_v<engine::Object, X>) {
                    box.engineObject = const_cast<X*>(value);
                }
            }
        }
        return object(box);
    } else if constexpr (IsShared<T>::value) {
        if (!value) return object();
        return object(value);
    } else {
        return object(value);
    }
}

/// Reads a boxed value as a T; false when the box holds something that is not a T. An empty box
/// reads as the default of T and succeeds only for reference types.
template <class T>
bool Unbox(const object& box, T& out) {
    if constexpr (std::is_same_v<T, object>) {
        out = box;
        return true;
    } else {
        if (!box.has_value()) {
            out = T{};
            return kIsReferenceType<T>;
        }
        if constexpr (kIsObjectPointer<T>) {
            using X = std::remove_cv_t<std::remove_pointer_t<T>>;
            const ObjectBox* b = std::any_cast<ObjectBox>(&box);
            if (b == nullptr) {
                if (const T* raw = std::any_cast<T>(&box)) {
                    out = *raw;
                    return true;
                }
                return false;
            }
            if (b->key == &TypeKey<X>::id) {
                out = static_cast<X*>(b->ptr);
                return true;
            }
            if constexpr (IsComplete<X>::value) {
                if constexpr (std::is_polymorphic_v<X>) {
                    if (b->exporter != nullptr) {
                        out = dynamic_cast<X*>(b->exporter);
                        return out != nullptr;
                    }
                    if (b->engineObject != nullptr) {
                        out = dynamic_cast<X*>(b->engineObject);
                        return out != nullptr;
                    }
                }
                if (b->rethrow != nullptr) {
                    try {
                        b->rethrow(b->ptr);
                    } catch (X* converted) {
                        out = converted;
                        return true;
                    } catch (...) {
                    }
                }
            }
            return false;
        } else {
            if (const T* v = std::any_cast<T>(&box)) {
                out = *v;
                return true;
            }
            return false;
        }
    }
}

/// Object identity as the object operators compare it: both absent, or the same object.
bool SameObject(const object& a, const object& b);

/// Text form of a boxed value, as string formatting shows an argument.
std::string ToText(const object& value);

}  // namespace boxing
