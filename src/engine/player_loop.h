// One frame of the engine, in a fixed order (docs/architecture.md):
//   pending Start -> fixed steps (FixedUpdate, fixed-step routines) -> pending Start -> Update ->
//   delayed calls -> frame routines -> LateUpdate -> render -> post-render -> end-of-frame
//   routines -> deferred destroys -> requested scene loads -> preferences flush.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

enum class PlayerLoopPhase { Render, PostRender };

class PlayerLoop {
public:
    /// Runs one frame whose real duration was `realDelta` seconds (negative counts as 0).
    static void RunFrame(float realDelta);
    /// True while RunFrame runs.
    static bool inFrame();

    /// Callback run once per frame in the given phase, in registration order.
    static std::uint64_t AddHook(PlayerLoopPhase phase, std::function<void()> hook);
    static void RemoveHook(std::uint64_t id);

    /// Unloads every scene, clears routines, delayed calls, hooks, loaded resources and clocks.
    /// For tests and for shutdown.
    static void Reset();
};

}  // namespace engine
