// The registered names of the presentation library's authored classes and accessors.
#pragma once

namespace ActionPlayer {

/// Stored class name of the "animatorRuntime" accessor.
inline constexpr const char* kAnimatorRuntimeVariable = "ActionPlayer.IAnimatorRuntimeScriptVariable";

/// Registers the components, action data and value-source kinds of this library with the type
/// registry, and the "animatorRuntime" accessor with the variable catalog, once. Runs when the
/// library is linked and before any default animator-runtime reference is made.
void RegisterPresentationTypes();

}  // namespace ActionPlayer
