// The error of a data file that cannot be used, located by file and JSON path.
#pragma once

#include <string>

#include "engine/exception.h"
#include "engine/json_path.h"

namespace engine {

/// "<file>: <json path>: <message>" with control bytes escaped (they come from the data), the
/// form of every located error and warning about a data file. An empty path reads "/".
std::string LocatedText(const std::string& file, const std::string& path, const std::string& message);

/// A data file that cannot be used: bad JSON, nesting too deep, a number out of range, an
/// unregistered $type, a wrong kind of value, a dangling $ref, an unsafe $asset path.
/// what() is LocatedText(file, path, message); the accessors give the parts unescaped.
class DataError : public Exception {
public:
    DataError(std::string file, std::string path, const std::string& message)
        : Exception(LocatedText(file, path, message)),
          file_(std::move(file)),
          path_(std::move(path)),
          message_(message) {}
    DataError(std::string file, const JsonPath& path, const std::string& message)
        : DataError(std::move(file), path.ToString(), message) {}
    const char* TypeName() const noexcept override { return "DataError"; }
    const std::string& file() const { return file_; }
    /// JSON pointer of the offending value ("/nodes/0/components/1/maxHp").
    const std::string& path() const { return path_; }
    const std::string& message() const { return message_; }

private:
    std::string file_, path_, message_;
};

}  // namespace engine
