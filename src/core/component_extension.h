// Helpers on the engine's object tree: activation that tolerates objects already gone, component and
// interface lookups up, down and beside an object with explicit control over inactive objects, cached
// lookups and layers. Receivers are node or component pointers; null or destroyed receivers count as
// empty (the engine's liveness test), except where a form says the receiver must be live.
#pragma once

#include <string_view>
#include <vector>

#include "core/collections_extension.h"
#include "engine/component.h"
#include "engine/exception.h"
#include "engine/node.h"
#include "engine/ref.h"

class ComponentExtension {
public:
    static bool IsLive(const engine::Object* object) { return object != nullptr && engine::IsAlive(object); }

    static void SafeSetActive(engine::Node* node, bool value) {
        if (IsLive(node)) node->SetActive(value);
    }
    static void SafeSetActive(engine::Component* component, bool value) {
        if (IsLive(component)) component->node().SetActive(value);
    }
    static void SafeSetEnable(engine::Component* behaviour, bool value) {
        if (IsLive(behaviour)) behaviour->set_enabled(value);
    }

    /// Sets the layer; with includeChildren also of every descendant, inactive ones included.
    static void SetLayer(engine::Node* node, int layer, bool includeChildren);
    static void SetLayer(engine::Component* component, int layer, bool includeChildren) {
        SetLayer(&Live(component)->node(), layer, includeChildren);
    }
    /// The same with the layer the engine's named-layer table gives. A name the table does not hold
    /// is reported as an error and changes nothing.
    static void SetLayer(engine::Node* node, std::string_view layerName, bool includeChildren);
    static void SetLayer(engine::Component* component, std::string_view layerName, bool includeChildren) {
        SetLayer(&Live(component)->node(), layerName, includeChildren);
    }

    /// The T on the component's own node; the cache is used while it is live.
    template <class T>
    static T* GetCachedComponent(const engine::Component* component, engine::Ref<T>& cacheValue) {
        if (T* cached = cacheValue.get()) return cached;
        T* found = IsLive(component) ? component->node().GetComponent<T>() : nullptr;
        cacheValue = found;
        return found;
    }
    template <class T>
    static T* GetCachedComponentAbove(const engine::Component* component, engine::Ref<T>& cacheValue) {
        if (T* cached = cacheValue.get()) return cached;
        T* found = GetComponentAbove<T>(component, true);
        cacheValue = found;
        return found;
    }
    template <class T>
    static T* GetCachedComponentInChildren(const engine::Component* component, engine::Ref<T>& cacheValue) {
        if (T* cached = cacheValue.get()) return cached;
        T* found = GetComponentInChildren<T>(component, false);
        cacheValue = found;
        return found;
    }
    template <class T>
    static T* GetCachedComponentInParent(const engine::Component* component, engine::Ref<T>& cacheValue) {
        if (T* cached = cacheValue.get()) return cached;
        T* found = GetComponentInParent<T>(component, false);
        cacheValue = found;
        return found;
    }

