// The per-player setup that the race room sends for every player (444 bytes on the wire), and the
// race room's entry that carries it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/field_visitor.h"

struct PlayerData {
    /// Number of equipment ids in the wire form.
    static constexpr int kEquipmentCount = 100;

    std::int32_t actorId = 0;
    /// As the race room sent it; the match assigns teams by player order instead.
    std::int32_t team = 0;
    std::int32_t actorSkinIndex = 0;
    std::int32_t actorFeatureIndex = 0;
    std::int32_t actorPosIndex = 0;
    std::int32_t talent0ID = 0;
    std::int32_t talent1ID = 0;
    std::int32_t talent2ID = 0;
    std::int32_t talent3ID = 0;
    std::int32_t talent4ID = 0;
    /// equipmentsAvailable holds the player's shop offer.
    bool equipmentsFilled = false;
    /// Equipment ids offered to the player; absent in a record that never had a list.
    std::optional<std::vector<std::int32_t>> equipmentsAvailable;

    friend bool operator==(const PlayerData&, const PlayerData&) = default;

    /// The authored form (a level's player list): every field but the offer, which the race room
    /// fills.
    void VisitFields(engine::FieldVisitor& v) {
        v.Field("actorId", actorId);
        v.Field("team", team);
        v.Field("actorSkinIndex", actorSkinIndex);
        v.Field("actorFeatureIndex", actorFeatureIndex);
        v.Field("actorPosIndex", actorPosIndex);
        v.Field("talent0ID", talent0ID);
        v.Field("talent1ID", talent1ID);
        v.Field("talent2ID", talent2ID);
        v.Field("talent3ID", talent3ID);
        v.Field("talent4ID", talent4ID);
        v.Field("equipmentsFilled", equipmentsFilled);
    }
};

/// One entry of the race room's player list.
struct ClientData {
    std::string clientName;
    /// The player's PlayerData bytes; absent when the room sent none.
    std::optional<std::vector<std::uint8_t>> clientData;
};
