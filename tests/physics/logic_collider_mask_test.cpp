/*
 * Pins how a unit's team, type and collision values become the category, mask and solve mask bits
 * of a collider. Plain tables of numbers check the static helpers, and the scene tests run the
 * same rules through a LogicColliderMask on a body node below a TestUnit. LogicStart gives the
 * collider its first filter, and a raise of onFilterUpdate after a team change gives it a new one.
 * Further tests destroy the collider or the unit, or leave the unit out, and check what the mask
 * still does.
 */
#include "physics/logic_collider_mask.h"

#include <gtest/gtest.h>

#include "physics/gp_filter_data.h"
#include "physics_fixture.h"

namespace {

using physics_test::PhysicsScene;

TEST(GPFilterData, MaskHelpersFollowTheLayout) {
    struct Case {
        int32_t logicMask;
        LogicUnitTeam team;
        uint32_t mask;
    };
    // Bytes 1, 2 and 3 of a result belong to Neutral, Team1 and Team2. Input bits from 8 up land
    // in the bytes of the two other teams, bits from 16 up in the unit's own byte, and 0x40 is
    // present in each result. First row: 0x10302 for Team1 puts 0x01 in byte 2, 0x03 in bytes 1
    // and 3, and 0x02 | 0x40 in byte 0, which makes 0x03010342.
    const Case cases[] = {
        {0x10302, LogicUnitTeam::Team1, 0x03010342u},
        {0x10302, LogicUnitTeam::Neutral, 0x03030142u},
        {0x10302, LogicUnitTeam::Team2, 0x01030342u},
        {0x100, LogicUnitTeam::Neutral, 0x01010040u},
        {0x10200, LogicUnitTeam::Team1, 0x02010240u},  // the worked example's solve mask
        {0x30, LogicUnitTeam::Neutral, 0x40u},         // occluder bits never enter a unit's mask
        {static_cast<int32_t>(0xFF000000u), LogicUnitTeam::Team2, 0x40u},  // bits 24..31 are ignored
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<uint32_t>(LogicColliderMask::GetMaskBits(
                      static_cast<LogicCollisionMaskBits>(c.logicMask), static_cast<int32_t>(c.team))),
                  c.mask)
            << std::hex << c.logicMask << " team " << static_cast<int>(c.team);
    }
    // The unit's bit is 8 + 8 * team + type, here 8 + 16 + 3 = 27, so 0x08000000. Of the old bits
    // 0x1FF only the low byte stays, so a unit bit left from an earlier team cannot pile up.
    EXPECT_EQ(static_cast<uint32_t>(LogicColliderMask::GetCategoryBits(2, 3, 0x1FF)), 0x080000FFu);
    EXPECT_EQ(LogicColliderMask::GetCategoryBits(1, 0, 0x2), 0x10002);
    // Neutral counts as hostile to both teams: Team1 owns bits 16..23, and the other two unit
    // bytes remain.
    EXPECT_EQ(static_cast<uint32_t>(LogicColliderMask::GetHostileTeamMask(1)), 0xFF00FF00u);
    EXPECT_EQ(static_cast<uint32_t>(LogicColliderMask::GetHostileTeamMask(2)), 0x00FFFF00u);
    EXPECT_EQ(static_cast<uint32_t>(LogicColliderMask::GetHostileTeamMask(0)), 0xFFFF0000u);
    EXPECT_EQ(static_cast<uint32_t>(LogicColliderMask::GetTeamMask(2)), 0xFF000000u);
    EXPECT_EQ(LogicColliderMask::GetUnitTypeMask(1), 0x02020200);
    EXPECT_EQ(static_cast<uint32_t>(LogicColliderMask::GetAllLogicUnitMask()), 0xFFFFFF00u);
    EXPECT_EQ(GPFilterData::SetBits(0x3, 0x2, false), 0x1);
    EXPECT_EQ(GPFilterData::SetBits(0x80000000u, 0x1u, true), 0x80000001u);
    // The two tables run in parallel, so one index must give the name and the value of the same
    // bit.
    ASSERT_EQ(GPFilterData::BIT_NAMES.size(), GPFilterData::BIT_VALUES.size());
    EXPECT_EQ(GPFilterData::BIT_NAMES[15], "TEAM2_ACTOR");
    EXPECT_EQ(GPFilterData::BIT_VALUES[15], GPFilterData::TEAM2_ACTOR);
}

