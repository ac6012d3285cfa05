// Recycling of presentation objects (effects, damage numbers, markers): one stack of idle clones per
// template node, grown on demand, parked under a root that survives scene loads, with despawns timed
// on the fixed-step clock. It has nothing to do with the logic tick.
#pragma once

#include <map>
#include <vector>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/quaternion.h"
#include "engine/ref.h"
#include "engine/vector3.h"

namespace Quillfen::GOPool {

class EngineObjectPool {
public:
    class Pool {
    public:
        engine::Ref<engine::Node> prefab;
        /// Clones made for this template (on prespawn or on demand) minus those freed.
        int capacity = 0;
        /// Idle clones, last in first out.
        std::vector<engine::Ref<engine::Node>> stack;

        int remain() const { return static_cast<int>(stack.size()); }

        /// Makes one clone, inactive, under parent.
        engine::Node* Init(engine::Transform* parent);
        void Prespawn(int count, engine::Transform* parent);
        engine::Node* Spawn(engine::Transform* parent, engine::Vector3 position, engine::Quaternion rotation,
                            bool manualActivate);
        void Despawn(engine::Node* obj);
        bool TryDespawn(engine::Node* obj);
        void Free(int count);
        /// Destroys every idle clone; capacity is left as it is.
        void Clear();

    private:
        friend class EngineObjectPool;
        int m_prefabId = 0;
    };

    /// The root's transform, created with its scheduler on first use.
    static engine::Transform* poolTransform();
    static Pool& GetPool(engine::Node* prefab);

    /// Tops the pool up to count clones (or adds count with additive).
    static void Prespawn(engine::Node* prefab, int count = 1, bool additive = false);
    static void Prespawn(engine::Node* prefab, engine::Transform* transform, int count = 1,
                         bool additive = false);

    static engine::Node* Spawn(engine::Node* prefab, bool manualActivate = false);
    static engine::Node* Spawn(engine::Node* prefab, engine::Transform* parent, bool manualActivate = false);
    static engine::Node* Spawn(engine::Node* prefab, engine::Vector3 position, engine::Quaternion rotation,
                               bool manualActivate = false);
    static engine::Node* Spawn(engine::Node* prefab, engine::Transform* parent, engine::Vector3 position,
                               engine::Quaternion rotation, bool manualActivate = false);

    static bool IsPoolObject(const engine::Node* obj);
    static void Despawn(engine::Node* obj);
    static bool TryDespawn(engine::Node* obj);
    static void Free(engine::Node* prefab, int count = 1);
    /// Destroys idle and spawned clones, forgets every template and destroys the scheduler; the root stays.
    static void Clear();

    struct Spawned {
        engine::Ref<engine::Node> clone;
        int prefabId = 0;
    };
    /// Template of each spawned clone, keyed by instance ids (never reused, so the address of a freed
    /// template or clone cannot alias a new one).
    static std::map<int, Spawned>& prefabIndex();
    static std::map<int, Pool>& engineObjectPools();

private:
    static Pool* FindPool(int prefabId);
};

/// Runs the timed despawns on each fixed step.
class EngineObjectPoolScheduler : public engine::Component {
public:
    /// The scheduler that holds timed despawns, created when there is none.
    static EngineObjectPoolScheduler* instance();

    void ScheduleDespawn(engine::Node* obj, float time);
    void UnscheduleDespawn(engine::Node* obj);
    bool IsScheduled(const engine::Node* obj) const;

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    struct Entry {
        engine::Ref<engine::Node> obj;
        float time = 0.0f;
    };
    friend class EngineObjectPool;
    static engine::Ref<EngineObjectPoolScheduler> s_instance;
    engine::Transform* transformRef = nullptr;
    // Set when Clear() itself destroys this scheduler: its (deferred) destruction must not clear the
    // pools again, which would wipe what was spawned after the Clear.
    bool m_retiredByClear = false;
    std::map<int, Entry> objToDespawn;  // by instance id: a fixed walk order
    std::vector<int> toRemove;
};

/// Despawns (or, when not pooled, destroys) its node `life` seconds after each activation.
class AutoDestroy : public engine::Component {
public:
    float life = 1.0f;

    void OnEnable() override;
    void OnDisable() override;
    void Destroy();
    void VisitFields(engine::FieldVisitor& v) override;
};

struct AutoDespawnExtension {
    static void Despawn(engine::Node* engineObject, float time) {
        EngineObjectPoolScheduler::instance()->ScheduleDespawn(engineObject, time);
    }
};

/// The pool operations for a component's node; Spawn returns the clone's T.
struct EngineObjectPoolComponentExtension {
    template <class T>
    static T* Spawn(const T* component, bool manualActive = false) {
        return Of<T>(EngineObjectPool::Spawn(NodeOf(component), manualActive));
    }
    template <class T>
    static T* Spawn(const T* component, engine::Transform* parent, bool manualActive = false) {
        return Of<T>(EngineObjectPool::Spawn(NodeOf(component), parent, manualActive));
    }
    template <class T>
    static T* Spawn(const T* component, engine::Vector3 position, engine::Quaternion rotation,
                    bool manualActive = false) {
        return Of<T>(EngineObjectPool::Spawn(NodeOf(component), position, rotation, manualActive));
    }
    template <class T>
    static T* Spawn(const T* component, engine::Transform* parent, engine::Vector3 position,
                    engine::Quaternion rotation, bool manualActive = false) {
        return Of<T>(EngineObjectPool::Spawn(NodeOf(component), parent, position, rotation, manualActive));
    }
    static void Prespawn(const engine::Component* component, int count = 1, bool additive = false) {
        EngineObjectPool::Prespawn(NodeOf(component), count, additive);
    }
    static void Prespawn(const engine::Component* component, engine::Transform* transform, int count = 1,
                         bool additive = false) {
        EngineObjectPool::Prespawn(NodeOf(component), transform, count, additive);
    }
    static void Despawn(const engine::Component* component) {
        if (component != nullptr && engine::IsAlive(component)) EngineObjectPool::Despawn(&component->node());
    }
    static bool TryDespawn(const engine::Component* component) {
        return component != nullptr && engine::IsAlive(component) &&
               EngineObjectPool::TryDespawn(&component->node());
    }

private:
    static engine::Node* NodeOf(const engine::Component* component);
    template <class T>
    static T* Of(engine::Node* node) {
        return node == nullptr ? nullptr : node->GetComponent<T>();
    }
};

}  // namespace Quillfen::GOPool
