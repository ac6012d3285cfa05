/*
 * Passes work between threads through one queue per thread and keeps the process-wide state behind
 * the runner component. Other threads append under a queue's lock, and the owning thread later
 * takes the whole batch and runs it unlocked. Queues, flags and the data path live in a
 * function-local static, so they outlast any single runner object and can be used before one
 * exists. The first call that reaches this state must come from the main thread, because that call
 * fixes which thread counts as main.
 */
#include "match/thread_runner.h"

#include <atomic>
#include <map>
#include <optional>

#include "engine/application.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/type_registry.h"
#include "match/match_driver.h"

FRAY_REGISTER_TYPE(ThreadRunner, "ThreadRunner", "Match/ThreadRunner");

namespace {

// Members are initialised in declaration order: mainThread must stay ahead of mainQueue, and both
// ahead of the index, which are built from it.
struct RunnerState {
    std::thread::id mainThread = std::this_thread::get_id();
    std::shared_ptr<ThreadRunner::ThreadActionQueue> mainQueue =
        std::make_shared<ThreadRunner::ThreadActionQueue>("MainThread", mainThread);
    std::mutex indexLock;
    std::map<std::thread::id, std::shared_ptr<ThreadRunner::ThreadActionQueue>> threadQueueIndex{
        {mainThread, mainQueue}};
    /// No logic thread is ever registered; kept so the stop routine reads as described.
    std::optional<std::thread::id> logicThread;
    // Atomic because it is read and written without a lock.
    std::atomic<bool> logicRunning{false};
    std::mutex pathLock;
    std::string persistentDataPath;
};

/// The thread that first touches the class is the main thread.
RunnerState& State() {
    static RunnerState state;
    return state;
}

}  // namespace

ThreadRunner::ThreadActionQueue::ThreadActionQueue(std::string name, std::thread::id thread)
    : m_name(std::move(name)), m_thread(thread) {}

void ThreadRunner::ThreadActionQueue::RunAction(Action action) {
    std::lock_guard lock(m_lock);
    m_actionQueue.push_back(std::move(action));
}

void ThreadRunner::ThreadActionQueue::ActualExecute() {
    {
        std::lock_guard lock(m_lock);
        m_actionQueue.swap(m_cacheQueue);
    }
    std::vector<Action> running;
    // Moving the batch into a local leaves m_cacheQueue empty for the next swap. If an action
    // drains the same queue again, the inner pass therefore sees only newly appended work and does
    // not disturb this loop.
    running.swap(m_cacheQueue);
    for (Action& action : running) {
        if (!action) continue;
        engine::GuardedCall("ThreadRunner action", action);
    }
}

std::size_t ThreadRunner::ThreadActionQueue::pendingCount() const {
    std::lock_guard lock(m_lock);
    return m_actionQueue.size();
}

void ThreadRunner::Run(Action action) {
    // A direct call does not wait its turn: it runs ahead of actions that other threads have
    // already queued.
    if (isMainThread()) {
        if (action) engine::GuardedCall("ThreadRunner action", action);
        return;
    }
    State().mainQueue->RunAction(std::move(action));
}

void ThreadRunner::Run(std::thread::id thread, Action action) {
    // Queues even when `thread` is the caller's own or the main thread, unlike the overload above.
    // Without a registered queue the action is dropped silently.
    if (auto queue = GetThreadQueue(thread)) queue->RunAction(std::move(action));
}

// The index lock covers only the lookup; the shared pointer keeps the queue alive after it is
// released.
std::shared_ptr<ThreadRunner::ThreadActionQueue> ThreadRunner::GetThreadQueue(std::thread::id thread) {
    RunnerState& state = State();
    std::lock_guard lock(state.indexLock);
    auto it = state.threadQueueIndex.find(thread);
    return it != state.threadQueueIndex.end() ? it->second : nullptr;
}

std::shared_ptr<ThreadRunner::ThreadActionQueue> ThreadRunner::CreateThreadQueue(std::thread::id thread,
                                                                                 const std::string& name) {
    RunnerState& state = State();
    // One lock spans the lookup and the insertion, so two threads cannot both create a queue for
    // the same id. An existing queue keeps its first name.
    std::lock_guard lock(state.indexLock);
    auto it = state.threadQueueIndex.find(thread);
    if (it != state.threadQueueIndex.end()) {
        engine::Debug::LogError("Thread Queue Already Exist");
        return it->second;
    }
    auto queue = std::make_shared<ThreadActionQueue>(name, thread);
    state.threadQueueIndex.emplace(thread, queue);
    return queue;
}

ThreadRunner::ThreadActionQueue& ThreadRunner::mainThreadQueue() {
    return *State().mainQueue;
}

void ThreadRunner::DrainMainThreadQueue() {
    // A call from another thread does nothing, which keeps main-thread actions off it.
    if (isMainThread()) State().mainQueue->ActualExecute();
}

void ThreadRunner::Init() {
    if (ThreadRunner* existing = instance()) {
        engine::Debug::LogError("ThreadRunner instance is not null !  auto destroy");
        // The old runner has to be gone before the new component is added, since Awake treats a
        // runner that finds another instance as a duplicate and removes it.
        engine::Object::DestroyImmediate(&existing->node());
    }
    engine::Node* node = engine::Node::Create("ThreadRunner");
    node->AddComponent<ThreadRunner>();
    engine::Object::DontDestroyOnLoad(node);
}

engine::CoroutineHandle ThreadRunner::StopLogicThread() {
    if (instance() == nullptr) Init();
    ThreadRunner* runner = instance();
    return runner->StartCoroutine(runner->CoStopLogicThread());
}

// Nothing sets logicThread, so the loop ends without waiting a single frame.
engine::Coroutine ThreadRunner::CoStopLogicThread() {
    RunnerState& state = State();
    state.logicRunning = false;
    while (state.logicThread) co_await engine::NextFrame{};
}

bool ThreadRunner::isMainThread() {
    return std::this_thread::get_id() == State().mainThread;
}

bool ThreadRunner::isLogicThread() {
    const RunnerState& state = State();
    return state.logicThread && *state.logicThread == std::this_thread::get_id();
}

bool ThreadRunner::isLogicThreadStopped() {
    return !State().logicThread;
}

bool ThreadRunner::logicRunning() {
    return State().logicRunning;
}

void ThreadRunner::set_logicRunning(bool value) {
    State().logicRunning = value;
}

std::string ThreadRunner::persistentDataPath() {
    RunnerState& state = State();
    std::lock_guard lock(state.pathLock);
    return state.persistentDataPath;
}

void ThreadRunner::Awake() {
    ThreadRunner* existing = instance();
    if (existing != nullptr && existing != this) {
        // Another runner is the singleton: this one removes its own object.
        m_duplicate = true;
        node().SetActive(false);
        engine::Object::Destroy(&node());
        return;
    }
    SingletonBehaviour<ThreadRunner>::Awake();
}

// Copies the path under a lock so that other threads can read it later; before this runs,
// persistentDataPath() returns an empty string.
void ThreadRunner::Start() {
    RunnerState& state = State();
    std::lock_guard lock(state.pathLock);
    state.persistentDataPath = engine::Application::persistentDataPath();
}

void ThreadRunner::Update() {
    // With a driver present the queue is left to it, so that actions run ahead of the logic loop
    // and not at a second point in the frame.
    if (MTLS::GameManager::instance() == nullptr) DrainMainThreadQueue();
}

void ThreadRunner::OnDestroy() {
    // A duplicate must not clear the flag while the real runner is still alive.
    if (!m_duplicate) State().logicRunning = false;
}
