// Registration of the battle streams, and the replay stream's switch of the touch controls.
#include "engine/type_registry.h"
#include "match/game_manager.h"
#include "match/local_frame_stream.h"
#include "match/replay_frame_stream.h"

FRAY_REGISTER_TYPE(LocalFrameStream, "LocalFrameStream", "Match/LocalFrameStream");
FRAY_REGISTER_TYPE(ReplayFrameStream, "ReplayFrameStream", "Match/ReplayFrameStream");

void ReplayFrameStream::Awake() {
    MTLS::ReplayFrameStream<InputCommand>::Awake();
    GameManager::set_disableControl(true);
}
