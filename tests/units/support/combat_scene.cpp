/*
 * Puts combat units into the test scene from templates. Place copies a template and wakes it where
 * it stands, while Fire takes a bullet from a pool through the shooter. Both leave the unit woken
 * but not started, so the caller has to tick.
 */
#include "units/support/combat_scene.h"

#include "core/logic_behaviour.h"
#include "core/logic_pool.h"
#include "core/logic_transform.h"
#include "engine/node.h"
#include "engine/resources.h"

namespace combattest {

template <class T>
T* CombatScene::Place(const std::string& name, engine::Vector3 position, float heading) {
    engine::Node* prefab = engine::Resources::Load<engine::Node>("Prefabs/CombatTest/" + name);
    if (prefab == nullptr) throw std::runtime_error("missing template " + name);
    engine::Node* node =
        engine::Object::Instantiate(*prefab, engine::Node::CreateIn(*units.scene, name + "_root"));
    auto* pose = node->GetComponent<LogicTransform>();
    // The pose is written before the wake, so the unit never starts at the template's position.
    pose->set_position(position);
    pose->set_plainRotation(heading);
    T* unit = node->GetComponent<T>();
    LogicBehaviour::LogicWakeup(unit);
    return unit;
}

// The template's body is in this source file, so a type placed from another one needs an
// instantiation here to link.
template Building* CombatScene::Place<Building>(const std::string&, engine::Vector3, float);
template BreakableWall* CombatScene::Place<BreakableWall>(const std::string&, engine::Vector3, float);

SimpleBullet* CombatScene::Fire(LogicUnit& shooter, engine::Vector3 position, float heading, int poolSize) {
    auto* prefab = Template<SimpleBullet>("Bullet");
    LogicPool::Pool& pool = LogicPoolExtension::GetPool(prefab);
    // poolSize counts on first use alone; later calls find a capacity and ignore it.
    if (pool.capacity == 0) pool.Prespawn(poolSize);
    auto* bullet = dynamic_cast<SimpleBullet*>(shooter.CreateUnit(prefab, position, heading));
    if (bullet == nullptr) return nullptr;
    LogicBehaviour::LogicWakeup(bullet);
    bullet->node().SetActive(true);
    return bullet;
}

}  // namespace combattest
