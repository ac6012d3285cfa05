// Tasks that write animator parameters of the runtime a variable table reaches: set tasks write
// once, keep tasks write their value on every run and a reset value when they end. They are shared
// by every user, so the parameter's name is hashed once, at the first run, for all of them.
#pragma once

#include <cstdint>
#include <string>

#include "actionplayer/numeric.h"
#include "actionplayer/tasks/task.h"
#include "presentation/animator_runtime.h"
#include "variables/value_sources.h"

namespace ActionPlayer {

/// What every parameter task holds: the runtime reference, the parameter's name and its cached hash.
class AnimatorParameter {
public:
    Class<AnimatorRuntime*>::Ref animatorRuntime = DefaultAnimatorRuntimeRef();
    /// Fixed once hashed: the first evaluation names the parameter for every user of the task.
    ValuePtr<std::string> parameterName = std::make_shared<Class<std::string>::Const>(std::string());
    /// -1 until the name is first hashed.
    int m_parameterId = -1;

protected:
    /// Hashes the name at the first write, then resolves the runtime (null when there is none).
    AnimatorRuntime* Prepare(IVariableTable* table);
    /// The runtime only (the cached id stays as it is).
    AnimatorRuntime* Runtime(IVariableTable* table) const;
    void VisitParameterFields(engine::FieldVisitor& v);
};

template <class T>
ValuePtr<T> MakeConstSource(T value) {
    return std::make_shared<typename Struct<T>::Const>(value);
}

class AnimatorSetBool final : public SingletonInstantTask, public AnimatorParameter {
public:
    ValuePtr<bool> value = MakeConstSource(false);
    void Do(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class AnimatorSetInt final : public SingletonInstantTask, public AnimatorParameter {
public:
    ValuePtr<std::int32_t> value = MakeConstSource<std::int32_t>(0);
    void Do(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class AnimatorSetFloat final : public SingletonInstantTask, public AnimatorParameter {
public:
    ValuePtr<float> value = MakeConstSource(0.0f);
    ValuePtr<float> smoothTime = MakeConstSource(0.1f);
    void Do(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// Sets the trigger only when `condition` holds; nothing is hashed or written otherwise.
class AnimatorSetTrigger final : public SingletonInstantTask, public AnimatorParameter {
public:
    ValuePtr<bool> condition = MakeConstSource(false);
    void Do(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// Keep tasks write nothing at Enter; Exit writes `resetValue` as a float with the id cached by
/// the first Do (a task whose Do never ran writes to id -1, which names no parameter).
class AnimatorKeepBool final : public SingletonDurationalTask, public AnimatorParameter {
public:
    ValuePtr<bool> value = MakeConstSource(false);
    ValuePtr<float> resetValue = MakeConstSource(0.0f);
    bool needUpdate() const override { return true; }
    void Enter(IVariableTable*) override {}
    void Do(IVariableTable* table, float normalizedTime) override;
    void Exit(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class AnimatorKeepInt final : public SingletonDurationalTask, public AnimatorParameter {
public:
    ValuePtr<std::int32_t> value = MakeConstSource<std::int32_t>(0);
    ValuePtr<float> resetValue = MakeConstSource(0.0f);
    bool needUpdate() const override { return true; }
    void Enter(IVariableTable*) override {}
    void Do(IVariableTable* table, float normalizedTime) override;
    void Exit(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class AnimatorKeepFloat final : public SingletonDurationalTask, public AnimatorParameter {
public:
    ValuePtr<float> value = MakeConstSource(0.0f);
    ValuePtr<float> resetValue = MakeConstSource(0.0f);
    ValuePtr<float> smoothTime = MakeConstSource(0.2f);
    bool needUpdate() const override { return true; }
    void Enter(IVariableTable*) override {}
    void Do(IVariableTable* table, float normalizedTime) override;
    void Exit(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// Registers the seven tasks under "ActionPlayer.<name>" with their "Animator/..." menu paths.
void RegisterAnimatorParameterTasks();

}  // namespace ActionPlayer
