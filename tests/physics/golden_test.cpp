// A fixed scene of 200 bodies stepped 600 ticks; the hash of every pose of every tick is pinned.
// Every compiler and optimisation level must reproduce it (scripts/check-determinism.sh).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "math/game_math.h"
#include "physics/ground_height.h"
#include "physics_fixture.h"

namespace {

using NativeBox2D::BodyType;
using physics_test::ColliderSpec;
using physics_test::PhysicsScene;

// Integer generator: the same sequence on every platform and standard library.
struct Lcg {
    // Unsigned arithmetic wraps modulo 2^32, which the language defines, so the sequence depends
    // on nothing but the seed.
    uint32_t state;
    // Drops the low eight bits, which repeat with short periods in a generator whose modulus is a
    // power of two.
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // Takes 16 bits, so both ends can come up: 0 gives lo and 65535 gives hi. The order of the
    // float operations is part of the pinned result, since regrouping them can round differently.
    float Range(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(Next() & 0xFFFF) / 65535.0f;
    }
};

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    // Hashes the bits of the float, not its value, so +0 and -0 count as different. Shifting the
    // bytes out, lowest first, keeps the result independent of the host's byte order.
    void Add(float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        for (int i = 0; i < 4; ++i) {
            h ^= (u >> (8 * i)) & 0xFFu;
            h *= 1099511628211ull;
        }
    }
};

class Golden : public PhysicsScene {
protected:
    void Build() {
        // Ground: a flat half and a ramp half.
        engine::Node* ground = engine::Node::CreateIn(*scene, "Ground");
        // The ground stays inactive until the grid and both areas are configured, and is activated
        // as a whole at the end.
        ground->SetActive(false);
        auto* grid = ground->AddComponent<GroundHeightManager>();
        grid->areaSize = {40.0f, 40.0f};
        grid->gridCountX = 2;
        grid->gridCountY = 1;
        grid->normalizedDirection = true;
        engine::Node* flat = engine::Node::Create("Flat", ground);
        auto* plane = flat->AddComponent<PlaneGroundHeightArea>();
        plane->end = {1.0f, 1.0f};
        engine::Node* rampNode = engine::Node::Create("Ramp", ground);
        auto* ramp = rampNode->AddComponent<CurveGroundHeightArea>();
        ramp->start = {1.0f, 0.0f};
        ramp->end = {2.0f, 1.0f};
        ramp->heightRange = {0.0f, 1.5f};
        ground->SetActive(true);

        // Four walls around a 36 x 36 arena.
        for (int i = 0; i < 4; ++i) {
            // Walls 0 and 1 run along x at z = +18.5 and -18.5; walls 2 and 3 run along z at x =
            // +18.5 and -18.5. They are 1 thick, so the inner faces lie at 18.
            const float s = (i % 2 == 0) ? 1.0f : -1.0f;
            const bool alongX = i < 2;
            GPBody* wall = MakeBody(
                "Wall", BodyType::STATIC_BODY,
                alongX ? engine::Vector3(0.0f, 0.0f, 18.5f * s) : engine::Vector3(18.5f * s, 0.0f, 0.0f));
            ColliderSpec spec;
            spec.type = GPColliderType::Box;
            spec.size = alongX ? engine::Vector2(38.0f, 1.0f) : engine::Vector2(1.0f, 38.0f);
            spec.category = 0x2;
            spec.height = 10.0f;
            spec.heightCenter = 5.0f;
            AddCollider(wall, spec);
            Start(wall);
        }

        // The bodies share one generator, so adding, removing or moving a single draw changes
        // every value drawn after it and with it the pinned hash.
        Lcg rng{20261226u};
        for (int i = 0; i < 196; ++i) {
            // The braces matter: a braced list is evaluated left to right, while the order of
            // arguments in parentheses is left to the compiler and could swap the draws.
            const engine::Vector3 at{rng.Range(-16.0f, 16.0f), rng.Range(0.0f, 3.0f),
                                     rng.Range(-16.0f, 16.0f)};
            GPBody* b = MakeBody("Unit", i % 7 == 0 ? BodyType::KINEMATIC_BODY : BodyType::DYNAMIC_BODY, at);
            b->groundRestitution = 0.3f;
            b->groundFriction = 2.0f;
            b->hitGroundDamp = 0.1f;
            b->m_heightVelocity = rng.Range(-1.0f, 4.0f);
            ColliderSpec spec;
            const uint32_t kind = rng.Next() % 3;
            spec.type = kind == 0 ? GPColliderType::Circle
                                  : (kind == 1 ? GPColliderType::Box : GPColliderType::Polygon);
            spec.radius = rng.Range(0.2f, 0.6f);
            spec.size = {rng.Range(0.3f, 1.2f), rng.Range(0.3f, 1.2f)};
            if (kind == 2) {
                // Ten vertices 36 degrees apart on a circle of radius 0.5. GameMath supplies the
                // sine and cosine because those of the standard library may differ between
                // platforms.
                for (int k = 0; k < 10; ++k) {
                    const float a = 0.62831853f * static_cast<float>(k);
                    spec.vertices.emplace_back(0.5f * GameMath::Cos(a), 0.5f * GameMath::Sin(a));
                }
            }
            spec.category = (i % 2 == 0) ? 0x10000 : 0x1000000;
            spec.mask = 0x03010342 | 0x10000;
            spec.sensor = (i % 23 == 0);
            AddCollider(b, spec);
            Start(b);
            b->SetPlainLinearVelocity({rng.Range(-6.0f, 6.0f), rng.Range(-6.0f, 6.0f)});
            b->set_angularVelocity(rng.Range(-90.0f, 90.0f));
            bodies.push_back(b);
        }
    }
    std::vector<GPBody*> bodies;
};

TEST_F(Golden, TwoHundredBodiesSixHundredTicks) {
    Build();
    // 4 walls and 196 units.
    ASSERT_EQ(world->bodyIndex.Count(), 200);
    Fnv hash;
    for (int tick = 0; tick < 600; ++tick) {
        Tick();
        // The hash also depends on the order in which the index visits the bodies, so a change of
        // that order fails the test even if the poses are equal.
        world->bodyIndex.ForEach([&](GPBody* b) {
            const LogicTransform& pose = b->logicPose();
            hash.Add(pose.position().x);
            hash.Add(pose.position().y);
            hash.Add(pose.position().z);
            hash.Add(pose.plainRotation());
        });
    }
    EXPECT_EQ(hash.h, 0x642b05f72f1b7a87ull) << std::hex << hash.h;
}

}  // namespace
