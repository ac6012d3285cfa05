/*
 * Implements tasks that write one animator parameter each through the AnimatorRuntime a variable
 * table leads to. Do calls Prepare, which hashes the parameter name if needed and finds the
 * runtime, then hands a Numeric to SetValue. That call only records a target, and the runtime
 * passes it to the animator in a later update. Since the cached id lives in the task, it is shared
 * by every table the task runs on, and Exit relies on an id already set by Do.
 */
#include "presentation/animator_parameter_tasks.h"

#include "engine/animator.h"
#include "engine/field_visitor.h"
#include "engine/object.h"
#include "engine/type_registry.h"

namespace ActionPlayer {

AnimatorRuntime* AnimatorParameter::Runtime(IVariableTable* table) const {
    // A reference can still hold a runtime that has been destroyed, so the pointer is passed on
    // only after IsAlive accepts it. Callers treat null as nothing to write.
    AnimatorRuntime* runtime = animatorRuntime.GetValue(table);
    return runtime != nullptr && engine::IsAlive(runtime) ? runtime : nullptr;
}

AnimatorRuntime* AnimatorParameter::Prepare(IVariableTable* table) {
    // The hash is taken before the runtime is looked up, so a first run without a runtime still
    // fixes the name. If the name comes from a variable, the value in this first table is the one
    // that counts for later tables too.
    if (m_parameterId == -1)
        m_parameterId =
            engine::Animator::StringToHash(Required(parameterName, "parameterName").GetValue(table));
    return Runtime(table);
}

void AnimatorParameter::VisitParameterFields(engine::FieldVisitor& v) {
    v.Field("animatorRuntime", animatorRuntime);
    v.Field("parameterName", parameterName);
    // The cached id is visited with the other fields, so a visitor that restores a value other
    // than -1 makes Prepare skip the hashing.
    v.Field("m_parameterId", m_parameterId);
}

void AnimatorSetBool::Do(IVariableTable* table) {
    // The value source is read only once a runtime is found, and the smoothing of 0 makes the
    // runtime take the target in a single step.
    if (AnimatorRuntime* runtime = Prepare(table))
        runtime->SetValue(m_parameterId, Numeric(Required(value, "value").GetValue(table)), 0.0f);
}
void AnimatorSetBool::VisitFields(engine::FieldVisitor& v) {
    VisitParameterFields(v);
    v.Field("value", value);
}

void AnimatorSetInt::Do(IVariableTable* table) {
    if (AnimatorRuntime* runtime = Prepare(table))
        runtime->SetValue(m_parameterId, Numeric(Required(value, "value").GetValue(table)), 0.0f);
}
void AnimatorSetInt::VisitFields(engine::FieldVisitor& v) {
    VisitParameterFields(v);
    v.Field("value", value);
}

void AnimatorSetFloat::Do(IVariableTable* table) {
    if (AnimatorRuntime* runtime = Prepare(table))
        runtime->SetValue(m_parameterId, Numeric(Required(value, "value").GetValue(table)),
                          Required(smoothTime, "smoothTime").GetValue(table));
}
void AnimatorSetFloat::VisitFields(engine::FieldVisitor& v) {
    VisitParameterFields(v);
    v.Field("value", value);
    v.Field("smoothTime", smoothTime);
}

void AnimatorSetTrigger::Do(IVariableTable* table) {
    if (!Required(condition, "condition").GetValue(table)) return;
    if (AnimatorRuntime* runtime = Prepare(table)) runtime->SetValue(m_parameterId, Numeric(true), 0.0f);
}
void AnimatorSetTrigger::VisitFields(engine::FieldVisitor& v) {
    VisitParameterFields(v);
    v.Field("condition", condition);
}

void AnimatorKeepBool::Do(IVariableTable* table, float /*normalizedTime*/) {
    if (AnimatorRuntime* runtime = Prepare(table))
        runtime->SetValue(m_parameterId, Numeric(Required(value, "value").GetValue(table)), 0.0f);
}
void AnimatorKeepBool::Exit(IVariableTable* table) {
    // Uses Runtime rather than Prepare, so ending never hashes a name. The float reset value may
    // land in a bool parameter because the runtime converts by the parameter's declared type when
    // it sends.
    if (AnimatorRuntime* runtime = Runtime(table))
        runtime->SetValue(m_parameterId, Numeric(Required(resetValue, "resetValue").GetValue(table)), 0.0f);
}
void AnimatorKeepBool::VisitFields(engine::FieldVisitor& v) {
    VisitParameterFields(v);
    v.Field("value", value);
    v.Field("resetValue", resetValue);
}

void AnimatorKeepInt::Do(IVariableTable* table, float /*normalizedTime*/) {
    if (AnimatorRuntime* runtime = Prepare(table))
        runtime->SetValue(m_parameterId, Numeric(Required(value, "value").GetValue(table)), 0.0f);
}
void AnimatorKeepInt::Exit(IVariableTable* table) {
    if (AnimatorRuntime* runtime = Runtime(table))
        runtime->SetValue(m_parameterId, Numeric(Required(resetValue, "resetValue").GetValue(table)), 0.0f);
}
void AnimatorKeepInt::VisitFields(engine::FieldVisitor& v) {
    VisitParameterFields(v);
    v.Field("value", value);
    v.Field("resetValue", resetValue);
}

void AnimatorKeepFloat::Do(IVariableTable* table, float /*normalizedTime*/) {
    if (AnimatorRuntime* runtime = Prepare(table))
        runtime->SetValue(m_parameterId, Numeric(Required(value, "value").GetValue(table)),
                          Required(smoothTime, "smoothTime").GetValue(table));
}
void AnimatorKeepFloat::Exit(IVariableTable* table) {
    // The reset is smoothed as well, so it is not finished when Exit returns: the runtime keeps
    // moving the value during its own updates, as long as something is still playing.
    if (AnimatorRuntime* runtime = Runtime(table))
        runtime->SetValue(m_parameterId, Numeric(Required(resetValue, "resetValue").GetValue(table)),
                          Required(smoothTime, "smoothTime").GetValue(table));
}
void AnimatorKeepFloat::VisitFields(engine::FieldVisitor& v) {
    VisitParameterFields(v);
    v.Field("value", value);
    v.Field("resetValue", resetValue);
    v.Field("smoothTime", smoothTime);
}

void RegisterAnimatorParameterTasks() {
    using engine::TypeRegistry;
    TypeRegistry::Register<AnimatorSetBool>("ActionPlayer.AnimatorSetBool", "Animator/Set/Bool");
    TypeRegistry::Register<AnimatorSetInt>("ActionPlayer.AnimatorSetInt", "Animator/Set/Int");
    TypeRegistry::Register<AnimatorSetFloat>("ActionPlayer.AnimatorSetFloat", "Animator/Set/Float");
    TypeRegistry::Register<AnimatorSetTrigger>("ActionPlayer.AnimatorSetTrigger", "Animator/Set/Trigger");
    TypeRegistry::Register<AnimatorKeepBool>("ActionPlayer.AnimatorKeepBool", "Animator/Keep/Bool");
    TypeRegistry::Register<AnimatorKeepInt>("ActionPlayer.AnimatorKeepInt", "Animator/Keep/Int");
    TypeRegistry::Register<AnimatorKeepFloat>("ActionPlayer.AnimatorKeepFloat", "Animator/Keep/Float");
}

}  // namespace ActionPlayer
