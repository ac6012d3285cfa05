// The sides of a match, as stored in data and sent by the protocol.
#pragma once

#include <cstdint>

#include "engine/field_visitor.h"

enum class LogicUnitTeam : std::int32_t { Neutral = 0, Team1 = 1, Team2 = 2 };

FRAY_ENUM(LogicUnitTeam, {LogicUnitTeam::Neutral, "Neutral"}, {LogicUnitTeam::Team1, "Team1"},
          {LogicUnitTeam::Team2, "Team2"});
