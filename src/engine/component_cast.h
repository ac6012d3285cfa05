// A cast of a component to a class, resolved once per (class of the component, target class).
// GetComponent and its kin cast every component of a node until one fits, on every call; under
// the Itanium C++ ABI a failed dynamic_cast walks the class's bases and compares type names, many
// times the cost of the loop itself. The first cast of a given class of component records where the
// target lies relative to the component (or that it does not convert); later casts of that class
// find the record and add the offset.
//
// The key is the vtable pointer of the component's Component subobject: it names the complete
// class (and, while a base's constructor or destructor runs, that base: a key of its own), and no
// two classes share one. The record belongs to the class, never to an object, so an object freed and
// another class allocated at its address finds its own record. Other ABIs cast every time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/component.h"

namespace engine::detail {

struct ComponentCastEntry {
    const void* vtable;
    std::ptrdiff_t delta;  // T* minus Component*, or kNoComponentCast
};

inline constexpr std::ptrdiff_t kNoComponentCast = PTRDIFF_MIN;

/// One table per target class of every component class cast to it so far, open-addressed. Entries
/// are immutable once published and live as long as the program, so readers on any thread need no
/// lock; once three quarters of the slots are taken, further classes are cast every time.
template <class T>
struct ComponentCastCache {
    static constexpr std::size_t kSlots = 256;
    static constexpr std::size_t kMaxUsed = kSlots * 3 / 4;
    inline static std::atomic<const ComponentCastEntry*> slots[kSlots] = {};
    inline static std::atomic<std::size_t> used{0};
};

inline const void* ComponentVtable(const Component* c) {
    const void* vtable;
    std::memcpy(&vtable, static_cast<const void*>(c), sizeof vtable);
    return vtable;
}

inline std::size_t ComponentCastSlot(const void* vtable, std::size_t slots) {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(vtable));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) % slots;
}

template <class T>
T* ApplyComponentCast(Component* c, const ComponentCastEntry& entry) {
    if (entry.delta == kNoComponentCast) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + entry.delta);
}

/// The probes after the first and, for a class not seen yet, the dynamic_cast and its record.
template <class T>
[[gnu::noinline]] T* ComponentCastSlow(Component* c, const void* vtable) {
    using Cache = ComponentCastCache<T>;
    const std::size_t first = ComponentCastSlot(vtable, Cache::kSlots);
    for (std::size_t n = 1; n < Cache::kSlots; ++n) {
        const ComponentCastEntry* entry =
            Cache::slots[(first + n) % Cache::kSlots].load(std::memory_order_acquire);
        if (entry == nullptr) break;
        if (entry->vtable == vtable) return ApplyComponentCast<T>(c, *entry);
    }
    T* to = dynamic_cast<T*>(c);
    if (Cache::used.load(std::memory_order_relaxed) >= Cache::kMaxUsed) return to;
    const std::ptrdiff_t delta =
        to == nullptr ? kNoComponentCast : reinterpret_cast<char*>(to) - reinterpret_cast<char*>(c);
    auto* entry = new ComponentCastEntry{vtable, delta};
    for (std::size_t n = 0; n < Cache::kSlots; ++n) {
        auto& slot = Cache::slots[(first + n) % Cache::kSlots];
        const ComponentCastEntry* expected = nullptr;
        if (slot.compare_exchange_strong(expected, entry, std::memory_order_acq_rel)) {
            Cache::used.fetch_add(1, std::memory_order_relaxed);
            return to;
        }
        if (expected->vtable == vtable) break;  // another thread recorded this class first
    }
    delete entry;
    return to;
}

}  // namespace engine::detail

namespace engine {

/// dynamic_cast<T*>(c), remembered per class of component (see above): the same answer, also for a
/// null c, at the cost of a load and a compare once the class has been seen.
template <class T>
[[gnu::always_inline]] inline T* ComponentCast(Component* c) {
    static_assert(std::is_polymorphic_v<T> || std::is_base_of_v<T, Component>,
                  "a component can only be cast to a polymorphic class");
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;
    } else {
        if (c == nullptr) return nullptr;
#if defined(__GXX_ABI_VERSION)
        using Cache = detail::ComponentCastCache<T>;
        const void* vtable = detail::ComponentVtable(c);
        const detail::ComponentCastEntry* entry =
            Cache::slots[detail::ComponentCastSlot(vtable, Cache::kSlots)].load(std::memory_order_acquire);
        if (entry != nullptr && entry->vtable == vtable) [[likely]]
            return detail::ApplyComponentCast<T>(c, *entry);
        return detail::ComponentCastSlow<T>(c, vtable);
#else
        return dynamic_cast<T*>(c);
#endif
    }
}

template <class T>
[[gnu::always_inline]] inline const T* ComponentCast(const Component* c) {
    return ComponentCast<T>(const_cast<Component*>(c));
}

}  // namespace engine
