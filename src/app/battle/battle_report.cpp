/*
 * Renders a battle's figures as plain text without changing them. ProgressLine formats a live
 * snapshot, ResultTable the finished result and SkillTable its per-hero skill counts. Names are
 * padded by hand and numbers by format widths, so a change to one width touches the header string
 * as well.
 */
#include "app/battle/battle_report.h"

#include <cmath>

#include "engine/format.h"

namespace battle {
namespace {

// Rounds down to whole seconds and does not fold minutes into hours: 192.7 becomes 192, then 192 /
// 60 = 3 and 192 % 60 = 12, giving "03:12".
std::string Clock(double seconds) {
    const auto whole = static_cast<long long>(std::floor(seconds));
    return engine::Format("{0:00}:{1:00}", whole / 60, whole % 60);
}

// Text at or over the width comes back uncut, so a long name pushes its row's later columns right;
// the size test also keeps the unsigned subtraction from wrapping.
std::string Pad(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

}  // namespace

std::string ProgressLine(const LiveFigures& live) {
    return engine::Format("{0} score {1:0.0} : {2:0.0} kills {3} : {4}", Clock(live.gameSeconds),
                          live.team1Score, live.team2Score, live.team1Kills, live.team2Kills);
}

std::string ResultTable(const BattleResult& r) {
    std::string out;
    std::string ending;
    // Interruption is tested first, so it is reported even when a winner is already known.
    if (r.interrupted) {
        ending = "interrupted";
    } else if (r.winner != LogicUnitTeam::Neutral) {
        ending = std::string(TeamName(r.winner)) + " wins";
    } else {
        ending = "no winner (time cap)";
    }
    out += engine::Format("battle {0}, seed {1}: {2} after {3} of game time\n", r.level, r.seed, ending,
                          Clock(r.final.gameSeconds));
    out += "\n";
    out += "player   team   hero      kills deaths assists  damage  PP spent  items\n";
    for (const PlayerRow& p : r.players)
        out += engine::Format("{0} {1} {2} {3,5} {4,6} {5,7} {6,7} {7,9} {8,6}\n", Pad(p.name, 8),
                              Pad(TeamName(p.team), 6), Pad(p.hero.empty() ? "-" : p.hero, 8), p.kills,
                              p.deaths, p.assists, p.damage, p.ppSpent, p.itemsBought);
    out += "\n";
    out +=
        engine::Format("Team1 score {0:0.0}, Team2 score {1:0.0}\n", r.final.team1Score, r.final.team2Score);
    // bestPlayer is a player id, not a row index; -1 matches no row and leaves the line out.
    for (const PlayerRow& p : r.players)
        if (p.id == r.bestPlayer)
            out += engine::Format("best player: {0} ({1}, {2}, score {3:0})\n", p.name, TeamName(p.team),
                                  p.hero.empty() ? "-" : p.hero, p.score);
    out += engine::Format("kills {0}, respawns {1}, captures {2}, loads {3}, purchases {4}\n", r.kills,
                          r.respawns, r.captures, r.loads, r.purchases);
    out += engine::Format("frames {0}, final state hash {1:X16}\n", r.frames, r.stateHash);
    out += engine::Format("speed {0:0}x real time ({1:0.00} s of wall time)\n", r.speed(), r.wallSeconds);
    return out;
}

std::string SkillTable(const BattleResult& r) {
    std::string out = "skills used per hero:\n";
    // These keys must equal the names SkillOfState returns; a skill missing from this list would
    // be counted but not printed.
    static const char* const kSkills[] = {"attack", "skill0", "skill1", "skill2", "ultra"};
    out += "hero      attack skill0 skill1 skill2  ultra\n";
    for (const auto& [hero, uses] : r.skillUses) {
        out += Pad(hero, 9);
        for (const char* skill : kSkills) {
            const auto it = uses.find(skill);
            out += engine::Format(" {0,6}", it != uses.end() ? it->second : 0);
        }
        out += "\n";
    }
    return out;
}

}  // namespace battle
