/*
 * Places a laser in a physics scene, runs it for a frame and checks how far the beam reaches past
 * or up to round static posts. SetUp builds the laser with a 4-unit range, one line renderer on a
 * child node and a marker for the end point. The tests then add posts with Post, advance with
 * Frame and compare the outcome, which is readable in three places that must agree: the laser's
 * fraction, the renderer's second point and the marker's position.
 */
#include "debug/laser_raycast.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/player_loop.h"
#include "engine/transform.h"
#include "physics/gp_filter_data.h"
#include "physics/physics_fixture.h"

namespace {

using engine::Vector3;
using physics_test::ColliderSpec;

class LaserTest : public physics_test::PhysicsScene {
protected:
    void SetUp() override {
        PhysicsScene::SetUp();
        engine::Node* node = engine::Node::CreateIn(*scene, "laser");
        node->transform().set_position(Vector3(0.0f, 0.5f, 0.0f));  // facing +z
        laser = node->AddComponent<LaserRaycast>();
        laser->raycastLength = 4.0f;
        beam = engine::Node::Create("beam", node)->AddComponent<engine::LineRenderer>();
        beam->set_positionCount(2);
        laser->lineRenderers.push_back(beam);
        marker = engine::Node::CreateIn(*scene, "end");
        laser->endPointTrans = marker;
    }
    // A post of radius 0.25 with the band 0..1 in front of the laser.
    void Post(const std::string& name, float z, int32_t category) {
        GPBody* body = MakeBody(name, NativeBox2D::BodyType::STATIC_BODY, Vector3(0.0f, 0.0f, z));
        ColliderSpec spec;
        spec.radius = 0.25f;
        spec.category = category;
        AddCollider(body, spec);
        Start(body);
    }
    void Frame() { engine::PlayerLoop::RunFrame(0.02f); }
    // The renderer's point is local to the laser, so its x and y stay 0, while the marker is
    // checked in world space and sits at the laser's height of 0.5. Both share the same z only
    // because the laser stands at z = 0 and is not turned.
    void ExpectBeam(float length) {
        EXPECT_NEAR(laser->fraction() * laser->raycastLength, length, 1e-3f);
        const Vector3 local = beam->GetPosition(1);
        EXPECT_EQ(local.x, 0.0f);
        EXPECT_EQ(local.y, 0.0f);
        EXPECT_NEAR(local.z, length, 1e-3f);
        const Vector3 end = marker->transform().position();
        EXPECT_NEAR(end.x, 0.0f, 1e-4f);
        EXPECT_NEAR(end.y, 0.5f, 1e-4f);
        EXPECT_NEAR(end.z, length, 1e-3f);
    }

    LaserRaycast* laser = nullptr;
    engine::LineRenderer* beam = nullptr;
    engine::Node* marker = nullptr;
};

TEST_F(LaserTest, NothingInRangeKeepsTheFullBeam) {
    // The front surface of this post is at 6 - 0.25 = 5.75, beyond the range of 4.
    Post("far", 6.0f, GPFilterData::WALL);
    Post("not a wall", 2.0f, 1);
    Frame();
    ExpectBeam(4.0f);
}

TEST_F(LaserTest, TheNearestWallStopsTheBeamAndThinWallsCountUnlessIgnored) {
    Post("wall", 2.0f, GPFilterData::WALL);
    Post("thin", 1.0f, GPFilterData::WALL_THIN);
    struct Case {
        bool ignoreWallThin;
        float length;  // to the front surface of the nearer counted post
    };
    // The front surface is the post's z minus its radius: 1 - 0.25 = 0.75 for the thin wall and 2
    // - 0.25 = 1.75 for the wall behind it. Both cases use one scene, so the second frame must
    // also lengthen a beam that the first one cut short.
    for (const Case c : {Case{false, 0.75f}, Case{true, 1.75f}}) {
        SCOPED_TRACE(c.ignoreWallThin);
        laser->ignoreWallThin = c.ignoreWallThin;
        Frame();
        ExpectBeam(c.length);
    }
}

TEST_F(LaserTest, TheBeamPassesOverWallsBelowItsHeight) {
    Post("wall", 2.0f, GPFilterData::WALL);
    // At height 1.5 the ray runs above the post's band of 0..1. ExpectBeam is not used here
    // because it expects the marker at height 0.5.
    laser->transform().set_position(Vector3(0.0f, 1.5f, 0.0f));
    Frame();
    EXPECT_NEAR(laser->fraction(), 1.0f, 1e-6f);
    EXPECT_NEAR(beam->GetPosition(1).z, 4.0f, 1e-4f);
}

TEST_F(LaserTest, ShortRenderersGrowAndGoneOnesAreSkipped) {
    Post("wall", 2.0f, GPFilterData::WALL);
    // This renderer is left without a position count, so the laser has to make room for two points
    // itself.
    auto* bare = engine::Node::Create("bare", &laser->node())->AddComponent<engine::LineRenderer>();
    laser->lineRenderers.push_back(bare);
    laser->lineRenderers.push_back(nullptr);
    laser->endPointTrans = nullptr;
    // The list still holds the entry of the destroyed renderer, so the laser meets a gone, a
    // usable and a null entry in that order and must still reach the middle one.
    engine::Object::DestroyImmediate(&beam->node());
    Frame();
    ASSERT_EQ(bare->positionCount(), 2);
    EXPECT_NEAR(bare->GetPosition(1).z, 1.75f, 1e-3f);
    EXPECT_NEAR(laser->endPoint().z, 1.75f, 1e-3f);
}

}  // namespace
