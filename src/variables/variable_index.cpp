/*
 * Maps variable paths to accessor classes and derives from that the lists a picker offers for a
 * required type. The first query walks the hand-written and generated variables once and files the
 * generated ones under derived table types too. GetFilteredSVTCandidate then scans the paths,
 * compares types through IsValueType and IsAssignable, and caches the list per required type.
 * Neither index nor lists are rebuilt, so the generated tables must be complete before the first
 * query.
 */
#include "variables/variable_index.h"

#include <set>

namespace {

using variables::ExportedTable;
using variables::ExportedVariable;

struct Entry {
    std::string valueType;
    std::string tableType;
    std::string tableKind;
    bool isStatic = false;
};

// Accessors written by hand, listed under their interface only.
const ExportedVariable kBuiltins[] = {
    {"GetSelfScriptVariable", "IVariableTable", "this", "object", "object", "instance", false},
    {"ActionPlayer.IAnimatorRuntimeScriptVariable", "IAnimatorRuntimeHolder", "animatorRuntime",
     "ActionPlayer.AnimatorRuntime", "ActionPlayer::AnimatorRuntime*", "instance", false},
    {"ActionPlayer.IGPBodyScriptVariable", "IGPBodyHolder", "gpbody", "GPBody", "GPBody*", "instance", false},
};

// Keeps pointers into the vector that ExportedTables returns, so that vector must not grow or be
// reordered after the first call.
const std::map<std::string, const ExportedTable*>& Tables() {
    static const auto* tables = [] {
        auto* m = new std::map<std::string, const ExportedTable*>();
        for (const auto& t : variables::ExportedTables()) (*m)[t.type] = &t;
        return m;
    }();
    return *tables;
}

// The type itself and every table type derived from it.
std::vector<std::string> SelfAndDerived(const std::string& type) {
    std::vector<std::string> out{type};
    for (const auto& t : variables::ExportedTables()) {
        // Climbs t's base chain until it meets type, or a base that is null, empty or not itself a
        // table. If Child has base Parent and Parent has base Root, a call for Root lists all
        // three. The chains must not be circular, or a walk that misses type would not end.
        for (const char* b = t.base; b != nullptr && *b != '\0';) {
            if (type == b) {
                out.emplace_back(t.type);
                break;
            }
            auto it = Tables().find(b);
            b = it == Tables().end() ? nullptr : it->second->base;
        }
    }
    return out;
}

// Takes the folder of the nearest table, from type itself upwards, that names one, so a table with
// an empty folder inherits its base's. A type that is no table gets an empty string.
std::string Folder(const std::string& type) {
    for (auto it = Tables().find(type); it != Tables().end(); it = Tables().find(it->second->base)) {
        if (it->second->folder[0] != '\0') return it->second->folder;
    }
    return {};
}

struct Index {
    std::map<std::string, SVTIndexInfo> paths;
    std::map<std::string, Entry> accessors;
};

const Index& TheIndex() {
    static const Index* index = [] {
        auto* ix = new Index();
        auto add = [ix](const ExportedVariable& v, bool interfaceType) {
            ix->accessors[v.className] = Entry{v.valueType, v.tableType, v.tableKind, v.isStatic};
            const std::vector<std::string> types =
                interfaceType ? std::vector<std::string>{v.tableType} : SelfAndDerived(v.tableType);
            for (const auto& t : types) {
                // The built-in gpbody gets the path "IGPBodyHolder.gpbody". If two variables
                // produce the same path, the one added later replaces the earlier.
                std::string path = t + "." + v.name;
                ix->paths[path] = SVTIndexInfo{path, t, v.className};
            }
        };
        for (const auto& v : kBuiltins) add(v, true);
        for (const auto& v : variables::ExportedVariables()) add(v, false);
        return ix;
    }();
    return *index;
}

std::string Replace(std::string s) {
    for (char& c : s)
        if (c == '.' || c == '_') c = '/';
    return s;
}

}  // namespace

const std::map<std::string, SVTIndexInfo>& VariableTypeInfo::svtIndex() {
    return TheIndex().paths;
}

std::string VariableTypeInfo::GetVariableType(const std::string& path) {
    auto it = TheIndex().paths.find(path);
    return it == TheIndex().paths.end() ? std::string() : it->second.svt;
}

bool VariableTypeInfo::IsValueType(const std::string& type) {
    // "string" is not in the set, so a string field takes the reference route and is also offered
    // variables of type "object".
    static const std::set<std::string> values = {
        "float",      "int",        "bool",           "2D vector",      "3D vector",     "colour",
        "quaternion", "InjuryType", "InjuryPushType", "KeyTriggerType", "LogicUnitTeam", "LogicUnitType"};
    return values.count(type) != 0;
}

