/*
 * Runs an authored event list and writes formatted log lines, each as an instant task. An event
 * first calls named operations on components through the invoke registry, then the listeners added
 * by code, working on copies of both lists. The log task boxes each referenced variable as a
 * format argument and picks, by argument count, a formatter from a table built at compile time.
 */
#include "actionplayer/tasks/log_event_tasks.h"

#include <array>
#include <cstdint>
#include <utility>

#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/invoke.h"
#include "engine/log.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "variables/value_text.h"

namespace ActionPlayer {

// --- EngineEvent ---

void EngineEvent::PersistentCall::VisitFields(engine::FieldVisitor& v) {
    v.Field("target", target);
    v.Field("method", method);
}

void EngineEvent::AddListener(Delegate<void()> listener) {
    m_listeners.push_back(std::move(listener));
}

void EngineEvent::RemoveListener(const Delegate<void()>& listener) {
    // Searches from the back, so of equal listeners the one added last goes and the others stay.
    // With no match the list is unchanged.
    for (auto it = m_listeners.rbegin(); it != m_listeners.rend(); ++it) {
        if (*it == listener) {
            // base() of a reverse iterator points one element past the one it refers to, hence the
            // std::next. For [a, b, a] and listener a, the match is index 2 and the erased
            // iterator is index 2 too, leaving [a, b].
            m_listeners.erase(std::next(it).base());
            return;
        }
    }
}

void EngineEvent::Invoke() const {
    // Snapshots: a listener may change either list, or release the task that owns this one.
    const std::vector<PersistentCall> calls = persistentCalls;
    const std::vector<Delegate<void()>> listeners = m_listeners;
    for (const PersistentCall& call : calls) {
        // Looked up at its turn, not when the snapshot is made, so a target that an earlier call
        // of this pass destroyed is skipped as well.
        engine::Component* target = call.target.get();
        if (target == nullptr) continue;
        if (!engine::InvokeRegistry::Call(*target, call.method))
            engine::Debug::LogError("EngineEvent: " + target->ClassName() + " has no operation '" +
                                    call.method + "'");
    }
    for (const auto& listener : listeners) listener();
}

// Only the persistent calls are visited; listeners added at run time are not part of the authored
// fields.
void EngineEvent::VisitFields(engine::FieldVisitor& v) {
    v.Field("persistentCalls", persistentCalls);
}

void EngineEventTask::Do(IVariableTable* /*variableTable*/) {
    engineEvent.Invoke();
}

void EngineEventTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("engineEvent", engineEvent);
}

// --- DebugLogTask ---

namespace {

// A boxed value as a format argument: numbers, flags, texts and vectors keep their kind (so a
// format item like {0:F2} applies), anything else is its text; an empty box is the empty text.
engine::FormatArg ArgOf(const variables::object& value) {
    if (const auto* v = value.get_if<bool>()) return engine::FormatArg(*v);
    if (const auto* v = value.get_if<std::int32_t>()) return engine::FormatArg(*v);
    if (const auto* v = value.get_if<std::int64_t>()) return engine::FormatArg(*v);
    if (const auto* v = value.get_if<float>()) return engine::FormatArg(*v);
    if (const auto* v = value.get_if<double>()) return engine::FormatArg(*v);
    if (const auto* v = value.get_if<std::string>()) return engine::FormatArg(*v);
    if (const auto* v = value.get_if<engine::Vector2>()) return engine::FormatArg(*v);
    if (const auto* v = value.get_if<engine::Vector3>()) return engine::FormatArg(*v);
    return engine::FormatArg(variables::ObjectText(value));
}

// A braced list needs its length at compile time, so the index pack spells it out: for 0, 1, 2 it
// becomes {args[0], args[1], args[2]}. The indexing is unchecked, so args must hold at least that
// many elements.
template <std::size_t... I>
std::string FormatWith(std::string_view format, const std::vector<engine::FormatArg>& args,
                       std::index_sequence<I...>) {
    return engine::FormatList(format, {args[I]...});
}

using Formatter = std::string (*)(std::string_view, const std::vector<engine::FormatArg>&);

template <std::size_t N>
std::string FormatN(std::string_view format, const std::vector<engine::FormatArg>& args) {
    return FormatWith(format, args, std::make_index_sequence<N>{});
}

// Entry i is FormatN<i>, which lets a run-time count select a compile-time one by plain indexing.
template <std::size_t... N>
constexpr std::array<Formatter, sizeof...(N)> MakeFormatters(std::index_sequence<N...>) {
    return {&FormatN<N>...};
}

// The format call for each argument count, 0 to kMaxVariables.
constexpr auto kFormatters = MakeFormatters(std::make_index_sequence<DebugLogTask::kMaxVariables + 1>{});

}  // namespace

void DebugLogTask::Do(IVariableTable* variableTable) {
    // Without variables the content skips the formatter, so braces in it are written as they stand
    // and cannot cause a format failure.
    if (variables.empty()) {
        engine::Debug::Log(content);
        return;
    }
    // Keeps the table index below in range: 16 variables use the last of the 17 entries, 17 throw
    // before any variable is read.
    if (variables.size() > kMaxVariables)
        throw engine::FormatException("Debug/Log takes at most " + std::to_string(kMaxVariables) +
                                      " variables");
    std::vector<engine::FormatArg> args;
    args.reserve(variables.size());
    for (const auto& ref : variables) args.push_back(ArgOf(ref.GetObject(variableTable)));
    engine::Debug::Log(kFormatters[args.size()](content, args));
}

void DebugLogTask::VisitFields(engine::FieldVisitor& v) {
    v.Field("content", content);
    v.Field("variables", variables);
}

}  // namespace ActionPlayer
