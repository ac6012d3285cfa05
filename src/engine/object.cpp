/*
 * Tracks live objects in a table of slots and passes destroy requests on to Lifecycle. The
 * constructor takes a slot and the destructor frees it, raising the slot's generation, so a slot
 * and generation pair noted for an old object no longer matches once the slot is reused. Destroy
 * and DestroyImmediate first turn away dead objects and loaded resources.
 */
#include "engine/object.h"

#include "engine/detail/runtime.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/text_escape.h"

namespace engine {
namespace {

using Slot = ObjectRegistry::Slot;

// Slots are reused but instance ids are not: nextInstanceId only counts up.
struct Registry {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty: the null handle
    std::vector<std::uint32_t> freeSlots;            // last freed, first reused
    std::size_t live = 0;
    int nextInstanceId = 1;
};

// Never destroyed: objects owned by other statics (the resource cache, kept singletons) unregister
// during exit, possibly after this function's own static would have been torn down.
Registry& State() {
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

Object::Object(std::string name) : name_(std::move(name)) {
    ObjectRegistry::Register(this);
}

Object::~Object() {
    // Runs after the derived destructors, so the object keeps its slot while they work.
    ObjectRegistry::Unregister(this);
}

void ObjectRegistry::Register(Object* object) {
    Registry& r = State();
    std::uint32_t slot;
    if (!r.freeSlots.empty()) {
        slot = r.freeSlots.back();
        r.freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(r.slots.size());
        r.slots.emplace_back();
        // Growing the vector may move its storage, so the cached pointer and count are refreshed.
        // Reusing a slot changes neither.
        slots_ = r.slots.data();
        slotCount_ = static_cast<std::uint32_t>(r.slots.size());
    }
    r.slots[slot].object = object;
    object->slot_ = slot;
    object->generation_ = r.slots[slot].generation;
    object->instanceId_ = r.nextInstanceId++;
    ++r.live;
}

constinit std::uint64_t detail::g_objectsFreed = 0;

void ObjectRegistry::Unregister(Object* object) {
    Registry& r = State();
    Slot& slot = r.slots[object->slot_];
    // A slot that no longer holds this object is left alone, so it cannot enter the free list
    // twice or lower live again.
    if (slot.object != object) return;
    slot.object = nullptr;
    // An object in slot 5 with generation 2 leaves the slot at 3; the next object there takes 3.
    ++slot.generation;
    ++detail::g_objectsFreed;
    r.freeSlots.push_back(object->slot_);
    --r.live;
}

std::size_t ObjectRegistry::LiveCount() {
    return State().live;
}

namespace {

// Loaded resources (templates and their nodes, data assets) belong to the resource store.
bool RefuseResource(Object* object) {
    const auto* node = dynamic_cast<const Node*>(object);
    // A component is judged by its node, so one on a template node is refused as well.
    if (const auto* c = dynamic_cast<const Component*>(object)) node = &c->node();
    const bool resource = node != nullptr ? node->isTemplate() : !Resources::PathOf(object).empty();
    if (resource)
        Debug::LogError("Destroying loaded resources is not permitted: '" +
                        EscapeControlBytes(object->name()) + "'");
    return resource;
}

}  // namespace

void Object::Destroy(Object* object, float delay) {
    if (!IsAlive(object) || RefuseResource(object)) return;
    Lifecycle::QueueDestroy(*object, delay);
}

void Object::DestroyImmediate(Object* object) {
    if (!IsAlive(object) || RefuseResource(object)) return;
    Lifecycle::DestroyNow(*object);
}

void Object::DontDestroyOnLoad(Object* object) {
    if (!IsAlive(object)) return;
    Node* node = dynamic_cast<Node*>(object);
    if (node == nullptr)
        if (auto* c = dynamic_cast<Component*>(object)) node = &c->node();
    if (node == nullptr) return;
    // Whole trees move: asking for a child, or a component on it, keeps its root and everything
    // below that root.
    Node* root = &node->transform().root().node();
    Scene* from = root->scene();
    if (from == nullptr) return;  // a template: not part of any scene
    Scene& kept = SceneManager::KeptObjectsScene();
    if (from != &kept) SceneAccess::MoveRoot(*root, kept);
}

}  // namespace engine
