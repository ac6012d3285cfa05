// The variable index of the authoring tools: every exported variable under the path
// "<table type>.<name>" of its declaring type and of every type derived from it, and the filtered
// candidate lists that variable pickers show. The running game never consults it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace variables {

/// One exported member, as the manifest lists it (generated).
struct ExportedVariable {
    const char* className;  // "__ExportVar<id>"
    const char* tableType;
    const char* name;
    const char* valueType;  // the manifest's type word: "float", "3D vector", "Actor", ...
    const char* cppType;
    const char* tableKind;  // "instance", "singleton" or "static"
    bool isStatic;
};

/// One table type: its base among the table types and its picker folder (generated).
struct ExportedTable {
    const char* type;
    const char* base;
    const char* kind;
    const char* folder;
};

const std::vector<ExportedVariable>& ExportedVariables();
const std::vector<ExportedTable>& ExportedTables();

}  // namespace variables

struct SVTIndexInfo {
    std::string path;
    /// The type whose name starts the path.
    std::string pathVarTableType;
    /// The accessor class, by its stored class name.
    std::string svt;
};

struct CachedSVTCandidate {
    std::vector<std::string> displayItems;
    /// Accessor class names; "" for the "null" entry.
    std::vector<std::string> types;
};

class VariableTypeInfo {
public:
    /// Path -> entry, ordered by path text.
    static const std::map<std::string, SVTIndexInfo>& svtIndex();
    /// The accessor class recorded for a path, or "" for an unknown path.
    static std::string GetVariableType(const std::string& path);
    /// The picker list for a field of requireType (a manifest type word such as "float" or "LogicUnit").
    static const CachedSVTCandidate& GetFilteredSVTCandidate(const std::string& requireType);
    /// The candidate arrays and the position of current in them (0, the "null" entry, when absent).
    static int GetFilteredSVT(const std::string& requireType, const std::string& current,
                              std::vector<std::string>& displayItems, std::vector<std::string>& types);
    /// The display name of a manifest type word ("float" -> "Single", "list of `Actor`" -> "List<Actor>").
    static std::string GetCSTypeName(const std::string& type);
    /// True for the value types (numbers, flags, vectors, colours, enumerations).
    static bool IsValueType(const std::string& type);
    /// True when a value of type from can be held by a field of type to.
    static bool IsAssignable(const std::string& to, const std::string& from);
};
