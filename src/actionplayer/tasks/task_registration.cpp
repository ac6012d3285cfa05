/*
 * Enters the task framework's classes in the engine's type registry, each under a qualified class
 * name and a menu path, so that authored data can refer to them by name. The work is split into
 * groups that only RegisterTaskTypes calls, after it has registered the variable types and the
 * value-source kinds. A function-local static makes the whole sequence run once, whether the first
 * call comes from elsewhere or from the namespace-scope constant at the end, which triggers it
 * during static initialisation. A new class needs a line in one of the groups.
 */
#include "actionplayer/tasks/task_registration.h"

#include <string>

#include "actionplayer/player.h"
#include "actionplayer/tasks/composite_tasks.h"
#include "actionplayer/tasks/delayed_task_manager.h"
#include "actionplayer/tasks/delayed_tasks.h"
#include "actionplayer/tasks/event_task.h"
#include "actionplayer/tasks/log_event_tasks.h"
#include "actionplayer/tasks/logic_task_runners.h"
#include "actionplayer/tasks/modify_task.h"
#include "actionplayer/tasks/object_tasks.h"
#include "actionplayer/tasks/physics_tasks.h"
#include "actionplayer/tasks/table_tasks.h"
#include "actionplayer/tasks/task_actions.h"
#include "actionplayer/tasks/task_references.h"
#include "actionplayer/tasks/task_runners.h"
#include "actionplayer/tasks/ui_tasks.h"
#include "actionplayer/tasks/variable_tasks.h"
#include "actionplayer/transit_task.h"
#include "engine/type_registry.h"
#include "variables/value_source_types.h"
#include "variables/variable_catalog.h"

