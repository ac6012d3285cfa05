// The text of a battle: the progress line and the result table.
#pragma once

#include <string>

#include "app/battle/battle_runner.h"

namespace battle {

/// "03:12 score 45.2 : 30.1 kills 5 : 7"
std::string ProgressLine(const LiveFigures& live);
/// The result table: per player, per team, the best player, frames, final hash and speed.
std::string ResultTable(const BattleResult& result);
/// Per hero, how often each skill was used.
std::string SkillTable(const BattleResult& result);

}  // namespace battle