// The least unit the filter needs: a team, a type and the twelve values.
class TestUnit : public engine::Component, public IFilterSource {
public:
    LogicUnitTeam m_team = LogicUnitTeam::Team1;
    LogicUnitType m_type = LogicUnitType::Actor;
    // Writing here raises no event; a test that changes a value calls SetTeam afterwards to have
    // it picked up.
    UnitCollisionValues values;

    LogicUnitTeam team() const override { return m_team; }
    LogicUnitType unitType() const override { return m_type; }
    const UnitCollisionValues& collisionValues() const override { return values; }
    void SetTeam(LogicUnitTeam t) {
        // Stored before the raise, because a handler reads the team back through team() while
        // Raise runs.
        m_team = t;
        onFilterUpdate.Raise();
    }
};

class ColliderMaskScene : public PhysicsScene {
protected:
    void SetUp() override {
        PhysicsScene::SetUp();
        engine::Node* root = engine::Node::CreateIn(*scene, "Unit");
        unit = root->AddComponent<TestUnit>();
        // A value of 1 enters both masks, a value of 2 the collision mask alone. Walls (0x2) and
        // enemy actors (0x100) are 2, enemy bullets (0x200) and friendly actors (0x10000) are 1,
        // so the collision mask is 0x10302 and the solve mask 0x10200.
        unit->values.Physics_CollideWall = 2;
        unit->values.Physics_CollideEnemyActor = 2;
        unit->values.Physics_CollideEnemyBullet = 1;
        unit->values.Physics_CollideFriendlyActor = 1;
        body = MakeBody("Body", NativeBox2D::BodyType::DYNAMIC_BODY, {0, 0, 0}, root);
        collider = AddCollider(body, {});
        collider->m_categoryBits = 0x3;
        // Added last: the mask already holds its unit before LogicStart, so the unit on the parent
        // node has to exist by now.
        mask = body->node().AddComponent<LogicColliderMask>();
    }

    TestUnit* unit = nullptr;
    GPBody* body = nullptr;
    GPCollider* collider = nullptr;
    LogicColliderMask* mask = nullptr;
};

TEST_F(ColliderMaskScene, DerivesTheFilterFromTheUnit) {
    ASSERT_EQ(mask->unit, unit);
    mask->LogicStart();
    EXPECT_EQ(static_cast<int32_t>(mask->collisionMask()), 0x10302);
    EXPECT_EQ(static_cast<int32_t>(mask->solveMask()), 0x10200);
    EXPECT_EQ(collider->categoryBits(), 0x10003);  // low byte kept
    EXPECT_EQ(static_cast<uint32_t>(collider->maskBits()), 0x03010342u);
    EXPECT_EQ(static_cast<uint32_t>(collider->solveMaskBits()), 0x02010240u);
    EXPECT_EQ(collider->groupIndex(), 0);
}

TEST_F(ColliderMaskScene, TeamChangeRefiltersAtOnce) {
    mask->LogicStart();
    unit->SetTeam(LogicUnitTeam::Team2);
    // The unit's bit moves from 16 to 24 while the authored 0x3 stays; in the mask, bytes 2 and 3
    // trade places.
    EXPECT_EQ(collider->categoryBits(), 0x1000003);
    EXPECT_EQ(static_cast<uint32_t>(collider->maskBits()), 0x01030342u);
}

TEST_F(ColliderMaskScene, ColliderOrUnitGoneFirstIsHarmless) {
    mask->LogicStart();
    engine::Object::DestroyImmediate(collider);
    unit->values.Physics_CollideBorder = 2;
    unit->SetTeam(LogicUnitTeam::Team2);  // refilters nothing: the collider is gone
    // Border at 2 adds bit 0 to 0x10302, which shows that the event still rederives the mask's own
    // bits with no collider to write to.
    EXPECT_EQ(static_cast<int32_t>(mask->collisionMask()), 0x10303);
    engine::Ref<LogicColliderMask> ref(mask);
    engine::Object::DestroyImmediate(unit);  // the unit goes before the mask (scene teardown)
    engine::Object::DestroyImmediate(mask);
    EXPECT_FALSE(ref);
}

