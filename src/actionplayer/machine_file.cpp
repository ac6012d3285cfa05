#include "actionplayer/machine_file.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "actionplayer/action_data_kinds.h"
#include "actionplayer/base_action_data.h"
#include "actionplayer/keyframe_tables.h"
#include "actionplayer/state_data.h"
#include "actionplayer/state_machine.h"
#include "actionplayer/tweak_actions.h"
#include "engine/log.h"

namespace ActionPlayer {

namespace {

using nlohmann::json;
using Severity = Fault::Severity;

constexpr std::string_view kMachineType = "ActionPlayer.StateMachineData";
constexpr std::string_view kStateType = "ActionPlayer.StateData";
constexpr std::string_view kFolderType = "ActionPlayer.ActionFolder";

std::string TypeOf(const json& component) {
    if (component.is_object() && component.contains("$type") && component["$type"].is_string()) {
        return component["$type"].get<std::string>();
    }
    return {};
}

bool IsActive(const json& node) {
    return !node.is_object() || !node.contains("active") || node["active"] != false;
}

const json* Children(const json& node) {
    if (!node.is_object() || !node.contains("children")) return nullptr;
    return &node["children"];
}

const json* Components(const json& node) {
    if (!node.is_object() || !node.contains("components")) return nullptr;
    return &node["components"];
}

std::string NodeName(const json& node) {
    if (node.is_object() && node.contains("name") && node["name"].is_string())
        return node["name"].get<std::string>();
    return {};
}

// The state a $ref must resolve to, with where the reference was written.
struct PendingRef {
    StateData** slot;
    long long id;
    std::string path;
};

struct StateRecord {
    StateData* state;
    std::string path;      // of its component
    std::string nodePath;  // of its node
    const json* component;
    std::vector<std::string> actionPaths;
};

class Reader {
public:
    explicit Reader(MachineFile& out) : m_out(out) {}

    void Document(const json& document) {
        if (!document.is_object()) {
            Error("", "expected an object with \"nodes\"");
            return;
        }
        if (!document.contains("nodes") || !document["nodes"].is_array()) {
            Error("", "expected an array \"nodes\"");
            return;
        }
        if (document.contains("format") && document["format"] != 1)
            Error("/format", "unsupported format (expected 1)");
        const json& nodes = document["nodes"];
        for (std::size_t i = 0; i < nodes.size(); ++i) FindMachines(nodes[i], "/nodes/" + std::to_string(i));
        if (m_out.machines.empty() && m_out.faults.empty())
            Error("/nodes", "no node carries a StateMachineData");
    }

private:
    void Error(std::string path, std::string message) {
        m_out.faults.push_back({Severity::Error, std::move(path), std::move(message)});
    }
    void Warning(std::string path, std::string message) {
        m_out.faults.push_back({Severity::Warning, std::move(path), std::move(message)});
    }

    // Walks the tree outside machines: only machine roots matter there.
    void FindMachines(const json& node, const std::string& path) {
        if (!node.is_object()) {
            Error(path, "expected a node object");
            return;
        }
        if (const json* components = Components(node); components && components->is_array()) {
            for (std::size_t c = 0; c < components->size(); ++c) {
                if (TypeOf((*components)[c]) == kMachineType) {
                    Machine(node, path, (*components)[c], path + "/components/" + std::to_string(c));
                    return;
                }
            }
        }
        if (const json* children = Children(node); children && children->is_array()) {
            for (std::size_t i = 0; i < children->size(); ++i) {
                FindMachines((*children)[i], path + "/children/" + std::to_string(i));
            }
        }
    }

