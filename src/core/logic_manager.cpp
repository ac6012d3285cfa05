#include "core/logic_manager.h"

#include "core/int_arith.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(LogicManager, "LogicManager", "Logic/LogicManager");

namespace {

// The guard around LogicAwake: a failure is logged and the wake-up counts as done.
void GuardedAwake(LogicBehaviour* b) {
    engine::GuardedCall("a logic hook", [b] { b->LogicAwake(); });
}

}  // namespace

LogicManager::LogicManager() : m_lists(std::make_shared<LogicTickLists>()) {}
// The lists detach their behaviours when the last holder (this, or a running pass) lets them go.
LogicManager::~LogicManager() {
    if (s_live == this) s_live = nullptr;
}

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
    // A second manager replaces a live first one as the instance and nothing else: the first keeps
    // its lists and the behaviours registered in them (each behaviour is removed by the manager
    // that holds it), and goes on until it is destroyed.
    SingletonBehaviour<LogicManager>::Awake();
    s_live = this;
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
    const engine::Ref<LogicManager> self(this);  // a LogicAwake may destroy the manager
    if (m_initialLogicBehaviour) {
        const auto initial = std::move(*m_initialLogicBehaviour);
        for (const auto& ref : initial) {
            LogicBehaviour* b = ref.get();
            if (b != nullptr && b->m_initLogicEnable) LogicBehaviour::LogicWakeup(b);
        }
    }
    if (!self) return;
    m_initialLogicBehaviour.reset();
    m_logicDeltaTime = m_logicTimeScale * logicTimeStep;
}

void LogicManager::RegisterLogicWakeup(LogicBehaviour* b) {
    LogicManager* m = liveInstance();
    if (m == nullptr || !engine::IsAlive(b) || !m->m_lists->Register(b)) return;
    GuardedAwake(b);
}

void LogicManager::RegisterLogicDestroy(LogicBehaviour* b) {
    if (engine::IsAlive(b) && b->m_lists != nullptr) b->m_lists->QueueRemoval(b);
}

void LogicManager::Tick() {
    if (paused) return;
    if (m_ticking) {
        engine::Debug::LogError("LogicManager.Tick called inside a tick is ignored");
        return;
    }
    // A hook or handler may destroy this manager: after each step the tick goes on only while it
    // lives, and each pass holds the lists it walks.
    const engine::Ref<LogicManager> self(this);
    m_ticking = true;
    struct EndTick {
        const engine::Ref<LogicManager>& self;
        ~EndTick() {
            if (LogicManager* m = self.get()) m->m_ticking = false;
        }
    } endTick{self};
    auto pass = [&](void (LogicTickLists::*walk)()) {
        const std::shared_ptr<LogicTickLists> lists = m_lists;
        ((*lists).*walk)();
        return static_cast<bool>(self);
    };

    m_logicDeltaTime = m_logicTimeScale * logicTimeStep;
    OnPhysicsPrecall.Raise();
    if (!self) return;
    if (!pass(&LogicTickLists::StartPass) || !pass(&LogicTickLists::UpdatePass) ||
        !pass(&LogicTickLists::CoroutinePass))
        return;
    OnPhysicsStep.Raise(m_logicDeltaTime);
    if (!self) return;
    if (!pass(&LogicTickLists::LateUpdatePass) || !pass(&LogicTickLists::RemovePass)) return;
    m_logicTime += m_logicDeltaTime;
    m_logicFrame = intarith::Add(m_logicFrame, 1);
}

void LogicManager::Terminate() {
    const std::shared_ptr<LogicTickLists> lists = m_lists;
    if (lists->terminating()) return;  // asked again from an OnLogicDestroy of this termination
    const engine::Ref<LogicManager> self(this);
    lists->Terminate();
    // New lists for what comes next; a pass still walking the old ones stops and lets them go.
    if (self && m_lists == lists) m_lists = std::make_shared<LogicTickLists>();
}

void LogicManager::SetCompensiteUpdateTime(float compensiteTime) {
    m_compensiteTime = m_logicTimeScale * compensiteTime;
    const float next = m_logicTime + m_compensiteTime - m_logicDeltaTime;
    m_updateDeltaTime = next - m_updateTime;
    m_updateTime = next;
}

std::shared_ptr<LogicCoroutine> LogicManager::StartLogicCoroutine(LogicRoutine method,
                                                                  LogicBehaviour* behaviour) {
    auto coroutine = MakeLogicCoroutine(std::move(method), behaviour);
    coroutine->MoveNext();  // not guarded: a failing first step reaches the starter
    if (coroutine->finished()) return nullptr;
    // Linked for an owner that still lives after that step, into the instance's lists (or the
    // owner's current run). Without a manager nothing can step it again: it is handed back unlinked.
    LogicBehaviour* owner = coroutine->owner();
    if (LogicManager* m = liveInstance(); m != nullptr && owner != nullptr)
        m->m_lists->LinkCoroutine(coroutine, owner);
    return coroutine;
}

void LogicManager::StopLogicCoroutine(const std::shared_ptr<LogicCoroutine>& coroutine) {
    if (coroutine != nullptr) coroutine->Stop();
}
