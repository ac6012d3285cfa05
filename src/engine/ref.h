// Generation-checked handle to an engine object. Its truth test is the engine's liveness test: a
// handle to a destroyed object reads as empty, and reading through it throws instead of dangling.
#pragma once

#include <compare>
#include <cstdint>
#include <type_traits>

#include "engine/object.h"
#include "engine/throw.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object != nullptr) {
            slot_ = object->refSlot();
            generation_ = object->refGeneration();
            ptr_ = object;
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    /// The object, or nullptr once it has been destroyed.
    T* get() const { return ObjectRegistry::Lookup(slot_, generation_) != nullptr ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    /// The object it was made for, without the liveness test: only for a caller that knows by
    /// other means that the object is alive (no object freed since it was last seen alive).
    T* unchecked() const { return ptr_; }
    /// Throws NullReferenceException when the object is gone.
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }

    /// Handles compare by identity; two empty or destroyed handles are equal, as in the engine.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    void reset() { *this = Ref(); }
    /// Whether both handles were made for the same object (destroyed or not): a cache keyed by a
    /// handle stays valid exactly while this holds, even when a new object reuses the address.
    bool SameHandle(const Ref& other) const {
        return slot_ == other.slot_ && generation_ == other.generation_;
    }

private:
    T* Checked() const {
        T* object = get();
        if (object == nullptr) ThrowNullReference();
        return object;
    }
    T* ptr_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