    void Machine(const json& node, const std::string& nodePath, const json& component,
                 const std::string& path) {
        auto data = std::make_unique<StateMachineData>();
        data->nodeName = NodeName(node);
        m_ids.clear();
        m_refs.clear();
        m_states.clear();

        AuthoredReader reader(component, path, m_out.faults);
        data->name = data->nodeName.empty() ? data->name : data->nodeName;
        reader.Field("name", data->name);
        reader.Enum("actionLifeType", data->actionLifeType,
                    {{"OnActionEnter", ActionLifeType::OnActionEnter},
                     {"OnStateEnter", ActionLifeType::OnStateEnter},
                     {"OnStateMachineCreate", ActionLifeType::OnStateMachineCreate}});
        if (auto id = reader.Ref("defaulState"))
            m_refs.push_back({&data->defaulState, *id, reader.PathOf("defaulState")});
        const bool listed = reader.Has("stateDatas");
        const json* listedStates = listed ? &component["stateDatas"] : nullptr;
        reader.Skip("stateDatas");
        reader.ReportUnknownFields();
        OtherComponents(node, nodePath, kMachineType);

        if (const json* children = Children(node); children && children->is_array()) {
            for (std::size_t i = 0; i < children->size(); ++i) {
                States(*data, (*children)[i], nodePath + "/children/" + std::to_string(i));
            }
        }
        ResolveRefs();
        if (listedStates) ApplyStateList(*data, *listedStates, reader.PathOf("stateDatas"));
        Validate(*data, path);
        m_out.machines.push_back(std::move(data));
    }

    // Components on a data node other than its own kind: folders are allowed on action nodes only.
    void OtherComponents(const json& node, const std::string& nodePath, std::string_view own) {
        const json* components = Components(node);
        if (!components) return;
        if (!components->is_array()) {
            Error(nodePath + "/components", "expected an array");
            return;
        }
        for (std::size_t c = 0; c < components->size(); ++c) {
            const std::string type = TypeOf((*components)[c]);
            const std::string path = nodePath + "/components/" + std::to_string(c);
            if (type == own) continue;
            if (type.empty()) {
                Error(path, "expected a component with \"$type\"");
            } else if (type == kMachineType || type == kStateType) {
                Error(path, "a " + type + " cannot sit on this node");
            }
        }
    }

    // Below a machine root: every active node with a StateData is a state.
    void States(StateMachineData& data, const json& node, const std::string& nodePath) {
        if (!node.is_object()) {
            Error(nodePath, "expected a node object");
            return;
        }
        if (!IsActive(node)) {
            Warning(nodePath, "inactive node skipped by validation");
            return;
        }
        const json* components = Components(node);
        if (components && components->is_array()) {
            for (std::size_t c = 0; c < components->size(); ++c) {
                if (TypeOf((*components)[c]) != kStateType) continue;
                State(data, node, nodePath, (*components)[c], nodePath + "/components/" + std::to_string(c));
                return;
            }
        }
        OtherComponentsOutsideStates(node, nodePath);
        if (const json* children = Children(node); children && children->is_array()) {
            for (std::size_t i = 0; i < children->size(); ++i) {
                States(data, (*children)[i], nodePath + "/children/" + std::to_string(i));
            }
        }
    }

    void OtherComponentsOutsideStates(const json& node, const std::string& nodePath) {
        const json* components = Components(node);
        if (!components || !components->is_array()) return;
        for (std::size_t c = 0; c < components->size(); ++c) {
            const std::string type = TypeOf((*components)[c]);
            if (ActionDataKinds::Find(type)) {
                Warning(nodePath + "/components/" + std::to_string(c),
                        "action data outside a state is ignored");
            }
        }
    }

