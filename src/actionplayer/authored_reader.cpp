/*
 * Reads the fields of one JSON object into typed values, leaving a value alone when its field is
 * absent. Each read goes through Take, which records the name, so that ReportUnknownFields can
 * afterwards name the fields nobody asked for. Problems are appended to a fault list owned by the
 * caller and shared with nested readers, and reading goes on. Value sources are handed to the
 * engine's serializer, whose errors and warnings are turned into the same kind of fault.
 */
#include "actionplayer/authored_reader.h"

#include <cmath>
#include <limits>

#include "actionplayer/state_time_operators.h"
#include "engine/serializer.h"
#include "variables/value_source_types.h"

namespace ActionPlayer {

namespace {

// Escapes a field name for a JSON pointer: "a/b~c" becomes "a~1b~0c". Working character by
// character keeps the new "~" signs from being escaped again.
std::string Escape(std::string_view token) {
    std::string out;
    for (char c : token) {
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

}  // namespace

// Holds references to the object and the fault list, so both must outlive the reader. A value that
// is not an object gives one fault here, and later reads then find nothing.
AuthoredReader::AuthoredReader(const nlohmann::json& object, std::string path, std::vector<Fault>& faults)
    : m_object(object), m_path(std::move(path)), m_faults(faults) {
    RegisterStateTimeOperators();
    RegisterVariableTypes();
    if (!m_object.is_object()) m_faults.push_back({Fault::Severity::Error, m_path, "expected an object"});
    // These two names count as known from the start, so they bring no unknown-field warning.
    m_read.insert("$type");
    m_read.insert("id");
}

std::string AuthoredReader::PathOf(std::string_view field) const {
    return m_path + "/" + Escape(field);
}

bool AuthoredReader::Has(std::string_view field) const {
    return m_object.is_object() && m_object.contains(std::string(field));
}

void AuthoredReader::Error(std::string_view field, std::string message) {
    m_faults.push_back({Fault::Severity::Error, PathOf(field), std::move(message)});
}

void AuthoredReader::Warning(std::string_view field, std::string message) {
    m_faults.push_back({Fault::Severity::Warning, PathOf(field), std::move(message)});
}

// Call this after the last read; a field read later would already have been reported.
void AuthoredReader::ReportUnknownFields() {
    if (!m_object.is_object()) return;
    for (auto it = m_object.begin(); it != m_object.end(); ++it) {
        if (!m_read.contains(it.key())) Warning(it.key(), "unknown field '" + it.key() + "'");
    }
}

// The name is recorded even when the field is absent. The result points into the JSON object and
// is null when there is nothing to read.
const nlohmann::json* AuthoredReader::Take(std::string_view name) {
    m_read.emplace(name);
    if (!m_object.is_object()) return nullptr;
    auto it = m_object.find(std::string(name));
    return it == m_object.end() ? nullptr : &*it;
}

void AuthoredReader::Field(std::string_view name, int& value) {
    const nlohmann::json* field = Take(name);
    if (!field) return;
    // A number written as 3.0 is a float to the JSON library and falls through to the fault at the
    // end.
    if (field->is_number_integer()) {
        const auto v = field->get<long long>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            value = static_cast<int>(v);
            return;
        }
        Error(name, "integer out of the 32-bit range");
        return;
    }
    Error(name, "expected an integer");
}

void AuthoredReader::Field(std::string_view name, bool& value) {
    const nlohmann::json* field = Take(name);
    if (!field) return;
    if (field->is_boolean()) {
        value = field->get<bool>();
        return;
    }
    Error(name, "expected a boolean");
}

void AuthoredReader::Field(std::string_view name, float& value) {
    const nlohmann::json* field = Take(name);
    if (!field) return;
    if (field->is_number()) {
        const double v = field->get<double>();
        // The test is made after narrowing: 1e39 is finite as a double but becomes infinity as a
        // float.
        if (std::isfinite(static_cast<float>(v))) {
            value = static_cast<float>(v);
            return;
        }
        Error(name, "number out of the single-precision range");
        return;
    }
    Error(name, "expected a number");
}

void AuthoredReader::Field(std::string_view name, std::string& value) {
    const nlohmann::json* field = Take(name);
    if (!field) return;
    if (field->is_string()) {
        value = field->get<std::string>();
        return;
    }
    // Null empties the string, whereas the number and boolean reads treat null as a fault.
    if (field->is_null()) {
        value.clear();
        return;
    }
    Error(name, "expected a string");
}

void AuthoredReader::Object(std::string_view name, const std::function<void(AuthoredReader&)>& fn) {
    const nlohmann::json* field = Take(name);
    if (!field) return;
    // Built before the type check because its constructor reports a non-object. In that case fn
    // does not run.
    AuthoredReader nested(*field, PathOf(name), m_faults);
    if (!field->is_object()) return;
    fn(nested);
    nested.ReportUnknownFields();
}

void AuthoredReader::ReadSource(const nlohmann::json& field, const std::string& path,
                                const std::function<void(engine::FieldVisitor&)>& visit) {
    std::vector<std::string> unknown;
    engine::ReadOptions options;
    options.warnings = &unknown;
    try {
        engine::ReadValue(field, "", path, options, visit);
    } catch (const engine::DataError& e) {
        // An error at the serializer's root carries the path "/", which is replaced by the path of
        // this field.
        m_faults.push_back({Fault::Severity::Error, e.path() == "/" ? path : e.path(), e.message()});
    }
    // The serializer words these as "<file>: <path>: <message>", with no file here.
    for (const std::string& line : unknown) {
        // The search starts at 2 to pass the leading ": " of the empty file name. In ": /a/b: msg"
        // it finds 6, giving the path "/a/b" and the message "msg".
        const auto split = line.find(": ", 2);
        if (line.rfind(": ", 0) == 0 && split != std::string::npos) {
            m_faults.push_back({Fault::Severity::Warning, line.substr(2, split - 2), line.substr(split + 2)});
        } else {
            m_faults.push_back({Fault::Severity::Warning, path, line});
        }
    }
}

std::optional<long long> AuthoredReader::Ref(std::string_view name) {
    const nlohmann::json* field = Take(name);
    if (!field || field->is_null()) return std::nullopt;
    // Exactly one key is allowed, so {"$ref": 5, "x": 1} is a fault. Absent, null and malformed
    // fields all return nothing; only the malformed one adds a fault.
    if (field->is_object() && field->size() == 1 && field->contains("$ref") &&
        (*field)["$ref"].is_number_integer()) {
        return (*field)["$ref"].get<long long>();
    }
    Error(name, "expected a reference {\"$ref\": id} or null");
    return std::nullopt;
}

}  // namespace ActionPlayer
