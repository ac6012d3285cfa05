// Set and keep tasks: a set task writes a value once; a keep task writes a value at Enter (and at
// every Do), and writes its authored reset value at Exit. All are shared: they keep nothing per run.
#pragma once

#include <cstdint>
#include <string>

#include "actionplayer/tasks/task.h"
#include "engine/component.h"
#include "engine/node.h"
#include "engine/quaternion.h"
#include "engine/transform.h"
#include "engine/vector2.h"
#include "engine/vector3.h"
#include "variables/object.h"
#include "variables/value_sources.h"

namespace ActionPlayer {

/// Writes `value`, evaluated on the table, through `target` into the same table (an unbound target
/// writes nothing). F is the value-source family: Struct<T> or Class<T>.
template <class F, class T>
class SetTaskOf : public SingletonInstantTask {
public:
    typename F::Ref target;
    ValuePtr<T> value;

    void Do(IVariableTable* variableTable) override {
        target.SetValue(variableTable, Required(value, "value").GetValue(variableTable));
    }
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("target", target);
        v.Field("value", value);
    }
};

/// Writes `value` at Enter and at every Do (callers on a clock call Do only with `update` set) and
/// `resetValue` at Exit; the value held before Enter is not remembered.
template <class F, class T>
class KeepTaskOf : public SingletonDurationalTask {
public:
    typename F::Ref target;
    ValuePtr<T> value;
    ValuePtr<T> resetValue;
    bool update = false;

    bool needUpdate() const override { return update; }
    void Enter(IVariableTable* variableTable) override { Write(variableTable, value, "value"); }
    void Do(IVariableTable* variableTable, float /*normalizedTime*/) override {
        Write(variableTable, value, "value");
    }
    void Exit(IVariableTable* variableTable) override { Write(variableTable, resetValue, "resetValue"); }
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("target", target);
        v.Field("value", value);
        v.Field("resetValue", resetValue);
        v.Field("update", update);
    }

private:
    void Write(IVariableTable* variableTable, const ValuePtr<T>& source, const char* field) {
        target.SetValue(variableTable, Required(source, field).GetValue(variableTable));
    }
};

template <class T>
using SetStructTask = SetTaskOf<Struct<T>, T>;
template <class T>
using SetClassTask = SetTaskOf<Class<T>, T>;
template <class T>
using KeepStructTask = KeepTaskOf<Struct<T>, T>;
template <class T>
using KeepClassTask = KeepTaskOf<Class<T>, T>;

// The closed classes, one set and one keep class per value type (registered with their menu paths
// in task_registration.cpp). The enumeration pairs of the combat types are added beside those types.
#define FRAY_VARIABLE_TASK_PAIR(Name, Family, Type)            \
    class Set##Name final : public SetTaskOf<Family, Type> {}; \
    class Keep##Name final : public KeepTaskOf<Family, Type> {};

FRAY_VARIABLE_TASK_PAIR(Bool, Struct<bool>, bool)
FRAY_VARIABLE_TASK_PAIR(Int, Struct<std::int32_t>, std::int32_t)
FRAY_VARIABLE_TASK_PAIR(Float, Struct<float>, float)
FRAY_VARIABLE_TASK_PAIR(Vector2, Struct<engine::Vector2>, engine::Vector2)
FRAY_VARIABLE_TASK_PAIR(Vector3, Struct<engine::Vector3>, engine::Vector3)
FRAY_VARIABLE_TASK_PAIR(Quaternion, Struct<engine::Quaternion>, engine::Quaternion)
FRAY_VARIABLE_TASK_PAIR(String, Class<std::string>, std::string)
FRAY_VARIABLE_TASK_PAIR(Object, Class<variables::object>, variables::object)
FRAY_VARIABLE_TASK_PAIR(Transform, Class<engine::Transform*>, engine::Transform*)
FRAY_VARIABLE_TASK_PAIR(Component, Class<engine::Component*>, engine::Component*)
FRAY_VARIABLE_TASK_PAIR(ObjectList, Class<variables::List<variables::object>>,
                        variables::List<variables::object>)
FRAY_VARIABLE_TASK_PAIR(EngineObject, Class<engine::Object*>, engine::Object*)
FRAY_VARIABLE_TASK_PAIR(SceneObject, Class<engine::Node*>, engine::Node*)
// Every component of this engine is a script component.
FRAY_VARIABLE_TASK_PAIR(Behaviour, Class<engine::Component*>, engine::Component*)

#undef FRAY_VARIABLE_TASK_PAIR

}  // namespace ActionPlayer
