// Reads the authored fields of machine data from JSON and collects every fault with its JSON path,
// so a file can be checked whole without stopping at the first fault.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "actionplayer/value_sources.h"
#include "engine/field_visitor.h"

namespace ActionPlayer {

struct Fault {
    enum class Severity { Warning, Error };
    Severity severity = Severity::Error;
    std::string path;  // JSON pointer of the offending value, "" for the file itself
    std::string message;
};

/// One object's fields: typed reads by name, faults for missing kinds, unknown names as warnings.
class AuthoredReader {
public:
    AuthoredReader(const nlohmann::json& object, std::string path, std::vector<Fault>& faults);
    /// Reports the fields that no read asked for (they are usually misspellings).
    void ReportUnknownFields();

    const nlohmann::json& object() const { return m_object; }
    const std::string& path() const { return m_path; }
    std::string PathOf(std::string_view field) const;
    bool Has(std::string_view field) const;
    /// Marks a field as known without reading it (it is checked elsewhere).
    void Skip(std::string_view field) { m_read.emplace(field); }
    void Error(std::string_view field, std::string message);
    void Warning(std::string_view field, std::string message);

    void Field(std::string_view name, int& value);
    void Field(std::string_view name, bool& value);
    void Field(std::string_view name, float& value);
    void Field(std::string_view name, std::string& value);
    void Field(std::string_view name, BoolSourcePtr& value) { Source<bool>(name, value); }
    void Field(std::string_view name, FloatSourcePtr& value) { Source<float>(name, value); }
    /// An enumeration by member name; the table maps names to values.
    template <class E>
    void Enum(std::string_view name, E& value, std::initializer_list<std::pair<const char*, E>> members);
    /// A nested record read by fn.
    void Object(std::string_view name, const std::function<void(AuthoredReader&)>& fn);
    /// The id of a {"$ref": id} value; none when the field is absent or null.
    std::optional<long long> Ref(std::string_view name);

    std::vector<Fault>& faults() { return m_faults; }

private:
    const nlohmann::json* Take(std::string_view name);
    template <class T>
    void Source(std::string_view name, ValuePtr<T>& value);
    /// Reads a value source through the engine's serializer; its error becomes a fault.
    void ReadSource(const nlohmann::json& field, const std::string& path,
                    const std::function<void(engine::FieldVisitor&)>& visit);

    const nlohmann::json& m_object;
    std::string m_path;
    std::vector<Fault>& m_faults;
    std::set<std::string, std::less<>> m_read;
};

template <class T>
void AuthoredReader::Source(std::string_view name, ValuePtr<T>& value) {
    const nlohmann::json* field = Take(name);
    if (!field) return;
    ReadSource(*field, PathOf(name), [&value](engine::FieldVisitor& v) { v.Value(value); });
}

template <class E>
void AuthoredReader::Enum(std::string_view name, E& value,
                          std::initializer_list<std::pair<const char*, E>> members) {
    const nlohmann::json* field = Take(name);
    if (!field) return;
    if (field->is_string()) {
        for (const auto& [member, v] : members) {
            if (*field == member) {
                value = v;
                return;
            }
        }
    }
    std::string names;
    for (const auto& [member, v] : members) names += (names.empty() ? "" : ", ") + std::string(member);
    Error(name, "expected one of " + names);
}

}  // namespace ActionPlayer
