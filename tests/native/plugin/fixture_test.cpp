/*
 * Checks that fixtures stay consistent when callbacks change, destroy or extend things that are
 * already being destroyed, and that a reused fixture record carries nothing over. The contact
 * tests put lambdas into Script, which is attached right after the world is created; those lambdas
 * issue requests from inside a step or a destruction, and the test then inspects body counts,
 * recorded errors and query results. Query callbacks are plain function pointers, so what they
 * need travels through file-level pointers that must be set before QueryShape is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "native/plugin/native_box2d.h"
#include "native/plugin/support/plugin_script.h"

namespace {

using plugin_test::BodyAt;
using plugin_test::Script;
using plugin_test::Shape;

std::vector<int32_t>* g_found = nullptr;
// Writes through g_found, which must point at a live vector during the query. Returning true lets
// the query go on, so further fixtures are collected too.
bool CollectIds(NpFixture*, int32_t userData) {
    g_found->push_back(userData);
    return true;
}

// A regular polygon around the body's origin with a vertex on native +x.
std::vector<NativeVec2> Regular(int n, float radius) {
    std::vector<NativeVec2> v;
    for (int i = 0; i < n; ++i) {
        const float a = 6.28318548f * static_cast<float>(i) / static_cast<float>(n);
        v.push_back({radius * CppCos(a), radius * CppSin(a)});
    }
    return v;
}

constexpr int32_t kBallCategory = 2;  // the other side; a query with mask 1 sees only A's colliders

// SplitPolygon uses ten vertices, more than the eight a Box2D polygon holds by default, so one
// fixture is made of two pieces.
enum class Kind { Box, SplitPolygon };
// Direct destroys the fixture from the test body between steps; FromContact does it from the
// begin-contact callback, while the step is still running.
enum class Path { Direct, FromContact };

struct Env {
    NpWorld* world = nullptr;
    NpBody* a = nullptr;
    NpBody* b = nullptr;
    NpFixture* fa = nullptr;  // collider 1, the one destroyed
    NpFixture* fb = nullptr;  // collider 2, touching it
};

// What the end-contact callback raised by the destruction of fa asks for.
struct Request {
    const char* name;
    std::function<void(Env&)> run;
    // Two bodies exist at the start, so only the request that destroys A itself leaves one.
    int bodiesAfter;
    std::vector<int32_t> leftOnA;  // colliders of A that a query finds afterwards
};

const Request kRequests[] = {
    {"ChangeIt",
     [](Env& e) {
         // The fixture's destruction is already under way here, yet its pointer must still be
         // readable and later setters on it must do no harm.
         EXPECT_EQ(GetFixtureUserData(e.fa), 1);
         SetFilterData(e.fa, 4, -1, 0);
         Refilter(e.fa);
         SetSensor(e.fa, true);
         SetFriction(e.fa, 1.0f);
         SetRestitution(e.fa, 1.0f);
     },
     2,
     {}},
    {"DestroyItAgain", [](Env& e) { DestroyShape(e.fa); }, 2, {}},
    {"DestroyItsBody", [](Env& e) { DestroyBody(e.world, e.a); }, 1, {}},
    {"AddToItsBody",
     [](Env& e) {
         // Body A outlives its fixture, so an addition made during the destruction has to succeed
         // and be found later as 99.
         EXPECT_NE(AddCircleFixture(e.a, 0.1f, {0.0f, 0.0f}, Shape(99)), nullptr);
     },
     2,
     {99}},
    {"DestroyTheOther", [](Env& e) { DestroyShape(e.fb); }, 2, {}},
};

struct Case {
    Kind kind;
    Path path;
    const Request* request;
};

// Two kinds, two paths and five requests give 20 cases. Each case keeps a pointer into kRequests,
// which has static lifetime, so the pointers stay valid.
std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (Kind kind : {Kind::Box, Kind::SplitPolygon})
        for (Path path : {Path::Direct, Path::FromContact})
            for (const Request& r : kRequests) cases.push_back({kind, path, &r});
    return cases;
}

class PluginFixtureDestruction : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        e.world = CreateWorld({0.0f, 0.0f});
        script.Attach(e.world);
        e.a = CreateBody(e.world, BodyAt(STATIC_BODY, 0.0f, 0.0f));
        if (GetParam().kind == Kind::Box) {
            e.fa = AddBoxFixture(e.a, 0.5f, 0.5f, {0.0f, 0.0f}, 0.0f, Shape(1));
        } else {
            // Split along native x; the ball below lies across the split line.
            const std::vector<NativeVec2> v = Regular(10, 0.5f);
            e.fa = AddPolygonFixture(e.a, v.data(), 10, Shape(1));
        }
        // The ball covers x from 0.3 to 0.9 and A reaches 0.5, so they overlap from the start and
        // the first step begins the contact.
        e.b = CreateBody(e.world, BodyAt(DYNAMIC_BODY, 0.6f, 0.0f));
        e.fb = AddCircleFixture(e.b, 0.3f, {0.0f, 0.0f}, Shape(2, kBallCategory));
    }
    void TearDown() override {
        DestroyWorld(e.world);
        script.Detach();
    }
    void StepOnce() { Step(e.world, 1.0f / 30.0f, 10, 50); }

    Script script;
    Env e;
};

TEST_P(PluginFixtureDestruction, RequestsFromItsEndContactAreSafe) {
    const Case& c = GetParam();
    int begins = 0, ends = 0;
    script.onBegin = [&](NpContact*, NpFixture*, NpFixture*, int32_t, int32_t) {
        ++begins;
        if (c.path == Path::FromContact) DestroyShape(e.fa);
    };
    script.onEnd = [&](NpContact*, NpFixture*, NpFixture*, int32_t, int32_t) {
        // Only the first end runs the request. If the request raised a second end for the pair, it
        // would not recurse, but the count would reach 2 and fail the check below.
        if (ends++ == 0) c.request->run(e);
    };
    StepOnce();
    // Without this contact no end would be raised and the request would never run, so the test
    // stops here.
    ASSERT_EQ(begins, 1);
    if (c.path == Path::Direct) DestroyShape(e.fa);
    EXPECT_EQ(ends, 1);  // one end for the pair, also when the polygon is in two pieces
    EXPECT_EQ(GetBodyCount(e.world), c.request->bodiesAfter);
    EXPECT_TRUE(script.errors.empty());
    EXPECT_FALSE(IsWorldLocked(e.world));

    // Later events must neither repeat the request nor change the counts; the next step only moves
    // the world on after the changes.
    script.onBegin = nullptr;
    script.onEnd = nullptr;
    StepOnce();
    std::vector<int32_t> found;
    g_found = &found;
    NpShape* probe = CreateCircleShape(1.0f, {0.0f, 0.0f});
    // The probe also reaches the place where the ball starts, but the ball's category 2 shares no
    // bit with mask 1, so only A's colliders are listed.
    QueryShape(e.world, probe, 0, {0.0f, 0.0f}, 0.0f, 1, CollectIds);
    ReleaseShape(probe);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.request->leftOnA);
}

INSTANTIATE_TEST_SUITE_P(Requests, PluginFixtureDestruction, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores; one result is SplitPolygon_FromContact_AddToItsBody.
                             return std::string(info.param.kind == Kind::Box ? "Box_" : "SplitPolygon_") +
                                    (info.param.path == Path::Direct ? "Direct_" : "FromContact_") +
                                    info.param.request->name;
                         });

// Every way of adding a fixture, aimed at a body whose destruction is already requested.
struct Adder {
    const char* name;
    std::function<NpFixture*(NpBody*)> add;
};

const Adder kAdders[] = {
    {"Box",
     [](NpBody* b) {
         return AddBoxFixture(b, 0.2f, 0.2f, {0.0f, 0.0f}, 0.0f, Shape(99));
     }},
    {"Circle",
     [](NpBody* b) {
         return AddCircleFixture(b, 0.2f, {0.0f, 0.0f}, Shape(99));
     }},
    {"Polygon",
     [](NpBody* b) {
         // Nine vertices exceed a single Box2D polygon, so the refusal is also tried for a fixture
         // that needs two pieces.
         const std::vector<NativeVec2> v = Regular(9, 0.2f);
         return AddPolygonFixture(b, v.data(), 9, Shape(99));
     }},
    {"Chain",
     [](NpBody* b) {
         // Three points in an open chain make two edges.
         const NativeVec2 v[] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}};
         return AddChainFixture(b, v, 3, false, Shape(99));
     }},
};

class PluginFixtureOnDoomedBody : public ::testing::TestWithParam<Adder> {
protected:
    void SetUp() override {
        world = CreateWorld({0.0f, 0.0f});
        script.Attach(world);
        a = CreateBody(world, BodyAt(DYNAMIC_BODY, 0.0f, 0.0f));
        // Centres 0.6 apart with radii of 0.5 overlap by 0.4, so the first step raises the begin
        // callback that the step test depends on.
        b = CreateBody(world, BodyAt(DYNAMIC_BODY, 0.6f, 0.0f));
        AddCircleFixture(a, 0.5f, {0.0f, 0.0f}, Shape(1));
        AddCircleFixture(b, 0.5f, {0.0f, 0.0f}, Shape(2));
    }
    void TearDown() override {
        DestroyWorld(world);
        script.Detach();
    }

    Script script;
    NpWorld* world = nullptr;
    NpBody* a = nullptr;
    NpBody* b = nullptr;
};

// These carry the test's objects into the query callback, because a lambda that captures cannot
// become a function pointer.
NpWorld* g_world = nullptr;
NpBody* g_doomed = nullptr;
const Adder* g_adder = nullptr;
NpFixture* g_added = nullptr;

TEST_P(PluginFixtureOnDoomedBody, IsRefusedInsideTheStep) {
    // A non-null start value tells a refusal, which stores null, from a callback that never ran.
    NpFixture* added = reinterpret_cast<NpFixture*>(1);
    script.onBegin = [&](NpContact*, NpFixture*, NpFixture*, int32_t, int32_t) {
        // Inside a step the removal waits, so b still exists as a body marked for destruction when
        // the fixture is added.
        DestroyBody(world, b);
        added = GetParam().add(b);
    };
    Step(world, 1.0f / 30.0f, 10, 50);
    EXPECT_EQ(added, nullptr);
    // Stops the test if the list is empty, since errors[0] is read next.
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_NE(script.errors[0].find("being destroyed"), std::string::npos) << script.errors[0];
    EXPECT_EQ(GetBodyCount(world), 1);
}

TEST_P(PluginFixtureOnDoomedBody, IsRefusedInsideAQuery) {
    g_world = world;
    g_doomed = b;
    g_adder = &GetParam();
    g_added = reinterpret_cast<NpFixture*>(1);
    NpShape* probe = CreateCircleShape(0.1f, {0.0f, 0.0f});
    QueryShape(world, probe, 0, {0.0f, 0.0f}, 0.0f, -1, [](NpFixture*, int32_t) {
        DestroyBody(g_world, g_doomed);
        g_added = g_adder->add(g_doomed);
        // Returning false ends the query at the first fixture, so just one addition is tried and
        // one error recorded.
        return false;
    });
    ReleaseShape(probe);
    EXPECT_EQ(g_added, nullptr);
    EXPECT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(GetBodyCount(world), 1);
}

INSTANTIATE_TEST_SUITE_P(Adders, PluginFixtureOnDoomedBody, ::testing::ValuesIn(kAdders),
                         [](const ::testing::TestParamInfo<Adder>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

// Records of destroyed fixtures are kept and handed to new ones (bullets come and go every few
// ticks); a handed-out record must behave exactly like a new one.
TEST(PluginFixtureRecords, ARecycledRecordStartsAfresh) {
    NpWorld* world = CreateWorld({0.0f, 0.0f});
    NpBody* body = CreateBody(world, BodyAt(2, 0.0f, 0.0f));
    // The first user leaves behind id 7, category 2 and, below, the sensor flag. A leftover
    // category would hide the second fixture from the mask 1 query.
    NpFixture* first = AddCircleFixture(body, 0.5f, {0.0f, 0.0f}, Shape(7, kBallCategory));
    ASSERT_NE(first, nullptr);
    SetSensor(first, true);
    DestroyShape(first);
    Step(world, 1.0f / 30.0f, 8, 3);  // the world settles: the record is freed

    NpFixture* second = AddBoxFixture(body, 0.5f, 0.5f, {0.0f, 0.0f}, 0.0f, Shape(8));
    ASSERT_NE(second, nullptr);
    // Unless the address is the same, the checks that follow would exercise a new record and prove
    // nothing about reuse.
    EXPECT_EQ(second, first) << "the freed record is handed out again";
    EXPECT_EQ(GetFixtureUserData(second), 8);
    std::vector<int32_t> found;
    g_found = &found;
    NpShape* probe = CreateCircleShape(0.1f, {0.0f, 0.0f});
    QueryShape(world, probe, 0, {0.0f, 0.0f}, 0.0f, 1, &CollectIds);
    EXPECT_EQ(found, std::vector<int32_t>{8});
    SetFilterData(second, 4, -1, 0);  // a live record takes requests: it is not marked dead
    found.clear();
    QueryShape(world, probe, 0, {0.0f, 0.0f}, 0.0f, 1, &CollectIds);
    EXPECT_TRUE(found.empty()) << "its new category no longer matches the mask";
    found.clear();
    // Category 4 matches mask 4, which shows that the empty result before came from the filter and
    // not from a lost fixture.
    QueryShape(world, probe, 0, {0.0f, 0.0f}, 0.0f, 4, &CollectIds);
    EXPECT_EQ(found, std::vector<int32_t>{8});
    ReleaseShape(probe);
    // The vector is local to this test, so the pointer must not outlive it.
    g_found = nullptr;
    DestroyWorld(world);
}

}  // namespace