    void State(StateMachineData& data, const json& node, const std::string& nodePath, const json& component,
               const std::string& path) {
        auto state = std::make_unique<StateData>();
        state->nodeName = NodeName(node);
        state->stateName = state->nodeName;
        RegisterId(component, path, state.get());
        AuthoredReader reader(component, path, m_out.faults);
        reader.Field("stateName", state->stateName);
        reader.Enum("nextType", state->nextType,
                    {{"DefaultState", NextType::DefaultState},
                     {"LoopForever", NextType::LoopForever},
                     {"Endless", NextType::Endless},
                     {"Stop", NextType::Stop},
                     {"ToState", NextType::ToState}});
        if (auto id = reader.Ref("nextStateData")) {
            m_refs.push_back({&state->nextStateData, *id, reader.PathOf("nextStateData")});
        }
        reader.Field("frameCount", state->frameCount);
        reader.Field("frameRate", state->frameRate);
        reader.Field("editorFrameCount", state->editorFrameCount);
        reader.Field("overrideDuration", state->overrideDuration);
        for (const char* computed :
             {"keyframeCollection", "keyframeCollectionIndex", "exitCollection", "exitCollectionIndex"}) {
            reader.Skip(computed);  // compared with the computed tables after validation
        }
        reader.ReportUnknownFields();
        OtherComponents(node, nodePath, kStateType);

        StateRecord record{state.get(), path, nodePath, &component, {}};
        if (const json* children = Children(node); children && children->is_array()) {
            for (std::size_t i = 0; i < children->size(); ++i) {
                Actions(*state, record, (*children)[i], nodePath + "/children/" + std::to_string(i), false);
            }
        }
        m_states.push_back(std::move(record));
        data.stateDatas.push_back(std::move(state));
    }

    // Below a state: action data, possibly grouped under folder nodes.
    void Actions(StateData& state, StateRecord& record, const json& node, const std::string& nodePath,
                 bool inFolder) {
        if (!node.is_object()) {
            Error(nodePath, "expected a node object");
            return;
        }
        if (!IsActive(node)) {
            Warning(nodePath, "inactive node skipped by validation");
            return;
        }
        bool folder = false;
        if (const json* components = Components(node); components && components->is_array()) {
            for (std::size_t c = 0; c < components->size(); ++c) {
                const json& component = (*components)[c];
                const std::string type = TypeOf(component);
                const std::string path = nodePath + "/components/" + std::to_string(c);
                if (type == kFolderType) {
                    if (inFolder) Warning(path, "folder inside a folder: its actions join the outer folder");
                    AuthoredReader reader(component, path, m_out.faults);
                    bool expanded = true;
                    std::string note;
                    reader.Field("isExpanded", expanded);
                    reader.Field("note", note);
                    reader.ReportUnknownFields();
                    folder = true;
                } else if (type == kStateType || type == kMachineType) {
                    Error(path, "a " + type + " cannot sit below a state");
                } else if (const auto* kind = ActionDataKinds::Find(type)) {
                    auto action = kind->create();
                    action->nodeName = NodeName(node);
                    RegisterId(component, path, nullptr);
                    AuthoredReader reader(component, path, m_out.faults);
                    action->ReadFields(reader);
                    reader.ReportUnknownFields();
                    record.actionPaths.push_back(path);
                    state.actionDatas.push_back(std::move(action));
                } else if (type.empty()) {
                    Error(path, "expected a component with \"$type\"");
                } else {
                    Error(path + "/$type", "type '" + type + "' is not a registered action kind");
                }
            }
        }
        if (const json* children = Children(node); children && children->is_array()) {
            for (std::size_t i = 0; i < children->size(); ++i) {
                Actions(state, record, (*children)[i], nodePath + "/children/" + std::to_string(i),
                        inFolder || folder);
            }
        }
    }

    void RegisterId(const json& component, const std::string& path, StateData* state) {
        if (!component.is_object() || !component.contains("id")) return;
        const json& id = component["id"];
        if (!id.is_number_integer()) {
            Error(path + "/id", "expected an integer id");
            return;
        }
        const long long value = id.get<long long>();
        if (m_ids.contains(value)) {
            Error(path + "/id", "id " + std::to_string(value) + " is used twice in this file");
            return;
        }
        m_ids[value] = state;
    }

    void ResolveRefs() {
        for (const auto& ref : m_refs) {
            auto it = m_ids.find(ref.id);
            if (it == m_ids.end()) {
                Error(ref.path, "reference " + std::to_string(ref.id) + " names nothing in this machine");
            } else if (!it->second) {
                Error(ref.path, "reference " + std::to_string(ref.id) + " names no StateData");
            } else {
                *ref.slot = it->second;
            }
        }
    }

