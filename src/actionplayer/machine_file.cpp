/*
 * Checks the state machines a document builds and reports what it finds through the validation
 * context. MachineCheck works in two passes: FieldsRead keeps what each state was given, then
 * Built walks the node trees, checks where components sit and compares the validated states with
 * the kept values. ReadMachineData registers the check before it runs the engine's validator, then
 * lists the machines of the resulting trees.
 */
#include "actionplayer/machine_file.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "actionplayer/action_folder.h"
#include "actionplayer/base_action_data.h"
#include "actionplayer/registration.h"
#include "actionplayer/state_data.h"
#include "actionplayer/state_machine.h"
#include "actionplayer/tweak_actions.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/type_registry.h"

namespace ActionPlayer {

namespace {

using engine::Component;
using engine::Node;
using engine::ValidationContext;
using nlohmann::json;

// typeid on a reference to a polymorphic object gives its dynamic type, so findings name the
// concrete kind, not Component.
std::string TypeName(const Component& component) {
    return engine::TypeRegistry::NameOf(typeid(component));
}

// Takes the first match in component order, derived types included, or null. Later matches on the
// same node are left to OtherComponents.
template <class T>
T* FirstOf(const Node& node) {
    for (const auto& c : node.components())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

// The values validation normalises, as the file gave them.
struct AsAuthored {
    int frameCount = 0;
    int frameRate = 1;
    std::string name;
};

// Runs what run time runs on a machine it did not see validated (InitData of a clone): what the
// validation logs is a finding about the machine.
void ValidateAsRunTimeDoes(ValidationContext& context, StateMachineData& machine) {
    // Declared before the listener that writes to it, so it is destroyed only after the listener
    // is removed.
    std::vector<std::pair<engine::LogType, std::string>> logged;
    // The destructor removes the listener even when validation throws; otherwise the engine would
    // keep a callback holding a reference to a dead vector.
    struct Listening {
        std::uint64_t id;
        ~Listening() { engine::Debug::RemoveListener(id); }
    } listening{
        engine::Debug::AddListener([&](engine::LogType type, std::string_view text, std::string_view) {
            // The text arrives as a view, so it is copied into a string that outlasts the
            // callback.
            if (type != engine::LogType::Log) logged.emplace_back(type, text);
        })};
    machine.GatherFromNodes();
    machine.ValidateData();
    // Plain log lines were dropped on arrival, so whatever is not a warning counts as an error.
    // The findings are placed on the machine as a whole, because a logged text names no component
    // or field.
    for (const auto& [type, text] : logged)
        context.Report(type == engine::LogType::Warning ? engine::DataFault::Severity::Warning
                                                        : engine::DataFault::Severity::Error,
                       machine, "", text);
}

// The two hooks share authored_, which is keyed by component address, so they must run on the same
// object and see the same components.
class MachineCheck final : public engine::DataCheck {
public:
    // Must run before validation normalises the states: afterwards a frame count of -5 already
    // reads 0 and Validate could no longer report it.
    void FieldsRead(ValidationContext& context) override {
        for (const auto& root : context.roots()) Remember(*root);
    }

    void Built(ValidationContext& context) override {
        for (const auto& root : context.roots()) FindMachines(context, *root);
    }

private:
    // Visits every node, inactive ones and those outside machines included. Surplus entries do no
    // harm, since Validate looks up only the states of a machine.
    void Remember(const Node& node) {
        for (const auto& c : node.components())
            if (auto* state = dynamic_cast<StateData*>(c.get()))
                // A state without a name of its own goes by its node's (GatherFromNodes).
                authored_[state] = {state->frameCount, state->frameRate,
                                    state->stateName.empty() ? node.name() : state->stateName};
        for (const auto& child : node.children()) Remember(*child);
    }

    // Outside machines only machine roots matter: the other components are the engine's.
    void FindMachines(ValidationContext& context, const Node& node) {
        // The search ends at the first machine on a path; everything below it belongs to that
        // machine's checks.
        if (auto* machine = FirstOf<StateMachineData>(node)) {
            CheckMachine(context, *machine);
            return;
        }
        for (const auto& child : node.children()) FindMachines(context, *child);
    }

    void CheckMachine(ValidationContext& context, StateMachineData& machine) {
        const Node& node = machine.node();
        OtherComponents(context, node, machine);
        for (const auto& child : node.children()) States(context, *child);
        // A machine of this file was validated by its OnValidate; one a template instance brought is
        // validated again when it first runs, from its own nodes.
        if (context.DataOf(machine) == nullptr) ValidateAsRunTimeDoes(context, machine);
        // Comes last because it reads the machine's gathered states, which ValidateAsRunTimeDoes
        // may just have rebuilt.
        Validate(context, machine);
    }

    // Components on a machine's or a state's node besides its own: a second machine or state.
    void OtherComponents(ValidationContext& context, const Node& node, const Component& own) {
        for (const auto& c : node.components()) {
            // Compared by address, not type, so of two StateData on one node the first is the
            // state and the second is reported.
            if (c.get() == &own) continue;
            if (dynamic_cast<StateMachineData*>(c.get()) != nullptr ||
                dynamic_cast<StateData*>(c.get()) != nullptr)
                context.Error(*c, "", "a " + TypeName(*c) + " cannot sit on this node");
        }
    }

    // Below a machine root: every active node with a StateData is a state.
    void States(ValidationContext& context, const Node& node) {
        // One warning stands for the whole subtree, as nothing below an inactive node is visited.
        if (!node.activeSelf()) {
            context.Warning(node, "", "inactive node skipped by validation");
            return;
        }
        // A state ends the search for states on this path. Its children are checked as actions,
        // where another StateData is an error.
        if (auto* state = FirstOf<StateData>(node)) {
            OtherComponents(context, node, *state);
            for (const auto& child : node.children()) Actions(context, *child, false);
            return;
        }
        // Without a StateData the node only groups others, so the search for states goes on below
        // it, to any depth.
        for (const auto& c : node.components())
            if (dynamic_cast<BaseActionData*>(c.get()) != nullptr)
                context.Warning(*c, "", "action data outside a state is ignored");
        for (const auto& child : node.children()) States(context, *child);
    }

    // Below a state: action data, possibly grouped under folder nodes.
    void Actions(ValidationContext& context, const Node& node, bool inFolder) {
        if (!node.activeSelf()) {
            context.Warning(node, "", "inactive node skipped by validation");
            return;
        }
        // Set over all components before the children are visited, so component order does not
        // matter. The flag is passed on below plain nodes too: a folder two levels under another
        // folder still gets the warning.
        bool folder = false;
        for (const auto& c : node.components()) {
            if (dynamic_cast<ActionFolder*>(c.get()) != nullptr) {
                if (inFolder)
                    context.Warning(*c, "", "folder inside a folder: its actions join the outer folder");
                folder = true;
            } else if (dynamic_cast<StateData*>(c.get()) != nullptr ||
                       dynamic_cast<StateMachineData*>(c.get()) != nullptr) {
                context.Error(*c, "", "a " + TypeName(*c) + " cannot sit below a state");
            } else if (dynamic_cast<BaseActionData*>(c.get()) == nullptr) {
                context.Error(*c, "$type", "type '" + TypeName(*c) + "' is not an action kind");
            }
        }
        for (const auto& child : node.children()) Actions(context, *child, inFolder || folder);
    }

    void Validate(ValidationContext& context, StateMachineData& machine) {
        if (machine.stateDatas.empty()) context.Warning(machine, "", "the machine has no states");
        // Keeps the first state of each name, since emplace does not overwrite: of three states
        // named "Run" the second and the third are both reported.
        std::map<std::string, const StateData*, std::less<>> names;
        for (StateData* s : machine.stateDatas) {
            if (s == nullptr) continue;
            auto found = authored_.find(s);
            // A state that FieldsRead did not see is compared with its own current values, so it
            // never counts as trimmed.
            const AsAuthored was = found != authored_.end()
                                       ? found->second
                                       : AsAuthored{s->frameCount, s->frameRate, s->stateName};
            // Tests the kept value: for an authored -5 the state itself holds 0 by now.
            if (was.frameCount < 0) context.Warning(*s, "frameCount", "negative frame count taken as 0");
            if (was.frameRate < 1) context.Warning(*s, "frameRate", "frame rate below 1 taken as 1");
            if (s->stateName.empty()) context.Error(*s, "stateName", "state without a name");
            // " Run " becoming "Run" is a warning. A name that ends up empty has already been
            // reported as an error, so it gets no second finding here.
            if (s->stateName != was.name && !s->stateName.empty())
                context.Warning(*s, "stateName", "state name trimmed to '" + s->stateName + "'");
            if (s->stateName == StateMachine::STOP_STATE)
                context.Warning(*s, "stateName",
                                "\"(STOP)\" names the stop request; a transit to it stops the machine");
            if (auto [it, inserted] = names.emplace(s->stateName, s); !inserted && !s->stateName.empty())
                context.Warning(*s, "stateName",
                                "state name '" + s->stateName + "' is used twice; this later state owns it");
            const StateData* next = s->nextStateData.get();
            if (s->nextType == NextType::ToState && next == nullptr)
                context.Warning(*s, "nextStateData",
                                "ToState without nextStateData: the default state follows");
            // Checked whatever nextType says, so a reference to another machine's state is an
            // error even where ToState is not selected.
            if (next != nullptr && next->stateMachineData != &machine)
                context.Error(*s, "nextStateData", "next state belongs to another machine");
            CheckActions(context, *s);
            CheckPrecomputed(context, *s);
        }
    }

    void CheckActions(ValidationContext& context, const StateData& state) {
        for (const BaseActionData* action : state.actionDatas) {
            if (action == nullptr) continue;
            // Frames count from 0: with frameCount 10, start 9 still runs and start 10 is
            // reported. Endless states are exempt because they go on past their frame count.
            if (action->actionData.start >= state.frameCount && state.nextType != NextType::Endless)
                context.Warning(*action, "actionData/start",
                                "starts at frame " + std::to_string(action->actionData.start) +
                                    ", after the state's last frame: it never runs");
            if (const auto* tweak = dynamic_cast<const TweakSpeedActionData*>(action); tweak && !tweak->speed)
                context.Error(*action, "speed", "no speed source");
            if (const auto* tweak = dynamic_cast<const TweakDurationActionData*>(action);
                tweak && !tweak->tweakDuration)
                context.Error(*action, "tweakDuration", "no duration source");
        }
    }

    // A file may carry the computed tables; they must agree with what validation computes.
    void CheckPrecomputed(ValidationContext& context, const StateData& state) {
        // Null means the state has no JSON of its own in this file, as with one brought by a
        // template instance, so there is nothing to compare.
        const json* component = context.DataOf(state);
        if (component == nullptr) return;
        // An absent table is accepted; one that is present must match in full, including the order
        // of its entries.
        auto check = [&](const char* name, const json& expected) {
            if (auto it = component->find(name); it != component->end() && *it != expected)
                context.Error(state, name, std::string("precomputed ") + name + " disagrees with the data");
        };
        // Writes each keyframe as a pair of type and action index, so type 1 of action 3 becomes
        // [1, 3]. The frame is left out, being 0 throughout these tables. Starting from
        // json::array() makes a frame without keyframes [] rather than null.
        auto tables = [](const std::vector<std::vector<ActionKeyframe>>& collection) {
            json out = json::array();
            for (const auto& frame : collection) {
                json keys = json::array();
                for (const auto& k : frame) keys.push_back({static_cast<int>(k.type), k.index});
                out.push_back(keys);
            }
            return out;
        };
        check("keyframeCollection", tables(state.keyframeCollection));
        check("keyframeCollectionIndex", json(state.keyframeCollectionIndex));
        check("exitCollection", tables(state.exitCollection));
        check("exitCollectionIndex", json(state.exitCollectionIndex));
    }

    std::map<const StateData*, AsAuthored> authored_;
};

constexpr const char* kCheckName = "ActionPlayer.machines";

bool AddCheck() {
    // A state may carry its tables precomputed; the check compares them (CheckPrecomputed).
    engine::DeclareComputedFields("ActionPlayer.StateData", {"keyframeCollection", "keyframeCollectionIndex",
                                                             "exitCollection", "exitCollectionIndex"});
    // Registers a factory instead of an object, so each MachineCheck made starts with an empty
    // authored_ and holds no addresses from an earlier document.
    return engine::RegisterDataCheck(kCheckName, [] { return std::make_unique<MachineCheck>(); });
}

// Initialising this constant registers the check at program start without a call. A linker may
// drop an object file of a static library that nothing refers to, which is why
// RegisterMachineChecks also calls AddCheck.
const bool kAddedWhenLinked = AddCheck();

// Lists a node's machines before those of its children, which gives file order. Unlike
// FindMachines it does not stop at a machine, so nested ones and a second one on the same node are
// listed too.
void CollectMachines(const Node& node, std::vector<StateMachineData*>& out) {
    for (const auto& c : node.components())
        if (auto* machine = dynamic_cast<StateMachineData*>(c.get())) out.push_back(machine);
    for (const auto& child : node.children()) CollectMachines(*child, out);
}

}  // namespace

void RegisterMachineChecks() {
    RegisterActionPlayerTypes();
    (void)kAddedWhenLinked;
    AddCheck();
}

MachineFile ReadMachineData(const nlohmann::json& document, const std::string& file) {
    RegisterMachineChecks();
    MachineFile out;
    out.report = engine::ValidateDocument(document, file, &out.data);
    // The pointers lead into the trees held by out.data and are valid only as long as those are.
    // Machines are listed even when the report has errors, so callers need to look at ok() first.
    for (const auto& root : out.data.roots) CollectMachines(*root, out.machines);
    return out;
}

}  // namespace ActionPlayer
