// Behaviour attached to a node, with the engine's lifecycle hooks, frame routines and calls of its
// operations by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/authored.h"
#include "engine/component_hooks.h"
#include "engine/coroutine.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace engine {

class Node;
class Transform;

class Component : public Object, public Authored {
public:
    Component();
    ~Component() override;

    Node& node() const { return *node_; }
    Transform& transform() const;
    /// Enabled flag of the component itself. A disabled component gets no updates; its node's
    /// activation still runs its Awake.
    bool enabled() const { return enabled_; }
    void set_enabled(bool value);
    /// Enabled and on a node that is active in the hierarchy of a scene.
    bool isActiveAndEnabled() const { return live_; }

    // Lifecycle hooks, all empty by default. Awake runs once, when the node first becomes active in
    // a scene; Start runs once before the component's first update.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    /// Checks (and completes) authored fields after a scene or template file has been read, as an
    /// authoring tool would; throws an engine exception for data that cannot be used.
    virtual void OnValidate() {}

    /// Runs the routine at once up to its first wait; later steps run in the player loop. Routines
    /// stop when the node is deactivated or the component destroyed; disabling does not stop them.
    /// Starting on an inactive node logs an error and returns an empty handle.
    CoroutineHandle StartCoroutine(Coroutine routine);
    void StopCoroutine(const CoroutineHandle& handle);
    void StopAllCoroutines();

    /// Calls the operation registered under `name` for this class after `delay` seconds of scaled time.
    void Invoke(std::string_view name, float delay);
    /// As Invoke, then every `repeatRate` seconds (a rate <= 0 calls it once).
    void InvokeRepeating(std::string_view name, float delay, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view name) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    /// Registered class name, else the C++ type name.
    std::string ClassName() const;

private:
    friend class Node;
    friend struct Lifecycle;
    std::string node_name() const;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool live_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    // The per-frame hooks its class overrides; set when added through AddComponent<T>, else looked
    // up in the type registry the first time the player loop lists it.
    bool frameHooksKnown_ = false;
    std::uint8_t frameHooks_ = hooks::kAll;
};

}  // namespace engine

#include "engine/node.h"
