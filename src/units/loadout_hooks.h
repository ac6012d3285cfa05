// The loadout's calls into the rules that own the match currency (PP and bounties) and into the
// effect presentation above the lockstep boundary. The owners install them when they exist.
// Without the currency nothing is affordable (the neutral answer of an absent manager); without
// the effect hooks buffs run without their attached effects.
#pragma once

#include <cstdint>

namespace engine {
class Object;
}
class LogicUnit;

struct LoadoutHooks {
    /// Whether the player has at least `cost` PP.
    static inline bool (*validatePP)(std::int32_t playerId, std::int32_t cost) = nullptr;
    /// Takes `cost` PP from the player.
    static inline void (*consumePP)(std::int32_t playerId, std::int32_t cost) = nullptr;
    /// Raises (or, negative, lowers) the player's base bounty.
    static inline void (*addBaseBounty)(std::int32_t playerId, std::int32_t amount) = nullptr;
    /// The player's PP scale (an actor's `PPBonusScale`), and setting it.
    static inline float (*getPPScale)(std::int32_t playerId) = nullptr;
    static inline void (*setPPScale)(std::int32_t playerId, float scale) = nullptr;
    /// Attaches an instance of the effect template to the unit, and releases it again.
    static inline void (*startEffect)(LogicUnit& target, engine::Object& effect) = nullptr;
    static inline void (*stopEffect)(LogicUnit& target, engine::Object& effect) = nullptr;

    static bool ValidatePP(std::int32_t playerId, std::int32_t cost) {
        return validatePP != nullptr && validatePP(playerId, cost);
    }
    static void ConsumePP(std::int32_t playerId, std::int32_t cost) {
        if (consumePP != nullptr) consumePP(playerId, cost);
    }
    static void AddBaseBounty(std::int32_t playerId, std::int32_t amount) {
        if (addBaseBounty != nullptr) addBaseBounty(playerId, amount);
    }

    /// 1 without the currency rules.
    static float GetPPScale(std::int32_t playerId) {
        return getPPScale != nullptr ? getPPScale(playerId) : 1.0f;
    }
    static void SetPPScale(std::int32_t playerId, float scale) {
        if (setPPScale != nullptr) setPPScale(playerId, scale);
    }

    /// Drops every installed hook (tests, shutdown).
    static void Clear() {
        validatePP = nullptr;
        consumePP = nullptr;
        addBaseBounty = nullptr;
        getPPScale = nullptr;
        setPPScale = nullptr;
        startEffect = nullptr;
        stopEffect = nullptr;
    }
};