namespace ActionPlayer {

namespace {

// The registered name is the prefix plus className, and must equal what the class reports as its
// typeName where it has one. For example, Add<TestActionData>("TestActionData") registers
// "ActionPlayer.TestActionData", the same string that TestActionData::typeName returns. The name
// is passed by hand, so renaming a class does not change it here.
template <class T>
void Add(const char* className, const char* menu) {
    engine::TypeRegistry::Register<T>(std::string("ActionPlayer.") + className, menu);
}

// Classes whose menu path is their kMenu.
template <class T>
void Add(const char* className) {
    // A class without a kMenu member fails to compile here and has to use the overload that takes
    // the path.
    Add<T>(className, T::kMenu);
}

void RegisterFramework() {
    Add<SequenceInstantTask>("SequenceInstantTask");
    Add<SequenceDurationalTask>("SequenceDurationalTask");
    Add<BranchInstantTask>("BranchInstantTask");
    Add<RepeatInstantTask>("RepeatInstantTask");
    Add<ForeachInstantTask>("ForeachInstantTask");
    Add<ForeachDurationalTask>("ForeachDurationalTask");
    Add<EnterInstantTask>("EnterInstantTask");
    Add<UpdateInstantTask>("UpdateInstantTask");
    Add<ExitInstantTask>("ExitInstantTask");
    Add<EventTask>("EventTask");
    // The asset and the component that hold an instant task both have the menu path "Task/Instant
    // Task", and the durational pair shares its path in the same way. A menu path therefore does
    // not identify a class; the registered name does.
    Add<InstantTaskAsset>("InstantTaskAsset");
    Add<DurationalTaskAsset>("DurationalTaskAsset");
    Add<InstantTaskBehaviour>("InstantTaskBehaviour");
    Add<DurationalTaskBehaviour>("DurationalTaskBehaviour");
    // The instant and durational forms of a reference also share a path, "Reference/Asset" or
    // "Reference/Behaviour", and differ by class name.
    Add<AssetInstantTask>("AssetInstantTask");
    Add<AssetDurationalTask>("AssetDurationalTask");
    Add<BehaviourInstantTask>("BehaviourInstantTask");
    Add<BehaviourDurationalTask>("BehaviourDurationalTask");
    Add<TransitTask>("TransitTask");
}

void RegisterDelayed() {
    Add<DelayedTaskManager>("DelayedTaskManager", "ActionPlayer/Delayed Task Manager");
    Add<DelayedTaskPoolWatch>("DelayedTaskPoolWatch", "");
    Add<DelayedTask>("DelayedTask");
    Add<DelayedLogicTask>("DelayedLogicTask");
    Add<DurationalDelayedTask>("DurationalDelayedTask");
    Add<DurationalDelayedLogicTask>("DurationalDelayedLogicTask");
}

// The runners pass their paths explicitly. Those driven by the engine's callbacks go under
// "Task/Run" and those driven by the logic callbacks under "Task/Run Logic", so a new runner
// should follow the callback that starts it.
void RegisterRunners() {
    Add<RunTaskOnAwake>("RunTaskOnAwake", "Task/Run/On Awake");
    Add<RunTaskOnStart>("RunTaskOnStart", "Task/Run/On Start");
    Add<RunTaskOnEnable>("RunTaskOnEnable", "Task/Run/On Enable");
    Add<RunTaskOnDisable>("RunTaskOnDisable", "Task/Run/On Disable");
    Add<RunTaskOnDestroy>("RunTaskOnDestroy", "Task/Run/On Destroy");
    Add<RunInstantTaskOnUpdate>("RunInstantTaskOnUpdate", "Task/Run/Instant On Update");
    Add<RunInstantTaskOnLateUpdate>("RunInstantTaskOnLateUpdate", "Task/Run/Instant On Late Update");
    Add<RunDurationalTask>("RunDurationalTask", "Task/Run/Durational");
    Add<RunDurationalTaskOnUpdate>("RunDurationalTaskOnUpdate", "Task/Run/Durational On Update");
    Add<RunDurationalTaskOnLateUpdate>("RunDurationalTaskOnLateUpdate", "Task/Run/Durational On Late Update");
    Add<RunTaskOnLogicAwake>("RunTaskOnLogicAwake", "Task/Run Logic/On Logic Awake");
    Add<RunTaskOnLogicStart>("RunTaskOnLogicStart", "Task/Run Logic/On Logic Start");
    Add<RunTaskOnLogicDestroy>("RunTaskOnLogicDestroy", "Task/Run Logic/On Logic Destroy");
    Add<RunInstantTaskOnLogicUpdate>("RunInstantTaskOnLogicUpdate", "Task/Run Logic/Instant On Logic Update");
    Add<RunInstantTaskOnLogicLateUpdate>("RunInstantTaskOnLogicLateUpdate",
                                         "Task/Run Logic/Instant On Logic Late Update");
    Add<RunDurationalTaskLogic>("RunDurationalTaskLogic", "Task/Run Logic/Durational");
    Add<RunDurationalTaskOnLogicUpdate>("RunDurationalTaskOnLogicUpdate",
                                        "Task/Run Logic/Durational On Logic Update");
    Add<RunDurationalTaskOnLogicLateUpdate>("RunDurationalTaskOnLogicLateUpdate",
                                            "Task/Run Logic/Durational On Logic Late Update");
}

// The first block registers a Set and a Keep task for each value type, and a new value type needs
// both lines. The modify and table tasks further down take their paths from kMenu instead.
void RegisterVariableTasks() {
    Add<SetBool>("SetBool", "Variable/Set/Bool");
    Add<KeepBool>("KeepBool", "Variable/Keep/Bool");
    Add<SetInt>("SetInt", "Variable/Set/Int");
    Add<KeepInt>("KeepInt", "Variable/Keep/Int");
    Add<SetFloat>("SetFloat", "Variable/Set/Float");
    Add<KeepFloat>("KeepFloat", "Variable/Keep/Float");
    Add<SetVector2>("SetVector2", "Variable/Set/Vector2");
    Add<KeepVector2>("KeepVector2", "Variable/Keep/Vector2");
    Add<SetVector3>("SetVector3", "Variable/Set/Vector3");
    Add<KeepVector3>("KeepVector3", "Variable/Keep/Vector3");
    Add<SetQuaternion>("SetQuaternion", "Variable/Set/Quaternion");
    Add<KeepQuaternion>("KeepQuaternion", "Variable/Keep/Quaternion");
    // The last part of the path is "string" in lower case while the class name has "String": paths
    // are written out and not derived from the class name.
    Add<SetString>("SetString", "Variable/Set/string");
    Add<KeepString>("KeepString", "Variable/Keep/string");
    Add<SetObject>("SetObject", "Variable/Set/Object");
    Add<KeepObject>("KeepObject", "Variable/Keep/Object");
    Add<SetTransform>("SetTransform", "Variable/Set/Transform");
    Add<KeepTransform>("KeepTransform", "Variable/Keep/Transform");
    Add<SetComponent>("SetComponent", "Variable/Set/Component");
    Add<KeepComponent>("KeepComponent", "Variable/Keep/Component");
    Add<SetObjectList>("SetObjectList", "Variable/Set/ObjectList");
    Add<KeepObjectList>("KeepObjectList", "Variable/Keep/ObjectList");
    Add<SetEngineObject>("SetEngineObject", "Variable/Set/EngineObject");
    Add<KeepEngineObject>("KeepEngineObject", "Variable/Keep/EngineObject");
    Add<SetSceneObject>("SetSceneObject", "Variable/Set/SceneObject");
    Add<KeepSceneObject>("KeepSceneObject", "Variable/Keep/SceneObject");
    Add<SetBehaviour>("SetBehaviour", "Variable/Set/Behaviour");
    Add<KeepBehaviour>("KeepBehaviour", "Variable/Keep/Behaviour");

    Add<ModifyTask>("ModifyTask");
    Add<ModifyAddFloat>("ModifyAddFloat");
    Add<ModifyAddInt>("ModifyAddInt");
    Add<ModifyAddScaleFloat>("ModifyAddScaleFloat");
    Add<ModifyAddScaleInt>("ModifyAddScaleInt");
    Add<ModifyScaleFloat>("ModifyScaleFloat");
    Add<ModifyScaleInt>("ModifyScaleInt");
    Add<ModifyKeepBool>("ModifyKeepBool");

    // SetTableInstantTask also supplies the id from which RegisterTaskTypes builds the name of the
    // parent-table accessor.
    Add<SetTableInstantTask>("SetTableInstantTask");
    Add<SetTableDurationalTask>("SetTableDurationalTask");
    Add<CopyVariablesTask>("CopyVariablesTask");
}

// These classes all use the one-argument Add, so their menu paths are changed in the class and not
// here.
void RegisterObjectTasks() {
    Add<SetActive>("SetActive");
    Add<ResetActive>("ResetActive");
    Add<KeepActive>("KeepActive");
    Add<SetEnable>("SetEnable");
    Add<ResetEnable>("ResetEnable");
    Add<KeepEnable>("KeepEnable");

    Add<SetGraphicEnable>("SetGraphicEnable");
    Add<SetCanvasEnable>("SetCanvasEnable");
    Add<SetAlpha>("SetAlpha");
    Add<SetCanvasGroupAlpha>("SetCanvasGroupAlpha");
    Add<SetUITextTask>("SetUITextTask");
    Add<SetUIColorTask>("SetUIColorTask");
    Add<SetLineRenderColor>("SetLineRenderColor");
    Add<SetUIProgressTask>("SetUIProgressTask");
    Add<SetUISpriteTask>("SetUISpriteTask");
    Add<SetTextureTextureTask>("SetTextureTextureTask");

    Add<EngineEventTask>("EngineEventTask");
    Add<DebugLogTask>("DebugLogTask");

    Add<GPMoveBySpeedTask>("GPMoveBySpeedTask");
    Add<GPMoveToInstantTask>("GPMoveToInstantTask");
    Add<GPMoveToTask>("GPMoveToTask");
    Add<GPTurnToTask>("GPTurnToTask");
    Add<GPTurnToSpeedTask>("GPTurnToSpeedTask");
    Add<GPTurnToDurationalTask>("GPTurnToDurationalTask");
    Add<GPSetColliderBoxSize>("GPSetColliderBoxSize");
    Add<GPSetColliderCenter>("GPSetColliderCenter");
    Add<GPSetColliderCircleRadius>("GPSetColliderCircleRadius");
    Add<GPSetColliderHeight>("GPSetColliderHeight");
    Add<GPSetColliderHeightCenter>("GPSetColliderHeightCenter");
}

// Only the authored data classes are registered. The runtime actions, such as InstantTaskAction,
// are made by their data's CreateInstance and need no entry of their own.
void RegisterTaskActions() {
    Add<DurationalTaskActionData>("DurationalTaskActionData");
    Add<InstantTaskActionData>("InstantTaskActionData");
    Add<LoadUnitActionData>("LoadUnitActionData");
    Add<TestActionData>("TestActionData");
}

// The object types that tasks take as value sources, with the six kinds each.
void RegisterSourceKinds() {
    using expressions::RegisterKinds;
    // The source kinds are registered for pointer types, matching value sources such as the
    // ValuePtr<LogicBehaviour*> that LoadUnitActionData uses for its template.
    RegisterKinds<Class<engine::Node*>>("Node");
    RegisterKinds<Class<engine::Transform*>>("Transform");
    RegisterKinds<Class<engine::Component*>>("Component");
    RegisterKinds<Class<Player*>>("Player");
    RegisterKinds<Class<LogicBehaviour*>>("LogicBehaviour");
}

}  // namespace

// The language runs the initialiser of a local static once, even when several threads arrive
// together; later calls find it done and return. Nothing called from the initialiser may call
// RegisterTaskTypes again, because re-entering a static's own initialisation is undefined
// behaviour.
void RegisterTaskTypes() {
    static const bool registered = [] {
        RegisterVariableTypes();
        RegisterSourceKinds();
        RegisterFramework();
        RegisterDelayed();
        RegisterRunners();
        RegisterVariableTasks();
        RegisterObjectTasks();
        RegisterTaskActions();
        // The accessor's name is "__ExportVar" followed by the task's kParentTableId. Building it
        // from the constant keeps the two in step if the id changes.
        VariableCatalog::Instance().Add<ParentTableVariable>(
            std::string("__ExportVar") + SetTableInstantTask::kParentTableId, "parentTable",
            VariableAccessType::Static);
        // The returned value carries no result; it gives the static something to be initialised
        // with.
        return true;
    }();
    (void)registered;
}

namespace {
// The comma operator discards the void result and yields true, as a void call cannot initialise a
// bool. The order of static initialisation between source files is not fixed, so code that needs
// the types during that phase should call RegisterTaskTypes itself.
const bool kLinked = (RegisterTaskTypes(), true);
}  // namespace

}  // namespace ActionPlayer
