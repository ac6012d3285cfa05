#include "core/logic_tick_lists.h"

#include "core/logic_behaviour.h"
#include "engine/guard.h"

namespace {

// The guard around the five logic hooks: a failure is logged and the pass goes on.
void Guarded(LogicBehaviour* b, void (LogicBehaviour::*hook)()) {
    engine::GuardedCall("a logic hook", [&] { (b->*hook)(); });
}

// Registrations are numbered across all lists, so a queued entry never mistakes a later
// registration of the same behaviour for its own.
std::uint64_t s_lastRegistration = 0;

}  // namespace

LogicTickLists::~LogicTickLists() {
    DetachAll();
}

LogicBehaviour* LogicTickLists::Current(const Pending& entry) const {
    LogicBehaviour* b = entry.behaviour.get();
    if (b == nullptr || b->m_lists != this || b->m_registration != entry.registration) return nullptr;
    return b;
}

bool LogicTickLists::Register(LogicBehaviour* b) {
    if (b->m_lists != nullptr) return false;
    if (m_registrationWalks == 0 && m_deadRegistrations > 64 &&
        m_deadRegistrations > m_registrations.size() / 2)
        CompactRegistrations();
    b->m_lists = this;
    b->m_registration = ++s_lastRegistration;
    b->m_removalQueued = false;
    b->toStart = b->needStart();
    b->m_registrationSlot = static_cast<std::int32_t>(m_registrations.size());
    m_registrations.push_back(b);
    m_behavioursToAdd.push_back({b, b->m_registration});
    return true;
}

void LogicTickLists::QueueRemoval(LogicBehaviour* b) {
    b->m_removalQueued = true;
    m_behavioursToRemove.push_back({b, b->m_registration});
}

void LogicTickLists::RemoveNow(LogicBehaviour* b) {
    const engine::Ref<LogicBehaviour> ref(b);
    const std::uint64_t registration = b->m_registration;
    if (b->m_coroutineLists != nullptr) b->m_coroutineLists->StopCoroutinesOf(b);
    b->m_leaving = true;
    Guarded(b, &LogicBehaviour::OnLogicDestroy);
    b = ref.get();
    if (b != nullptr && b->m_lists == this && b->m_registration == registration) Unregister(b);
}

void LogicTickLists::Forget(LogicBehaviour* b) {
    if (b->m_lists == this) Unregister(b);
}

void LogicTickLists::Unregister(LogicBehaviour* b) {
    m_registrations[static_cast<std::size_t>(b->m_registrationSlot)] = nullptr;
    ++m_deadRegistrations;
    if (b->m_updateSlot >= 0) m_logicUpdateList[static_cast<std::size_t>(b->m_updateSlot)] = nullptr;
    if (b->m_lateUpdateSlot >= 0)
        m_logicLateUpdateList[static_cast<std::size_t>(b->m_lateUpdateSlot)] = nullptr;
    b->m_registrationSlot = -1;
    b->m_updateSlot = -1;
    b->m_lateUpdateSlot = -1;
    b->m_lists = nullptr;
    b->m_removalQueued = false;
    b->m_leaving = false;
    b->toStart = false;
}

void LogicTickLists::CompactRegistrations() {
    std::size_t kept = 0;
    for (LogicBehaviour* b : m_registrations) {
        if (b == nullptr) continue;
        b->m_registrationSlot = static_cast<std::int32_t>(kept);
        m_registrations[kept++] = b;
    }
    m_registrations.resize(kept);
    m_deadRegistrations = 0;
}

void LogicTickLists::Append(std::vector<LogicBehaviour*>& list, Slot slot, LogicBehaviour* b) {
    if (b->*slot >= 0) return;  // one slot per list per registration
    b->*slot = static_cast<std::int32_t>(list.size());
    list.push_back(b);
}

void LogicTickLists::StartPass() {
    // Only the entries present when the pass begins: behaviours woken by a LogicStart wait for the
    // next tick. Entries are read by index, since a hook may append (and so reallocate).
    const std::size_t n = m_behavioursToAdd.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Pending entry = m_behavioursToAdd[i];
        LogicBehaviour* b = Current(entry);
        if (b == nullptr) continue;
        if (b->toStart) {
            b->toStart = false;
            Guarded(b, &LogicBehaviour::LogicStart);
            if (m_terminated) return;
            b = Current(entry);
            if (b == nullptr) continue;
        }
        if (b->needUpdate()) Append(m_logicUpdateList, &LogicBehaviour::m_updateSlot, b);
        if (b->needLateUpdate()) Append(m_logicLateUpdateList, &LogicBehaviour::m_lateUpdateSlot, b);
    }
    m_behavioursToAdd.erase(m_behavioursToAdd.begin(),
                            m_behavioursToAdd.begin() + static_cast<std::ptrdiff_t>(n));
}

void LogicTickLists::UpdatePass() {
    UpdateListPass<false>(m_logicUpdateList);
}

void LogicTickLists::LateUpdatePass() {
    UpdateListPass<true>(m_logicLateUpdateList);
}

