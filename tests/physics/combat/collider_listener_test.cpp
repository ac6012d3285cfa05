// Collider listeners: enter, stay and exit once each per accepted contact, duplicates, single
// target, validation, the exits that destruction brings to every listener, and handlers that end
// the listener while it reports.
#include "physics/combat/collider_listener.h"

#include <gtest/gtest.h>

#include "core/logic_behaviour.h"
#include "physics/combat/support/combat_fixture.h"
#include "physics/gp_filter_data.h"

namespace {

using namespace combattest;

/// A reference that always reads one collider (authored data would name the unit's variable).
class FixedCollider final : public Variable<GPCollider*> {
public:
    explicit FixedCollider(GPCollider* c) : m_collider(c) {}
    // The table argument is ignored, so the reference gives the same collider whichever unit's
    // variables it is read with.
    GPCollider* GetValue(IVariableTable*) const override { return m_collider; }
    std::string variableName() const override { return "fixedCollider"; }
    std::type_index variableTableType() const override { return typeid(IVariableTable); }

private:
    GPCollider* m_collider;
};

// The Ref shares ownership of the small variable object, but the collider inside is a plain
// pointer and has to outlive the reference.
Class<GPCollider*>::Ref RefTo(GPCollider* c) {
    return Class<GPCollider*>::Ref(std::make_shared<FixedCollider>(c));
}

GPCollider* FirstCollider(LogicUnit& unit) {
    return unit.GPBody->gpColliders.front();
}

// The owner has two watched colliders, its own first one and a second one added at an offset of
// (0, 3), so one foreign body can be reported through both. Every instance made by Start writes to
// the same journal, in the order the handlers fire, and the tests compare it with the contact list
// kept by the instance.
class ColliderListenerTest : public CombatScene {
protected:
    void SetUp() override {
        CombatScene::SetUp();
        owner = MakeActor("Owner", LogicUnitTeam::Team1, {0, 0, 0});
        second = AddUnitCollider(*owner, {0.0f, 3.0f});
        other = MakeActor("Other", LogicUnitTeam::Team2, {1, 0, 0});
        Tick();
        // Obstacle blocking is switched off by default, so a contact does not depend on what
        // stands between the units. The validation test turns it back on.
        listener.blockByObstacle = Const(false);
        listener.colliders = {RefTo(FirstCollider(*owner)), RefTo(second)};
    }
    std::shared_ptr<ListenColliderInstance> Start() {
        auto instance = listener.StartListener(owner);
        instance->OnEnter.Add(Event<engine::Component*>::Handler::From(
            this, [this](engine::Component* c) { journal.push_back("enter " + c->node().name()); }));
        instance->OnExit.Add(Event<engine::Component*>::Handler::From(
            this, [this](engine::Component* c) { journal.push_back("exit " + c->node().name()); }));
        return instance;
    }
    // Gives the names in list order, with duplicates kept. An entry whose component is gone shows
    // as "?" instead of being dereferenced.
    static std::vector<std::string> Contacts(const ListenColliderInstance& instance) {
        std::vector<std::string> names;
        for (const auto& c : instance.contacts) names.push_back(c ? c->node().name() : "?");
        return names;
    }

