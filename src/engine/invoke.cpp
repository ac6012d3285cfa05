// Operations by name and the queue of delayed and repeating calls.
#include "engine/invoke.h"

#include <algorithm>
#include <vector>

#include "engine/component.h"
#include "engine/detail/runtime.h"
#include "engine/log.h"
#include "engine/time.h"

namespace engine {
namespace {

struct Operation {
    std::string name;
    const std::type_info* type;
    InvokeRegistry::Caller call;
};

// Built on first use, since registrars are static objects in other .cpp files and may run before
// this file's own statics.
std::vector<Operation>& Operations() {
    static std::vector<Operation> operations;
    return operations;
}

struct Pending {
    Ref<Component> owner;
    // Matched by address in CancelInvokes and HasInvokes; whether the component can still be
    // called is asked of owner instead.
    const Component* ownerKey = nullptr;
    std::string name;
    double due = 0.0;
    // Zero or less means a single call.
    double rate = 0.0;
    bool cancelled = false;
};

std::vector<Pending>& Queue() {
    static std::vector<Pending> queue;
    return queue;
}

// The exact class first, then the most recent registration that accepts the component.
const Operation* FindOperation(const Component& component, std::string_view name) {
    auto& ops = Operations();
    for (auto& op : ops)
        if (op.name == name && *op.type == typeid(component)) return &op;
    // Passing true only probes the class, without running the method. Going backwards, if Base and
    // then Derived registered the name, an object of a class below Derived gets Derived's
    // operation.
    for (auto it = ops.rbegin(); it != ops.rend(); ++it)
        if (it->name == name && it->call(const_cast<Component&>(component), true)) return &*it;
    return nullptr;
}

}  // namespace

void InvokeRegistry::Register(std::string name, const std::type_info& type, Caller call) {
    Operations().push_back({std::move(name), &type, std::move(call)});
}

bool InvokeRegistry::Call(Component& component, std::string_view name) {
    const Operation* op = FindOperation(component, name);
    return op != nullptr && op->call(component, false);
}

bool InvokeRegistry::Has(const Component& component, std::string_view name) {
    return FindOperation(component, name) != nullptr;
}

namespace detail {

// A negative delay counts as zero.
void ScheduleInvoke(Component& owner, std::string name, float delay, float rate) {
    Queue().push_back({Ref<Component>(&owner), &owner, std::move(name),
                       Time::timeAsDouble() + std::max(0.0f, delay), static_cast<double>(rate)});
}

// Entries are only marked: erasing here would shift the indexes RunDueInvokes is walking when an
// operation cancels calls.
void CancelInvokes(const Component& owner, const std::string* name) {
    for (auto& p : Queue())
        if (p.ownerKey == &owner && (name == nullptr || p.name == *name)) p.cancelled = true;
}

bool HasInvokes(const Component& owner, const std::string* name) {
    for (auto& p : Queue())
        if (!p.cancelled && p.ownerKey == &owner && p.owner && (name == nullptr || p.name == *name))
            return true;
    return false;
}

void RunDueInvokes() {
    auto& queue = Queue();
    const double now = Time::timeAsDouble();
    // Calls queued by an operation land past this count and wait for the next run, even with zero
    // delay.
    const std::size_t count = queue.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (queue[i].cancelled || queue[i].due > now) continue;
        Component* c = queue[i].owner.get();
        if (c == nullptr) {
            queue[i].cancelled = true;
            continue;
        }
        const std::string name = queue[i].name;
        // Updated before the call, so HasInvokes no longer counts a one-shot entry while it runs.
        // A repeat counts from the old due time: due 1.0, rate 0.5 and now 2.2 gives 1.5, so a
        // late entry catches up by one call per run.
        if (queue[i].rate > 0.0)
            queue[i].due += queue[i].rate;
        else
            queue[i].cancelled = true;
        try {
            InvokeRegistry::Call(*c, name);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
    std::erase_if(queue, [](const Pending& p) { return p.cancelled; });
}

void ResetInvokes() {
    Queue().clear();
}

}  // namespace detail
}  // namespace engine