template <bool late>
void LogicTickLists::UpdateListPass(std::vector<LogicBehaviour*>& list) {
    // Walks and compacts in one go: each live entry moves down over the emptied slots before its
    // hook runs, so a behaviour emptied during a hook (ahead of the walk or behind it) is always
    // found at its recorded slot. Nothing appends to an update list during its own pass.
    const std::size_t n = list.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        LogicBehaviour* b = list[i];
        if (b == nullptr) continue;
        if (i != kept) {
            list[kept] = b;
            list[i] = nullptr;
            (late ? b->m_lateUpdateSlot : b->m_updateSlot) = static_cast<std::int32_t>(kept);
        }
        ++kept;
        engine::GuardedCall("a logic hook", [b] {
            if constexpr (late)
                b->LogicLateUpdate();
            else
                b->LogicUpdate();
        });
        if (m_terminated) return;
    }
    list.resize(kept);
}

void LogicTickLists::CoroutinePass() {
    // Only this pass unlinks nodes, and a node's successor is taken before its step, so a step may
    // start, stop or finish coroutines freely. A coroutine whose owner the engine destroyed reads
    // finished and is dropped without another step.
    for (auto it = m_logicCoroutineList.begin(); it != m_logicCoroutineList.end();) {
        const auto next = std::next(it);
        if ((*it)->finished()) {
            RemoveCoroutineNode(it);
        } else {
            const std::shared_ptr<LogicCoroutine> keep = *it;
            keep->MoveNext();
            if (m_terminated) return;
        }
        it = next;
    }
}

void LogicTickLists::RemovePass() {
    // Only the entries present when the pass begins: a LogicDestroy from an OnLogicDestroy waits
    // for the next tick's pass.
    const std::size_t n = m_behavioursToRemove.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Pending entry = m_behavioursToRemove[i];
        LogicBehaviour* b = Current(entry);
        if (b == nullptr) continue;  // a duplicate, removed already, or woken anew since
        RemoveNow(b);
        if (m_terminated) return;
    }
    m_behavioursToRemove.erase(m_behavioursToRemove.begin(),
                               m_behavioursToRemove.begin() + static_cast<std::ptrdiff_t>(n));
}

void LogicTickLists::LinkCoroutine(const std::shared_ptr<LogicCoroutine>& coroutine, LogicBehaviour* owner) {
    LogicTickLists* home = owner->m_coroutineLists != nullptr ? owner->m_coroutineLists : this;
    auto& list = home->m_logicCoroutineList;
    const auto position = owner->logicCoroutineIndex ? std::next(*owner->logicCoroutineIndex) : list.end();
    owner->logicCoroutineIndex = list.insert(position, coroutine);
    owner->m_coroutineLists = home;
    coroutine->m_linked = true;
}

void LogicTickLists::StopCoroutinesOf(LogicBehaviour* b) {
    if (!b->logicCoroutineIndex) return;
    for (auto it = *b->logicCoroutineIndex;; --it) {
        if ((*it)->owner() != b) break;
        (*it)->Stop();
        if (it == m_logicCoroutineList.begin()) break;
    }
    b->logicCoroutineIndex.reset();
    b->m_coroutineLists = nullptr;
}

void LogicTickLists::RemoveCoroutineNode(LogicCoroutineList::iterator node) {
    LogicBehaviour* owner = (*node)->owner();
    if (owner != nullptr && owner->logicCoroutineIndex == node) {
        if (node != m_logicCoroutineList.begin() && (*std::prev(node))->owner() == owner) {
            owner->logicCoroutineIndex = std::prev(node);
        } else {
            owner->logicCoroutineIndex.reset();
            owner->m_coroutineLists = nullptr;
        }
    }
    m_logicCoroutineList.erase(node);
}

void LogicTickLists::Terminate() {
    if (m_terminating) return;
    m_terminating = true;
    ++m_registrationWalks;
    for (std::size_t i = 0; i < m_registrations.size(); ++i) {
        // A behaviour whose removal is running its OnLogicDestroy right now gets no second one.
        LogicBehaviour* b = m_registrations[i];
        if (b != nullptr && !b->m_leaving) Guarded(b, &LogicBehaviour::OnLogicDestroy);
    }
    --m_registrationWalks;
    DetachAll();
    m_terminated = true;
}

void LogicTickLists::DetachAll() {
    // The behaviours outlive these lists; their handles into them must not.
    for (LogicBehaviour*& b : m_registrations) {
        if (b == nullptr) continue;
        b->m_registrationSlot = -1;
        b->m_updateSlot = -1;
        b->m_lateUpdateSlot = -1;
        b->m_lists = nullptr;
        b->m_removalQueued = false;
        b->m_leaving = false;
        b->toStart = false;
        b = nullptr;
    }
    for (auto& list : {&m_logicUpdateList, &m_logicLateUpdateList})
        for (LogicBehaviour*& b : *list) b = nullptr;
    m_deadRegistrations = m_registrations.size();
    for (const auto& coroutine : m_logicCoroutineList) {
        LogicBehaviour* owner = coroutine->owner();
        if (owner != nullptr && owner->m_coroutineLists == this) {
            owner->logicCoroutineIndex.reset();
            owner->m_coroutineLists = nullptr;
        }
    }
}
