// A down- or cross-cast resolved once per dynamic type: accessors convert the table they are handed
// to the member's declaring type on every read, and a dynamic_cast through a deep unit hierarchy
// costs many times the read itself. The first cast from a given subobject of a given class records
// where the target lies relative to it; every later read of that class is a table probe and an add.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace variables::detail {

/// Where X lies relative to one subobject of one dynamic class: the key is the class and the
/// subobject's offset from the complete object (a class may hold the From base more than once).
struct CastEntry {
    const std::type_info* type;
    std::ptrdiff_t fromOffset;
    std::ptrdiff_t delta;  // X* minus From*, or kNotConvertible
};

inline constexpr std::ptrdiff_t kNotConvertible = PTRDIFF_MIN;

/// One open-addressed table per (From, X). Entries are immutable once published and never removed,
/// so a reader needs no lock; when the table is three-quarters full new classes are cast every time.
template <class From, class X>
struct CastCache {
    static constexpr std::size_t kSlots = 32;
    inline static std::atomic<const CastEntry*> slots[kSlots] = {};
    inline static std::atomic<std::size_t> used{0};
};

inline std::size_t CastSlot(const std::type_info* type, std::ptrdiff_t fromOffset) {
    const auto bits =
        reinterpret_cast<std::uintptr_t>(type) ^ static_cast<std::uintptr_t>(fromOffset) * 0x9E37u;
    return static_cast<std::size_t>(bits >> 4);
}

template <class X, class From>
[[gnu::noinline]] X* CastAndRemember(From* from, const std::type_info* type, std::ptrdiff_t fromOffset) {
    X* to = dynamic_cast<X*>(from);
    using Cache = CastCache<From, X>;
    if (Cache::used.load(std::memory_order_relaxed) < Cache::kSlots * 3 / 4) {
        const std::ptrdiff_t delta =
            to == nullptr ? kNotConvertible
                          : reinterpret_cast<const char*>(to) - reinterpret_cast<const char*>(from);
        auto* entry = new CastEntry{type, fromOffset, delta};
        for (std::size_t i = CastSlot(type, fromOffset), n = 0; n < Cache::kSlots; ++i, ++n) {
            const CastEntry* expected = nullptr;
            auto& slot = Cache::slots[i % Cache::kSlots];
            if (slot.compare_exchange_strong(expected, entry, std::memory_order_release)) {
                Cache::used.fetch_add(1, std::memory_order_relaxed);
                return to;
            }
            if (expected->type == type && expected->fromOffset == fromOffset) break;  // another thread won
        }
        delete entry;
    }
    return to;
}

/// dynamic_cast<X*>(from) for a non-null polymorphic from, remembered per dynamic class.
template <class X, class From>
[[gnu::always_inline]] inline X* CachedCast(From* from) {
    const std::type_info* type = &typeid(*from);
    const std::ptrdiff_t fromOffset =
        reinterpret_cast<const char*>(from) - static_cast<const char*>(dynamic_cast<const void*>(from));
    using Cache = CastCache<From, X>;
    for (std::size_t i = CastSlot(type, fromOffset), n = 0; n < Cache::kSlots; ++i, ++n) {
        const CastEntry* entry = Cache::slots[i % Cache::kSlots].load(std::memory_order_acquire);
        if (entry == nullptr) break;
        if (entry->type == type && entry->fromOffset == fromOffset) [[likely]] {
            if (entry->delta == kNotConvertible) return nullptr;
            return reinterpret_cast<X*>(
                const_cast<char*>(reinterpret_cast<const char*>(from) + entry->delta));
        }
    }
    return CastAndRemember<X>(from, type, fromOffset);
}

}  // namespace variables::detail
