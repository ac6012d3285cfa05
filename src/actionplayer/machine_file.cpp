#include "actionplayer/machine_file.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "actionplayer/action_folder.h"
#include "actionplayer/base_action_data.h"
#include "actionplayer/keyframe_tables.h"
#include "actionplayer/registration.h"
#include "actionplayer/state_data.h"
#include "actionplayer/state_machine.h"
#include "actionplayer/tweak_actions.h"
#include "engine/json_parse.h"
#include "engine/log.h"
#include "engine/serializer.h"
#include "engine/type_registry.h"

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

// An object id or a reference target: an integer that a signed 64-bit number holds.
bool ReadObjectId(const json& value, long long& id) {
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return false;
    } else if (!value.is_number_integer()) {
        return false;
    }
    id = value.get<long long>();
    return true;
}

bool IsReference(const json& value) {
    return value.is_object() && value.contains("$ref");
}

// The library's text without its "[json.exception.kind.N] " prefix.
std::string JsonLibraryText(const std::exception& e) {
    std::string text = e.what();
    if (text.rfind("[json.exception.", 0) == 0) {
        const auto end = text.find("] ");
        if (end != std::string::npos) text.erase(0, end + 2);
    }
    return text;
}

std::string PointerKey(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

bool IsActionKind(const std::string& type) {
    const engine::TypeInfo* info = engine::TypeRegistry::Find(type);
    if (!info || !info->create) return false;
    std::unique_ptr<engine::Authored> probe(info->create());
    return dynamic_cast<BaseActionData*>(probe.get()) != nullptr;
}

// A component whose fields are read once every object of its machine exists ($ref targets).
struct PendingFields {
    engine::Authored* target;
    const json* data;
    std::string path;
    std::vector<std::string> reserved;
};

struct StateRecord {
    StateData* state;
    std::string path;  // of its component
    const json* component;
    std::vector<std::string> actionPaths;
};

// Builds the machines of a document the way loading does (objects first, then their fields,
// then validation), but goes on after a fault so that one pass reports them all.
class Reader {
public:
    explicit Reader(MachineFile& out) : m_out(out) { RegisterActionPlayerTypes(); }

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

    // Outside machines only machine roots matter: other components are the engine loader's.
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
        if (!data->nodeName.empty()) data->name = data->nodeName;
        m_ids.clear();
        m_pending.clear();
        m_states.clear();
        RegisterId(component, path, data.get());
        m_pending.push_back({data.get(), &component, path, {"stateDatas"}});
        OtherComponents(node, nodePath, kMachineType);
        if (const json* children = Children(node); children && children->is_array()) {
            for (std::size_t i = 0; i < children->size(); ++i) {
                States(*data, (*children)[i], nodePath + "/children/" + std::to_string(i));
            }
        }
        ReadPending();
        data->nodeBacked = false;  // read here for checking: it owns its states, no nodes
        if (component.is_object() && component.contains("stateDatas")) {
            ApplyStateList(*data, component["stateDatas"], path + "/stateDatas");
        }
        Validate(*data, path);
        m_out.machines.push_back(std::move(data));
    }

    void ReadPending() {
        std::vector<std::string> unknown;
        engine::ReadOptions options;
        options.warnings = &unknown;
        options.resolveRef = [this](const json& ref, std::string& error) -> engine::Object* {
            long long id = 0;
            if (IsReference(ref) && ReadObjectId(ref["$ref"], id)) {
                auto it = m_ids.find(id);
                if (it != m_ids.end()) return it->second;
                error = "reference " + std::to_string(id) + " names nothing in this machine";
                return nullptr;
            }
            error = IsReference(ref) && ref["$ref"].is_number()
                        ? "reference " + ref["$ref"].dump() + " is not an id (an integer of 64 bits)"
                        : "expected a reference {\"$ref\": id}";
            return nullptr;
        };
        for (const PendingFields& p : m_pending) {
            if (!p.data->is_object()) {
                Error(p.path, "expected an object");
                continue;
            }
            // One field at a time, so that a bad field does not hide the faults of the next ones.
            for (auto it = p.data->begin(); it != p.data->end(); ++it) {
                const std::string& key = it.key();
                if (key.starts_with("$") || key == "id" || key == "enabled") continue;
                if (std::find(p.reserved.begin(), p.reserved.end(), key) != p.reserved.end()) continue;
                const json one = json::object({{key, it.value()}});
                try {
                    engine::ReadFields(*p.target, one, "", p.path, options);
                } catch (const engine::DataError& e) {
                    Error(e.path() == "/" ? p.path : e.path(), e.message());
                } catch (const std::exception& e) {
                    // Whatever else a reader throws for this value is still this value's fault.
                    Error(p.path + "/" + PointerKey(key), "cannot read this value: " + JsonLibraryText(e));
                }
            }
        }
        // The serializer words these as "<file>: <path>: <message>", with no file here.
        for (const std::string& line : unknown) {
            const auto split = line.find(": ", 2);
            if (line.rfind(": ", 0) == 0 && split != std::string::npos) {
                Warning(line.substr(2, split - 2), line.substr(split + 2));
            } else {
                Warning("", line);
            }
        }
    }

    // Components on a data node besides its own: a second machine or state is a fault.
    void OtherComponents(const json& node, const std::string& nodePath, std::string_view own) {
        const json* components = Components(node);
        if (!components) return;
        if (!components->is_array()) {
            Error(nodePath + "/components", "expected an array");
            return;
        }
        bool seenOwn = false;
        for (std::size_t c = 0; c < components->size(); ++c) {
            const std::string type = TypeOf((*components)[c]);
            const std::string path = nodePath + "/components/" + std::to_string(c);
            if (type == own && !seenOwn) {
                seenOwn = true;
            } else if (type.empty()) {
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
            for (std::size_t c = 0; c < components->size(); ++c) {
                if (IsActionKind(TypeOf((*components)[c]))) {
                    Warning(nodePath + "/components/" + std::to_string(c),
                            "action data outside a state is ignored");
                }
            }
        }
        if (const json* children = Children(node); children && children->is_array()) {
            for (std::size_t i = 0; i < children->size(); ++i) {
                States(data, (*children)[i], nodePath + "/children/" + std::to_string(i));
            }
        }
    }

    void State(StateMachineData& data, const json& node, const std::string& nodePath, const json& component,
               const std::string& path) {
        StateData& state = data.AddState(std::make_unique<StateData>());
        state.nodeName = NodeName(node);
        state.stateName = state.nodeName;
        RegisterId(component, path, &state);
        m_pending.push_back(
            {&state,
             &component,
             path,
             {"keyframeCollection", "keyframeCollectionIndex", "exitCollection", "exitCollectionIndex"}});
        OtherComponents(node, nodePath, kStateType);
        StateRecord record{&state, path, &component, {}};
        if (const json* children = Children(node); children && children->is_array()) {
            for (std::size_t i = 0; i < children->size(); ++i) {
                Actions(state, record, (*children)[i], nodePath + "/children/" + std::to_string(i), false);
            }
        }
        m_states.push_back(std::move(record));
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
                    m_folders.push_back(std::make_unique<ActionFolder>());
                    m_pending.push_back({m_folders.back().get(), &component, path, {}});
                    folder = true;
                } else if (type == kStateType || type == kMachineType) {
                    Error(path, "a " + type + " cannot sit below a state");
                } else if (type.empty()) {
                    Error(path, "expected a component with \"$type\"");
                } else if (!engine::TypeRegistry::Find(type)) {
                    Error(path + "/$type", "type '" + type + "' is not registered");
                } else {
                    std::unique_ptr<engine::Authored> created(engine::TypeRegistry::CreateRaw(type));
                    auto* action = dynamic_cast<BaseActionData*>(created.get());
                    if (!action) {
                        Error(path + "/$type", "type '" + type + "' is not an action kind");
                        continue;
                    }
                    created.release();
                    BaseActionData& added = state.AddAction(std::unique_ptr<BaseActionData>(action));
                    added.nodeName = NodeName(node);
                    RegisterId(component, path, &added);
                    m_pending.push_back({&added, &component, path, {}});
                    record.actionPaths.push_back(path);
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

    void RegisterId(const json& component, const std::string& path, engine::Object* object) {
        if (!component.is_object() || !component.contains("id")) return;
        long long value = 0;
        if (!ReadObjectId(component["id"], value)) {
            Error(path + "/id", "expected an integer id of 64 bits, got " + component["id"].dump());
            return;
        }
        if (m_ids.contains(value)) {
            Error(path + "/id", "id " + std::to_string(value) + " is used twice in this file");
            return;
        }
        m_ids[value] = object;
    }

    // An explicit state list (as an authoring tool writes it) may hold empty entries.
    void ApplyStateList(StateMachineData& data, const json& list, const std::string& path) {
        if (!list.is_array()) {
            Error(path, "expected an array of state references");
            return;
        }
        std::vector<StateData*> found = std::move(data.stateDatas);
        std::vector<StateData*> ordered;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& entry = list[i];
            const std::string entryPath = path + "/" + std::to_string(i);
            if (entry.is_null()) {
                ordered.push_back(nullptr);
                continue;
            }
            long long id = 0;
            if (!IsReference(entry) || !ReadObjectId(entry["$ref"], id)) {
                Error(entryPath, "expected a reference {\"$ref\": id} or null");
                ordered.push_back(nullptr);
                continue;
            }
            auto it = m_ids.find(id);
            auto* target = it == m_ids.end() ? nullptr : dynamic_cast<StateData*>(it->second);
            auto owned = std::find(found.begin(), found.end(), target);
            if (!target || owned == found.end()) {
                Error(entryPath, "reference names no state of this machine");
                ordered.push_back(nullptr);
                continue;
            }
            ordered.push_back(*owned);
            *owned = nullptr;
        }
        for (StateData* rest : found) {
            if (!rest) continue;
            Error(path, "state '" + rest->stateName + "' is missing from the list");
            ordered.push_back(rest);
        }
        data.stateDatas = std::move(ordered);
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
            int frameCount = 0, frameRate = 1;
            std::string name;
        };
        std::map<const StateData*, Before> before;
        for (StateData* s : data.stateDatas) {
            if (s) before[s] = {s->frameCount, s->frameRate, s->stateName};
        }
        data.ValidateData();
        engine::Debug::RemoveListener(listener);
        for (const auto& [type, text] : logged) {
            m_out.faults.push_back(
                {type == engine::LogType::Warning ? Severity::Warning : Severity::Error, path, text});
        }
        if (data.stateDatas.empty()) Warning(path, "the machine has no states");

        std::map<std::string, const StateData*, std::less<>> names;
        for (StateData* s : data.stateDatas) {
            StateRecord* record = RecordOf(s);
            const std::string at = record ? record->path : path;
            const Before& was = before[s];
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
            if (auto [it, inserted] = names.emplace(s->stateName, s); !inserted && !s->stateName.empty()) {
                Warning(at + "/stateName",
                        "state name '" + s->stateName + "' is used twice; this later state owns it");
            }
            const StateData* next = s->nextStateData.get();
            if (s->nextType == NextType::ToState && !next) {
                Warning(at + "/nextStateData", "ToState without nextStateData: the default state follows");
            }
            if (next && next->stateMachineData != &data) {
                Error(at + "/nextStateData", "next state belongs to another machine");
            }
            CheckActions(*s, record);
            if (record) CheckPrecomputed(*s, *record);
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
    std::map<long long, engine::Object*> m_ids;
    std::vector<PendingFields> m_pending;
    std::vector<StateRecord> m_states;
    std::vector<std::unique_ptr<ActionFolder>> m_folders;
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
    try {
        Reader(out).Document(document);
    } catch (const std::exception& e) {
        // Every value is checked before use; this is the last line, not the way faults go.
        out.faults.push_back({Severity::Error, "", "cannot read the file: " + JsonLibraryText(e)});
    }
    return out;
}

MachineFile ValidateMachineText(std::string_view text) {
    json document;
    try {
        document = engine::ParseJson(text, "");
    } catch (const engine::DataError& e) {
        MachineFile out;
        out.faults.push_back({Severity::Error, e.path(), e.message()});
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
