/*
 * Implements two waits that test their condition once per fixed step.
 */
#include "services/coroutine_extension.h"

#include "engine/time.h"

const engine::WaitForFixedUpdate CoroutineExtension::waitForFixedUpdate{};
const engine::WaitForEndOfFrame CoroutineExtension::waitForEndOfFrame{};

engine::CoroutineHandle CoroutineExtension::WaitForFixedSeconds(engine::Component& behavior, float seconds) {
    return behavior.StartCoroutine(WaitForFixedSecondsCoroutine(seconds));
}

engine::Coroutine CoroutineExtension::WaitForFixedSecondsCoroutine(float seconds) {
    // With steps of 0.02 and seconds 0.05, the elapsed time reads 0.02, 0.04, 0.06, so it ends on
    // the third step.
    const float start = engine::Time::fixedTime();
    while (seconds > engine::Time::fixedTime() - start) co_await waitForFixedUpdate;
}

engine::CoroutineHandle CoroutineExtension::WaitForDeactive(engine::Component& behavior, engine::Node* go) {
    return behavior.StartCoroutine(CoWaitForDeactive(go));
}

// The reference is taken by value so that it lives in the coroutine's frame across suspensions.
engine::Coroutine CoroutineExtension::CoWaitForDeactive(engine::Ref<engine::Node> target) {
    while (target && target->activeInHierarchy()) co_await waitForFixedUpdate;
}
