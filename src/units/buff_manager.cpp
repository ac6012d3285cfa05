/*
 * Owns the running buff instances and ends them on logic updates. buffList holds ownership, while
 * buffIndex maps nonzero keys to raw pointers into it, so an instance must leave the index before
 * it is destroyed. StartBuff adds and enters an instance; LogicUpdate takes out the finished ones
 * and exits them. Removal fills the gap with the last element, so the list does not keep starting
 * order.
 */
#include "units/buff_manager.h"

#include <string>

#include "core/logic_time.h"
#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "engine/type_registry.h"
#include "units/buff.h"
#include "units/logic_unit.h"

FRAY_REGISTER_TYPE(ActorBuffManager, "ActorBuffManager", "Units/ActorBuffManager");

// Defined here, where buff.h makes BaseBuffInstance a complete type, as destroying the owned
// instances requires.
ActorBuffManager::ActorBuffManager() = default;
ActorBuffManager::~ActorBuffManager() = default;

void ActorBuffManager::Awake() {
    SingletonLogicBehaviour<ActorBuffManager>::Awake();
    BaseBuffSO::RestartNumbering();
}

BaseBuffInstance* ActorBuffManager::StartBuff(std::unique_ptr<BaseBuffInstance> instance) {
    if (instance == nullptr) return nullptr;
    BaseBuffInstance* started = instance.get();
    buffList.push_back(std::move(instance));
    if (started->key != 0) {
        if (buffIndex.count(started->key) != 0)
            engine::Debug::LogError(engine::Format("Buff Instance Key {0} Duplicated", started->key));
        // On a duplicate key the newer instance takes over the index entry; the older one stays in
        // the list and still expires.
        buffIndex[started->key] = started;
    }
    // Enter may destroy this manager; the handle then turns empty and the caller gets null instead
    // of a pointer to a freed instance.
    const engine::Ref<ActorBuffManager> self(this);
    // A failing modification leaves the instance running; it expires and exits on its own.
    engine::GuardedCall("Buff Enter", [&] { started->Enter(); });
    return self ? started : nullptr;
}

// Destroys the instance without calling Exit, so its modifications are not undone here; the
// caller's pointer is invalid afterwards.
void ActorBuffManager::UnregisterBuff(BaseBuffInstance* instance) {
    for (std::size_t i = 0; i < buffList.size(); ++i) {
        if (buffList[i].get() != instance) continue;
        if (instance->key != 0) {
            const auto found = buffIndex.find(instance->key);
            // The entry may belong to a newer instance with the same key, so it is erased only
            // when it points to this one.
            if (found != buffIndex.end() && found->second == instance) buffIndex.erase(found);
        }
        buffList[i] = std::move(buffList.back());
        buffList.pop_back();
        return;
    }
}

// The manager keeps ownership; the pointer holds only until the instance is removed.
BaseBuffInstance* ActorBuffManager::FindBuff(std::uint64_t key) const {
    const auto found = buffIndex.find(key);
    return found != buffIndex.end() ? found->second : nullptr;
}

void ActorBuffManager::LogicUpdate() {
    const engine::Ref<ActorBuffManager> self(this);
    // Downwards: the element moved into a freed place has already had its update, and instances
    // started while exiting join the end of the list for the next tick.
    for (std::size_t i = buffList.size(); i-- > 0;) {
        // An Exit that unregisters other buffs can shorten the list below the index.
        if (i >= buffList.size()) continue;
        if (buffList[i]->UpdateBuff()) continue;
        std::unique_ptr<BaseBuffInstance> ended = std::move(buffList[i]);
        buffList[i] = std::move(buffList.back());
        buffList.pop_back();
        if (ended->key != 0) {
            const auto found = buffIndex.find(ended->key);
            if (found != buffIndex.end() && found->second == ended.get()) buffIndex.erase(found);
        }
        // The instance has already left the list and the index, so applying the same buff from
        // within Exit starts a new one instead of prolonging this one.
        engine::GuardedCall("Buff Exit", [&] { ended->Exit(); });
        if (!self) return;
    }
}

void ActorBuffManager::VisitUnitState(const LogicUnit& unit, engine::FieldVisitor& v) {
    if (!v.Enter("buffs")) return;
    std::int32_t n = 0;
    for (const auto& instance : buffList) {
        if (instance->target() != &unit) continue;
        const BaseBuffSO* asset = instance->baseBuffSO();
        // The values are copied into locals, so nothing the visitor writes reaches the running
        // buff.
        std::uint32_t assetId = asset != nullptr ? asset->id : 0;
        std::uint64_t key = instance->key;
        float endTime = 0.0f;
        if (const auto* common = dynamic_cast<const CommonBuffInstance*>(instance.get()))
            endTime = common->endTime;
        // Numbered per unit in list order: a unit's buffs are buff0, buff1 and so on, whatever
        // other units have in between.
        if (!v.Enter("buff" + std::to_string(n++))) continue;
        v.Field("asset", assetId);
        v.Field("key", key);
        v.Field("endTime", endTime);
        v.Leave();
    }
    v.Leave();
}
