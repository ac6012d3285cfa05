// The lists of one logic manager and the passes that walk them: every registered behaviour in
// registration order, the behaviours waiting for their start pass and for their removal, the update
// and late-update lists in start-pass order, and the logic coroutines.
//
// The registration and update lists are contiguous arrays of plain pointers, so a pass costs one
// array step and one hook call per behaviour. A behaviour records its slot in each array; leaving the
// tick, or being destroyed by the engine, empties its slots at once (no search), and a pass drops the
// empty slots it meets while it walks, keeping the others in order. Hooks may therefore wake,
// destroy, despawn or engine-destroy behaviours in the middle of a pass.
//
// A manager that terminates while one of its passes runs (TerminateLogic, or the manager destroyed
// from a hook) replaces its lists with new ones; the running pass still holds the old ones, sees
// them terminated after the hook returns and stops, and the old lists go when that pass unwinds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/logic_coroutine.h"
#include "engine/ref.h"

class LogicBehaviour;

class LogicTickLists {
public:
    LogicTickLists() = default;
    /// Detaches every behaviour still recorded here (no hooks run).
    ~LogicTickLists();
    LogicTickLists(const LogicTickLists&) = delete;
    LogicTickLists& operator=(const LogicTickLists&) = delete;

    /// Registers b and queues its start pass; false (nothing done) when b is registered anywhere.
    /// LogicAwake is the caller's.
    bool Register(LogicBehaviour* b);
    /// Queues b, registered here, for the next remove pass (duplicates allowed).
    void QueueRemoval(LogicBehaviour* b);
    /// Runs b's removal at once, as the remove pass would: its coroutines stop, OnLogicDestroy runs,
    /// it leaves the tick. An entry still queued for it is void from then on.
    void RemoveNow(LogicBehaviour* b);
    /// Empties b's slots without any hook (b is being destroyed by the engine).
    void Forget(LogicBehaviour* b);

    void StartPass();
    void UpdatePass();
    void LateUpdatePass();
    /// Not guarded: an exception thrown by a step leaves the pass (and the tick).
    void CoroutinePass();
    void RemovePass();

    /// Links a started coroutine into its owner's run (the owner's current run, wherever it is, or a
    /// new run at the end of this list).
    void LinkCoroutine(const std::shared_ptr<LogicCoroutine>& coroutine, LogicBehaviour* owner);
    /// Marks every coroutine of b's run finished and ends the run (b's run lives here).
    void StopCoroutinesOf(LogicBehaviour* b);

    /// OnLogicDestroy for every registered behaviour in registration order (those woken meanwhile
    /// included), then every behaviour is detached. The arrays themselves stay until these lists go,
    /// so a pass walking them is never pulled from under.
    void Terminate();
    bool terminated() const { return m_terminated; }
    bool terminating() const { return m_terminating; }

    /// Registered behaviours (for tests and benchmarks).
    std::size_t registeredCount() const { return m_registrations.size() - m_deadRegistrations; }

private:
    struct Pending {
        engine::Ref<LogicBehaviour> behaviour;
        std::uint64_t registration = 0;
    };
    using Slot = std::int32_t LogicBehaviour::*;

    /// b when the pending entry still names its current registration here, else nullptr.
    LogicBehaviour* Current(const Pending& entry) const;
    void Unregister(LogicBehaviour* b);
    void Append(std::vector<LogicBehaviour*>& list, Slot slot, LogicBehaviour* b);
    template <bool late>
    void UpdateListPass(std::vector<LogicBehaviour*>& list);
    void CompactRegistrations();
    void RemoveCoroutineNode(LogicCoroutineList::iterator node);
    void DetachAll();

    std::vector<LogicBehaviour*> m_registrations;  // nullptr: an emptied slot
    std::size_t m_deadRegistrations = 0;
    int m_registrationWalks = 0;  // no compaction while Terminate walks
    std::vector<Pending> m_behavioursToAdd;
    std::vector<Pending> m_behavioursToRemove;
    std::vector<LogicBehaviour*> m_logicUpdateList;
    std::vector<LogicBehaviour*> m_logicLateUpdateList;
    LogicCoroutineList m_logicCoroutineList;
    bool m_terminating = false;
    bool m_terminated = false;
};
