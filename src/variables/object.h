// Values as authored data passes them when it does not know their type ("object"), and the rules
// that box and unbox them: pointers to classes travel as object handles, an absent reference (a
// null pointer, an absent list) as an empty box.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "variables/boxed_value.h"
#include "variables/object_handle.h"

namespace variables {

using object = BoxedValue;

/// A list (or array) of authored data: a shared, growable sequence, absent when null.
template <class T>
using List = std::shared_ptr<std::vector<T>>;
template <class T>
using Array = std::shared_ptr<std::vector<T>>;

namespace detail {
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};
}  // namespace detail

/// Pointers to classes: boxed as object handles.
template <class T>
inline constexpr bool kIsObjectPointer =
    std::is_pointer_v<T>&& std::is_class_v<std::remove_cv_t<std::remove_pointer_t<T>>>;

/// Shared sequences and other shared objects: boxed as themselves, compared by identity.
template <class T>
inline constexpr bool kIsShared = detail::IsShared<T>::value;

/// The types authored data treats as references: a missing value passes as null.
template <class T>
inline constexpr bool kIsReferenceType =
    std::is_pointer_v<T> || kIsShared<T> || std::is_same_v<T, std::string> || std::is_same_v<T, object>;

template <class T>
object Box(const T& value) {
    if constexpr (std::is_same_v<T, object>) {
        return value;
    } else if constexpr (kIsObjectPointer<T>) {
        if (value == nullptr) return object();
        return object(ObjectHandle::Of(value));
    } else if constexpr (kIsShared<T>) {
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
            if (const ObjectHandle* handle = box.get_if<ObjectHandle>()) {
                out = handle->As<std::remove_pointer_t<T>>();
                return out != nullptr;
            }
            if (const T* raw = box.get_if<T>()) {
                out = *raw;
                return true;
            }
            return false;
        } else {
            if (const T* v = box.get_if<T>()) {
                out = *v;
                return true;
            }
            return false;
        }
    }
}

/// Object identity as the object operators compare it: both absent, the same object, the same list
/// or array, or the same text (a text has no identity apart from its characters here). Boxed numbers,
/// flags and vectors are fresh boxes at every read and are never the same object.
bool SameObject(const object& a, const object& b);

}  // namespace variables
