/*
 * Switches nodes and components on or off from lists of value sources. Every task reads its flag
 * first and hands it to one of four helpers, which all walk their list through ForEachElement. The
 * instant tasks write once or toggle, and the durational ones write one flag at Enter and Do and
 * another at Exit.
 */
#include "actionplayer/tasks/object_tasks.h"

#include "engine/field_visitor.h"
#include "engine/guard.h"

namespace ActionPlayer {

namespace {

// Makes a new constant on each call, so no two tasks, and no two fields of one task, share a flag
// source. The constructors use it, so a new task switches its elements off until another source is
// set.
ValuePtr<bool> False() {
    return std::make_shared<Struct<bool>::Const>(false);
}

// Evaluates each element and applies `apply` to the ones that read an object; a failure is logged
// per element. By index: a switch reaction may not change the list, but the bound keeps even that
// from reading past the end.
template <class T, class Apply>
void ForEachElement(const std::vector<ValuePtr<T*>>& sources, IVariableTable* table, Apply&& apply) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // Holds the source by its own pointer, so it outlives a change of the list made while it
        // is evaluated or applied.
        const ValuePtr<T*> source = sources[i];
        if (!source) continue;
        // The guard covers both reading the element and switching it. Each source is read just
        // before its own switch, so a later source already sees the effect of earlier ones.
        engine::GuardedCall("an element of an object task", [&] {
            if (T* element = source->GetValue(table)) apply(*element);
        });
    }
}

}  // namespace

void SwitchNodes(const NodeSources& sceneNodes, IVariableTable* table, bool value) {
    ForEachElement(sceneNodes, table, [value](engine::Node& node) { node.SetActive(value); });
}

void SwitchComponents(const ComponentSources& behaviours, IVariableTable* table, bool value) {
    ForEachElement(behaviours, table, [value](engine::Component& c) { c.set_enabled(value); });
}

void ResetNodes(const NodeSources& sceneNodes, IVariableTable* table, bool value) {
    // Both writes are made on one node before the next is read. With value true a node gets
    // SetActive(false), then SetActive(true).
    ForEachElement(sceneNodes, table, [value](engine::Node& node) {
        node.SetActive(!value);
        node.SetActive(value);
    });
}

void ResetComponents(const ComponentSources& behaviours, IVariableTable* table, bool value) {
    // Both writes share one guard: if the first throws, the second is not made for that component
    // and the walk moves on.
    ForEachElement(behaviours, table, [value](engine::Component& c) {
        c.set_enabled(!value);
        c.set_enabled(value);
    });
}

SetActive::SetActive() : active(False()) {}

void SetActive::Do(IVariableTable* variableTable) {
    // The flag is read outside the per-element guard, so a failure here leaves the task before any
    // node is touched.
    SwitchNodes(sceneNodes, variableTable, Required(active, "active").GetValue(variableTable));
}

void SetActive::VisitFields(engine::FieldVisitor& v) {
    v.Field("active", active);
    v.Field("sceneNodes", sceneNodes);
}

ResetActive::ResetActive() : active(False()) {}

void ResetActive::Do(IVariableTable* variableTable) {
    ResetNodes(sceneNodes, variableTable, Required(active, "active").GetValue(variableTable));
}

void ResetActive::VisitFields(engine::FieldVisitor& v) {
    v.Field("active", active);
    v.Field("sceneNodes", sceneNodes);
}

KeepActive::KeepActive() : value(False()), resetValue(False()) {}

void KeepActive::Enter(IVariableTable* variableTable) {
    SwitchNodes(sceneNodes, variableTable, Required(value, "value").GetValue(variableTable));
}

void KeepActive::Do(IVariableTable* variableTable, float /*normalizedTime*/) {
    // Reads the flag and the nodes again, so changes since Enter take effect. It does not test
    // update itself; that field is only reported through needUpdate.
    SwitchNodes(sceneNodes, variableTable, Required(value, "value").GetValue(variableTable));
}

void KeepActive::Exit(IVariableTable* variableTable) {
    // Writes resetValue rather than restoring what was there before: with the default false, a
    // node that was active before Enter ends inactive. The node sources are evaluated again, so
    // they may give other nodes than at Enter.
    SwitchNodes(sceneNodes, variableTable, Required(resetValue, "resetValue").GetValue(variableTable));
}

void KeepActive::VisitFields(engine::FieldVisitor& v) {
    v.Field("value", value);
    v.Field("resetValue", resetValue);
    v.Field("update", update);
    v.Field("sceneNodes", sceneNodes);
}

SetEnable::SetEnable() : enable(False()) {}

void SetEnable::Do(IVariableTable* variableTable) {
    SwitchComponents(behaviours, variableTable, Required(enable, "enable").GetValue(variableTable));
}

void SetEnable::VisitFields(engine::FieldVisitor& v) {
    v.Field("enable", enable);
    v.Field("behaviours", behaviours);
}

ResetEnable::ResetEnable() : enable(False()) {}

void ResetEnable::Do(IVariableTable* variableTable) {
    ResetComponents(behaviours, variableTable, Required(enable, "enable").GetValue(variableTable));
}

void ResetEnable::VisitFields(engine::FieldVisitor& v) {
    v.Field("enable", enable);
    v.Field("behaviours", behaviours);
}

KeepEnable::KeepEnable() : value(False()), resetValue(False()) {}

void KeepEnable::Enter(IVariableTable* variableTable) {
    SwitchComponents(behaviours, variableTable, Required(value, "value").GetValue(variableTable));
}

void KeepEnable::Do(IVariableTable* variableTable, float /*normalizedTime*/) {
    // As in KeepActive, flag and components are evaluated afresh, so a component that a source
    // newly yields is switched too.
    SwitchComponents(behaviours, variableTable, Required(value, "value").GetValue(variableTable));
}

void KeepEnable::Exit(IVariableTable* variableTable) {
    // No earlier enabled state is stored, so resetValue alone decides how the components are left.
    SwitchComponents(behaviours, variableTable, Required(resetValue, "resetValue").GetValue(variableTable));
}

void KeepEnable::VisitFields(engine::FieldVisitor& v) {
    v.Field("value", value);
    v.Field("resetValue", resetValue);
    v.Field("update", update);
    v.Field("behaviours", behaviours);
}

}  // namespace ActionPlayer