    // An explicit state list (as an authoring tool writes it) may hold empty entries.
    void ApplyStateList(StateMachineData& data, const json& list, const std::string& path) {
        if (!list.is_array()) {
            Error(path, "expected an array of state references");
            return;
        }
        std::vector<std::unique_ptr<StateData>> found = std::move(data.stateDatas);
        std::vector<std::unique_ptr<StateData>> ordered;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& entry = list[i];
            const std::string entryPath = path + "/" + std::to_string(i);
            if (entry.is_null()) {
                ordered.push_back(nullptr);
                continue;
            }
            if (!entry.is_object() || !entry.contains("$ref") || !entry["$ref"].is_number_integer()) {
                Error(entryPath, "expected a reference {\"$ref\": id} or null");
                ordered.push_back(nullptr);
                continue;
            }
            auto it = m_ids.find(entry["$ref"].get<long long>());
            StateData* target = it == m_ids.end() ? nullptr : it->second;
            auto owned =
                std::find_if(found.begin(), found.end(), [&](const auto& s) { return s.get() == target; });
            if (!target || owned == found.end()) {
                Error(entryPath, "reference names no state of this machine");
                ordered.push_back(nullptr);
                continue;
            }
            ordered.push_back(std::move(*owned));
        }
        for (auto& rest : found) {
            if (!rest) continue;
            Error(path, "state '" + rest->stateName + "' is missing from the list");
            ordered.push_back(std::move(rest));
        }
        data.stateDatas = std::move(ordered);
        // Entry positions change once empty entries are dropped; the records follow their states.
    }

    StateRecord* RecordOf(const StateData* state) {
        for (auto& r : m_states) {
            if (r.state == state) return &r;
        }
        return nullptr;
    }

    void Validate(StateMachineData& data, const std::string& path) {
        // Validation reports through the engine log; those reports belong to this machine.
        std::vector<std::pair<engine::LogType, std::string>> logged;
        const auto listener =
            engine::Debug::AddListener([&](engine::LogType type, std::string_view text, std::string_view) {
                logged.emplace_back(type, text);
            });
        struct Before {
            int frameCount, frameRate;
            std::string name;
        };
        std::map<const StateData*, Before> before;
        for (const auto& s : data.stateDatas) {
            if (s) before[s.get()] = {s->frameCount, s->frameRate, s->stateName};
        }
        data.ValidateData();
        engine::Debug::RemoveListener(listener);
        for (const auto& [type, text] : logged) {
            m_out.faults.push_back(
                {type == engine::LogType::Warning ? Severity::Warning : Severity::Error, path, text});
        }
        if (data.stateDatas.empty()) Warning(path, "the machine has no states");

        std::map<std::string, const StateData*, std::less<>> names;
        for (const auto& s : data.stateDatas) {
            StateRecord* record = RecordOf(s.get());
            const std::string at = record ? record->path : path;
            const Before& was = before[s.get()];
            if (was.frameCount < 0) Warning(at + "/frameCount", "negative frame count taken as 0");
            if (was.frameRate < 1) Warning(at + "/frameRate", "frame rate below 1 taken as 1");
            if (s->stateName.empty()) Error(at + "/stateName", "state without a name");
            if (s->stateName != was.name && !s->stateName.empty()) {
                Warning(at + "/stateName", "state name trimmed to '" + s->stateName + "'");
            }
            if (s->stateName == StateMachine::STOP_STATE) {
                Warning(at + "/stateName",
                        "\"(STOP)\" names the stop request; a transit to it stops the machine");
            }
            if (auto [it, inserted] = names.emplace(s->stateName, s.get());
                !inserted && !s->stateName.empty()) {
                Warning(at + "/stateName",
                        "state name '" + s->stateName + "' is used twice; this later state owns it");
            }
            if (s->nextType == NextType::ToState && !s->nextStateData) {
                Warning(at + "/nextStateData", "ToState without nextStateData: the default state follows");
            }
            if (s->nextStateData && s->nextStateData->stateMachineData != &data) {
                Error(at + "/nextStateData", "next state belongs to another machine");
            }
            CheckActions(*s, record);
            if (record) CheckPrecomputed(*s, *record);
        }
        if (data.defaulState && data.defaulState->stateMachineData != &data) {
            Error(path + "/defaulState", "default state belongs to another machine");
        }
    }

