// The pool of battle units: each template is cloned a fixed number of times before the match
// (Prespawn) and spawning only takes an idle clone, places it, wakes it into the logic tick and shows
// it. The pool never grows, so every client holds exactly the same objects.
//
// A despawned clone leaves the tick in the current tick's remove pass. Until that pass has run it is
// not handed out again: spawning it at once would find it still registered, and the queued removal
// would then take the freshly spawned clone out of the tick. Clones whose removal is still queued wait
// beside the stack and join it, in despawn order, as soon as they have left the tick.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/logic_behaviour.h"
#include "core/singleton_behaviour.h"
#include "engine/ref.h"
#include "engine/vector3.h"

class LogicPoolExtension;

class LogicPool : public SingletonBehaviour<LogicPool> {
public:
    class Pool {
    public:
        engine::Ref<LogicBehaviour> prefab;
        /// Clones made for this template and not freed.
        int capacity = 0;

        /// Idle clones that can be spawned now.
        int remain() const;

        void Prespawn(int count);
        /// The most recently despawned idle clone, placed and woken; null (with an error) when none
        /// is idle. With manualWakeup the clone stays inactive and outside the tick.
        LogicBehaviour* Spawn(engine::Vector3 position, engine::Vector3 euler, bool manualWakeup = false);
        void Despawn(LogicBehaviour* obj);
        bool TryDespawn(LogicBehaviour* obj);
        /// Destroys up to count idle clones; spawned clones are never freed.
        void Free(int count);

    private:
        friend class LogicPool;
        friend class LogicPoolExtension;
        // Moves the clones whose removal from the tick has taken effect onto the stack.
        void SettlePending();

        int m_prefabId = 0;
        mutable std::mutex m_lock;
        std::vector<engine::Ref<LogicBehaviour>> m_stack;
        std::vector<engine::Ref<LogicBehaviour>> m_pending;
    };

    struct Spawned {
        engine::Ref<LogicBehaviour> clone;
        int prefabId = 0;
    };

    /// One pool per template, by the template's instance id (never reused).
    std::map<int, Pool> engineObjectPools;
    /// The clones currently spawned, by instance id, with their template's id.
    std::map<int, Spawned> prefabIndex;
};

class LogicPoolExtension {
public:
    static std::map<int, LogicPool::Pool>& pools();
    static std::map<int, LogicPool::Spawned>& prefabIndex();
    /// The template's pool, created empty on first request.
    static LogicPool::Pool& GetPool(LogicBehaviour* prefab);
    static void Prespawn(LogicBehaviour* prefab, int count = 1) { GetPool(prefab).Prespawn(count); }
    template <class T>
    static T* Spawn(LogicBehaviour* prefab, engine::Vector3 position, engine::Vector3 euler,
                    bool manualWakeup = false) {
        return dynamic_cast<T*>(GetPool(prefab).Spawn(position, euler, manualWakeup));
    }
    static void Free(LogicBehaviour* prefab, int count = 1) { GetPool(prefab).Free(count); }
    static bool IsPoolObject(const LogicBehaviour* obj);
    /// False for none, a destroyed object or one the pool did not hand out (nothing logged).
    static bool TryDespawn(LogicBehaviour* obj);
    /// Nothing for none or a destroyed object; "Despawning Non-Pool Object" for one the pool did not
    /// hand out.
    static void Despawn(LogicBehaviour* obj);

private:
    static LogicPool& Instance();
    static LogicPool::Pool* FindPool(int prefabId);
};
