// The match-wide equipment manager: every player's shop offer, slots, upgrade chains and the hp and
// attack bonus of what they hold. Changed only by Equip and Disarm, which run from input commands
// inside the logic tick.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/game_event_dispatcher.h"
#include "core/singleton_logic_behaviour.h"
#include "engine/ref.h"
#include "units/actor.h"
#include "units/equipment_catalogue.h"
#include "variables/variable_table.h"

class BaseActorEquipSO;
namespace ActionPlayer {
class DurationalTaskBehaviour;
class ModifyTask;
}  // namespace ActionPlayer
namespace engine {
class FieldVisitor;
}

class ActorEquipManager : public SingletonLogicBehaviour<ActorEquipManager>, public ISingletonVariableTable {
public:
    static constexpr std::int32_t kMaxEquipCount = 5;

    /// One slot: the offer index of its equipment and the PP paid for its chain up to this level.
    struct EquippedInfo {
        std::int32_t index = 0;
        std::int32_t cost = 0;
    };

    /// One player's equipment.
    struct ActorEquipData {
        std::int32_t playerId = 0;
        std::int32_t actorId = 0;
        /// Sums of the held equipment's hp and attack levels.
        std::int32_t addHp = 0;
        std::int32_t addAtk = 0;
        std::array<std::optional<EquippedInfo>, kMaxEquipCount> equipped;
        std::int32_t equippedCount = 0;
        /// The offer; its index is the equipment index of commands. An entry the catalogue does not
        /// know, or repeats, is empty and cannot be bought.
        std::vector<engine::Ref<BaseActorEquipSO>> equipments;
        /// Owned level by chain (type id); absent or 0 for none.
        std::map<std::int32_t, std::int32_t> equipTypeLevel;
        /// Whether the bonus modification is entered for this player (it is exited before every
        /// change of the sums, so exactly one is open at a time).
        bool bonusEntered = false;
    };

    // Exported context of the bonus modification task.
    engine::Ref<Actor> contextActor;
    float contextAddHp = 0.0f;
    float contextAddDamageScale = 0.0f;

    /// The component holding the bonus task (authored); its task is used when it is a modify task.
    engine::Ref<ActionPlayer::DurationalTaskBehaviour> refModifyTask;
    /// Hp bonus by hp level sum, damage scale by attack level sum (authored).
    std::vector<std::int32_t> equipAddHpData;
    std::vector<float> equipAddAtkData;

    std::vector<ActorEquipData> actorEquipDatas;
    /// Per player: equipId -> offer index.
    std::vector<std::map<std::int32_t, std::int32_t>> actorEquipIndexByID;
    /// Every chain (type id other than 0), by level.
    std::map<std::int32_t, std::vector<BaseActorEquipSO*>> equipTypeMaxLevel;
    std::int32_t m_maxEquipCount = kMaxEquipCount;

    ActorEquipManager();
    ~ActorEquipManager() override;

    // Static entries: each needs a manager and a player id inside the match, and otherwise does
    // nothing and answers false, 0 or nullptr.
    static bool EquipCommand(std::int32_t playerId, std::int32_t index, std::int32_t slotIndex);
    static bool DisarmCommand(std::int32_t playerId, std::int32_t index);
    /// The shop's visibility rule: the next level of every chain, and the top level once owned.
    static bool ShouldDisplay(std::int32_t playerId, std::int32_t index);
    /// The owned level of that equipment's chain.
    static std::int32_t GetCurrentLevel(std::int32_t playerId, std::int32_t index);
    /// The level of the last entry of that equipment's chain; 0 for type id 0.
    static std::int32_t GetMaxLevel(std::int32_t playerId, std::int32_t index);
    static std::int32_t GetMaxLevel(const BaseActorEquipSO* equip);
    /// The chain entry one level above that equipment, or nullptr at the top or for type id 0.
    static BaseActorEquipSO* GetNextLevelEquip(std::int32_t playerId, std::int32_t index);
    /// No two equipments exclude each other.
    static bool Conflict(std::int32_t playerId, std::int32_t index);
    static std::int32_t maxEquipCount();

    /// The local player's data, or nullptr before the match start.
    ActorEquipData* myEquipData();
    /// The manager's own event hub (its sender is the manager).
    GameEventDispatcher& dispatcher() { return *m_dispatcher; }
    /// The offer index of that equipment for the player; 0 when it is not offered.
    std::int32_t GetActorEquipIndexByID(std::int32_t playerId, std::int32_t equipId) const;
    /// Logs the held chains and levels of every player (development).
    void PrintContent() const;
    /// Lists one player's simulated equipment state for the state hash.
    void VisitPlayerState(std::int32_t playerId, engine::FieldVisitor& v);

    /// Builds the chains and every player's data and offer.
    void LogicStart() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    void Awake() override;

    /// Buys the offer's equipment `index` into `slotIndex` (negative: the first empty slot).
    virtual bool Equip(std::int32_t playerId, std::int32_t index, std::int32_t slotIndex);
    /// Removes the offer's equipment `index`; no PP is returned.
    virtual bool Disarm(std::int32_t playerId, std::int32_t index);

private:
    ActorEquipData* Data(std::int32_t playerId);
    BaseActorEquipSO* Offered(const ActorEquipData& data, std::int32_t index) const;
    bool ValidateEquip(const ActorEquipData& data, const BaseActorEquipSO& equip, std::int32_t index) const;
    static std::int32_t OwnedLevel(const ActorEquipData& data, std::int32_t typeId);
    static std::optional<std::size_t> SlotOf(const ActorEquipData& data, std::int32_t index);
    /// Exits the open bonus of the player, if any.
    void RevertBonus(ActorEquipData& data, Actor* hero);
    /// Enters the bonus of the player's current sums.
    void ApplyBonus(ActorEquipData& data, Actor* hero);
    void SetBonusContext(const ActorEquipData& data, Actor* hero);
    /// Empties the slot: bonus, effect task, level, bounty, event. False when the manager went.
    bool DisarmSlot(std::int32_t playerId, std::size_t slot, Actor* hero);
    /// Fills the slot: bonus, effect task, level, PP (`price`, none for a slot being restored),
    /// bounty, event. False, with nothing kept, when the effect task failed.
    bool FillSlot(std::int32_t playerId, std::size_t slot, std::int32_t index, std::int32_t slotCost,
                  Actor* hero, std::optional<std::int32_t> price);
    void SendEquipEvent(bool equip, std::int32_t playerId, Actor* hero, std::int32_t index,
                        BaseActorEquipSO* asset);

    std::unique_ptr<GameEventDispatcher> m_dispatcher;
    std::shared_ptr<ActionPlayer::ModifyTask> m_modifyTask;
};
