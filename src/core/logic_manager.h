// The fixed-step logic tick: keeps every behaviour woken into the tick, runs their hooks in a
// fixed order of passes, steps the logic coroutines, raises the physics events and advances logic
// time and the frame counter. The order of every pass is part of the lockstep contract.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/event.h"
#include "core/logic_behaviour.h"
#include "core/logic_coroutine.h"
#include "core/logic_random.h"
#include "core/logic_tick_lists.h"
#include "core/singleton_behaviour.h"

class LogicManager : public SingletonBehaviour<LogicManager> {
public:
    /// Raised at the start of every tick that runs. Not guarded: an exception ends the tick.
    static inline Event<> OnPhysicsPrecall;
    /// Raised after the coroutine pass with the tick's delta. Not guarded.
    static inline Event<float> OnPhysicsStep;
    /// Raised once per rendered frame, paused or not.
    static inline Event<> OnSyncUpdate;

    LogicManager();
    ~LogicManager() override;

    /// The instance while it lives, as SingletonBehaviour's handle reads it (the last manager
    /// awakened; nullptr once that one is destroyed, also while an earlier one lives), kept as a
    /// plain pointer: the logic clock is read a few million times in a battle.
    static LogicManager* instance() { return s_live; }
    static LogicManager* liveInstance() { return s_live; }

    /// Creates the "LogicManager" object (kept across scene loads) when no live instance exists.
    static void Init();
    /// Seeds the generator and wakes the behaviours collected at creation; nothing without an instance.
    static void InitLogic(int32_t randomSeed);
    /// A live instance exists and InitLogic has run.
    static bool logicInitialized();
    static void TickLogic();
    /// OnLogicDestroy for every registered behaviour, then every list is emptied. From inside a
    /// pass the running pass stops after the current hook; the remaining passes of that tick find
    /// the new, empty lists.
    static void TerminateLogic();
    static std::shared_ptr<LogicCoroutine> StartLogicCoroutine(LogicRoutine method,
                                                               LogicBehaviour* behaviour);
    static void StopLogicCoroutine(const std::shared_ptr<LogicCoroutine>& coroutine);

    /// One logic tick. A tick asked for from inside a tick (a hook calling TickLogic) is refused
    /// with an error: the passes of one tick never interleave.
    void Tick();
    /// Called once per rendered frame by the frame stream with its carried time remainder (<= 0:
    /// how far the logic runs ahead of the rendered frame). updateTime = logicTime + scale *
    /// remainder - logicDeltaTime: 0 shows the newest logic state, -step the one before.
    void SetCompensiteUpdateTime(float compensiteTime);

    float logicTime() const { return m_logicTime; }
    float logicDeltaTime() const { return m_logicDeltaTime; }
    int32_t logicFrame() const { return m_logicFrame; }
    float updateTime() const { return m_updateTime; }
    float updateDeltaTime() const { return m_updateDeltaTime; }
    float compensiteTime() const { return m_compensiteTime; }
    LogicRandomGenerator& random() { return m_random; }
    /// Behaviours registered in this manager's tick.
    std::size_t registeredCount() const { return m_lists->registeredCount(); }
    float logicTimeScale() const { return m_logicTimeScale; }
    void set_logicTimeScale(float value) { m_logicTimeScale = value; }

    bool paused = false;
    /// One tick at scale 1; the match driver sets 1 / logic rate.
    float logicTimeStep = 1.0f / 60.0f;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    inline static LogicManager* s_live = nullptr;  // set by Awake, cleared by the destructor
    friend class LogicBehaviour;

    void InitOnMainThread();
    void InitOnLogicThread();
    static void RegisterLogicWakeup(LogicBehaviour* b);
    static void RegisterLogicDestroy(LogicBehaviour* b);
    void Terminate();

    int32_t m_randomSeed = 0;
    float m_logicTime = 0.0f;
    float m_logicTimeScale = 1.0f;
    float m_logicDeltaTime = 0.0f;
    int32_t m_logicFrame = 0;
    float m_updateTime = 0.0f;
    float m_updateDeltaTime = 0.0f;
    float m_compensiteTime = 0.0f;
    bool m_ticking = false;
    // Shared with a running pass, which keeps the lists it walks when a hook terminates the manager.
    std::shared_ptr<LogicTickLists> m_lists;
    std::optional<std::vector<engine::Ref<LogicBehaviour>>> m_initialLogicBehaviour;
    LogicRandomGenerator m_random;
};
