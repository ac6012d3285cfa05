// Base of every engine object (nodes, components, loaded assets): name, instance id, liveness slot,
// and the static operations of the object model (destroy, keep across loads, clone, find-all).
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Node;
class Scene;
struct Vector3;
struct Quaternion;

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    /// Unique for the life of the process; never reused.
    int GetInstanceID() const { return instanceId_; }

    /// Destroys the object at the end of the current frame (after `delay` seconds of scaled time when
    /// positive). A node takes its children and components with it. Safe to call more than once.
    static void Destroy(Object* object, float delay = 0.0f);
    /// Destroys the object now: disable and destroy hooks run, then the object is freed.
    static void DestroyImmediate(Object* object);
    /// Keeps the root of the object's node across single scene loads.
    static void DontDestroyOnLoad(Object* object);
    /// Clones `original` and everything below it. The clone keeps the original's active flag (an
    /// inactive template clones inactive); references inside the copied tree point into the copy.
    /// With no parent the clone becomes a root of the active scene.
    static Node* Instantiate(const Node& original, Node* parent = nullptr);
    /// As Instantiate, then places the clone's root at a world position and rotation.
    static Node* Instantiate(const Node& original, const Vector3& position, const Quaternion& rotation,
                             Node* parent = nullptr);
    /// Clones the component's node (with its subtree) and returns the copy's matching component.
    template <class T, class = std::enable_if_t<!std::is_base_of_v<Node, T>>>
    static T* Instantiate(const T& original, Node* parent = nullptr) {
        return dynamic_cast<T*>(InstantiateComponent(original, parent));
    }
    /// Every component (or node, for T = Node) of type T in scene-file order: loaded scenes in load order
    /// (the scene of objects kept across loads first), each scene depth first, components in node order.
    /// Without includeInactive only components on active nodes are returned.
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);

    /// True once Destroy has been requested (the object still lives until the end of the frame).
    bool destroyRequested() const { return destroyRequested_; }
    /// True while its destroy hooks run.
    bool beingDestroyed() const { return destroying_; }

    // Liveness slot, read by Ref<T>.
    std::uint32_t refSlot() const { return slot_; }
    std::uint32_t refGeneration() const { return generation_; }

protected:
    explicit Object(std::string name = {});
    static Object* InstantiateComponent(const Object& component, Node* parent);

private:
    friend class ObjectRegistry;
    friend struct Lifecycle;
    std::string name_;
    int instanceId_ = 0;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
    bool destroyRequested_ = false;
    bool destroying_ = false;
};

/// The engine's liveness test for a pointer that is known not to dangle: false for nullptr and for
/// an object whose destruction has run. Hold Ref<T> to test objects that may be gone.
inline bool IsAlive(const Object* object);

/// The slot table behind Ref<T>: slot -> live object, with a generation bumped on each free.
class ObjectRegistry {
public:
    /// The live object in `slot` when its generation matches, else nullptr. Inline: every handle
    /// read is a bounds check, a load and a compare (slot 0, the null handle, holds no object).
    static Object* Lookup(std::uint32_t slot, std::uint32_t generation) {
        if (slot >= slotCount_) return nullptr;
        const Slot& s = slots_[slot];
        return s.generation == generation ? s.object : nullptr;
    }
    /// Number of live objects (for leak checks in tests and benchmarks).
    static std::size_t LiveCount();

    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };

private:
    friend class Object;
    static void Register(Object* object);
    static void Unregister(Object* object);
    // A view of the table's storage, refreshed whenever the table grows; constant-initialised, so
    // objects made during static initialisation see an empty table rather than garbage.
    static inline const Slot* slots_ = nullptr;
    static inline std::uint32_t slotCount_ = 0;
};

inline bool IsAlive(const Object* object) {
    return object != nullptr && ObjectRegistry::Lookup(object->refSlot(), object->refGeneration()) == object;
}

}  // namespace engine