TEST_F(ColliderMaskScene, UnitGoneFirstLeavesANeutralFilter) {
    mask->LogicStart();
    engine::Object::DestroyImmediate(unit);
    // The mask must not read the freed unit: it now acts as a mask without one.
    mask->set_collisionMask(LogicCollisionMaskBits::Wall | LogicCollisionMaskBits::EnemyActor);
    EXPECT_EQ(mask->team(), LogicUnitTeam::Neutral);
    EXPECT_EQ(mask->unitType(), LogicUnitType::Building);
    EXPECT_EQ(collider->categoryBits(), 0x10003);                         // kept as it was
    EXPECT_EQ(static_cast<uint32_t>(collider->maskBits()), 0x01010042u);  // both teams are enemies
}

TEST(GPFilterData, ShiftCountsWrapLikeTheGamesIntegerShifts) {
    struct Case {
        int32_t team, unitType;
        uint32_t category, teamMask, maskOfFriendlyActor;
    };
    // Team 3 and unit type 30 lie outside their enumerations; the counts wrap modulo 32.
    const Case cases[] = {
        {1, 0, 0x10000u, 0xFF0000u, 0x10040u},
        {3, 0, 0x1u, 0x0u, 0x41u},
        {0, 30, 0x40u, 0xFF00u, 0x140u},
        {4, 0, 0x100u, 0xFF00u, 0x140u},
    };
    // Team 3 with type 0 needs a shift of 8 + 24 = 32, which wraps to 0 and gives 0x1. Its team
    // mask is 0xFF00 shifted by 24, which pushes out each set bit. Team 4 shifts by 32, wraps to 0
    // and lands on Neutral's byte.
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<uint32_t>(LogicColliderMask::GetCategoryBits(c.team, c.unitType, 0)),
                  c.category)
            << c.team << " " << c.unitType;
        EXPECT_EQ(static_cast<uint32_t>(LogicColliderMask::GetTeamMask(c.team)), c.teamMask) << c.team;
        EXPECT_EQ(static_cast<uint32_t>(
                      LogicColliderMask::GetMaskBits(LogicCollisionMaskBits::FriendlyActor, c.team)),
                  c.maskOfFriendlyActor)
            << c.team;
    }
    EXPECT_EQ(static_cast<uint32_t>(LogicColliderMask::GetUnitTypeMask(33)), 0x02020200u);
}

TEST_F(ColliderMaskScene, CustomMaskKeepsItsMasksButFollowsTheCategory) {
    mask->custom = true;
    // Written to the field before LogicStart. With custom set, Wall alone yields 0x2 | 0x40 =
    // 0x42, not the bits the unit's values would give.
    mask->m_collisionMask = LogicCollisionMaskBits::Wall;
    mask->LogicStart();
    EXPECT_EQ(static_cast<uint32_t>(collider->maskBits()), 0x42u);
    unit->SetTeam(LogicUnitTeam::Neutral);
    EXPECT_EQ(collider->categoryBits(), 0x103);
    EXPECT_EQ(static_cast<uint32_t>(collider->maskBits()), 0x42u);
}

}  // namespace

namespace {

TEST_F(PhysicsScene, MaskWithoutUnitKeepsTheCategoryAndActsNeutral) {
    GPBody* body = MakeBody("Obstacle", NativeBox2D::BodyType::STATIC_BODY, {0, 0, 0});
    GPCollider* c = AddCollider(body, {});
    c->m_categoryBits = 0x8;
    auto* mask = body->node().AddComponent<LogicColliderMask>();
    EXPECT_EQ(mask->unit, nullptr);
    EXPECT_EQ(mask->team(), LogicUnitTeam::Neutral);
    EXPECT_EQ(mask->unitType(), LogicUnitType::Building);
    // The setter reaches the collider by itself; LogicStart has not run here.
    mask->set_collisionMask(LogicCollisionMaskBits::Wall | LogicCollisionMaskBits::EnemyActor);
    EXPECT_EQ(c->categoryBits(), 0x8);
    EXPECT_EQ(static_cast<uint32_t>(c->maskBits()), 0x01010042u);
    // The true arguments at positions 0, 3, 8 and 11 come back as bits 0, 3, 16 and 19: the last
    // four start at bit 16, not right after the others.
    EXPECT_EQ(
        mask->SetMaskBits(true, false, false, true, false, false, false, false, true, false, false, true),
        static_cast<LogicCollisionMaskBits>(0x90009));
}

}  // namespace
