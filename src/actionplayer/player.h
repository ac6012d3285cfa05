// The component that owns a state machine, assembles it from its data and drives it.
#pragma once

#include <memory>
#include <string>

#include "actionplayer/state_machine.h"
#include "actionplayer/state_machine_data.h"
#include "core/logic_behaviour.h"
#include "engine/field_visitor.h"
#include "engine/ref.h"

namespace ActionPlayer {

class IStateMachinePlayer {
public:
    virtual ~IStateMachinePlayer() = default;
    virtual StateMachine* stateMachine() const = 0;
};

enum class PlayMode : int { Normal = 0, FixedUpdate = 2, LogicUpdate = 3, Manual = 100 };
FRAY_ENUM(PlayMode, {PlayMode::Normal, "Normal"}, {PlayMode::FixedUpdate, "FixedUpdate"},
          {PlayMode::LogicUpdate, "LogicUpdate"}, {PlayMode::Manual, "Manual"});

/// Registered as "ActionPlayer.Player" (menu "Action Player").
class Player : public LogicBehaviour, public IStateMachinePlayer {
public:
    static constexpr const char* kMenu = "Action Player";

    Player();
    ~Player() override;

    /// The machine's data: in a template a reference to its StateMachineData component.
    engine::Ref<StateMachineData> data;
    /// The machine's owner and variable table (a component that is an IVariableTable).
    engine::Ref<engine::Component> userData;
    bool findUserdataAbove = false;
    bool play = true;
    PlayMode updateMode = PlayMode::Normal;
    bool ignoreTimeScale = false;
    std::string enterState;
    bool debugInfo = false;
    StateMachineData* overrideEditorData = nullptr;

    StateMachine* stateMachine() const override { return m_stateMachine.get(); }
    StateMachineData* dataInUse() const { return overrideEditorData ? overrideEditorData : data.get(); }
    bool runnable() const { return dataInUse() != nullptr; }
    /// Whether a step of `mode` would run the machine (the first check of every step, inline: the
    /// engine calls all three step hooks on every player, most of which run in one mode only).
    bool Drives(PlayMode mode) const { return updateMode == mode && play && runnable(); }
    /// The user data as a variable table. Inline: every action hook asks; the cast is made once
    /// per user-data object.
    IVariableTable* variableTable() const {
        if (userData.get() == nullptr) return nullptr;
        return m_tableOwner.SameHandle(userData) ? m_table : CastTable();
    }
    /// Stores the table when it is a component, else none.
    void set_variableTable(IVariableTable* value);
    /// The user data's logic transform when there is user data (a logic behaviour), else the
    /// player's own.
    LogicTransform* playerLogicTransform() const;
    /// Text form of the player's node in log lines.
    std::string nodeText() const;
    /// True once the engine ran one of the player's hooks: the player sits on a node.
    bool attached() const { return m_attached; }

    /// Builds or reloads the machine for dataInUse; does not start it.
    void Assemble();
    /// Assembles when needed, initialises (clearing a running machine) and starts.
    void ResetPlayer();
    /// Assembles and initialises when needed, then starts in enterState or the default state.
    void CheckAndStart();

    void VisitFields(engine::FieldVisitor& v) override;

    // Engine and logic-tick hooks: they read the clocks and call the forms below.
    void Awake() override {
        m_attached = true;
        OnAwake(true);
    }
    /// Looks the user data up above (findUserdataAbove), then assembles in the frame modes.
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;
    void LogicStart() override { OnLogicStart(); }
    void OnDestroy() override;
    void LogicUpdate() override;

    // The hooks' work with the clocks' values passed in.
    void OnAwake(bool gameRunning = true);
    void OnLogicStart();
    /// Rendered frame: frameDelta, or unscaledDelta with ignoreTimeScale.
    void OnUpdate(float frameDelta, float unscaledDelta);
    /// Fixed step: fixedDelta, divided by timeScale with ignoreTimeScale (no step at a scale of 0).
    void OnFixedUpdate(float fixedDelta, float timeScale);
    void OnLogicUpdate(float logicDeltaTime);

private:
    /// Casts a new user-data object to a table and remembers it.
    IVariableTable* CastTable() const;
    void Drive(PlayMode mode, float delta);
    void StartMachine();

    std::unique_ptr<StateMachine> m_stateMachine;
    bool m_attached = false;  // the engine ran a hook: node() is valid
    // The user data as a variable table, cast once per user-data object.
    mutable engine::Ref<engine::Component> m_tableOwner;
    mutable IVariableTable* m_table = nullptr;
};

}  // namespace ActionPlayer
