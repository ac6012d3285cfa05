// The equipment catalogue: every equipment asset of the resource folder "Equip" by id, and the
// lists offered to each hero. Built on first use and kept for the run; shared by the battle and the
// result and history screens.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/ref.h"

class BaseActorEquipSO;

class ActorEquipIndex {
public:
    /// Resource folder of the equipment assets.
    static constexpr const char* kFolder = "Equip";

    /// Makes sure the catalogue is built (the match manager calls it while loading).
    static void Load();
    /// The equipment with that id, or nullptr.
    static BaseActorEquipSO* GetEquip(std::int32_t id);
    /// Every indexed equipment by id ascending.
    static const std::vector<BaseActorEquipSO*>& equipList();
    /// The equipment offered to the hero `actorTypeId` (0: to every hero), in id order; an absent
    /// list is made empty and kept.
    static const std::vector<BaseActorEquipSO*>& GetActorIndexEquipList(std::int32_t actorTypeId);
    /// Forgets the catalogue (tests, asset reloads).
    static void Reset();

    // The built state (public for the builder's storage only).
    struct Catalogue {
        std::vector<engine::Ref<BaseActorEquipSO>> held;  // liveness of what the lists name
        std::vector<BaseActorEquipSO*> equipList;
        std::map<std::int32_t, BaseActorEquipSO*> equipIndex;
        std::map<std::int32_t, std::vector<BaseActorEquipSO*>> equipActorIndex;
    };

private:
    static Catalogue& Built();
};
