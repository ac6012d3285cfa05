// The spawn and despawn tasks of unit graphs: a child unit from the logic pool at an offset in the
// spawner's frame (straight, with a scatter drawn from the logic random generator, aimed, or thrown
// at a point), and the return of units to their pools.
#pragma once

#include <cstdint>
#include <memory>

#include "actionplayer/tasks/task.h"
#include "engine/vector3.h"
#include "variables/object.h"
#include "variables/value_sources.h"

class LogicUnit;

class SpawnUnitTask : public ActionPlayer::IInstantTask {
public:
    static constexpr const char* kMenu = "Logic/Unit/Spawn";
    /// The unit being set up while its child task runs; null otherwise.
    static inline LogicUnit* spawnUnit = nullptr;

    /// The template.
    Class<LogicUnit*>::Ref unitPrefab;
    /// Offset in the spawner's frame.
    ValuePtr<engine::Vector3> position =
        std::make_shared<Struct<engine::Vector3>::Const>(engine::Vector3{0.0f, 0.0f, 0.0f});
    /// Degrees added to the spawner's heading.
    ValuePtr<float> rotation = std::make_shared<Struct<float>::Const>(0.0f);
    /// Run on the new unit (optional).
    ActionPlayer::InstantTaskPtr task;
    Class<LogicUnit*>::Ref saveUnit;
    Class<variables::List<variables::object>>::Ref saveToList;

    bool needCopy() const override { return task != nullptr && task->needCopy(); }
    Ptr GetCopy(const Ptr& self) const override;
    void OnDrawGizmos(const engine::Transform*, IVariableTable*, bool) override {}
    void Do(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    virtual void OnInitPosition(engine::Vector3& spawnPosition, float& heading, LogicUnit* spawner,
                                IVariableTable* table);
    virtual void OnCreateUnit(LogicUnit* unit, LogicUnit* creator, IVariableTable* table);
    /// A member-wise clone with its own copy of the child task.
    virtual Ptr Clone() const { return std::make_shared<SpawnUnitTask>(*this); }
};

class SpawnUnitShootTask : public SpawnUnitTask {
public:
    static constexpr const char* kMenu = "Logic/Unit/Spawn Shoot";
    /// Largest deviation in degrees; 0 or none: no scatter (and no random draw).
    ValuePtr<float> scatterScale;

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnInitPosition(engine::Vector3& spawnPosition, float& heading, LogicUnit* spawner,
                        IVariableTable* table) override;
    Ptr Clone() const override { return std::make_shared<SpawnUnitShootTask>(*this); }
    void AddScatter(float& heading, IVariableTable* table) const;
};

class SpawnUnitShootAimTask : public SpawnUnitShootTask {
public:
    static constexpr const char* kMenu = "Logic/Unit/Spawn Shoot Aim";
    Struct<float>::Ref aimAngle;

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnInitPosition(engine::Vector3& spawnPosition, float& heading, LogicUnit* spawner,
                        IVariableTable* table) override;
    Ptr Clone() const override { return std::make_shared<SpawnUnitShootAimTask>(*this); }
};

class SpawnUnitThrowTask : public SpawnUnitTask {
public:
    static constexpr const char* kMenu = "Logic/Unit/Spawn Throw";
    ValuePtr<engine::Vector3> destination =
        std::make_shared<Struct<engine::Vector3>::Const>(engine::Vector3{0.0f, 0.0f, 1.0f});

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void OnCreateUnit(LogicUnit* unit, LogicUnit* creator, IVariableTable* table) override;
    Ptr Clone() const override { return std::make_shared<SpawnUnitThrowTask>(*this); }
};

class DespawnUnitTask : public ActionPlayer::SingletonInstantTask {
public:
    static constexpr const char* kMenu = "Logic/Unit/Despawn";
    Class<LogicUnit*>::Ref unit;

    void Do(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class DespawnUnitFromListTask : public ActionPlayer::SingletonInstantTask {
public:
    static constexpr const char* kMenu = "Logic/Unit/Despawn From List";
    ValuePtr<variables::List<variables::object>> list;
    ValuePtr<LogicUnit*> unit;

    void Do(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class DespawnUnitListFirstTask : public ActionPlayer::SingletonInstantTask {
public:
    static constexpr const char* kMenu = "Logic/Unit/Despawn List First";
    ValuePtr<variables::List<variables::object>> list;
    ValuePtr<std::int32_t> count = std::make_shared<Struct<std::int32_t>::Const>(1);

    void Do(IVariableTable* table) override;
    void VisitFields(engine::FieldVisitor& v) override;
};
