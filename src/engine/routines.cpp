// Scheduler of frame routines: kept in start order and resumed in that order in each phase.
#include <algorithm>
#include <array>

#include "engine/component.h"
#include "engine/detail/runtime.h"
#include "engine/log.h"
#include "engine/time.h"

namespace engine {
namespace detail {
namespace {

using Handle = std::coroutine_handle<Coroutine::promise_type>;

constexpr std::uint64_t kNotSeen = ~std::uint64_t{0};

struct Entry {
    std::uint64_t id = 0;
    Ref<Component> owner;
    const Component* ownerKey = nullptr;
    Handle handle;
    bool finished = false;
    bool running = false;
    int frameYielded = 0;
    std::uint64_t passYielded = 0;
    // Copies of the kind and end time of the wait it yielded on: a wait changes only while the
    // routine runs, and a pass reads these without touching the routine's frame.
    WaitKind waitKind = WaitKind::None;
    double waitUntil = 0.0;
    // ObjectsFreed() when the owner was last seen alive: while the count is the same, it still is.
    std::uint64_t ownerSeenAt = 0;
    // For a routine waiting on another: the scheduler's count of finishes when the other was last
    // seen running (kNotSeen before the first look). Only a finish ends a routine, so while the
    // count is the same it still runs.
    std::uint64_t awaitedSeenAt = kNotSeen;
};

constexpr std::size_t kWaitKinds = static_cast<std::size_t>(WaitKind::Routine) + 1;

struct RoutineState {
    std::vector<std::unique_ptr<Entry>> entries;
    std::uint64_t nextId = 1;
    std::uint64_t pass = 1;
    int depth = 0;  // nesting of resume passes and steps; entries are compacted at depth 0
    // Entries in `entries` by the stored kind of their wait (finished ones too, until compacted).
    std::array<std::uint32_t, kWaitKinds> waiting{};
    // ObjectsFreed() when the last outermost full pass began: that pass read every owner, so while
    // the count is unchanged no routine's owner has gone since.
    std::uint64_t ownersReadAt = 0;
    bool ownersRead = false;
    bool compactDue = false;     // some entry is finished and released
    std::uint64_t finishes = 0;  // calls of Finish: a routine stops running only through one
};

// Constant-initialised: no guard on the scheduler's every look, and it outlives every object
// whose destructor stops its routines.
constinit RoutineState g_state;

RoutineState& State() {
    return g_state;
}

void Release(Entry& e) {
    if (e.handle && !e.running) {
        e.handle.destroy();
        e.handle = {};
    }
}

void Finish(Entry& e) {
    ++State().finishes;
    e.finished = true;
    Release(e);
    if (!e.handle) State().compactDue = true;
}

std::uint32_t& Waiting(WaitKind kind) {
    return State().waiting[static_cast<std::size_t>(kind)];
}

void SetWaitKind(Entry& e, WaitKind kind) {
    if (kind == e.waitKind) return;
    --Waiting(e.waitKind);
    ++Waiting(kind);
    e.waitKind = kind;
}

// The entry of that id, or nullptr. Entries stay in start order, which is id order: ids are
// handed out in increasing order, appended, and compaction keeps the order.
Entry* FindEntry(std::uint64_t id) {
    auto& entries = State().entries;
    const auto it =
        std::lower_bound(entries.begin(), entries.end(), id,
                         [](const std::unique_ptr<Entry>& e, std::uint64_t key) { return e->id < key; });
    return it != entries.end() && (*it)->id == id ? it->get() : nullptr;
}

void Compact() {
    RoutineState& s = State();
    if (s.depth != 0 || !s.compactDue) return;
    s.compactDue = false;
    std::erase_if(s.entries, [](const std::unique_ptr<Entry>& e) {
        if (!e->finished || e->handle) return false;
        --Waiting(e->waitKind);
        return true;
    });
}

void Step(Entry& e, int frame);

// `frame` is the frame count: nothing a routine runs can advance it (the frame clock moves only
// at the start of a frame, and a frame cannot begin inside another).
void WakeWaitersOf(std::uint64_t id, int frame) {
    RoutineState& s = State();
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        Entry& w = *s.entries[i];
        if (!w.finished && !w.running && w.handle && w.handle.promise().wait.kind == WaitKind::Routine &&
            w.handle.promise().wait.routine == id)
            Step(w, frame);
    }
}

void Run(Entry& e, int frame);

void Step(Entry& e, int frame) {
    if (e.finished || !e.handle) return;
    if (!e.owner) {
        Finish(e);
        return;
    }
    Run(e, frame);
}

// Resumes an entry that is not finished, has its routine and a live owner.
void Run(Entry& e, int frame) {
    RoutineState& s = State();
    ++s.depth;
    e.running = true;
    e.handle.promise().ClearWait();
    e.handle.resume();
    e.running = false;
    auto& promise = e.handle.promise();
    bool done = e.handle.done() || e.finished;
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& ex) {
            Debug::LogException(ex);
        } catch (...) {
            Debug::LogError("frame routine failed with an unknown exception");
        }
        done = true;
    }
    if (!done) {
        e.frameYielded = frame;
        e.passYielded = s.pass;
        if (promise.wait.kind == WaitKind::Seconds) promise.wait.until += Time::timeAsDouble();
        if (promise.wait.kind == WaitKind::SecondsRealtime)
            promise.wait.until += Time::realtimeSinceStartupAsDouble();
        SetWaitKind(e, promise.wait.kind);
        e.waitUntil = promise.wait.until;
        e.awaitedSeenAt = kNotSeen;
    }
    --s.depth;
    if (done) {
        Finish(e);
        WakeWaitersOf(e.id, frame);
    }
}

