// Registers the action player's authored classes with the engine's type registry.
#pragma once

namespace ActionPlayer {

/// Data components, action kinds, the player components and the state-time operators, under
/// "ActionPlayer.<Class>" with their menu paths. Once; also run when this library is linked.
void RegisterActionPlayerTypes();

}  // namespace ActionPlayer
