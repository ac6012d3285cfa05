/*
 * Forwards a component's requests to the engine's runtime after checking what can be checked
 * locally. Enabling goes to Lifecycle, while routines and delayed calls go to the detail functions
 * with the component as their owner. Requests that cannot be met are logged and dropped rather
 * than thrown.
 */
#include "engine/component.h"

#include "engine/detail/runtime.h"
#include "engine/invoke.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/text_escape.h"
#include "engine/type_registry.h"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

Transform& Component::transform() const {
    return node_->transform();
}

void Component::set_enabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Without a node, or while the lifecycle is suspended, just the flag changes and no enable or
    // disable step runs from here.
    if (node_ == nullptr || Lifecycle::suspendDepth > 0) return;
    if (value)
        Lifecycle::EnableComponent(*this);
    else
        Lifecycle::DisableComponent(*this);
}

CoroutineHandle Component::StartCoroutine(Coroutine routine) {
    if (node_ == nullptr || !node_->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the node '" + EscapeControlBytes(node_name()) +
                        "' is inactive");
        return {};
    }
    return detail::StartRoutine(*this, std::move(routine));
}

void Component::StopCoroutine(const CoroutineHandle& handle) {
    detail::StopRoutine(handle.id());
}
void Component::StopAllCoroutines() {
    detail::StopRoutinesOf(*this);
}

void Component::Invoke(std::string_view name, float delay) {
    // A repeat rate of zero makes this a single call.
    InvokeRepeating(name, delay, 0.0f);
}

void Component::InvokeRepeating(std::string_view name, float delay, float repeatRate) {
    // The name is checked when scheduling, so an unknown one is reported at once and nothing is
    // queued.
    if (!InvokeRegistry::Has(*this, name)) {
        Debug::LogError("Trying to Invoke method: " + ClassName() + "." + EscapeControlBytes(name) +
                        " couldn't be called.");
        return;
    }
    detail::ScheduleInvoke(*this, std::string(name), delay, repeatRate);
}

void Component::CancelInvoke() {
    // A null name covers all of this component's pending calls; the overload below passes one
    // name.
    detail::CancelInvokes(*this, nullptr);
}
void Component::CancelInvoke(std::string_view name) {
    const std::string n(name);
    detail::CancelInvokes(*this, &n);
}
bool Component::IsInvoking() const {
    return detail::HasInvokes(*this, nullptr);
}
bool Component::IsInvoking(std::string_view name) const {
    const std::string n(name);
    return detail::HasInvokes(*this, &n);
}

std::string Component::ClassName() const {
    return TypeRegistry::NameOf(*this);
}

std::string Component::node_name() const {
    // Gives an empty name before attachment, so StartCoroutine can still build its error message.
    return node_ != nullptr ? node_->name() : std::string();
}

}  // namespace engine
