// The kinds of hit reaction an injury asks for, and how its push is directed.
#pragma once

#include <cstdint>

#include "engine/field_visitor.h"

/// Values up to 9999 are standing reactions, 10000 and above juggling ones.
enum class InjuryType : std::int32_t {
    NonReaction = 0,
    Stand = 100,
    StandBack = 200,
    Juggle = 10000,
    JuggleDown = 10100,
    JuggleAway = 10200,
    JuggleSpin = 10300,
};
FRAY_ENUM(InjuryType, {InjuryType::NonReaction, "NonReaction"}, {InjuryType::Stand, "Stand"},
          {InjuryType::StandBack, "StandBack"}, {InjuryType::Juggle, "Juggle"},
          {InjuryType::JuggleDown, "JuggleDown"}, {InjuryType::JuggleAway, "JuggleAway"},
          {InjuryType::JuggleSpin, "JuggleSpin"});

/// Normal: push in the sender's frame; Radical: away from a centre, weakened with distance.
enum class InjuryPushType : std::int32_t { Normal = 0, Radical = 1 };
FRAY_ENUM(InjuryPushType, {InjuryPushType::Normal, "Normal"}, {InjuryPushType::Radical, "Radical"});
