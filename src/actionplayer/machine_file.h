// The machine checks of the engine's validator: every state machine a file builds (a
// StateMachineData component, the StateData components on the active nodes below it and the
// action data below each state), also inside template instances, checked the way run time will see
// it, every finding located in the file.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "actionplayer/state_machine_data.h"
#include "engine/validate.h"

namespace ActionPlayer {

/// Adds the machine checks to the engine's validator, with the action player's types (once; the
/// checks are also added when this file is linked into a program).
void RegisterMachineChecks();

/// A file validated with the machine checks, and the machines it built.
struct MachineFile {
    engine::ValidationReport report;
    engine::ValidatedData data;               // the tree the machines live in
    std::vector<StateMachineData*> machines;  // in file order

    bool ok() const { return report.ok(); }
};

/// Validates a parsed file through the engine's validator (the machine checks registered) and keeps
/// what it built; `file` names it in the findings and, by its suffix, makes it a template or not.
MachineFile ReadMachineData(const nlohmann::json& document, const std::string& file = "machines.prefab.json");

}  // namespace ActionPlayer
