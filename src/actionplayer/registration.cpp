/*
 * Enters the action player's classes in the engine's type registry, each under a fixed name and a
 * menu path. Everything happens in one function, which a namespace-scope constant calls during
 * static initialisation and which other code may call earlier or again.
 */
#include "actionplayer/registration.h"

#include "actionplayer/action_folder.h"
#include "actionplayer/movement_updater.h"
#include "actionplayer/player.h"
#include "actionplayer/state_data.h"
#include "actionplayer/state_machine_data.h"
#include "actionplayer/state_time_operators.h"
#include "actionplayer/tweak_actions.h"
#include "engine/type_registry.h"
#include "variables/value_source_types.h"

namespace ActionPlayer {

void RegisterActionPlayerTypes() {
    // The static's initialiser does the work, so the language runs it once: a concurrent caller
    // waits for it, and a later one skips it. If a registration throws, the static stays unset and
    // the next call starts again from the first line.
    static const bool registered = [] {
        using engine::TypeRegistry;
        RegisterVariableTypes();
        // The name is a literal, not derived from the template argument, so renaming the C++ class
        // leaves the registered name as it was.
        TypeRegistry::Register<StateMachineData>("ActionPlayer.StateMachineData",
                                                 "ActionPlayer/State Machine Data");
        TypeRegistry::Register<StateData>("ActionPlayer.StateData", "ActionPlayer/State Data");
        TypeRegistry::Register<ActionFolder>("ActionPlayer.ActionFolder", "ActionPlayer/Action Folder");
        TypeRegistry::Register<TweakSpeedActionData>("ActionPlayer.TweakSpeedActionData",
                                                     TweakSpeedActionData::kMenuPath);
        TypeRegistry::Register<TweakDurationActionData>("ActionPlayer.TweakDurationActionData",
                                                        TweakDurationActionData::kMenuPath);
        TypeRegistry::Register<Player>("ActionPlayer.Player", Player::kMenu);
        TypeRegistry::Register<MovementUpdater>("ActionPlayer.MovementUpdater",
                                                "ActionPlayer/Movement Updater");
        TypeRegistry::Register<StateTimeOperator>("ActionPlayer.StateTimeOperator", StateTimeOperator::kMenu);
        TypeRegistry::Register<StateUnscaledTimeOperator>("ActionPlayer.StateUnscaledTimeOperator",
                                                          StateUnscaledTimeOperator::kMenu);
        TypeRegistry::Register<StateNormalizedTimeOperator>("ActionPlayer.StateNormalizedTimeOperator",
                                                            StateNormalizedTimeOperator::kMenu);
        TypeRegistry::Register<ActionTimeOperator>("ActionPlayer.ActionTimeOperator",
                                                   ActionTimeOperator::kMenu);
        TypeRegistry::Register<ActionNormalizedTimeOperator>("ActionPlayer.ActionNormalizedTimeOperator",
                                                             ActionNormalizedTimeOperator::kMenu);
        return true;
    }();
    (void)registered;
}

namespace {
// The comma turns the void call into a value for the constant. Initialisation order across source
// files is unspecified, so another file's static initialiser that needs these types must call the
// function itself.
const bool kLinked = (RegisterActionPlayerTypes(), true);
}  // namespace

}  // namespace ActionPlayer
