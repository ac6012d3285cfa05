// The physics components as data files hold them: named enumerations, the 16-bit group, the vertex
// limit of the native buffer, and the body's owner.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/data_error.h"
#include "engine/serializer.h"
#include "engine/type_registry.h"
#include "physics/gp_body.h"
#include "physics/gp_collider.h"
#include "physics/gp_world.h"
#include "physics/ground_height.h"
#include "physics/logic_collider_mask.h"

namespace {

TEST(PhysicsFields, ComponentsAreRegisteredByTheirNames) {
    for (const char* name : {"GPWorld", "GPBody", "GPCollider", "LogicColliderMask", "MeshGroundHeight"}) {
        SCOPED_TRACE(name);
        const engine::TypeInfo* info = engine::TypeRegistry::Find(name);
        // ASSERT, because the next check dereferences info; a missing name ends the test here.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->kind, engine::TypeKind::Component);
    }
}

TEST(PhysicsFields, ReadsBodiesAndCollidersWithNamedKinds) {
    // The components in these tests stand alone, without node or scene, so reading fields must not
    // depend on either.
    GPBody body;
    engine::ReadFields(body, nlohmann::json::parse(R"({"bodyType": "Dynamic", "groundFriction": 2.5,
        "m_plainLinearVelocity": [1, -2], "m_bullet": true})"),
                       "body.json", "");
    EXPECT_EQ(body.bodyType, NativeBox2D::BodyType::DYNAMIC_BODY);
    EXPECT_EQ(body.groundFriction, 2.5f);
    EXPECT_EQ(body.m_plainLinearVelocity, (engine::Vector2{1, -2}));
    EXPECT_TRUE(body.m_bullet);

    GPCollider collider;
    engine::ReadFields(collider, nlohmann::json::parse(R"({"colliderType": "Polygon", "m_groupIndex": -3,
        "m_categoryBits": 65536, "vertices": [[0, 0], [1, 0], [0, 1]], "m_sensor": true})"),
                       "collider.json", "");
    EXPECT_EQ(collider.colliderType, GPColliderType::Polygon);
    EXPECT_EQ(collider.m_groupIndex, -3);
    // 65536 is bit 16, one past what 16 bits hold: the category is wider than the group index.
    EXPECT_EQ(collider.m_categoryBits, 65536);
    EXPECT_EQ(collider.vertices.size(), 3u);
    EXPECT_TRUE(collider.m_sensor);
}

TEST(PhysicsFields, ReadsTheColliderMaskWithItsAuthoredBits) {
    LogicColliderMask mask;
    // JSON has no hexadecimal, so the bits are decimal: 66306 is 65536 + 768 + 2 = 0x10302, and
    // 512 is 0x200.
    engine::ReadFields(mask, nlohmann::json::parse(R"({"custom": true, "m_collisionMask": 66306,
        "m_solveMask": 512})"),
                       "mask.json", "");
    EXPECT_TRUE(mask.custom);
    EXPECT_EQ(static_cast<int32_t>(mask.collisionMask()), 0x10302);
    EXPECT_EQ(static_cast<int32_t>(mask.solveMask()), 0x200);
    // Reading fields links nothing; the mask was never added to a node with a collider.
    EXPECT_EQ(mask.gpCollider, nullptr);
}

TEST(PhysicsFields, RefusesValuesTheNativeSideCannotHold) {
    GPCollider collider;
    // 40000 lies above 32767, the largest signed 16-bit value, and must be refused, not wrapped to
    // a negative group.
    EXPECT_THROW(
        engine::ReadFields(collider, nlohmann::json::parse(R"({"m_groupIndex": 40000})"), "c.json", ""),
        engine::DataError);
    nlohmann::json many = nlohmann::json::object();
    many["vertices"] = nlohmann::json::array();
    // The <= makes one vertex more than the limit, the smallest count that must fail. The braces
    // append a two-number array such as [5, 0], since a pair becomes an object member only when
    // its first element is a string.
    for (int i = 0; i <= GPCollider::MAX_VERT_COUNT; ++i) many["vertices"].push_back({i, 0});
    // A try block in place of EXPECT_THROW, because the message must also name the limit.
    try {
        engine::ReadFields(collider, many, "c.json", "");
        ADD_FAILURE() << "accepted";
    } catch (const engine::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("at most 2048"), std::string::npos) << e.what();
    }
    // An unknown name has to throw; falling back to a default kind would hide a typing error in a
    // data file.
    EXPECT_THROW(
        engine::ReadFields(collider, nlohmann::json::parse(R"({"colliderType": "Cone"})"), "c.json", ""),
        engine::DataError);
}

}  // namespace
