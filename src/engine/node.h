// A scene object: name, active flag, layer, transform, components and children. Roots belong to a
// scene; everything below is owned by its parent. Loaded templates are nodes outside any scene.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace engine {

class Scene;

class Node : public Object {
public:
    ~Node() override;

    /// A new active node, a child of `parent`, or a root of the active scene without one.
    static Node* Create(std::string name = "New Node", Node* parent = nullptr);
    /// A new root of `scene`.
    static Node* CreateIn(Scene& scene, std::string name = "New Node");

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Node* parent() const { return parent_; }
    /// The scene of the root; nullptr for a node of a loaded template.
    Scene* scene() const;

    bool activeSelf() const { return activeSelf_; }
    /// Active itself, all ancestors active, and part of a scene.
    bool activeInHierarchy() const;
    /// Activating runs Awake (first time) and OnEnable of the components below, in tree order;
    /// deactivating runs OnDisable and stops their routines.
    void SetActive(bool value);
    int layer() const { return layer_; }
    void set_layer(int layer) { layer_ = layer; }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    /// Adds a component; when the node is active in a scene its Awake and OnEnable run at once.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        raw->frameHooks_ = hooks::OverriddenBy<T>();
        raw->frameHooksKnown_ = true;
        AttachComponent(std::move(component));
        return raw;
    }
    Component* AttachComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr) out.push_back(t);
        return out;
    }
    /// Self first, then the subtree depth first; inactive nodes only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    /// Self first, then the ancestors.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Node* n = this; n != nullptr; n = n->parent_)
            if (includeInactive || n->activeInHierarchy())
                if (T* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }

    /// Child by path "a/b/c" (inactive children included); nullptr when absent.
    Node* Find(std::string_view path) const;
    /// First active node named `name` in the loaded scenes (a path "a/b" is matched from a root).
    static Node* FindInScenes(std::string_view name);

    /// True for nodes of a loaded template (outside every scene).
    bool isTemplate() const;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        CollectBelow(out, includeInactive);
    }

private:
    friend class Transform;
    friend class Scene;
    friend struct Lifecycle;
    friend struct SceneAccess;
    explicit Node(std::string name);
    // Collects from this node down; the caller has checked that this node is active when needed.
    template <class T>
    void CollectBelow(std::vector<T*>& out, bool includeInactive) const {
        if constexpr (std::is_base_of_v<Node, T>) {
            if (auto* self = dynamic_cast<T*>(const_cast<Node*>(this))) out.push_back(self);
        } else {
            CollectComponents(out);
        }
        for (auto& child : children_)
            if (includeInactive || child->activeSelf_) child->CollectBelow(out, includeInactive);
    }
    template <class T>
    void CollectComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr) out.push_back(t);
    }

    Transform transform_{*this};
    Node* parent_ = nullptr;
    Scene* scene_ = nullptr;     // set on roots of a scene
    bool templateRoot_ = false;  // set on roots owned by the resource store
    bool activeSelf_ = true;
    int layer_ = 0;
    std::string tag_ = "Untagged";
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<Node>> children_;
};

template <class T>
T* Component::GetComponent() const {
    return node_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return node_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return node_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return node_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return node_->GetComponentInParent<T>(includeInactive);
}

/// Roots of every loaded scene in find-all order (kept objects first, then scenes in load order).
std::vector<Node*> AllSceneRoots();

template <class T>
std::vector<T*> Object::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (Node* root : AllSceneRoots()) root->CollectInChildren(out, includeInactive);
    return out;
}
template <class T>
T* Object::FindObjectOfType(bool includeInactive) {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

}  // namespace engine