// The clocks a pass reads, taken once: a pass runs inside a frame, whose clocks stand still.
struct PassClock {
    int frame;
    double time;
};

bool Due(Entry& e, WaitKind phase, const PassClock& clock) {
    const RoutineState& s = State();
    switch (phase) {
        case WaitKind::FixedUpdate:
            return e.waitKind == WaitKind::FixedUpdate && e.passYielded < s.pass;
        case WaitKind::EndOfFrame:
            return e.waitKind == WaitKind::EndOfFrame && e.passYielded < s.pass;
        default:
            break;
    }
    if (e.frameYielded >= clock.frame) return false;
    switch (e.waitKind) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            return clock.time >= e.waitUntil;
        case WaitKind::SecondsRealtime:
            return Time::realtimeSinceStartupAsDouble() >= e.waitUntil;
        case WaitKind::Until: {
            const Wait& w = e.handle.promise().wait;
            return w.predicate && w.predicate();
        }
        case WaitKind::Routine: {
            if (e.awaitedSeenAt == s.finishes) return false;
            if (RoutineRunning(e.handle.promise().wait.routine)) {
                e.awaitedSeenAt = s.finishes;
                return false;
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

CoroutineHandle StartRoutine(Component& owner, Coroutine routine) {
    RoutineState& s = State();
    Handle h = routine.release();
    if (!h) return {};
    auto entry = std::make_unique<Entry>();
    entry->id = s.nextId++;
    entry->owner = Ref<Component>(&owner);
    entry->ownerKey = &owner;
    entry->ownerSeenAt = ObjectsFreed();
    entry->handle = h;
    Entry& e = *entry;
    const std::uint64_t id = e.id;
    s.entries.push_back(std::move(entry));
    ++Waiting(e.waitKind);
    Step(e, Time::frameCount());
    Compact();
    return CoroutineHandle(id);
}

void StopRoutine(std::uint64_t id) {
    if (Entry* e = FindEntry(id)) Finish(*e);
    Compact();
}

void StopRoutinesOf(const Component& owner) {
    for (auto& e : State().entries)
        if (e->ownerKey == &owner && !e->finished) Finish(*e);
    Compact();
}

bool RoutineRunning(std::uint64_t id) {
    const Entry* e = FindEntry(id);
    return e != nullptr && !e->finished;
}

// A fixed-step or end-of-frame pass steps only routines waiting on its kind, and otherwise only
// finishes routines whose owner has gone. With no such waiter and no object freed since an
// outermost pass read every owner, the pass would do nothing: it only counts.
bool PassIsIdle(const RoutineState& s, WaitKind phase) {
    if (phase != WaitKind::FixedUpdate && phase != WaitKind::EndOfFrame) return false;
    return s.depth == 0 && s.waiting[static_cast<std::size_t>(phase)] == 0 && s.ownersRead &&
           s.ownersReadAt == ObjectsFreed();
}

void ResumeRoutines(WaitKind phase) {
    RoutineState& s = State();
    ++s.pass;
    if (PassIsIdle(s, phase)) return;
    if (s.depth == 0) {
        s.ownersReadAt = ObjectsFreed();
        s.ownersRead = true;
    }
    ++s.depth;
    const PassClock clock{Time::frameCount(), Time::timeAsDouble()};
    const std::size_t count = s.entries.size();
    for (std::size_t i = 0; i < count && i < s.entries.size(); ++i) {
        Entry& e = *s.entries[i];
        if (e.finished || e.running || !e.handle) continue;
        // The owner's handle is read only when some object was freed since it was last seen.
        if (const std::uint64_t freed = ObjectsFreed(); e.ownerSeenAt != freed) {
            if (!e.owner) {
                Finish(e);
                continue;
            }
            e.ownerSeenAt = freed;
        }
        bool due = false;
        try {
            due = Due(e, phase, clock);
        } catch (const std::exception& ex) {
            Debug::LogException(ex);
            Finish(e);
            continue;
        }
        if (!due) continue;
        // What Step checks, after anything the wait's test ran.
        if (e.finished || !e.handle) continue;
        if (ObjectsFreed() != e.ownerSeenAt && !e.owner) {
            Finish(e);
            continue;
        }
        Run(e, clock.frame);
    }
    --s.depth;
    Compact();
}

void ResetRoutines() {
    RoutineState& s = State();
    for (auto& e : s.entries) {
        e->running = false;
        Release(*e);
    }
    s.entries.clear();
    s.depth = 0;
    s.waiting = {};
    s.compactDue = false;
}

}  // namespace detail

bool CoroutineHandle::running() const {
    return id_ != 0 && detail::RoutineRunning(id_);
}

std::suspend_always Coroutine::promise_type::await_transform(WaitForSeconds w) {
    return Set(WaitKind::Seconds, static_cast<double>(w.seconds));
}
std::suspend_always Coroutine::promise_type::await_transform(WaitForSecondsRealtime w) {
    return Set(WaitKind::SecondsRealtime, static_cast<double>(w.seconds));
}

}  // namespace engine
