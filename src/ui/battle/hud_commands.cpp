#include "ui/battle/hud_commands.h"

#include "engine/camera.h"
#include "match/frame_stream.h"
#include "match/game_manager.h"
#include "match/match_driver.h"
#include "services/vector_ext.h"

namespace hud {

std::int32_t LocalPlayerId() {
    return MTLS::GameManager::instance() != nullptr ? MTLS::GameManager::playerId() : -1;
}

void SendCommand(const InputCommand& command) {
    // Without a running match there is no player to speak for and no stream to take it.
    if (MTLS::GameManager::instance() == nullptr) return;
    MTLS::FrameStream<InputCommand>::AddCommand(MTLS::GameManager::playerId(), command);
}

bool SendControlCommand(const InputCommand& command) {
    if (GameManager::disableControl()) return false;
    SendCommand(command);
    return true;
}

engine::Vector2 RotateByCameraYaw(engine::Vector2 v) {
    engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return v;
    return VectorExt::Rotate(v, camera->yaw());
}

}  // namespace hud
