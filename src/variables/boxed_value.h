// A boxed value of any copyable type, as authored data passes values it does not know the type of
// ("object"). Values up to 32 bytes (numbers, flags, vectors, quaternions, colours, texts, list
// handles and object handles) live inside the box, so boxing them on the simulation's paths never
// allocates; larger ones go to the heap.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/throw.h"

namespace variables {

class BoxedValue;

namespace detail {

/// What a box needs to know about the type it holds; one instance per type, whose address is the
/// type's identity inside the box.
struct BoxOps {
    const std::type_info* type;
    bool onHeap;
    void (*copy)(const BoxedValue& from, BoxedValue& to);
    void (*move)(BoxedValue& from, BoxedValue& to) noexcept;
    void (*destroy)(BoxedValue& box) noexcept;
    const void* (*identity)(const void* value) noexcept;
};

/// The object a held reference names (a shared sequence, an object handle), or null for values,
/// which have no identity of their own. Reference kinds add an overload found by argument lookup.
template <class T>
const void* ReferenceIdentity(const T&) noexcept {
    return nullptr;
}
template <class U>
const void* ReferenceIdentity(const std::shared_ptr<U>& p) noexcept {
    return p.get();
}

template <class T>
struct BoxOpsOf;

}  // namespace detail

class BoxedValue {
public:
    static constexpr std::size_t kInlineSize = 32;

    /// True when T is held inside the box (no allocation).
    template <class T>
    static constexpr bool kStoredInline =
        sizeof(T) <= kInlineSize && alignof(T) <= alignof(void*) && std::is_nothrow_move_constructible_v<T>;

    BoxedValue() noexcept = default;
    BoxedValue(const BoxedValue& other) {
        if (other.ops_ != nullptr) other.ops_->copy(other, *this);
    }
    BoxedValue(BoxedValue&& other) noexcept {
        if (other.ops_ != nullptr) other.ops_->move(other, *this);
    }
    /// Boxes a copy of value.
    template <class T, class D = std::decay_t<T>, class = std::enable_if_t<!std::is_same_v<D, BoxedValue>>>
    BoxedValue(T&& value) {  // NOLINT: boxing is implicit, as it is for the data it stands for
        static_assert(!std::is_same_v<D, const char*> && !std::is_same_v<D, char*>,
                      "box texts as std::string");
        Emplace<D>(std::forward<T>(value));
    }
    ~BoxedValue() { reset(); }

    BoxedValue& operator=(const BoxedValue& other) {
        if (this != &other) {
            BoxedValue copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    BoxedValue& operator=(BoxedValue&& other) noexcept {
        if (this != &other) {
            reset();
            if (other.ops_ != nullptr) other.ops_->move(other, *this);
        }
        return *this;
    }

    bool has_value() const noexcept { return ops_ != nullptr; }
    /// The held type; typeid(void) for an empty box.
    const std::type_info& type() const noexcept { return ops_ != nullptr ? *ops_->type : typeid(void); }
    /// The object the held reference names; null for an empty box and for values.
    const void* identity() const noexcept { return ops_ != nullptr ? ops_->identity(address()) : nullptr; }
    void reset() noexcept {
        if (ops_ != nullptr) {
            ops_->destroy(*this);
            ops_ = nullptr;
        }
    }

    /// The held value when it is exactly a T, else null.
    template <class T>
    const T* get_if() const noexcept {
        return ops_ == &detail::BoxOpsOf<T>::kOps ? static_cast<const T*>(address()) : nullptr;
    }
    template <class T>
    T* get_if() noexcept {
        return ops_ == &detail::BoxOpsOf<T>::kOps ? static_cast<T*>(address()) : nullptr;
    }
    /// The held value; an invalid-cast failure when the box holds something else or nothing.
    template <class T>
    const T& get() const {
        if (const T* value = get_if<T>()) return *value;
        engine::ThrowInvalidCast();
    }

private:
    template <class T>
    friend struct detail::BoxOpsOf;

    template <class T, class... Args>
    void Emplace(Args&&... args) {
        if constexpr (kStoredInline<T>) {
            ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
        } else {
            heap_ = new T(std::forward<Args>(args)...);
        }
        ops_ = &detail::BoxOpsOf<T>::kOps;
    }

    const void* address() const noexcept { return ops_->onHeap ? heap_ : static_cast<const void*>(storage_); }
    void* address() noexcept { return ops_->onHeap ? heap_ : static_cast<void*>(storage_); }

    union {
        alignas(void*) unsigned char storage_[kInlineSize];
        void* heap_;
    };
    const detail::BoxOps* ops_ = nullptr;
};

namespace detail {

template <class T>
struct BoxOpsOf {
    static void Copy(const BoxedValue& from, BoxedValue& to) {
        to.Emplace<T>(*static_cast<const T*>(from.address()));
    }
    static void Move(BoxedValue& from, BoxedValue& to) noexcept {
        if constexpr (BoxedValue::kStoredInline<T>) {
            T* value = static_cast<T*>(from.address());
            ::new (static_cast<void*>(to.storage_)) T(std::move(*value));
            value->~T();
        } else {
            to.heap_ = from.heap_;
        }
        to.ops_ = from.ops_;
        from.ops_ = nullptr;
    }
    static void Destroy(BoxedValue& box) noexcept {
        if constexpr (BoxedValue::kStoredInline<T>) {
            static_cast<T*>(box.address())->~T();
        } else {
            delete static_cast<T*>(box.heap_);
        }
    }
    static const void* Identity(const void* value) noexcept {
        return ReferenceIdentity(*static_cast<const T*>(value));
    }
    static constexpr BoxOps kOps{&typeid(T), !BoxedValue::kStoredInline<T>, &Copy, &Move, &Destroy,
                                 &Identity};
};

}  // namespace detail

}  // namespace variables
