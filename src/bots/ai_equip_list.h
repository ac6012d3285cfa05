// The authored equipment lists of the bots (resource "AIData/AIEquipList"): equipment ids to buy
// in order, per hero and one list for any other hero.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/asset.h"

namespace bots {

class AIEquipList : public engine::Asset {
public:
    static constexpr const char* RESOURCE_PATH = "AIData/AIEquipList";

    std::vector<std::int32_t> EquipForDoctor;
    std::vector<std::int32_t> EquipForAvril;
    std::vector<std::int32_t> EquipForLogan;
    std::vector<std::int32_t> EquipForViolet;
    std::vector<std::int32_t> EquipForLilith;
    std::vector<std::int32_t> EquipForAll;

    /// By hero id: 1 Doctor, 2 Avril, 3 Logan, 4 Violet, 5 Lilith, any other the common list.
    const std::vector<std::int32_t>& EquipListForActor(std::int32_t actorID) const;

    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace bots
