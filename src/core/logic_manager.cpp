#include "core/logic_manager.h"

#include "core/int_arith.h"
#include "engine/exception.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(LogicManager, "LogicManager", "Logic/LogicManager");

namespace {

// The guard around the five logic hooks: a failure is logged and the pass goes on.
template <class Hook>
void Guarded(LogicBehaviour* b, Hook hook) {
    engine::GuardedCall("a logic hook", [&] { (b->*hook)(); });
}

}  // namespace

LogicManager::LogicManager() = default;
LogicManager::~LogicManager() = default;

void LogicManager::Init() {
    if (liveInstance() != nullptr) return;
    engine::Node* node = engine::Node::Create("LogicManager");
    engine::Object::DontDestroyOnLoad(node);
    node->AddComponent<LogicManager>();
}

void LogicManager::InitLogic(int32_t randomSeed) {
    LogicManager* m = liveInstance();
    if (m == nullptr) return;
    m->m_randomSeed = randomSeed;
    m->InitOnLogicThread();
}

bool LogicManager::logicInitialized() {
    LogicManager* m = liveInstance();
    return m != nullptr && !m->m_initialLogicBehaviour.has_value();
}

void LogicManager::TickLogic() {
    if (LogicManager* m = liveInstance()) m->Tick();
}

void LogicManager::TerminateLogic() {
    if (LogicManager* m = liveInstance()) m->Terminate();
}

void LogicManager::Awake() {
    // A second manager replaces a live first one as the instance. Every wake-up, destroy and
    // coroutine start goes to the instance from now on, so the handles that behaviours keep into
    // the first manager's lists must go first: it is terminated as if it had been destroyed.
    if (LogicManager* previous = liveInstance(); previous != nullptr && previous != this)
        previous->Terminate();
    SingletonBehaviour<LogicManager>::Awake();
    InitOnMainThread();
}

void LogicManager::Update() {
    OnSyncUpdate.Raise();
}

void LogicManager::OnDestroy() {
    SingletonBehaviour<LogicManager>::OnDestroy();
    Terminate();
}

void LogicManager::InitOnMainThread() {
    std::vector<engine::Ref<LogicBehaviour>> found;
    for (LogicBehaviour* b : engine::Object::FindObjectsOfType<LogicBehaviour>()) found.emplace_back(b);
    m_initialLogicBehaviour = std::move(found);
}

void LogicManager::InitOnLogicThread() {
    m_random = LogicRandomGenerator(m_randomSeed);
    if (m_initialLogicBehaviour) {
        const auto initial = std::move(*m_initialLogicBehaviour);
        for (const auto& ref : initial) {
            LogicBehaviour* b = ref.get();
            if (b != nullptr && b->m_initLogicEnable) LogicBehaviour::LogicWakeup(b);
        }
    }
    m_initialLogicBehaviour.reset();
    m_logicDeltaTime = m_logicTimeScale * logicTimeStep;
}

void LogicManager::RegisterLogicWakeup(LogicBehaviour* b) {
    if (!engine::IsAlive(b) || b->index) return;
    AddBehaviour(b);
    Guarded(b, &LogicBehaviour::LogicAwake);
}

void LogicManager::AddBehaviour(LogicBehaviour* b) {
    b->toStart = b->needStart();
    behaviours.emplace_back(b);
    b->index = std::prev(behaviours.end());
    m_behavioursToAdd.emplace_back(b);
}

void LogicManager::RegisterLogicDestroy(LogicBehaviour* b) {
    if (engine::IsAlive(b) && b->index) m_behavioursToRemove.emplace_back(b);
}

void LogicManager::RemoveBehaviour(LogicBehaviour* b) {
    behaviours.erase(*b->index);
    b->index.reset();
    // One node per list per registration: a behaviour woken again gets fresh nodes in its next
    // start pass and is never visited twice in one pass.
    if (b->updateNode) {
        m_logicUpdateList.erase(*b->updateNode);
        b->updateNode.reset();
    }
    if (b->lateUpdateNode) {
        m_logicLateUpdateList.erase(*b->lateUpdateNode);
        b->lateUpdateNode.reset();
    }
}

void LogicManager::Tick() {
    if (paused) return;
    m_logicDeltaTime = m_logicTimeScale * logicTimeStep;
    OnPhysicsPrecall.Raise();
    IterateLogicStart();
    IterateLogicUpdate(m_logicUpdateList, false);
    IterateLogicCoroutines();
    OnPhysicsStep.Raise(m_logicDeltaTime);
    IterateLogicUpdate(m_logicLateUpdateList, true);
    IterateRemove();
    m_logicTime += m_logicDeltaTime;
    m_logicFrame = intarith::Add(m_logicFrame, 1);
}

void LogicManager::IterateLogicStart() {
    const std::size_t n = m_behavioursToAdd.size();
    for (std::size_t i = 0; i < n; ++i) {
        const engine::Ref<LogicBehaviour> ref = m_behavioursToAdd[i];
        LogicBehaviour* b = ref.get();
        if (b == nullptr || !b->index) continue;
        if (b->toStart) {
            b->toStart = false;
            Guarded(b, &LogicBehaviour::LogicStart);
            b = ref.get();
            if (b == nullptr || !b->index) continue;
        }
        if (b->needUpdate() && !b->updateNode) {
            m_logicUpdateList.push_back(ref);
            b->updateNode = std::prev(m_logicUpdateList.end());
        }
        if (b->needLateUpdate() && !b->lateUpdateNode) {
            m_logicLateUpdateList.push_back(ref);
            b->lateUpdateNode = std::prev(m_logicLateUpdateList.end());
        }
    }
    m_behavioursToAdd.erase(m_behavioursToAdd.begin(),
                            m_behavioursToAdd.begin() + static_cast<std::ptrdiff_t>(n));
}

