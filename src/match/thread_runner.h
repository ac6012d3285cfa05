// One action queue per thread, so that work started on a link thread (a bot hand-over, a race
// handler's effect on the simulation) runs on the main thread; and the stop of a logic thread, which
// completes at once because the match runs its logic on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/singleton_behaviour.h"
#include "engine/coroutine.h"

class ThreadRunner : public SingletonBehaviour<ThreadRunner> {
public:
    using Action = std::function<void()>;

    /// Work for one thread. Any thread may append; only the owning thread runs the queue, and the
    /// append and the swap take one lock, so an action runs exactly once, in this pass or the next.
    class ThreadActionQueue {
    public:
        ThreadActionQueue(std::string name, std::thread::id thread);

        const std::string& name() const { return m_name; }
        std::thread::id thread() const { return m_thread; }

        /// Appends under the queue's lock; an empty action is skipped when the queue runs.
        void RunAction(Action action);
        /// Swaps the pending and running lists under the lock, then runs every action taken, in
        /// order, outside it. An action that throws is logged and the next one runs; an action that
        /// appends lands in the next pass.
        void ActualExecute();
        std::size_t pendingCount() const;

    private:
        std::string m_name;
        std::thread::id m_thread;
        mutable std::mutex m_lock;
        std::vector<Action> m_actionQueue;
        std::vector<Action> m_cacheQueue;
    };

    /// On the main thread runs `action` at once; on any other thread queues it for the main thread.
    static void Run(Action action);
    /// Queues `action` for `thread`; nothing when no queue is registered for it.
    static void Run(std::thread::id thread, Action action);
    static std::shared_ptr<ThreadActionQueue> GetThreadQueue(std::thread::id thread);
    /// Registers a named queue; when one exists, logs "Thread Queue Already Exist" and returns it.
    static std::shared_ptr<ThreadActionQueue> CreateThreadQueue(std::thread::id thread,
                                                                const std::string& name);
    static ThreadActionQueue& mainThreadQueue();
    /// Runs the main thread's queue; the match driver calls it once per rendered frame, before the
    /// logic loop (and the runner's own Update when no driver exists).
    static void DrainMainThreadQueue();

    /// Destroys an existing runner's object at once (with an error), then makes a new one, kept
    /// across scene loads.
    static void Init();
    /// Starts on the runner (made when there is none) the routine that clears logicRunning and
    /// waits while a logic thread is registered; returns its handle.
    static engine::CoroutineHandle StopLogicThread();

    static bool isMainThread();
    static bool isLogicThread();
    static bool isLogicThreadStopped();
    static bool logicRunning();
    static void set_logicRunning(bool value);
    /// The engine's persistent data folder, set when the runner starts.
    static std::string persistentDataPath();
    /// Does nothing: no logic thread exists.
    static void LogicThreadLoopEntry() {}

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Coroutine CoStopLogicThread();
    bool m_duplicate = false;
};
