#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "native/plugin/detail/plugin_state.h"
#include "native/plugin/native_box2d.h"
#include "native/plugin/support/plugin_script.h"

namespace {

using plugin_test::BodyAt;
using plugin_test::Script;
using plugin_test::Shape;

std::vector<int32_t>* g_found = nullptr;
bool CollectIds(NpFixture*, int32_t userData) {
    g_found->push_back(userData);
    return true;
}

// Two touching bodies: A (collider 1) stays, B (collider 2) is destroyed.
struct Pair {
    NpWorld* world = nullptr;
    NpBody* a = nullptr;
    NpBody* b = nullptr;
    NpFixture* fa = nullptr;
    NpFixture* fb = nullptr;
};

// Where DestroyBody(B) is called: outside the step (its end-contact callbacks run inside the call),
// or from B's own begin-contact callback (queued, carried out when the step ends).
enum class Path { Direct, FromOwnContact };

// What the end-contact callback raised by B's destruction asks for.
struct Request {
    const char* name;
    std::function<void(Pair&)> run;
    int bodiesAfter;
    int errors;
};

const Request kRequests[] = {
    {"SetPosition",
     [](Pair& p) {
         SetPosition(p.b, {5.0f, 5.0f});
     },
     1, 0},
    {"SetAngle", [](Pair& p) { SetAngle(p.b, 1.0f); }, 1, 0},
    {"SetTransform",
     [](Pair& p) {
         SetTransform(p.b, {5.0f, 5.0f}, 1.0f);
     },
     1, 0},
    {"DestroyBodyAgain", [](Pair& p) { DestroyBody(p.world, p.b); }, 1, 0},
    {"DestroyOwnFixture", [](Pair& p) { DestroyShape(p.fb); }, 1, 0},
    {"ChangeOwnFixture",
     [](Pair& p) {
         SetFilterData(p.fb, 2, -1, 0);
         Refilter(p.fb);
         SetSensor(p.fb, true);
         SetFriction(p.fb, 1.0f);
         SetRestitution(p.fb, 1.0f);
         EXPECT_EQ(GetFixtureUserData(p.fb), 2);
     },
     1, 0},
    {"AddFixtureToIt",
     [](Pair& p) {
         EXPECT_EQ(AddCircleFixture(p.b, 0.25f, {0.0f, 0.0f}, Shape(99)), nullptr);
     },
     1, 1},
    {"DestroyOtherBody", [](Pair& p) { DestroyBody(p.world, p.a); }, 0, 0},
    {"DestroyOtherFixture", [](Pair& p) { DestroyShape(p.fa); }, 1, 0},
};

struct Case {
    Path path;
    const Request* request;
};

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (Path path : {Path::Direct, Path::FromOwnContact})
        for (const Request& r : kRequests) cases.push_back({path, &r});
    return cases;
}

class PluginBodyDestruction : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        p.world = CreateWorld({0.0f, 0.0f});
        script.Attach(p.world);
        p.a = CreateBody(p.world, BodyAt(DYNAMIC_BODY, 0.0f, 0.0f));
        p.b = CreateBody(p.world, BodyAt(DYNAMIC_BODY, 0.6f, 0.0f));
        p.fa = AddCircleFixture(p.a, 0.5f, {0.0f, 0.0f}, Shape(1));
        p.fb = AddCircleFixture(p.b, 0.5f, {0.0f, 0.0f}, Shape(2));
    }
    void TearDown() override {
        DestroyWorld(p.world);
        script.Detach();
    }
    void StepOnce() { Step(p.world, 1.0f / 30.0f, 10, 50); }

    Script script;
    Pair p;
};