    ColliderListener listener;
    Actor* owner = nullptr;
    GPCollider* second = nullptr;
    Actor* other = nullptr;
    std::vector<std::string> journal;
};

// A contact belongs to a pair of colliders, not to a unit. Two enters of the same foreign collider
// give two entries, and the exit from the first watched collider removes one of them, so the list
// goes from 2 to 1 to 0.
TEST_F(ColliderListenerTest, OneUnitThroughTwoWatchedCollidersIsListedTwiceAndNeedsTwoExits) {
    auto instance = Start();
    GPCollider* theirs = FirstCollider(*other);
    FirstCollider(*owner)->InformSensorEnter(theirs);
    second->InformSensorEnter(theirs);
    EXPECT_EQ(Contacts(*instance), (std::vector<std::string>{"Other", "Other"}));
    FirstCollider(*owner)->InformSensorExit(theirs);
    EXPECT_EQ(Contacts(*instance), (std::vector<std::string>{"Other"}));
    second->InformSensorExit(theirs);
    EXPECT_TRUE(instance->contacts.empty());
    EXPECT_EQ(journal, (std::vector<std::string>{"enter Other", "enter Other", "exit Other", "exit Other"}));
    listener.StopListener(instance);
}

// Other takes the only place through the owner's first collider. Third is then refused, and so is
// Other itself when it arrives through the second collider. The place becomes free when the
// accepted pair separates, after which a new enter of Third is accepted.
TEST_F(ColliderListenerTest, SingleTargetAcceptsOnlyTheFirstContactUntilItLeaves) {
    listener.singleTarget = Const(true);
    Actor* third = MakeActor("Third", LogicUnitTeam::Team2, {-1, 0, 0});
    Tick();
    auto instance = Start();
    GPCollider* mine = FirstCollider(*owner);
    mine->InformSensorEnter(FirstCollider(*other));
    mine->InformSensorEnter(FirstCollider(*third));
    second->InformSensorEnter(FirstCollider(*other));  // the same unit again: refused too
    EXPECT_EQ(Contacts(*instance), (std::vector<std::string>{"Other"}));
    // The exit of a refused contact ends nothing: the first one is still touching.
    second->InformSensorExit(FirstCollider(*other));
    mine->InformSensorExit(FirstCollider(*third));
    EXPECT_EQ(Contacts(*instance), (std::vector<std::string>{"Other"}));
    mine->InformSensorExit(FirstCollider(*other));
    // Third has to be reported again here. Its earlier enter was refused, and the exit of Other
    // does not bring it back.
    mine->InformSensorEnter(FirstCollider(*third));
    EXPECT_EQ(Contacts(*instance), (std::vector<std::string>{"Third"}));
    listener.StopListener(instance);
    EXPECT_EQ(journal.back(), "exit Third") << "stopping ends the remaining contact";
}

// ValidateHit is first asked directly, with flags set on the other unit, then with walls between
// the two units, and at the end through a real contact with an obstacle.
TEST_F(ColliderListenerTest, ValidationOfUnitsAndObstaclesTakenAsTheyAre) {
    struct Case {
        const char* label;
        bool dead, dodging;
        bool hitDead;
        bool want;
    };
    // The columns after the label are dead, dodging, hitDead and the wanted answer. The third row
    // differs from the second only in hitDead, which turns the refusal of a dead body into an
    // acceptance.
    const Case cases[] = {
        {"standing", false, false, false, true},
        {"dead", true, false, false, false},
        {"dead, accepted", true, false, true, true},
        {"dodging", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        other->IsDeadBody = c.dead;
        other->IsDodgingBody = c.dodging;
        listener.hitDeadBody = Const(c.hitDead);
        EXPECT_EQ(listener.ValidateHit(owner, other), c.want);
    }
    EXPECT_FALSE(listener.ValidateHit(owner, owner));
    // The loop reuses one actor and its last row leaves the dodging flag set. Without this reset
    // the wall checks below would be refused for the wrong reason.
    other->IsDeadBody = other->IsDodgingBody = false;

    // A thin wall between them never blocks a listener; a wall does.
    listener.blockByObstacle = Const(true);
    Obstacle* thin =
        MakeObstacle("Thin", ObstacleType::Wall, GPFilterData::WALL_THIN, {0.5f, 0, 0}, {0.1f, 3.0f});
    Tick();
    EXPECT_TRUE(listener.ValidateHit(owner, other));
    // The thin wall at x 0.5 is still in place, and both obstacles stand between the owner at 0
    // and the other unit at 1. The changed answer therefore comes from the added wall at 0.6.
    MakeObstacle("Wall", ObstacleType::Wall, GPFilterData::WALL, {0.6f, 0, 0}, {0.1f, 3.0f});
    Tick();
    EXPECT_FALSE(listener.ValidateHit(owner, other));

    // An obstacle touching a watched collider is listed without validation.
    auto instance = Start();
    FirstCollider(*owner)->InformSensorEnter(thin->gpCollider.get());
    EXPECT_EQ(Contacts(*instance), (std::vector<std::string>{"Thin"}));
    listener.StopListener(instance);
}

// Two instances each hold two contacts with the same collider, one for each watched collider.
// Destroying the body has to empty both lists and send 2 * 2 = 4 exits.
TEST_F(ColliderListenerTest, ABodyDestroyedInContactReachesEveryListenerAsOneExit) {
    auto first = Start();
    auto secondListener = Start();
    GPCollider* theirs = FirstCollider(*other);
    FirstCollider(*owner)->InformSensorEnter(theirs);  // both listeners watch this collider
    second->InformSensorEnter(theirs);
    ASSERT_EQ(first->contacts.size(), 2u);
    // The four enters are dropped so that the journal holds just what the destruction causes.
    journal.clear();
    // Only the body component goes, not the unit's node, so the exit handlers can still read the
    // name "Other".
    LogicBehaviour::LogicDestroy(other->GPBody.get());
    Tick();
    EXPECT_TRUE(first->contacts.empty());
    EXPECT_TRUE(secondListener->contacts.empty());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "exit Other"), 4) << "one per contact per listener";
    listener.StopListener(first);
    listener.StopListener(secondListener);
}

