// Which per-frame hooks (FixedUpdate, Update, LateUpdate) a component class has its own body for.
// The player loop calls a phase's hook only on components whose class overrides it: a hook left
// at the base class's empty body has no work, so skipping it changes nothing.
#pragma once

#include <cstdint>
#include <type_traits>

namespace engine {

class Component;

namespace hooks {

inline constexpr std::uint8_t kFixedUpdate = 1u << 0;
inline constexpr std::uint8_t kUpdate = 1u << 1;
inline constexpr std::uint8_t kLateUpdate = 1u << 2;
inline constexpr std::uint8_t kAll = kFixedUpdate | kUpdate | kLateUpdate;

// `&T::Update` names Component::Update (type `void (Component::*)()`) exactly when no class between
// T and Component declares the hook. A hook that cannot be named (declared private or protected
// below Component, or ambiguous) counts as overridden: only a provably inherited empty body is
// skipped.
template <class T>
constexpr bool kInheritsUpdate = requires {
    requires std::is_same_v<decltype(&T::Update), void (Component::*)()>;
};
template <class T>
constexpr bool kInheritsFixedUpdate = requires {
    requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
};
template <class T>
constexpr bool kInheritsLateUpdate = requires {
    requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
};

/// The per-frame hooks class T overrides (a mask of kFixedUpdate, kUpdate, kLateUpdate).
template <class T>
constexpr std::uint8_t OverriddenBy() {
    std::uint8_t mask = 0;
    if constexpr (!kInheritsFixedUpdate<T>) mask |= kFixedUpdate;
    if constexpr (!kInheritsUpdate<T>) mask |= kUpdate;
    if constexpr (!kInheritsLateUpdate<T>) mask |= kLateUpdate;
    return mask;
}

}  // namespace hooks
}  // namespace engine
