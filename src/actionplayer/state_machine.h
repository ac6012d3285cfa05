// The running state machine of one player: states, transits, the pass loop and lookups.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "actionplayer/callback_list.h"
#include "actionplayer/player_component.h"
#include "actionplayer/state.h"
#include "actionplayer/state_machine_data.h"
#include "engine/vector3.h"

class LogicTransform;
namespace engine {
class Node;
class Transform;
}  // namespace engine

namespace ActionPlayer {

class BaseAction;
class BaseActionData;
class Player;

class StateMachine : public IVariableHolder {
public:
    /// Enumerates the instances of a tag's actions across all states, most recently registered first.
    class ActionTagEnumerator {
    public:
        ActionTagEnumerator(StateMachine* stateMachine, std::string actionTag);
        bool MoveNext();
        BaseAction* Current() const { return m_current; }
        /// Not supported: throws.
        void Reset();

        StateMachine* stateMachine;
        std::string actionTag;

    private:
        const StateMachineData::ActionIndex* m_node = nullptr;
        bool m_begun = false;
        BaseAction* m_current = nullptr;
        std::weak_ptr<const void> m_alive;
    };

    /// Held by every call of the machine that may run hooks or handlers. A reload or a teardown
    /// asked for while one is held waits until the outermost returns, so no state, action or
    /// machine is freed under a caller that is still walking it.
    class CallScope {
    public:
        explicit CallScope(StateMachine& machine) : m_machine(machine) { ++machine.m_callDepth; }
        ~CallScope() {
            if (--m_machine.m_callDepth == 0 && m_machine.m_deferred) m_machine.RunDeferred();
        }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        StateMachine& m_machine;
    };

    static constexpr int ITERATOR_MAX_COUNT = 1000;
    /// Set only by an authoring preview.
    static inline bool editingTime = false;
    /// The name "(STOP)" stops the machine when transited to.
    static constexpr std::string_view STOP_STATE = "(STOP)";

    explicit StateMachine(Player* player);
    ~StateMachine() override;
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    StateMachineData* data = nullptr;
    Player* player = nullptr;
    float playSpeed = 1;
    State* currentState = nullptr;
    State* nextState = nullptr;
    std::vector<std::unique_ptr<State>> states;
    bool play = false;
    int randomSeed = 0;

    CallbackList<bool> onPause;
    CallbackList<State*> onStateMachineStart;
    CallbackList<State*> onStateMachineStop;
    CallbackList<State*, State*> onTransit;
    /// One-shot: emptied whenever it is raised, and at a stop.
    CallbackList<State*, State*> onStateComplete;
    CallbackList<engine::Vector3, engine::Vector3> onMove;
    CallbackList<> onMovementReset;

    /// Builds the states from `data`. Inside a call of this machine (from an action or a handler)
    /// the reload waits until that call returns.
    void LoadData();
    /// `data` = source, then LoadData; inside a call of this machine both wait until it returns.
    void LoadData(StateMachineData* source);
    void Init();
    void Start();
    void ClearState();
    void UnloadData();
    void ResetVariables() {}

    void Update(float delta);
    bool Transit(std::string_view stateName);
    bool Transit(State* next);
    void ForceTransit(std::string_view stateName, float startTime = 0);
    void ForceTransit(State* next, float startTime = 0);
    void Stop();
    void Pause();
    void Resume();
    void SendOnStateComplete(State* last, State* next);
    void ClearCompleteCallback() { onStateComplete.Clear(); }

    State* GetState(std::string_view stateName) const;
    State* GetState(int index) const;
    State* GetDefaultState() const;
    BaseAction* GetAction(std::string_view actionTag);
    std::vector<BaseAction*> GetActions(std::string_view actionTag);
    void GetActions(std::string_view actionTag, std::vector<BaseAction*>& result);
    ActionTagEnumerator EnumActions(std::string_view actionTag) { return {this, std::string(actionTag)}; }
    BaseAction* GetAction(int stateIndex, int actionIndex);
    BaseAction* GetAction(const BaseActionData* actionData);
    BaseAction* GetActionInternal(int stateIndex, int actionIndex);

    void RegisterComponent(IPlayerComponent* component);
    /// Takes a registered component off the list (one that is being destroyed); it is not cleared.
    void UnregisterComponent(IPlayerComponent* component);
    int nextRandomSeed();
    virtual int generateRandomSeed();

    float deltaTime() const { return m_deltaTime; }
    bool initialized() const { return m_initialized; }
    bool started() const { return m_started; }
    bool paused() const { return m_paused; }
    bool isUpdating() const { return false; }
    float stateMachineTime() const { return m_stateMachineTime; }
    void set_stateMachineTime(float value) { m_stateMachineTime = value; }
    std::string name() const override;
    std::string ToString() const { return name(); }
    IVariableTable* variableTable() const;
    IVariableTable* variableTable() override {
        return static_cast<const StateMachine*>(this)->variableTable();
    }
    IVariableTable* userData() const { return variableTable(); }
    bool assembled() const;
    const std::vector<IPlayerComponent*>* playerComponents() const { return m_playerComponents.get(); }
    bool debugInfo() const;
    /// The player's logic transform (its user data's when it has one).
    LogicTransform* logicTransform() const;
    /// The player's scene node and its transform; none without a player on a node.
    engine::Node* node() const;
    engine::Transform* transform() const;
    /// The machine of the action whose hook is running.
    static StateMachine* context();
    /// Expires when the machine is destroyed (for relays that outlive it).
    std::weak_ptr<const void> aliveToken() const { return m_alive; }

    /// A call of this machine is running (an update, a transit, a load, ...).
    bool inCall() const { return m_callDepth > 0; }
    /// The owner is gone: the running call runs no further hooks and the machine is freed when it
    /// returns.
    bool tornDown() const { return m_tornDown; }
    /// Hands over the machine of an owner that is being destroyed: with `clear`, the running state
    /// exits now (while the data is alive); the machine is freed at once, or when the call of it
    /// that is running returns.
    static void Dispose(std::unique_ptr<StateMachine> machine, bool clear = true);

private:
    void LoadNow(StateMachineData* source);
    void ResolveTransitTargets();
    void RunDeferred();
    void UpdateFrame(float delta);
    void StopWith(State* state, int& counter);
    void DeadLoop();
    void RequestTransit(State* target);

    // Read on every pass: kept together.
    float m_deltaTime = 0;
    bool m_initialized = false;
    bool m_started = false;
    bool m_paused = false;
    bool m_tornDown = false;
    float m_stateMachineTime = 0;
    int m_callDepth = 0;
    bool m_deferred = false;  // a reload or a teardown waits for the outermost call

    bool m_reloadPending = false;
    bool m_loading = false;
    StateMachineData* m_reloadData = nullptr;
    StateMachineData* m_loadingData = nullptr;
    std::unique_ptr<StateMachine> m_self;  // a torn-down machine waiting for its running call
    std::unique_ptr<std::vector<IPlayerComponent*>> m_playerComponents;
    std::mutex m_componentsLock;
    std::shared_ptr<const void> m_alive = std::make_shared<int>(0);
};

}  // namespace ActionPlayer
