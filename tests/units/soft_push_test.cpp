// Soft push: the strength curve, who pushes whom, and the contact list.
#include "units/soft_push.h"

#include <gtest/gtest.h>

#include "physics/gp_body.h"
#include "units/support/player_scene.h"

namespace {

using playertest::PlayerScene;

TEST(SoftPushFactor, FallsFromFullAtTheCentreToATenthAtOneRadius) {
    ActorSoftPush push;
    push.radius = 0.5f;
    struct Case {
        float distance, factor;
    };
    for (const Case& c : {Case{0.0f, 1.0f}, Case{0.25f, 0.775f}, Case{0.5f, 0.1f}, Case{1.0f, 0.1f}})
        EXPECT_FLOAT_EQ(push.PushFactor(c.distance * c.distance), c.factor) << c.distance;
    push.radius = 0.0f;
    EXPECT_FLOAT_EQ(push.PushFactor(0.0f), 0.1f) << "no radius: no division by zero";
}

// Heroes get a radius of 0.5 from their JSON fields. Their push components are kept in order of
// creation, so pushes[0] belongs to the first hero a test makes.
class SoftPushTest : public PlayerScene {
protected:
    BasePlayerActor* Hero(const std::string& name, engine::Vector3 at) {
        BasePlayerActor* hero = MakeHero(name, LogicUnitTeam::Team1, at, R"({"Const_Radius": 0.5})");
        pushes.push_back(AddSoftPush(*hero));
        return hero;
    }
    std::vector<ActorSoftPush*> pushes;
};

TEST_F(SoftPushTest, TheSensorTakesTheActorsRadiusAndCategory) {
    BasePlayerActor* hero = Hero("Hero", {0, 0, 0});
    Tick();
    GPCollider* sensor = pushes[0]->selfCollider.get();
    ASSERT_NE(sensor, nullptr);
    EXPECT_TRUE(sensor->sensor());
    EXPECT_FLOAT_EQ(sensor->radius, 0.5f);
    EXPECT_FLOAT_EQ(pushes[0]->radius, 0.5f);
    EXPECT_EQ(sensor->categoryBits(), hero->node().GetComponent<GPCollider>()->categoryBits());
    EXPECT_EQ(pushes[0]->actor(), hero);
}

// The hero that applies is the one that moves, and it does so for a neighbour that receives, is
// alive and is not a dead body. The first case meets every condition and each later one breaks a
// single condition.
TEST_F(SoftPushTest, ActorsAreMovedApartOnlyByThoseThatReceive) {
    struct Case {
        const char* label;
        bool aApplies, bReceives, bAlive, bDeadBody;
        bool aMoves;
    };
    const Case cases[] = {
        {"b receives", true, true, true, false, true},
        {"b does not receive", true, false, true, false, false},
        {"a does not apply", false, true, true, false, false},
        {"b is not alive", true, true, false, false, false},
        {"b is a dead body", true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The case's index sets the row, so pairs are 10 units apart in z and do not touch one
        // another. Within a pair the distance of 0.25 is well inside the radius.
        const float z = 10.0f * static_cast<float>(&c - cases);
        BasePlayerActor* a = Hero(std::string("A") + c.label, {0, 0, z});
        BasePlayerActor* b = Hero(std::string("B") + c.label, {0.25f, 0, z});
        Tick(2);
        a->Born();
        b->Born();
        // The flags are written after Born, so nothing it sets can override the case.
        a->SoftPushApply = c.aApplies;
        b->SoftPushApply = false;
        b->SoftPushReceive = c.bReceives;
        b->alive = c.bAlive;
        b->IsDeadBody = c.bDeadBody;
        Tick(3);
        const float x = a->GPBody->position().x;
        if (c.aMoves)
            EXPECT_LT(x, -1e-4f) << "pushed away from b";
        else
            EXPECT_FLOAT_EQ(x, 0.0f);
        EXPECT_FLOAT_EQ(b->GPBody->position().x, 0.25f) << "b never applies";
        // Clears the row for good: the a heroes end at z = 100 to 140 and the b heroes at 200 to
        // 240, still 10 apart.
        a->GPBody->set_position({0, 0, z + 100});
        b->GPBody->set_position({0, 0, z + 200});
    }
}

// Two coincident centres give no direction to push along, so both coordinates must stay at zero,
// yet the contact itself is still listed.
TEST_F(SoftPushTest, ActorsOnOnePointAreNotPushedAndSwitchedOffContactsAreDropped) {
    BasePlayerActor* a = Hero("A", {0, 0, 0});
    BasePlayerActor* b = Hero("B", {0, 0, 0});
    Tick(2);
    a->Born();
    b->Born();
    a->SoftPushReceive = true;
    b->SoftPushReceive = true;
    Tick(3);
    EXPECT_FLOAT_EQ(a->GPBody->position().x, 0.0f);
    EXPECT_FLOAT_EQ(a->GPBody->position().z, 0.0f);
    // One entry after several ticks: the other hero's sensor is listed once and the hero's own is
    // not.
    ASSERT_EQ(pushes[0]->m_colliderContacts.size(), 1u);
    EXPECT_EQ(pushes[0]->m_colliderContacts[0].get(), pushes[1]->selfCollider.get());
    pushes[1]->selfCollider->SetActive(false);
    Tick();
    EXPECT_TRUE(pushes[0]->m_colliderContacts.empty());
}

}  // namespace