TEST_P(PluginBodyDestruction, RequestsFromItsEndContactAreSafe) {
    const Case& c = GetParam();
    int ends = 0;
    script.onEnd = [&](NpContact*, NpFixture*, NpFixture*, int32_t, int32_t) {
        if (ends++ == 0) c.request->run(p);
    };
    if (c.path == Path::Direct) {
        StepOnce();
        ASSERT_EQ(GetBodyCount(p.world), 2);
        DestroyBody(p.world, p.b);
    } else {
        script.onBegin = [&](NpContact*, NpFixture*, NpFixture*, int32_t, int32_t) {
            DestroyBody(p.world, p.b);
        };
        StepOnce();
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(GetBodyCount(p.world), c.request->bodiesAfter);
    EXPECT_EQ(static_cast<int>(script.errors.size()), c.request->errors);
    EXPECT_FALSE(IsWorldLocked(p.world));

    // Nothing of B is left in the world, and the world goes on.
    script.onBegin = nullptr;
    for (int i = 0; i < 3; ++i) StepOnce();
    std::vector<int32_t> found;
    g_found = &found;
    NpShape* probe = CreateCircleShape(3.0f, {0.0f, 0.0f});
    QueryShape(p.world, probe, 0, {0.0f, 0.0f}, 0.0f, -1, CollectIds);
    ReleaseShape(probe);
    for (int32_t id : found) EXPECT_EQ(id, 1);
}

INSTANTIATE_TEST_SUITE_P(Requests, PluginBodyDestruction, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.path == Path::Direct ? "Direct_"
                                                                                : "FromOwnContact_") +
                                    info.param.request->name;
                         });

class PluginBody : public ::testing::Test {
protected:
    void SetUp() override {
        world = CreateWorld({0.0f, 0.0f});
        script.Attach(world);
    }
    void TearDown() override {
        DestroyWorld(world);
        script.Detach();
    }

    Script script;
    NpWorld* world = nullptr;
};

// A fixture added before the destruction request in the same step goes with the body.
TEST_F(PluginBody, FixtureAddedBeforeTheDestructionGoesWithTheBody) {
    NpBody* a = CreateBody(world, BodyAt(DYNAMIC_BODY, 0.0f, 0.0f));
    NpBody* b = CreateBody(world, BodyAt(DYNAMIC_BODY, 0.6f, 0.0f));
    AddCircleFixture(a, 0.5f, {0.0f, 0.0f}, Shape(1));
    AddCircleFixture(b, 0.5f, {0.0f, 0.0f}, Shape(2));
    NpFixture* added = nullptr;
    script.onBegin = [&](NpContact*, NpFixture*, NpFixture*, int32_t, int32_t) {
        if (added != nullptr) return;
        added = AddBoxFixture(b, 0.2f, 0.2f, {0.0f, 0.0f}, 0.0f, Shape(3));
        DestroyBody(world, b);
    };
    Step(world, 1.0f / 30.0f, 10, 50);
    EXPECT_NE(added, nullptr);
    EXPECT_EQ(GetBodyCount(world), 1);
    EXPECT_TRUE(script.errors.empty());
}

// Box2D re-places a body's fixtures on every transform set, which drops the room the last step
// left them to move into (the swept box) and makes the next step search for pairs again. An awake
// body given the angle it already has keeps its boxes; any other angle is set.
TEST_F(PluginBody, SettingTheAngleItAlreadyHasLeavesAnAwakeBodyAsItIs) {
    NpBody* body = CreateBody(world, BodyAt(DYNAMIC_BODY, 0.0f, 0.0f));
    NpFixture* fixture = AddCircleFixture(body, 0.5f, {0.0f, 0.0f}, Shape(1));
    SetLinearVelocity(body, {6.0f, 0.0f});
    Step(world, 1.0f / 30.0f, 10, 50);
    const b2Fixture* piece = fixture->pieces[0];
    const b2AABB swept = piece->GetAABB(0);
    const float angle = GetAngle(body);

    SetAngle(body, angle);
    EXPECT_EQ(piece->GetAABB(0).lowerBound.x, swept.lowerBound.x) << "the swept box is kept";
    EXPECT_EQ(piece->GetAABB(0).upperBound.x, swept.upperBound.x);

    SetAngle(body, angle + 0.5f);
    EXPECT_EQ(GetAngle(body), angle + 0.5f);
    EXPECT_GT(piece->GetAABB(0).lowerBound.x, swept.lowerBound.x) << "re-placed where the body is";
}

}  // namespace
