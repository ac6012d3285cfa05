// Talents: assets chosen before the match (resource folder "Talent") whose instant task runs on the
// hero when it is spawned, and their catalogue by talent id.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "actionplayer/tasks/task.h"
#include "engine/ref.h"
#include "variables/authored_bases.h"

class Actor;

class BaseTalent : public VHScriptableObject {
public:
    std::string talentName;
    /// 1 or more.
    std::int32_t talentId = 0;
    // Display fields of the lobby's talent pages.
    std::string showName;
    std::int32_t talentLevel = 0;
    std::string talentIcon;
    std::string talentDesc;
    std::string talentCost;
    std::string talentSortKey;
    bool replaceSkillIcon = false;

    virtual void Apply(Actor* actor) = 0;
    void VisitFields(engine::FieldVisitor& v) override;
};

/// The talent whose effect is one authored instant task, run with the hero as its table.
class CommonTalent : public BaseTalent {
public:
    ActionPlayer::InstantTaskPtr task;

    void Apply(Actor* actor) override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class TalentIndex {
public:
    static constexpr const char* kFolder = "Talent";

    /// Makes sure the catalogue is built (the match manager calls it while loading).
    static void Load();
    /// The talent with that id, or nullptr.
    static BaseTalent* GetTalent(std::int32_t talentId);
    /// Every indexed talent by id ascending.
    static const std::vector<BaseTalent*>& talentList();
    /// Forgets the catalogue (tests, asset reloads).
    static void Reset();

    // The built state (public for the builder's storage only).
    struct Catalogue {
        std::vector<engine::Ref<BaseTalent>> held;
        std::vector<BaseTalent*> talentList;
        std::map<std::int32_t, BaseTalent*> talentIndex;
    };

private:
    static Catalogue& Built();
};
