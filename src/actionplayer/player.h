// The component that owns a state machine, assembles it from its data and drives it.
#pragma once

#include <memory>
#include <string>

#include "actionplayer/state_machine.h"
#include "actionplayer/state_machine_data.h"

namespace ActionPlayer {

class IStateMachinePlayer {
public:
    virtual ~IStateMachinePlayer() = default;
    virtual StateMachine* stateMachine() const = 0;
};

enum class PlayMode : int { Normal = 0, FixedUpdate = 2, LogicUpdate = 3, Manual = 100 };

class Player : public IStateMachinePlayer {
public:
    Player();
    ~Player() override;

    StateMachineData* data = nullptr;
    /// The machine's owner and variable table.
    IVariableTable* userData = nullptr;
    bool findUserdataAbove = false;
    bool play = true;
    PlayMode updateMode = PlayMode::Normal;
    bool ignoreTimeScale = false;
    std::string enterState;
    bool debugInfo = false;
    StateMachineData* overrideEditorData = nullptr;

    StateMachine* stateMachine() const override { return m_stateMachine.get(); }
    StateMachineData* dataInUse() const { return overrideEditorData ? overrideEditorData : data; }
    bool runnable() const { return dataInUse() != nullptr; }
    IVariableTable* variableTable() const { return userData; }
    void set_variableTable(IVariableTable* value) { userData = value; }
    /// Text form of the player's node in log lines.
    std::string nodeName = "Player";

    /// Builds or reloads the machine for dataInUse; does not start it.
    void Assemble();
    /// Assembles when needed, initialises (clearing a running machine) and starts.
    void ResetPlayer();
    /// Assembles and initialises when needed, then starts in enterState or the default state.
    void CheckAndStart();

    // Hooks of the engine and the logic tick; the deltas are the clocks' values for the mode.
    void OnAwake(bool gameRunning = true);
    void OnEnable();
    void OnLogicStart();
    /// Rendered frame: frameDelta, or unscaledDelta with ignoreTimeScale.
    void OnUpdate(float frameDelta, float unscaledDelta);
    /// Fixed step: fixedDelta, divided by timeScale with ignoreTimeScale (no step at a scale of 0).
    void OnFixedUpdate(float fixedDelta, float timeScale);
    void OnLogicUpdate(float logicDeltaTime);

private:
    void Drive(PlayMode mode, float delta);
    void StartMachine();

    std::unique_ptr<StateMachine> m_stateMachine;
};

}  // namespace ActionPlayer