    /// The ancestors, nearest first (not the node itself). Without includeInActive an ancestor that is
    /// not active in the hierarchy is passed over and the walk goes on above it.
    template <class T>
    static T* GetComponentAbove(const engine::Node* node, bool includeInActive = true) {
        if (!IsLive(node)) return nullptr;
        for (const engine::Node* n = node->parent(); n != nullptr; n = n->parent()) {
            if (!includeInActive && !n->activeInHierarchy()) continue;
            if (T* t = n->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    static T* GetComponentAbove(const engine::Component* component, bool includeInActive = true) {
        return IsLive(component) ? GetComponentAbove<T>(&component->node(), includeInActive) : nullptr;
    }

    /// The node itself, then its ancestors; inactive ones only with includeInActive.
    template <class T>
    static T* GetComponentInParent(const engine::Node* node, bool includeInActive) {
        return IsLive(node) ? node->GetComponentInParent<T>(includeInActive) : nullptr;
    }
    template <class T>
    static T* GetComponentInParent(const engine::Component* component, bool includeInActive) {
        return IsLive(component) ? GetComponentInParent<T>(&component->node(), includeInActive) : nullptr;
    }

    /// The node itself and its descendants in engine order; inactive ones only with includeInActive.
    template <class T>
    static T* GetComponentInChildren(const engine::Node* node, bool includeInActive) {
        return IsLive(node) ? node->GetComponentInChildren<T>(includeInActive) : nullptr;
    }
    template <class T>
    static T* GetComponentInChildren(const engine::Component* component, bool includeInActive) {
        return IsLive(component) ? GetComponentInChildren<T>(&component->node(), includeInActive) : nullptr;
    }

    /// The same with a class chosen at run time (RuntimeType<engine::Component>::Of<T>()); untyped result.
    static engine::Component* GetComponentInChildren(const engine::Node* node,
                                                     const RuntimeType<engine::Component>& type,
                                                     bool includeInActive) {
        if (!IsLive(node) || (!includeInActive && !node->activeInHierarchy())) return nullptr;
        for (const auto& component : node->components()) {
            if (type.IsInstance(component.get())) return component.get();
        }
        for (const auto& child : node->children()) {
            if (engine::Component* found = GetComponentInChildren(child.get(), type, includeInActive))
                return found;
        }
        return nullptr;
    }
    static engine::Component* GetComponentInChildren(const engine::Component* component,
                                                     const RuntimeType<engine::Component>& type,
                                                     bool includeInActive) {
        return IsLive(component) ? GetComponentInChildren(&component->node(), type, includeInActive)
                                 : nullptr;
    }

    /// Each direct child in order, with its subtree; the node itself is not searched.
    template <class T>
    static T* GetComponentUnder(const engine::Node* node, bool includeInActive = true) {
        if (!IsLive(node)) return nullptr;
        for (const auto& child : node->children()) {
            if (T* t = child->GetComponentInChildren<T>(includeInActive)) return t;
        }
        return nullptr;
    }
    template <class T>
    static T* GetComponentUnder(const engine::Component* component, bool includeInActive = true) {
        return IsLive(component) ? GetComponentUnder<T>(&component->node(), includeInActive) : nullptr;
    }

    /// Every match below the node: the first child's subtree, then the second's, and so on. An empty
    /// receiver gives an empty list.
    template <class T>
    static std::vector<T*> GetComponentsUnder(const engine::Node* node, bool includeInActive = true) {
        std::vector<T*> out;
        if (!IsLive(node)) return out;
        for (const auto& child : node->children()) child->CollectInChildren(out, includeInActive);
        return out;
    }
    template <class T>
    static std::vector<T*> GetComponentsUnder(const engine::Component* component,
                                              bool includeInActive = true) {
        return IsLive(component) ? GetComponentsUnder<T>(&component->node(), includeInActive)
                                 : std::vector<T*>{};
    }

    /// The first component on the node itself that implements T. The receiver must be live.
    template <class T>
    static T* GetInterface(const engine::Node* node) {
        for (const auto& component : Live(node)->components()) {
            if (auto* t = dynamic_cast<T*>(component.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    static T* GetInterface(const engine::Component* component) {
        return GetInterface<T>(&Live(component)->node());
    }

    /// The ancestors, nearest first, inactive ones included; not the node itself.
    template <class T>
    static T* GetInterfaceAbove(const engine::Node* node) {
        if (!IsLive(node)) return nullptr;
        for (const engine::Node* n = node->parent(); n != nullptr; n = n->parent()) {
            if (T* t = GetInterface<T>(n)) return t;
        }
        return nullptr;
    }
    template <class T>
    static T* GetInterfaceAbove(const engine::Component* component) {
        return IsLive(component) ? GetInterfaceAbove<T>(&component->node()) : nullptr;
    }

    /// The node itself, then its ancestors, inactive ones included.
    template <class T>
    static T* GetInterfaceInParent(const engine::Node* node) {
        if (!IsLive(node)) return nullptr;
        if (T* t = GetInterface<T>(node)) return t;
        return GetInterfaceAbove<T>(node);
    }
    template <class T>
    static T* GetInterfaceInParent(const engine::Component* component) {
        return IsLive(component) ? GetInterfaceInParent<T>(&component->node()) : nullptr;
    }

    /// The node itself and its active descendants. The receiver must be live.
    template <class T>
    static T* GetInterfaceInChildren(const engine::Node* node) {
        return Live(node)->GetComponentInChildren<T>(false);
    }
    template <class T>
    static T* GetInterfaceInChildren(const engine::Component* component) {
        return GetInterfaceInChildren<T>(&Live(component)->node());
    }

    /// Every component of the node and its descendants implementing T. The receiver must be live.
    template <class T>
    static std::vector<T*> GetInterfacesInChildren(const engine::Node* node, bool includeInactive = false) {
        return Live(node)->GetComponentsInChildren<T>(includeInactive);
    }
    template <class T>
    static std::vector<T*> GetInterfacesInChildren(const engine::Component* component,
                                                   bool includeInactive = false) {
        return GetInterfacesInChildren<T>(&Live(component)->node(), includeInactive);
    }

    /// The T on the node itself, added when there is none. The receiver must be live.
    template <class T>
    static T* GetOrAddComponent(engine::Node* node) {
        if (T* t = Live(node)->GetComponent<T>()) return t;
        return node->AddComponent<T>();
    }
    template <class T>
    static T* GetOrAddComponent(engine::Component* component) {
        return GetOrAddComponent<T>(&Live(component)->node());
    }

private:
    // Forms that need a live receiver fail explicitly instead of dereferencing an empty one.
    template <class O>
    static O* Live(O* object) {
        if (!IsLive(object)) throw engine::NullReferenceException();
        return object;
    }
};
