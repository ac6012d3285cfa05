// Registers the task framework's authored classes with the engine's type registry.
#pragma once

namespace ActionPlayer {

/// Every task, task holder, runner, task action and the delayed-task manager under
/// "ActionPlayer.<Class>" with its menu path; the value-source kinds of the object types the tasks
/// take ("Node", "Transform", "Component", "Player", "LogicBehaviour"); and the accessor of the
/// parent-table variable. Once; also run when this library is linked.
void RegisterTaskTypes();

}  // namespace ActionPlayer
