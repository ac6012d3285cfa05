// Shared wait instructions and two ready-made frame routines on the engine's clocks (never the logic
// tick): wait a number of seconds counted in fixed steps, and wait until a node is switched off.
#pragma once

#include "engine/component.h"
#include "engine/coroutine.h"
#include "engine/node.h"
#include "engine/ref.h"

class CoroutineExtension {
public:
    /// Resume at the next fixed step; one shared instruction.
    static const engine::WaitForFixedUpdate waitForFixedUpdate;
    /// Resume after the current frame has been rendered; one shared instruction.
    static const engine::WaitForEndOfFrame waitForEndOfFrame;

    /// Starts WaitForFixedSecondsCoroutine on `behavior`; the handle can be awaited.
    static engine::CoroutineHandle WaitForFixedSeconds(engine::Component& behavior, float seconds);
    /// Finishes in the first fixed step at which at least `seconds` of fixed-step time have passed;
    /// at once for seconds <= 0.
    static engine::Coroutine WaitForFixedSecondsCoroutine(float seconds);

    /// Starts CoWaitForDeactive on `behavior`.
    static engine::CoroutineHandle WaitForDeactive(engine::Component& behavior, engine::Node* go);
    /// Finishes once the target is not active in the hierarchy; a destroyed target counts as inactive.
    static engine::Coroutine CoWaitForDeactive(engine::Ref<engine::Node> target);
};
