// The pool of battle units: each template is cloned a fixed number of times before the match
// (Prespawn) and spawning only takes an idle clone, places it, wakes it into the logic tick and shows
// it. The pool never grows, so every client holds exactly the same objects.
//
// A despawned clone goes back on its stack at once, while its removal from the tick waits for the
// current tick's remove pass. Spawned again before that pass, the clone's queued removal is carried
// out on the spot (its coroutines stop, OnLogicDestroy runs) and it is woken anew, so the new
// registration stays in the tick and a pool sized to peak use never runs dry early.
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
        /// The most recently despawned idle clone (last in, first out), placed and woken; null (with
        /// an error) when none is idle. With manualWakeup the clone stays inactive and outside the
        /// tick.
        LogicBehaviour* Spawn(engine::Vector3 position, engine::Vector3 euler, bool manualWakeup = false);
        void Despawn(LogicBehaviour* obj);
        bool TryDespawn(LogicBehaviour* obj);
        /// Destroys up to count idle clones; spawned clones are never freed.
        void Free(int count);

    private:
        friend class LogicPool;
        friend class LogicPoolExtension;

        int m_prefabId = 0;
        mutable std::mutex m_lock;
        std::vector<engine::Ref<LogicBehaviour>> m_stack;
    };

    struct Spawned {
        engine::Ref<LogicBehaviour> clone;
        int prefabId = 0;
    };

    /// One pool per template, by the template's instance id (never reused).
    std::map<int, Pool> engineObjectPools;
    /// The clones currently spawned, by instance id, with their template's id.
    std::map<int, Spawned> prefabIndex;

    /// Enters a spawned clone in prefabIndex, in a node kept from an earlier removal when there is one.
    void IndexSpawned(int instanceId, Spawned spawned);
    /// Takes a clone out of prefabIndex and keeps its node for the next spawn.
    void UnindexSpawned(int instanceId);

private:
    std::vector<std::map<int, Spawned>::node_type> m_spareIndexNodes;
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
