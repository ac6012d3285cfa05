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

/// One finding of the collecting mode: an error or a warning about a value of a data file.
struct DataFault {
    enum class Severity { Error, Warning };
    Severity severity = Severity::Error;
    std::string file;
    std::string path;  // JSON pointer of the value, "" for the whole file
    std::string message;

    bool isError() const { return severity == Severity::Error; }
    /// "FILE:PATH: error: MESSAGE" (or "warning:"), control bytes escaped; an empty path reads "/".
    std::string Line() const;
};

struct ReadOptions {
    /// Resolves a reference object ({"$ref": ...} or another engine form) to its target; returns
    /// nullptr and sets `error` when it names nothing. Without it, $ref is an error. In the
    /// collecting mode, nullptr with an empty `error` leaves the reference empty without a new
    /// fault: it names an object whose own faults are already reported.
    std::function<Object*(const nlohmann::json& ref, std::string& error)> resolveRef;
    /// Loads {"$asset": path}; the default loads through Resources (with its path check).
    std::function<Object*(const std::string& path, std::string& error)> loadAsset;
    /// Unknown fields are collected here as "<file>: <path>: unknown field 'x'" (they usually are
    /// misspellings); also logged as warnings when null.
    std::vector<std::string>* warnings = nullptr;
    /// The collecting mode (validation): every error and warning is added here, in document order,
    /// and reading goes on with the next value; the faulty value takes nothing (a field keeps its
    /// default, a faulty list element or polymorphic object is empty). Nothing is thrown for the
    /// data. Without it, the first error throws a DataError.
    std::vector<DataFault>* faults = nullptr;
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

/// Runs the check hook of an authored object (OnValidate, OnAfterLoad) read from `file` at `path`.
/// Without `faults`, an engine exception becomes a DataError there (a DataError passes as it is).
/// With `faults` (the collecting mode), the exception and every warning or error the hook logs are
/// recorded at `path`, and nothing is thrown.
void RunDataHook(const std::function<void()>& hook, const std::string& file, const JsonPath& path,
                 std::vector<DataFault>* faults);

/// Reads one polymorphic object ({"$type": "Name", ...}) as a Base. Throws DataError.
template <class Base>
std::shared_ptr<Base> ReadPolymorphic(const nlohmann::json& data, const std::string& file,
                                      const ReadOptions& options = {}) {
    std::shared_ptr<Base> value;
    ReadValue(data, file, JsonPath(), options, [&value](FieldVisitor& v) { v.Value(value); });
    return value;
}

namespace detail {
/// Copies the fields of `from` into `to`, a fresh object of the same class, with the result of
/// ReadFields(to, WriteFields(from)) but without the JSON in between: the written values are kept
/// in a flat record and read back through the same visitor protocol (by field name, as from JSON).
/// A non-null reference is read back as `mapRef(target)`. Returns false, having read nothing or only
/// part of the record, when the record cannot stand for the JSON: the writer met a form the record
/// does not keep (a field written twice), or the reading visit asked for something the record does
/// not hold as written (another kind of value, a failing check). The caller then reads the fields
/// through JSON, which gives that case its usual result or error.
bool CopyFieldsDirect(Authored& from, Authored& to, const std::function<Object*(Object*)>& mapRef);
}  // namespace detail

/// Shortest decimal text that reads back as the same float ("0.1", "1e+30").
std::string FloatText(float value);

}  // namespace engine
