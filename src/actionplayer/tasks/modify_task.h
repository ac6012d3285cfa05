// "Variable/Modify": stacks temporary modifications on number and flag variables of a target table
// through that table's NumericModTable at Enter and takes them off at Exit.
//
// The task is shared by every table that runs it, so it keeps one run record per Enter: the target
// table resolved then and the amount each item registered. Exit removes exactly those
// registrations from that target; it never evaluates the sources again to find them. Records are
// reused, so a task entered and exited again and again allocates nothing once warm.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "actionplayer/tasks/task.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "variables/numeric_mod_table.h"
#include "variables/value_sources.h"

namespace ActionPlayer {

/// What one item registered in one run.
struct ModifyRegistration {
    bool registered = false;
    float amount = 0.0f;  // the float amount (number items)
    bool flag = false;    // the kept flag (ModifyKeepBool)
};

class ModifyItem : public virtual engine::Authored {
public:
    /// Evaluates the amount on the running table and registers it on the target's modification
    /// table; records what it registered.
    virtual void Enter(IVariableTable* variableTable, IVariableTable* targetTable,
                       ModifyRegistration& out) = 0;
    /// Unregisters what Enter recorded.
    virtual void Exit(IVariableTable* variableTable, IVariableTable* targetTable,
                      const ModifyRegistration& registered) = 0;
};

enum class ModifyKind { Add, AddScale, Scale };

/// The six number items: one register and unregister operation pair on a float or int variable.
template <class V, ModifyKind Kind>
class ModifyNumberItem : public ModifyItem {
public:
    typename Struct<V>::Ref targetVariable;
    ValuePtr<float> modifyValue;

    void Enter(IVariableTable* variableTable, IVariableTable* targetTable, ModifyRegistration& out) override {
        const float amount = Required(modifyValue, "modifyValue").GetValue(variableTable);
        NumericModTable& mods = NumericModTable::Require(targetTable);
        if constexpr (Kind == ModifyKind::Add) {
            mods.RegisterModAdd(targetVariable, amount);
        } else if constexpr (Kind == ModifyKind::AddScale) {
            mods.RegisterModAddScale(targetVariable, amount);
        } else {
            mods.RegisterModScale(targetVariable, amount);
        }
        out.registered = true;  // an unbound variable fails above and registers nothing
        out.amount = amount;
    }
    void Exit(IVariableTable* /*variableTable*/, IVariableTable* targetTable,
              const ModifyRegistration& registered) override {
        if (!registered.registered) return;
        NumericModTable& mods = NumericModTable::Require(targetTable);
        if constexpr (Kind == ModifyKind::Add) {
            mods.UnregisterModAdd(targetVariable, registered.amount);
        } else if constexpr (Kind == ModifyKind::AddScale) {
            mods.UnregisterModAddScale(targetVariable, registered.amount);
        } else {
            mods.UnregisterModScale(targetVariable, registered.amount);
        }
    }
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("targetVariable", targetVariable);
        v.Field("modifyValue", modifyValue);
    }
};

class ModifyAddFloat final : public ModifyNumberItem<float, ModifyKind::Add> {
public:
    static constexpr const char* kMenu = "Add Float";
};
class ModifyAddInt final : public ModifyNumberItem<std::int32_t, ModifyKind::Add> {
public:
    static constexpr const char* kMenu = "Add Int";
};
class ModifyAddScaleFloat final : public ModifyNumberItem<float, ModifyKind::AddScale> {
public:
    static constexpr const char* kMenu = "Add Scale Float";
};
class ModifyAddScaleInt final : public ModifyNumberItem<std::int32_t, ModifyKind::AddScale> {
public:
    static constexpr const char* kMenu = "Add Scale Int";
};
class ModifyScaleFloat final : public ModifyNumberItem<float, ModifyKind::Scale> {
public:
    static constexpr const char* kMenu = "Scale Float";
};
class ModifyScaleInt final : public ModifyNumberItem<std::int32_t, ModifyKind::Scale> {
public:
    static constexpr const char* kMenu = "Scale Int";
};

/// "Keep Bool": votes the flag through RegisterKeep.
class ModifyKeepBool final : public ModifyItem {
public:
    static constexpr const char* kMenu = "Keep Bool";

    Struct<bool>::Ref targetVariable;
    ValuePtr<bool> modifyValue;

    void Enter(IVariableTable* variableTable, IVariableTable* targetTable, ModifyRegistration& out) override;
    void Exit(IVariableTable* variableTable, IVariableTable* targetTable,
              const ModifyRegistration& registered) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class ModifyTask : public SingletonDurationalTask {
public:
    static constexpr const char* kMenu = "Variable/Modify";

    ModifyTask() = default;
    ModifyTask(const ModifyTask&) = delete;
    ModifyTask& operator=(const ModifyTask&) = delete;

    Class<IVariableTable*>::Ref targetTable;
    std::vector<std::shared_ptr<ModifyItem>> modifyItems;

    bool needUpdate() const override { return false; }
    /// Resolves the target (none: nothing registers) and enters every item in array order.
    void Enter(IVariableTable* variableTable) override;
    void Do(IVariableTable*, float) override {}
    /// Removes what the most recent Enter on this table registered, from the target it resolved.
    void Exit(IVariableTable* variableTable) override;
    void VisitFields(engine::FieldVisitor& v) override;

    /// Runs entered and not yet exited.
    std::size_t openRuns() const;

private:
    struct Run {
        bool open = false;
        bool closing = false;  // its items are being exited
        IVariableTable* table = nullptr;
        IVariableTable* target = nullptr;
        engine::Ref<engine::Object> targetObject;  // set when the target is an engine object
        bool targetTracked = false;
        std::uint64_t order = 0;  // Enter order, for the most recent run of a table
        std::vector<ModifyRegistration> items;
    };

    Run& OpenRun();

    std::vector<Run> m_runs;
    std::uint64_t m_nextOrder = 0;
};

}  // namespace ActionPlayer
