/*
 * Keeps one process-wide table of action kinds by name. Both lookups first make sure the built-in
 * kinds are registered, while Add writes straight to the table.
 */
#include "actionplayer/action_data_kinds.h"

#include "actionplayer/tweak_actions.h"
#include "engine/log.h"

namespace ActionPlayer {

namespace {

// A function-local static exists as soon as it is first used, even by a static initialiser
// elsewhere.
std::map<std::string, ActionDataKinds::Kind, std::less<>>& Table() {
    static std::map<std::string, ActionDataKinds::Kind, std::less<>> table;
    return table;
}

// The kinds of this folder; registered on first lookup so that linking the table links them.
void EnsureBuiltins() {
    // Runs once. Add must not call EnsureBuiltins, since a registration made in here would
    // re-enter this initialiser.
    static const bool registered = [] {
        RegisterTweakActionKinds();
        return true;
    }();
    (void)registered;
}

}  // namespace

void ActionDataKinds::Add(Kind kind) {
    auto& table = Table();
    if (table.contains(kind.name)) {
        engine::Debug::LogError("Action kind registered twice: " + kind.name);
        return;
    }
    std::string name = kind.name;
    table.emplace(std::move(name), std::move(kind));
}

const ActionDataKinds::Kind* ActionDataKinds::Find(std::string_view name) {
    EnsureBuiltins();
    auto& table = Table();
    auto it = table.find(name);
    // Map nodes do not move when others are added, so the pointer stays valid.
    return it == table.end() ? nullptr : &it->second;
}

std::vector<const ActionDataKinds::Kind*> ActionDataKinds::All() {
    EnsureBuiltins();
    std::vector<const Kind*> kinds;
    for (const auto& [name, kind] : Table()) kinds.push_back(&kind);
    return kinds;
}

}  // namespace ActionPlayer