void LogicManager::IterateLogicUpdate(LogicBehaviourList& list, bool late) {
    for (auto it = list.begin(); it != list.end();) {
        const auto next = std::next(it);
        LogicBehaviour* b = it->get();
        if (b == nullptr || !b->index) {
            // Destroyed by the engine (or no longer registered): drop the node lazily.
            if (b != nullptr) (late ? b->lateUpdateNode : b->updateNode).reset();
            list.erase(it);
        } else {
            Guarded(b, late ? &LogicBehaviour::LogicLateUpdate : &LogicBehaviour::LogicUpdate);
        }
        it = next;
    }
}

void LogicManager::IterateLogicCoroutines() {
    for (auto it = m_logicCoroutineList.begin(); it != m_logicCoroutineList.end();) {
        const auto next = std::next(it);
        if ((*it)->finished()) {
            RemoveLogicCoroutine(it);
        } else {
            const std::shared_ptr<LogicCoroutine> keep = *it;  // not guarded: an exception ends the tick
            keep->MoveNext();
        }
        it = next;
    }
}

void LogicManager::IterateRemove() {
    const std::size_t n = m_behavioursToRemove.size();
    for (std::size_t i = 0; i < n; ++i) {
        const engine::Ref<LogicBehaviour> ref = m_behavioursToRemove[i];
        LogicBehaviour* b = ref.get();
        if (b == nullptr || !b->index) continue;
        StopCoroutinesOfBehaviour(b);
        Guarded(b, &LogicBehaviour::OnLogicDestroy);
        b = ref.get();
        if (b != nullptr && b->index) RemoveBehaviour(b);
    }
    m_behavioursToRemove.erase(m_behavioursToRemove.begin(),
                               m_behavioursToRemove.begin() + static_cast<std::ptrdiff_t>(n));
}

void LogicManager::Terminate() {
    const std::vector<engine::Ref<LogicBehaviour>> registered(behaviours.begin(), behaviours.end());
    for (const auto& ref : registered) {
        if (LogicBehaviour* b = ref.get()) Guarded(b, &LogicBehaviour::OnLogicDestroy);
    }
    // The behaviours outlive this manager; their handles into its lists must not.
    auto clearHandles = [](const LogicBehaviourList& list) {
        for (const auto& ref : list) {
            if (LogicBehaviour* b = ref.get()) {
                b->index.reset();
                b->updateNode.reset();
                b->lateUpdateNode.reset();
                b->logicCoroutineIndex.reset();
                b->toStart = false;
            }
        }
    };
    clearHandles(behaviours);
    clearHandles(m_logicUpdateList);
    clearHandles(m_logicLateUpdateList);
    for (const auto& co : m_logicCoroutineList) {
        if (LogicBehaviour* b = co->owner()) b->logicCoroutineIndex.reset();
    }
    behaviours.clear();
    m_behavioursToAdd.clear();
    m_behavioursToRemove.clear();
    m_logicUpdateList.clear();
    m_logicLateUpdateList.clear();
    m_logicCoroutineList.clear();
}

void LogicManager::SetCompensiteUpdateTime(float compensiteTime) {
    m_compensiteTime = m_logicTimeScale * compensiteTime;
    const float next = m_logicTime + m_compensiteTime - m_logicDeltaTime;
    m_updateDeltaTime = next - m_updateTime;
    m_updateTime = next;
}

std::shared_ptr<LogicCoroutine> LogicManager::StartLogicCoroutine(LogicRoutine method,
                                                                  LogicBehaviour* behaviour) {
    LogicManager* m = liveInstance();
    if (m != nullptr) return m->StartCoroutine(std::move(method), behaviour);
    // Without a manager nothing can step it again: run its first step and hand it back unlinked.
    auto coroutine = std::make_shared<LogicCoroutine>(std::move(method), behaviour);
    coroutine->MoveNext();
    return coroutine->finished() ? nullptr : coroutine;
}

void LogicManager::StopLogicCoroutine(const std::shared_ptr<LogicCoroutine>& coroutine) {
    if (coroutine != nullptr) coroutine->Stop();
}

std::shared_ptr<LogicCoroutine> LogicManager::StartCoroutine(LogicRoutine method, LogicBehaviour* behaviour) {
    auto coroutine = std::make_shared<LogicCoroutine>(std::move(method), behaviour);
    coroutine->MoveNext();  // not guarded: a failing first step reaches the starter
    if (coroutine->finished()) return nullptr;
    if (engine::IsAlive(behaviour)) {
        const auto position = behaviour->logicCoroutineIndex ? std::next(*behaviour->logicCoroutineIndex)
                                                             : m_logicCoroutineList.end();
        behaviour->logicCoroutineIndex = m_logicCoroutineList.insert(position, coroutine);
    }
    return coroutine;
}

void LogicManager::RemoveLogicCoroutine(LogicCoroutineList::iterator node) {
    LogicBehaviour* owner = (*node)->owner();
    if (owner != nullptr && owner->logicCoroutineIndex == node) {
        if (node != m_logicCoroutineList.begin() && (*std::prev(node))->owner() == owner)
            owner->logicCoroutineIndex = std::prev(node);
        else
            owner->logicCoroutineIndex.reset();
    }
    m_logicCoroutineList.erase(node);
}

void LogicManager::StopCoroutinesOfBehaviour(LogicBehaviour* b) {
    if (!b->logicCoroutineIndex) return;
    for (auto it = *b->logicCoroutineIndex;; --it) {
        if ((*it)->owner() != b) break;
        (*it)->Stop();
        if (it == m_logicCoroutineList.begin()) break;
    }
    b->logicCoroutineIndex.reset();
}
