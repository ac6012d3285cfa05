/*
 * Enters this library's components, action data, value-source kinds and accessor into the type
 * registry and the variable catalog. The work sits in the initializer of a function-local static,
 * so the first call does it and later calls return at once. A namespace-scope constant makes that
 * first call during static initialization, unless another initializer has called the function
 * earlier.
 */
#include "presentation/registration.h"

#include "actionplayer/registration.h"
#include "engine/type_registry.h"
#include "presentation/animation_actions.h"
#include "presentation/animator_parameter_tasks.h"
#include "presentation/animator_runtime.h"
#include "presentation/animator_variable.h"
#include "presentation/effect_action.h"
#include "presentation/effect_attach.h"
#include "presentation/effect_player.h"
#include "presentation/sound_event_action.h"
#include "variables/builtin_variables.h"
#include "variables/value_source_types.h"
#include "variables/variable_catalog.h"

namespace variables {
void RegisterExportedVariables_presentation(VariableCatalog& catalog);
}  // namespace variables

namespace ActionPlayer {

void RegisterPresentationTypes() {
    // The language runs this initializer once even when threads race for it. Nothing called inside
    // may call RegisterPresentationTypes again, since re-entering a static's initializer is
    // undefined.
    static const bool registered = [] {
        using engine::TypeRegistry;
        RegisterActionPlayerTypes();
        TypeRegistry::Register<AnimatorRuntime>("ActionPlayer.AnimatorRuntime",
                                                "ActionPlayer/Animator Runtime");
        TypeRegistry::Register<AnimatorPlayActionData>("ActionPlayer.AnimatorPlayActionData",
                                                       AnimatorPlayActionData::kMenuPath);
        TypeRegistry::Register<AnimatorLoopActionData>("ActionPlayer.AnimatorLoopActionData",
                                                       AnimatorLoopActionData::kMenuPath);
        TypeRegistry::Register<SetLayerWeightActionData>("ActionPlayer.SetLayerWeightActionData",
                                                         SetLayerWeightActionData::kMenuPath);
        RegisterAnimatorParameterTasks();
        TypeRegistry::Register<AnimatorVariable>("AnimatorVariable", "Animation/Animator Variable");
        variables::RegisterExportedVariables_presentation(VariableCatalog::Instance());
        TypeRegistry::Register<EffectActionData>("ActionPlayer.EffectActionData",
                                                 EffectActionData::kMenuPath);
        // Registered without the namespace prefix although the class lives in ActionPlayer; the
        // name is the same text that its typeName() returns.
        TypeRegistry::Register<SoundEventActionData>("SoundEventActionData", SoundEventActionData::kMenuPath);
        TypeRegistry::Register<SoundEventContainer>("SoundEventContainer", "Audio/Sound Event Container");
        TypeRegistry::Register<EffectPlayer>("EffectPlayer", "Effects/Effect Player");
        TypeRegistry::Register<EffectAttach>("EffectAttach", "Effects/Effect Attach");
        expressions::RegisterKinds<Class<EffectPlayer*>>("EffectPlayer");
        expressions::RegisterKinds<Class<AnimatorRuntime*>>("AnimatorRuntime");
        VariableCatalog::Instance().Add<IAnimatorRuntimeScriptVariableT<AnimatorRuntime>>(
            kAnimatorRuntimeVariable, "animatorRuntime", VariableAccessType::Normal);
        return true;
    }();
    (void)registered;
}

namespace {
// The comma operator turns a void call into a value that can initialize a constant. In a static
// library the linker takes this object in when something refers to one of its symbols, which an
// explicit call to the function also ensures.
const bool kLinked = (RegisterPresentationTypes(), true);
}  // namespace

}  // namespace ActionPlayer
