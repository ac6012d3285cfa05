// Buffs: timed modifications of an actor's variables with an optional attached effect. A buff asset
// applied to an actor creates (Additive) or creates or prolongs (Extend) a buff instance, which the
// buff manager expires on logic time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "actionplayer/tasks/modify_task.h"
#include "engine/field_visitor.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "variables/authored_bases.h"
#include "variables/value_source.h"

class IVariableTable;
class LogicUnit;

/// Base of the buff assets: an id given on first use, unique for the match. The ids enter the
/// state hash (and the running buffs' keys), so each match numbers its assets from 1 again, in the
/// order it first applies them: an asset kept from an earlier match of the process takes a new id
/// on its first use in this one, and two matches of one seed hash alike.
class BaseBuffSO : public VHScriptableObject {
public:
    std::uint32_t id = 0;
    static inline std::uint32_t m_nextId = 1;

    /// Gives the asset its id when it has none in this match's numbering (called before every
    /// application).
    void Init() {
        if (id == 0 || m_numbering != s_numbering) {
            id = m_nextId++;
            m_numbering = s_numbering;
        }
    }
    /// Numbers the assets from 1 again; a match's buff manager calls it when it wakes.
    static void RestartNumbering() {
        m_nextId = 1;
        ++s_numbering;
    }
    virtual void ApplyBuff(IVariableTable* variableTable, LogicUnit* sender, LogicUnit* targetUnit) = 0;

private:
    static inline std::uint64_t s_numbering = 1;
    std::uint64_t m_numbering = 0;  // the numbering `id` was given in
};

class CommonBuffSO : public BaseBuffSO {
public:
    enum class BuffStackType : std::int32_t { Extend = 0, Additive = 1 };

    /// Seconds of logic time, evaluated in the applier's table.
    ValuePtr<float> buffDuration;
    /// Registered on the target while the buff runs.
    std::vector<std::shared_ptr<ActionPlayer::ModifyItem>> modifyItems;
    /// Attached to the target while the buff runs (optional).
    ValuePtr<engine::Object*> effectPrefab;
    BuffStackType stackType = BuffStackType::Extend;

    /// Nothing unless the target is an actor and the duration is not exactly 0. Additive: a new
    /// instance each time. Extend: the running instance of this asset on this target is reused and
    /// its end moves to now + duration when that is later.
    void ApplyBuff(IVariableTable* variableTable, LogicUnit* sender, LogicUnit* targetUnit) override;
    void VisitFields(engine::FieldVisitor& v) override;
};
FRAY_ENUM(CommonBuffSO::BuffStackType, {CommonBuffSO::BuffStackType::Extend, "Extend"},
          {CommonBuffSO::BuffStackType::Additive, "Additive"});

/// One running application of a buff.
class BaseBuffInstance {
public:
    virtual ~BaseBuffInstance() = default;

    /// The applier's table; none once the applier (an engine object) has been destroyed.
    IVariableTable* variableTable() const;
    void set_variableTable(IVariableTable* table);
    LogicUnit* target() const { return m_target.get(); }
    void set_target(LogicUnit* unit) { m_target = unit; }
    /// 0 when the instance is not indexed.
    std::uint64_t key = 0;

    virtual BaseBuffSO* baseBuffSO() const = 0;
    virtual void Enter() {}
    /// True while the buff keeps running.
    virtual bool UpdateBuff() { return true; }
    virtual void Exit() {}

private:
    IVariableTable* m_table = nullptr;
    engine::Ref<engine::Object> m_tableObject;  // set when the table is an engine object
    bool m_tableTracked = false;
    engine::Ref<LogicUnit> m_target;
};

class CommonBuffInstance : public BaseBuffInstance {
public:
    float endTime = 0.0f;
    engine::Ref<CommonBuffSO> buffSO;

    BaseBuffSO* baseBuffSO() const override { return buffSO.get(); }
    /// Enters every modification on the target and attaches the effect.
    void Enter() override;
    /// Logic time has not reached the end time.
    bool UpdateBuff() override;
    /// Exits what Enter registered and releases the effect; a destroyed target is left alone.
    void Exit() override;

private:
    std::vector<ActionPlayer::ModifyRegistration> m_registered;
    std::vector<std::shared_ptr<ActionPlayer::ModifyItem>> m_items;  // the items Enter registered
    engine::Ref<engine::Object> m_effect;
};
