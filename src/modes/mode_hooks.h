// The battle rules' calls into the layers above the lockstep boundary, installed by those layers.
// Each is optional; without it the rule's own work is still done.
#pragma once

#include <cstdint>
#include <functional>

struct ModeHooks {
    /// End of the match: the best player is known (its player index); the session caches it and
    /// builds the result record.
    static inline std::function<void(std::int32_t bestPlayerId)> onBestPlayer;
    static void Clear() { onBestPlayer = nullptr; }
};
