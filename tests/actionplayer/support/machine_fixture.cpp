/*
 * Builds small state machines from specs and records what their actions do, so a test can compare
 * plain lists of strings. The builder hands out references to states and actions already moved
 * into the data it owns; tests adjust them, and Build then links, validates and gives the data
 * away. During a run, action hooks write to one shared trace, while a LogCapture collects log text
 * beside it.
 */
#include "actionplayer/support/machine_fixture.h"
#include "engine/exception.h"

namespace aptest {

std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

const BaseActionData* TraceAction::actionData() const {
    return data;
}

// The line is traced before the callback runs, so it stands even if the callback throws, and
// whatever the callback triggers is traced after it.
void TraceAction::Hook(const char* hook) {
    Trace().push_back(std::string(hook) + " " + (data ? data->actionName() : std::string("?")));
    if (data && data->onHook) data->onHook(hook, *this);
}

TraceActionData::TraceActionData(std::string name, int start, int end, bool isInstantKind, bool isEndlessKind,
                                 bool isUpdate)
    : instant(isInstantKind), endless(isEndlessKind), update(isUpdate) {
    actionData.actionName = std::move(name);
    actionData.start = start;
    actionData.end = end;
}

void TraceActionData::VisitFields(engine::FieldVisitor& v) {
    BaseActionData::VisitFields(v);
    v.Field("instant", instant);
    v.Field("endless", endless);
    v.Field("update", update);
}

std::unique_ptr<BaseAction> TraceActionData::CreateInstance() {
    auto action = BaseAction::Pop<TraceAction>();
    // The action points back at this data for its name and callback, so the data must outlive it.
    action->data = this;
    action->keepInstance = keepInstance;
    return action;
}

BoolSourcePtr BoolFn(std::function<bool()> fn) {
    return SourceFn<bool>(std::move(fn));
}
FloatSourcePtr FloatFn(std::function<float()> fn) {
    return SourceFn<float>(std::move(fn));
}
BoolSourcePtr Throwing() {
    // The return type is spelled out because a body that only throws would deduce void and not
    // convert to a bool function.
    return BoolFn([]() -> bool { throw engine::NullReferenceException(); });
}

MachineBuilder::MachineBuilder(std::string name) : m_data(std::make_unique<StateMachineData>()) {
    m_data->name = std::move(name);
}

StateData& MachineBuilder::AddState(const StateSpec& spec) {
    auto state = std::make_unique<StateData>();
    state->stateName = spec.name;
    state->frameCount = spec.frames;
    state->frameRate = spec.rate;
    state->nextType = spec.next;
    // Taken before the move; the state itself stays at its heap address, so the reference remains
    // valid.
    StateData& ref = *state;
    m_data->AddState(std::move(state));
    if (!spec.nextName.empty()) m_next.emplace_back(&ref, spec.nextName);
    return ref;
}

TraceActionData& MachineBuilder::AddAction(StateData& state, std::unique_ptr<TraceActionData> action) {
    TraceActionData& ref = *action;
    state.AddAction(std::move(action));
    return ref;
}

TraceActionData& MachineBuilder::Durational(StateData& state, const std::string& name, int start, int end,
                                            bool update) {
    return AddAction(state, std::make_unique<TraceActionData>(name, start, end, false, false, update));
}

TraceActionData& MachineBuilder::Instant(StateData& state, const std::string& name, int start) {
    // An instant action covers one frame: start 5 gives the range 5 to 6.
    return AddAction(state, std::make_unique<TraceActionData>(name, start, start + 1, true, false, false));
}

std::unique_ptr<StateMachineData> MachineBuilder::Build() {
    // Names are resolved only now, so a state may name one added after it. An unmatched name
    // leaves the link as it was, and with duplicate names the last one added wins.
    for (auto& [state, name] : m_next) {
        for (StateData* candidate : m_data->stateDatas) {
            if (candidate->stateName == name) state->nextStateData = candidate;
        }
    }
    m_data->ValidateData();
    // This empties the builder, so Build ends its use; references handed out earlier now live as
    // long as the returned data.
    return std::move(m_data);
}

LogCapture::LogCapture() {
    engine::Debug::SetStderrSink(false);
    // The listener captures this object's address, so the destructor must remove it before the
    // vectors go away.
    m_id = engine::Debug::AddListener([this](engine::LogType type, std::string_view text, std::string_view) {
        if (type == engine::LogType::Error) errors.emplace_back(text);
        if (type == engine::LogType::Warning) warnings.emplace_back(text);
        if (type == engine::LogType::Exception) exceptions.emplace_back(text);
    });
}

LogCapture::~LogCapture() {
    engine::Debug::RemoveListener(m_id);
}

}  // namespace aptest
