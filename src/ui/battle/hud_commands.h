// The HUD's only way into the simulation: input commands added to the active frame stream for the
// local player.
#pragma once

#include <cstdint>

#include "engine/vector2.h"
#include "match/input_command.h"

namespace hud {

/// The local player's id, -1 without a running match.
std::int32_t LocalPlayerId();
/// Adds the command for the local player (MTLS::GameManager::playerId) to the active stream.
void SendCommand(const InputCommand& command);
/// The same, unless control is disabled (GameManager::disableControl); true when sent.
bool SendControlCommand(const InputCommand& command);
/// `v` turned counter-clockwise by the main camera's yaw; unchanged without a main camera.
engine::Vector2 RotateByCameraYaw(engine::Vector2 v);

}  // namespace hud
