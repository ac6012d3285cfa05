// Runners on the logic tick: they run the task of a task component on the moments of a logic
// behaviour. The holder is found when the authoring tool validates the runner (with
// fillVariableTableAbove); at run time the stored `target` is used. The task is taken (or copied,
// when it needs a copy) the first time the runner runs, and kept. Every Do of a durational task gets
// the time 0, on every tick whatever the task's needUpdate says.
#pragma once

#include "actionplayer/tasks/task.h"
#include "actionplayer/tasks/task_references.h"
#include "core/logic_behaviour.h"
#include "engine/ref.h"

namespace ActionPlayer {

class BaseRunTaskLogicBehaviour : public LogicBehaviour {
public:
    engine::Ref<engine::Component> target;
    bool fillVariableTableAbove = true;

    IVariableTable* variableTable() const;
    void OnValidate() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// Base of the logic runners of an instant task component.
class BaseRunInstantTaskLogic : public BaseRunTaskLogicBehaviour {
public:
    engine::Ref<InstantTaskBehaviour> behaviour;
    InstantTaskPtr m_task;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void TakeTask();
    void Run();
};

/// Base of the logic runners of a durational task component; Enter and Exit come in pairs.
class BaseRunDurationalTaskLogic : public BaseRunTaskLogicBehaviour {
public:
    engine::Ref<DurationalTaskBehaviour> behaviour;
    DurationalTaskPtr m_task;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void EnterTask();
    void UpdateTask();
    void ExitTask();

private:
    bool m_entered = false;
};

class RunTaskOnLogicAwake : public BaseRunInstantTaskLogic {
public:
    void LogicAwake() override { Run(); }
};

class RunTaskOnLogicStart : public BaseRunInstantTaskLogic {
public:
    void LogicStart() override { Run(); }
};

class RunTaskOnLogicDestroy : public BaseRunInstantTaskLogic {
public:
    void OnLogicDestroy() override { Run(); }
};

class RunInstantTaskOnLogicUpdate : public BaseRunInstantTaskLogic {
public:
    void LogicStart() override { TakeTask(); }
    void LogicUpdate() override;
};

class RunInstantTaskOnLogicLateUpdate : public BaseRunInstantTaskLogic {
public:
    void LogicStart() override { TakeTask(); }
    void LogicLateUpdate() override;
};

class RunDurationalTaskLogic : public BaseRunDurationalTaskLogic {
public:
    void LogicAwake() override { EnterTask(); }
    void OnLogicDestroy() override { ExitTask(); }
};

class RunDurationalTaskOnLogicUpdate : public BaseRunDurationalTaskLogic {
public:
    void LogicAwake() override { EnterTask(); }
    void LogicUpdate() override { UpdateTask(); }
    void OnLogicDestroy() override { ExitTask(); }
};

class RunDurationalTaskOnLogicLateUpdate : public BaseRunDurationalTaskLogic {
public:
    void LogicAwake() override { EnterTask(); }
    void LogicLateUpdate() override { UpdateTask(); }
    void OnLogicDestroy() override { ExitTask(); }
};

}  // namespace ActionPlayer
