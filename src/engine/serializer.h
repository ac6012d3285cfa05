// Authored data to and from JSON through the classes' VisitFields routines, with errors that name
// the file and the JSON path of the offending value.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/data_error.h"
#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/json_parse.h"
#include "engine/json_path.h"

namespace engine {

struct ReadOptions {
    /// Resolves a reference object ({"$ref": ...} or another engine form) to its target; returns
    /// nullptr and sets `error` when it names nothing. Without it, $ref is an error.
    std::function<Object*(const nlohmann::json& ref, std::string& error)> resolveRef;
    /// Loads {"$asset": path}; the default loads through Resources (with its path check).
    std::function<Object*(const std::string& path, std::string& error)> loadAsset;
    /// Unknown fields are collected here as "<file>: <path>: unknown field 'x'" (they usually are
    /// misspellings); also logged as warnings when null.
    std::vector<std::string>* warnings = nullptr;
};

struct WriteOptions {
    /// Encodes a reference to a live object; the default writes {"$asset": path} for loaded
    /// resources and fails for anything else.
    std::function<nlohmann::json(Object* target)> encodeRef;
};

/// Fills `target`'s fields from the JSON object `data`. Keys starting with '$' and the names in
/// `reserved` are not fields. Throws DataError.
void ReadFields(Authored& target, const nlohmann::json& data, const std::string& file, const JsonPath& path,
                const ReadOptions& options = {}, const std::vector<std::string>& reserved = {});
/// The same, with the path given as JSON pointer text ("" for the document root).
void ReadFields(Authored& target, const nlohmann::json& data, const std::string& file,
                const std::string& path, const ReadOptions& options = {},
                const std::vector<std::string>& reserved = {});
/// Reads the JSON value `data` (any kind) through `visit`, which calls v.Value(member).
void ReadValue(const nlohmann::json& data, const std::string& file, const JsonPath& path,
               const ReadOptions& options, const std::function<void(FieldVisitor&)>& visit);
void ReadValue(const nlohmann::json& data, const std::string& file, const std::string& path,
               const ReadOptions& options, const std::function<void(FieldVisitor&)>& visit);
/// The JSON object of `source`'s fields (without "$type").
nlohmann::json WriteFields(Authored& source, const WriteOptions& options = {});

/// Reads one polymorphic object ({"$type": "Name", ...}) as a Base. Throws DataError.
template <class Base>
std::shared_ptr<Base> ReadPolymorphic(const nlohmann::json& data, const std::string& file,
                                      const ReadOptions& options = {}) {
    std::shared_ptr<Base> value;
    ReadValue(data, file, JsonPath(), options, [&value](FieldVisitor& v) { v.Value(value); });
    return value;
}

/// Shortest decimal text that reads back as the same float ("0.1", "1e+30").
std::string FloatText(float value);

}  // namespace engine
