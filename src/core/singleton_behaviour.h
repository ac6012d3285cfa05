// Static `instance` bases for engine components. The instance is stored when the component is
// created (its Awake) and never cleared otherwise. SingletonBehaviour reads it through a plain
// pointer that its destructor clears when it names that component, so once the component has been
// destroyed `instance()` reads nullptr instead of a freed object, as its handle does; the read is
// one load (the game manager and the physics world are read this way hundreds of thousands of
// times a battle).
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/type_registry.h"

template <class T>
class SingletonBehaviour : public engine::Component {
public:
    static T* instance() { return s_live; }
    static T* liveInstance() { return s_live; }
    static const engine::Ref<T>& instanceRef() { return s_instance; }

    ~SingletonBehaviour() override {
        if (s_liveBase == this) {
            s_live = nullptr;
            s_liveBase = nullptr;
        }
    }

protected:
    /// Creation hook: a second component of T silently replaces the first.
    void Awake() override {
        s_instance = static_cast<T*>(this);
        s_live = static_cast<T*>(this);
        s_liveBase = this;
    }
    /// Destruction hook: keeps `instance` (see above).
    void OnDestroy() override {}

private:
    inline static engine::Ref<T> s_instance;
    // What s_instance names while that component lives, and the same component as this base (the
    // destructor compares against it: T's part is already gone by then).
    inline static T* s_live = nullptr;
    inline static const SingletonBehaviour* s_liveBase = nullptr;
};

/// A component singleton that creates its own object on first read.
template <class T>
class ACSingletonBehaviour : public engine::Component {
public:
    static T* instance() {
        if (!s_instance) CreateInstance();
        return s_instance.get();
    }

    /// A new object named after T (the registered class name, else the C++ name) with a T on it,
    /// kept across scene loads.
    static void CreateInstance() {
        engine::Node* node = engine::Node::Create(engine::TypeRegistry::NameOf(typeid(T)));
        T* component = node->AddComponent<T>();
        s_instance = component;
        engine::Object::DontDestroyOnLoad(node);
    }

protected:
    /// A further T created while a live instance exists destroys the existing instance's object at
    /// once and does not store itself; the next read creates another.
    void Awake() override {
        if (T* existing = s_instance.get(); existing != nullptr && existing != this)
            engine::Object::DestroyImmediate(&existing->node());
    }
    void OnDestroy() override {}

private:
    inline static engine::Ref<T> s_instance;
};