std::string VariableTypeInfo::GetCSTypeName(const std::string& type) {
    static const std::map<std::string, std::string> names = {{"float", "Single"},
                                                             {"int", "Int32"},
                                                             {"bool", "Boolean"},
                                                             {"string", "String"},
                                                             {"2D vector", "Vector2"},
                                                             {"3D vector", "Vector3"},
                                                             {"colour", "Color"},
                                                             {"quaternion", "Quaternion"},
                                                             {"scene node", "Node"},
                                                             {"engine object", "Object"},
                                                             {"script component", "Component"},
                                                             {"spring-bone component", "SpringBone"},
                                                             {"list of objects", "List<Object>"},
                                                             {"array of strings", "String[]"},
                                                             {"object", "Object"}};
    auto it = names.find(type);
    if (it != names.end()) return it->second;
    // Drops the prefix and the closing quote: for a list of Actor, 15 characters less 9 of prefix
    // less 1 leaves the 5 of "Actor". The element word is not translated, so a list of float gives
    // "List<float>".
    const std::string listPrefix = "list of `";
    if (type.rfind(listPrefix, 0) == 0)
        return "List<" + type.substr(listPrefix.size(), type.size() - listPrefix.size() - 1) + ">";
    const std::size_t dot = type.rfind('.');
    return dot == std::string::npos ? type : type.substr(dot + 1);
}

bool VariableTypeInfo::IsAssignable(const std::string& to, const std::string& from) {
    if (to == from || to == "object") return true;
    // Past the first test a value type fits nothing but itself; there is no conversion, so an int
    // is refused for a float field.
    if (IsValueType(to) || IsValueType(from)) return false;
    if (to == "IVariableTable") {
        auto it = Tables().find(from);
        return it != Tables().end() && std::string(it->second->kind) == "instance";
    }
    // Units, points and modes are components and engine objects.
    if (to == "engine object" || to == "script component") {
        // Singleton tables pass here as well as instance ones. Between the two words it works one
        // way: a "script component" goes into an "engine object", not the reverse.
        auto it = Tables().find(from);
        if (it != Tables().end() && std::string(it->second->kind) != "static") return true;
        return to == "engine object" && (from == "scene node" || from == "script component");
    }
    for (auto it = Tables().find(from); it != Tables().end(); it = Tables().find(it->second->base)) {
        if (to == it->second->type) return true;
    }
    return false;
}

const CachedSVTCandidate& VariableTypeInfo::GetFilteredSVTCandidate(const std::string& requireType) {
    static std::map<std::string, CachedSVTCandidate> cachedCandidates;
    auto cached = cachedCandidates.find(requireType);
    if (cached != cachedCandidates.end()) return cached->second;
    CachedSVTCandidate c;
    c.displayItems.push_back("null (" + GetCSTypeName(requireType) + ")");
    // displayItems and types run in parallel, so the null entry needs an empty type at position 0
    // and later pushes must stay paired.
    c.types.emplace_back();
    const bool valueType = IsValueType(requireType);
    for (const auto& [path, info] : TheIndex().paths) {
        // at() finds its entry because add stores the class before any path that names it.
        const Entry& e = TheIndex().accessors.at(info.svt);
        // Value types need the exact word. Others fit in either direction, so a field of a derived
        // type is also offered variables declared as its base, and the "this" variable, of type
        // "object", fits any required type that is not a value type.
        const bool fits =
            valueType ? e.valueType == requireType
                      : IsAssignable(requireType, e.valueType) || IsAssignable(e.valueType, requireType);
        if (!fits) continue;
        std::string display = Replace(path);
        if (!IsValueType(e.valueType)) display += " (" + GetCSTypeName(e.valueType) + ")";
        if (e.isStatic)
            display += " [Static]";
        else if (e.tableKind == "singleton")
            display = "[Instance] " + display + " ";
        // Looked up for the type that starts the path, not the declaring one, and put in front
        // last so that it precedes the "[Instance] " tag.
        const std::string folder = Folder(info.pathVarTableType);
        if (!folder.empty()) display = folder + "/" + display;
        c.displayItems.push_back(std::move(display));
        c.types.push_back(info.svt);
    }
    // Map nodes stay put, so references handed out earlier survive later insertions.
    return cachedCandidates.emplace(requireType, std::move(c)).first->second;
}

int VariableTypeInfo::GetFilteredSVT(const std::string& requireType, const std::string& current,
                                     std::vector<std::string>& displayItems,
                                     std::vector<std::string>& types) {
    const CachedSVTCandidate& c = GetFilteredSVTCandidate(requireType);
    displayItems = c.displayItems;
    types = c.types;
    if (current.empty()) return 0;
    // Starts past the null entry. An accessor listed under several paths yields the first of them
    // in path order.
    for (std::size_t i = 1; i < types.size(); ++i)
        if (types[i] == current) return static_cast<int>(i);
    return 0;
}
