// The match-wide buff manager: the running buff instances, indexed by key where they have one, and
// their expiry once per logic tick.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/singleton_logic_behaviour.h"

class BaseBuffInstance;
class LogicUnit;
namespace engine {
class FieldVisitor;
}

class ActorBuffManager : public SingletonLogicBehaviour<ActorBuffManager> {
public:
    std::map<std::uint64_t, BaseBuffInstance*> buffIndex;
    std::vector<std::unique_ptr<BaseBuffInstance>> buffList;

    ActorBuffManager();
    ~ActorBuffManager() override;

    /// Appends the instance, indexes it under its key (a key already indexed is logged and then
    /// taken over by the newer instance) and enters it.
    BaseBuffInstance* StartBuff(std::unique_ptr<BaseBuffInstance> instance);
    /// Removes the instance from the list and the index without exiting it.
    void UnregisterBuff(BaseBuffInstance* instance);
    /// The indexed instance of that key, or nullptr.
    BaseBuffInstance* FindBuff(std::uint64_t key) const;

    /// Expires the instances whose time is up (from the last to the first).
    void LogicUpdate() override;
    /// Lists the simulated state of the buffs on one unit for the state hash.
    void VisitUnitState(const LogicUnit& unit, engine::FieldVisitor& v);

protected:
    /// A match's manager: the buff assets are numbered from 1 again for it.
    void Awake() override;
};
