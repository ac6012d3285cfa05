#include "actionplayer/recycle_pool.h"

#include "actionplayer/base_action.h"

namespace ActionPlayer {

std::map<std::type_index, RecyclePoolBase*>& RecyclePoolBase::pools() {
    static std::map<std::type_index, RecyclePoolBase*> registry;
    return registry;
}

RecyclePoolBase* RecyclePoolBase::Find(std::type_index type) {
    auto& registry = pools();
    auto it = registry.find(type);
    return it == registry.end() ? nullptr : it->second;
}

void RecyclePoolBase::SetHome(BaseAction& action, RecyclePoolBase* pool) {
    action.m_home = pool;
    // Out of the pool the instance serves new data: it is bound again when it fills a slot.
    action.m_data = nullptr;
}

}  // namespace ActionPlayer
