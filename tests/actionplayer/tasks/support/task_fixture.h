// Recording tasks, small tables and value sources for the task tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actionplayer/tasks/task.h"
#include "engine/component.h"
#include "variables/numeric_mod_table.h"
#include "variables/value_sources.h"
#include "variables/variable.h"

namespace tasktest {

using namespace ActionPlayer;

/// Every recording task appends "<what> <name>[ <table>]" here.
std::vector<std::string>& Journal();
/// The journal's entries so far, and the journal emptied.
std::vector<std::string> TakeJournal();

/// A table with a name, a float, an int and a flag, and a modification table made on request.
class NamedTable : public IVariableTable {
public:
    explicit NamedTable(std::string name = "table") : m_name(std::move(name)) {}
    std::string name() const override { return m_name; }
    NumericModTable* modTable() override {
        if (!m_mods) m_mods = std::make_unique<NumericModTable>(this);
        return m_mods.get();
    }

    float f = 0.0f;
    std::int32_t i = 0;
    bool b = false;

private:
    std::string m_name;
    std::unique_ptr<NumericModTable> m_mods;
};

/// The same as a component, for runners, players and pooled units.
class TableComponent : public engine::Component, public IVariableTable {
public:
    std::string name() const override { return node().name(); }
    NumericModTable* modTable() override {
        if (!m_mods) m_mods = std::make_unique<NumericModTable>(this);
        return m_mods.get();
    }
    float f = 0.0f;

private:
    std::unique_ptr<NumericModTable> m_mods;
};

#define FRAY_TASKTEST_VAR(Class, Type, Member)                                                           \
    class Class final : public Variable<Type> {                                                          \
    public:                                                                                              \
        Type GetValue(IVariableTable* t) const override { return variables::As<NamedTable>(t)->Member; } \
        void SetValue(IVariableTable* t, Type v) override { variables::As<NamedTable>(t)->Member = v; }  \
        std::string variableName() const override { return #Member; }                                    \
        std::type_index variableTableType() const override { return typeid(NamedTable); }                \
    };
FRAY_TASKTEST_VAR(TableFloat, float, f)
FRAY_TASKTEST_VAR(TableInt, std::int32_t, i)
FRAY_TASKTEST_VAR(TableBool, bool, b)
#undef FRAY_TASKTEST_VAR

/// The float of a TableComponent.
class ComponentFloat final : public Variable<float> {
public:
    float GetValue(IVariableTable* t) const override { return variables::As<TableComponent>(t)->f; }
    void SetValue(IVariableTable* t, float v) override { variables::As<TableComponent>(t)->f = v; }
    std::string variableName() const override { return "f"; }
    std::type_index variableTableType() const override { return typeid(TableComponent); }
};

template <class V, class T = typename V::ValueType>
typename Struct<T>::Ref StructRefTo() {
    return typename Struct<T>::Ref(std::make_shared<V>());
}

/// A source that answers fn(table).
template <class T>
class FnSource final : public ValueSource<T> {
public:
    explicit FnSource(std::function<T(IVariableTable*)> fn) : m_fn(std::move(fn)) {}

protected:
    T Evaluate(IVariableTable* table, ValueTag<T>) const override { return m_fn(table); }

private:
    std::function<T(IVariableTable*)> m_fn;
};

template <class T>
ValuePtr<T> Fn(std::function<T(IVariableTable*)> fn) {
    return std::make_shared<FnSource<T>>(std::move(fn));
}
template <class T>
ValuePtr<T> Constant(T value) {
    if constexpr (variables::kIsReferenceType<T>) {
        return std::make_shared<typename Class<T>::Const>(std::move(value));
    } else {
        return std::make_shared<typename Struct<T>::Const>(std::move(value));
    }
}

/// The name of a table for the journal ("-" for none).
std::string TableName(IVariableTable* table);

/// An instant task that journals "Do <name> <table>" and then runs its action.
class RecordInstant : public SingletonInstantTask {
public:
    explicit RecordInstant(std::string name = "i") : name(std::move(name)) {}
    std::string name;
    std::function<void(IVariableTable*)> action;
    void Do(IVariableTable* table) override;
};

/// The same, copied per user; each copy has its own run counter.
class CopiedRecordInstant : public MemberwiseCopy<CopiedRecordInstant, CopiedInstantTask> {
public:
    explicit CopiedRecordInstant(std::string name = "c") : name(std::move(name)) {}
    std::string name;
    int runs = 0;
    void Do(IVariableTable* table) override;
};

/// A durational task that journals its calls ("Enter d t", "Do d t 0.25", "Exit d t").
class RecordDurational : public SingletonDurationalTask {
public:
    explicit RecordDurational(std::string name = "d", bool update = true)
        : name(std::move(name)), update(update) {}
    std::string name;
    bool update;
    std::function<void(const std::string& call, IVariableTable*)> action;
    bool needUpdate() const override { return update; }
    void Enter(IVariableTable* table) override;
    void Do(IVariableTable* table, float normalizedTime) override;
    void Exit(IVariableTable* table) override;
};

class CopiedRecordDurational : public MemberwiseCopy<CopiedRecordDurational, CopiedDurationalTask> {
public:
    explicit CopiedRecordDurational(std::string name = "cd", bool update = true)
        : name(std::move(name)), update(update) {}
    std::string name;
    bool update;
    bool needUpdate() const override { return update; }
    void Enter(IVariableTable* table) override;
    void Do(IVariableTable* table, float normalizedTime) override;
    void Exit(IVariableTable* table) override;
};

/// The text of a float as the journal writes it ("0.25").
std::string Num(float value);

}  // namespace tasktest
