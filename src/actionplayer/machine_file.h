// Machine data files: the node tree of a template holding state machines (a StateMachineData node,
// StateData children, action data below them), read into validated data with every fault located.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "actionplayer/state_machine_data.h"

namespace ActionPlayer {

struct Fault {
    enum class Severity { Warning, Error };
    Severity severity = Severity::Error;
    std::string path;  // JSON pointer of the offending value, "" for the file itself
    std::string message;
};

struct MachineFile {
    /// Every machine of the file, validated, in file order.
    std::vector<std::unique_ptr<StateMachineData>> machines;
    std::vector<Fault> faults;

    bool ok() const;
    std::size_t errorCount() const;
    /// "FILE:PATH: error: MESSAGE", one line per fault.
    std::string Report(std::string_view fileName) const;
};

/// Reads and validates a parsed document; nothing is run.
MachineFile ReadMachineData(const nlohmann::json& document);
/// Parses text (a parse error is a fault with its byte position) and reads it.
MachineFile ValidateMachineText(std::string_view text);
/// Reads a file from disk (an unreadable file is a fault) and validates it.
MachineFile ValidateMachineFile(const std::string& path);
/// Loads the file's first machine; every fault is logged, and a file with errors yields none.
std::unique_ptr<StateMachineData> LoadMachineData(const std::string& path);

}  // namespace ActionPlayer
