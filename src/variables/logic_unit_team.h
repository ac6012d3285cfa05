// The sides of a match, as stored in data and sent by the protocol.
#pragma once

#include <cstdint>

#include "engine/field_visitor.h"
#include "variables/value_text.h"

enum class LogicUnitTeam : std::int32_t { Neutral = 0, Team1 = 1, Team2 = 2 };

FRAY_ENUM(LogicUnitTeam, {LogicUnitTeam::Neutral, "Neutral"}, {LogicUnitTeam::Team1, "Team1"},
          {LogicUnitTeam::Team2, "Team2"});

template <>
struct valuetext::EnumNames<LogicUnitTeam> {
    static const char* Name(LogicUnitTeam t) {
        switch (t) {
            case LogicUnitTeam::Neutral:
                return "Neutral";
            case LogicUnitTeam::Team1:
                return "Team1";
            case LogicUnitTeam::Team2:
                return "Team2";
        }
        return nullptr;
    }
};
