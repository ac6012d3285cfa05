// A down- or cross-cast resolved once per class: accessors convert the table they are handed to the
// member's declaring type on every read, and a dynamic_cast through a deep unit hierarchy costs many
// times the read itself. The first cast from a subobject of a given class records where the target
// lies relative to it; later reads of that class find the record and add an offset.
//
// The key is the subobject's vtable pointer: under the Itanium C++ ABI (GCC and Clang on every
// platform this builds for) it identifies both the object's class and which of its From subobjects
// this is, and a vtable is never reused for another class. Other ABIs fall back to dynamic_cast.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace variables::detail {

struct CastEntry {
    const void* vtable;
    std::ptrdiff_t delta;  // X* minus From*, or kNotConvertible
};

/// No subobject lies 2 GiB away from another of the same object, and a sentinel that fits an
/// immediate operand keeps the inline test to a compare.
inline constexpr std::ptrdiff_t kNotConvertible = INT32_MIN;

/// What an unused slot holds: a record of no class (a live object's vtable is never null), so the
/// inline probe needs no test for an empty slot.
inline constexpr CastEntry kEmptySlot{nullptr, kNotConvertible};

template <std::size_t... I>
struct CastSlots {
    std::atomic<const CastEntry*> entries[sizeof...(I)] = {((void)I, &kEmptySlot)...};
    std::atomic<const CastEntry*>& operator[](std::size_t i) { return entries[i]; }
};
template <std::size_t... I>
CastSlots<I...> MakeCastSlots(std::index_sequence<I...>);

/// One cache per (From, X): an open-addressed table of every class converted so far, whose first
/// two probes a read checks inline. Entries are immutable once published and never freed, so readers
/// need no lock; once the table is three-quarters full, new classes are cast every time.
template <class From, class X>
struct CastCache {
    static constexpr std::size_t kSlots = 32;
    constinit inline static decltype(MakeCastSlots(std::make_index_sequence<kSlots>())) slots;
    inline static std::atomic<std::size_t> used{0};
};

/// The vtable pointer at the start of a polymorphic subobject, read as bytes.
inline const void* VtableOf(const void* subobject) {
    const void* vtable;
    std::memcpy(&vtable, subobject, sizeof vtable);
    return vtable;
}

/// The first slot of a class; vtables are at least 16 bytes apart.
inline std::size_t CastSlot(const void* vtable, std::size_t slots) {
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(vtable) >> 4) % slots;
}
/// The probe after slot. A read checks a class's first two probes inline: which classes share a
/// first slot depends on where the linker puts their vtables, and a second class landing on a
/// taken slot is recorded in the next one, so a pair of them reads without a call in any layout.
inline std::size_t NextSlot(std::size_t slot, std::size_t slots) {
    return (slot + 1) % slots;
}

template <class X, class From>
X* Apply(From* from, const CastEntry& entry) {
    if (entry.delta == kNotConvertible) return nullptr;
    return reinterpret_cast<X*>(reinterpret_cast<char*>(const_cast<std::remove_cv_t<From>*>(from)) +
                                entry.delta);
}

/// The probes after the first two and, for a class seen for the first time, the dynamic_cast and its
/// record.
template <class X, class From>
[[gnu::noinline]] X* CastThroughTable(From* from, const void* vtable) {
    using Cache = CastCache<From, X>;
    const std::size_t first = CastSlot(vtable, Cache::kSlots);
    for (std::size_t n = 0; n < Cache::kSlots; ++n) {
        const CastEntry* entry = Cache::slots[(first + n) % Cache::kSlots].load(std::memory_order_acquire);
        if (entry == &kEmptySlot) break;
        if (entry->vtable == vtable) return Apply<X>(from, *entry);
    }
    X* to = dynamic_cast<X*>(from);
    if (Cache::used.load(std::memory_order_relaxed) >= Cache::kSlots * 3 / 4) return to;
    const std::ptrdiff_t delta =
        to == nullptr ? kNotConvertible
                      : reinterpret_cast<const char*>(to) - reinterpret_cast<const char*>(from);
    auto* entry = new CastEntry{vtable, delta};
    for (std::size_t n = 0; n < Cache::kSlots; ++n) {
        const CastEntry* expected = &kEmptySlot;
        auto& slot = Cache::slots[(first + n) % Cache::kSlots];
        if (slot.compare_exchange_strong(expected, entry, std::memory_order_acq_rel)) {
            Cache::used.fetch_add(1, std::memory_order_relaxed);
            return to;
        }
        if (expected->vtable == vtable) break;  // another thread recorded this class first
    }
    delete entry;
    return to;
}

/// dynamic_cast<X*>(from) for a non-null polymorphic from, remembered per class.
template <class X, class From>
[[gnu::always_inline]] inline X* CachedCast(From* from) {
#if defined(__GXX_ABI_VERSION)
    using Cache = CastCache<From, X>;
    const void* vtable = VtableOf(from);
    const std::size_t slot = CastSlot(vtable, Cache::kSlots);
    const CastEntry* entry = Cache::slots[slot].load(std::memory_order_acquire);
    if (entry->vtable == vtable) [[likely]]
        return Apply<X>(from, *entry);
    entry = Cache::slots[NextSlot(slot, Cache::kSlots)].load(std::memory_order_acquire);
    if (entry->vtable == vtable) return Apply<X>(from, *entry);
    return CastThroughTable<X>(from, vtable);
#else
    return dynamic_cast<X*>(from);
#endif
}

}  // namespace variables::detail

namespace variables {

/// dynamic_cast<X*>(from) for a pointer to a polymorphic class, remembered per class (see above):
/// the same answer, also for a null from, at the cost of a load and a compare once a class has
/// been seen. For a const from, X is const as well.
template <class X, class From>
[[gnu::always_inline]] inline X* CachedDynamicCast(From* from) {
    return from != nullptr ? detail::CachedCast<X>(from) : nullptr;
}

}  // namespace variables