// The listener puts handlers in two places: on the colliders it watches, and on the onDestroy
// event of a collider it is in contact with. Stopping has to clear both, and it reports the
// contact that is still open as an exit, which is the second journal entry.
TEST_F(ColliderListenerTest, StoppingLeavesNoHandlerOnAnyCollider) {
    auto instance = Start();
    GPCollider* theirs = FirstCollider(*other);
    FirstCollider(*owner)->InformSensorEnter(theirs);
    EXPECT_FALSE(theirs->onDestroy.empty());
    listener.StopListener(instance);
    EXPECT_TRUE(theirs->onDestroy.empty()) << "the destroy handler goes with the listener";
    EXPECT_TRUE(FirstCollider(*owner)->onSensorEnter.empty());
    EXPECT_TRUE(second->onContactExit.empty());
    instance.reset();
    FirstCollider(*owner)->InformSensorEnter(theirs);  // nothing listens any more
    EXPECT_EQ(journal, (std::vector<std::string>{"enter Other", "exit Other"}));
}

// The stop and the release happen inside the enter event that the instance itself is raising. The
// instance has to survive until that call has finished and be freed afterwards, which the expired
// weak pointer shows.
TEST_F(ColliderListenerTest, AHandlerMayEndTheListenerWhileItReports) {
    auto instance = Start();
    std::weak_ptr<ListenColliderInstance> weak = instance;
    // The enter handler stops the listener and drops the only hold on it, as an action's exit would.
    instance->OnEnter.Add(
        Event<engine::Component*>::Handler::From(&journal, [this, &instance](engine::Component*) {
            // Start added its journal handler earlier, so "enter Other" is already written when
            // this runs. Stopping then ends the new contact and adds "exit Other" from within the
            // same enter report.
            listener.StopListener(instance);
            instance.reset();
        }));
    FirstCollider(*owner)->InformSensorEnter(FirstCollider(*other));
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(journal, (std::vector<std::string>{"enter Other", "exit Other"}));
    EXPECT_TRUE(FirstCollider(*other)->onDestroy.empty());
    // The second watched collider was not part of the contact, but it must have lost its handlers
    // too, so the journal stays at two entries.
    second->InformSensorEnter(FirstCollider(*other));
    EXPECT_EQ(journal.size(), 2u);
}

}  // namespace