    void CheckActions(const StateData& state, const StateRecord* record) {
        for (std::size_t i = 0; i < state.actionDatas.size(); ++i) {
            const BaseActionData& action = *state.actionDatas[i];
            const std::string at =
                record && i < record->actionPaths.size() ? record->actionPaths[i] : std::string();
            if (action.actionData.start >= state.frameCount && state.nextType != NextType::Endless) {
                Warning(at + "/actionData/start", "starts at frame " +
                                                      std::to_string(action.actionData.start) +
                                                      ", after the state's last frame: it never runs");
            }
            if (const auto* tweak = dynamic_cast<const TweakSpeedActionData*>(&action);
                tweak && !tweak->speed) {
                Error(at + "/speed", "no speed source");
            }
            if (const auto* tweak = dynamic_cast<const TweakDurationActionData*>(&action);
                tweak && !tweak->tweakDuration) {
                Error(at + "/tweakDuration", "no duration source");
            }
        }
    }

    // A file may carry the computed tables; they must agree with what validation computes.
    void CheckPrecomputed(const StateData& state, const StateRecord& record) {
        const json& component = *record.component;
        auto check = [&](const char* name, const json& expected) {
            if (!component.is_object() || !component.contains(name)) return;
            if (component[name] != expected) {
                Error(record.path + "/" + name,
                      std::string("precomputed ") + name + " disagrees with the data");
            }
        };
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

    MachineFile& m_out;
    std::map<long long, StateData*> m_ids;
    std::vector<PendingRef> m_refs;
    std::vector<StateRecord> m_states;
};

}  // namespace

bool MachineFile::ok() const {
    return errorCount() == 0;
}

std::size_t MachineFile::errorCount() const {
    std::size_t n = 0;
    for (const auto& f : faults) n += f.severity == Severity::Error;
    return n;
}

std::string MachineFile::Report(std::string_view fileName) const {
    std::string out;
    for (const auto& f : faults) {
        out += std::string(fileName) + ":" + (f.path.empty() ? "/" : f.path) + ": " +
               (f.severity == Severity::Error ? "error: " : "warning: ") + f.message + "\n";
    }
    return out;
}

MachineFile ReadMachineData(const nlohmann::json& document) {
    MachineFile out;
    Reader(out).Document(document);
    return out;
}

MachineFile ValidateMachineText(std::string_view text) {
    json document;
    try {
        document = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        MachineFile out;
        out.faults.push_back(
            {Severity::Error, "", "not valid JSON at byte " + std::to_string(e.byte) + ": " + e.what()});
        return out;
    }
    return ReadMachineData(document);
}

MachineFile ValidateMachineFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        MachineFile out;
        out.faults.push_back({Severity::Error, "", "cannot read the file"});
        return out;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ValidateMachineText(text.str());
}

std::unique_ptr<StateMachineData> LoadMachineData(const std::string& path) {
    MachineFile file = ValidateMachineFile(path);
    for (const auto& f : file.faults) {
        const std::string line = path + ":" + (f.path.empty() ? "/" : f.path) + ": " + f.message;
        if (f.severity == Severity::Error) {
            engine::Debug::LogError(line);
        } else {
            engine::Debug::LogWarning(line);
        }
    }
    if (!file.ok() || file.machines.empty()) return nullptr;
    return std::move(file.machines.front());
}

}  // namespace ActionPlayer
