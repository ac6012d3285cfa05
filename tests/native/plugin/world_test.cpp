/*
 * Runs the plug-in's physics world through its C functions and checks what its callbacks report
 * and when changes take effect. The PluginWorld fixture routes contacts and errors into a Trace
 * that the tests read after stepping. Changes asked for inside a callback are expected to wait
 * until the running call ends. The parameterised tests at the end ask for the world's release from
 * different kinds of callback and count callbacks that still arrive afterwards. The callbacks
 * reach their state through globals, which must be set before a world is stepped and cleared only
 * after it is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "native/plugin/native_box2d.h"
#include "native/plugin/support/plugin_script.h"

namespace {

// Callbacks are plain C function pointers, so they record into this one trace.
struct Trace {
    // Entries are texts such as "begin 1 2", "pre" and "end 2 1" in order of arrival. Tests count
    // them by their leading word.
    std::vector<std::string> events;
    std::vector<std::string> errors;
    bool throwOnBegin = false;
    bool disableInPreSolve = false;
    // This and addOnBegin are one-shot requests: OnBegin carries them out at the first contact and
    // sets them back to null, so a later contact does not repeat them.
    NpFixture* destroyOnBegin = nullptr;
    NpBody* addOnBegin = nullptr;
    // Keeps the fixture made inside the callback, so that the test can inspect it once Step has
    // returned.
    NpFixture* added = nullptr;
    NpWorld* world = nullptr;
    bool lockedInsideCallback = false;
};
// The handlers use this without a null check, so it has to point at a live Trace for as long as
// the world can call them.
Trace* g_trace = nullptr;

// The id travels as user data and comes back as the integer arguments of the callbacks. The
// default mask of -1 has all 32 bits set and so accepts any category.
ShapeDef Def(int32_t id, int32_t category = 1, int32_t mask = -1) {
    ShapeDef d{};
    d.density = 1.0f;
    d.categoryBits = category;
    d.maskBits = mask;
    d.userData = id;
    return d;
}

BodyDef DynamicAt(float x, float y) {
    BodyDef d{};
    d.type = DYNAMIC_BODY;
    d.position = {x, y};
    d.allowSleep = 1;
    d.awake = 1;
    d.active = 1;
    return d;
}

void OnBegin(NpContact* c, NpFixture*, NpFixture*, int32_t a, int32_t b) {
    g_trace->events.push_back("begin " + std::to_string(a) + " " + std::to_string(b));
    // Asked here because the world is locked only while a call such as Step is running; after the
    // return the answer would be different.
    g_trace->lockedInsideCallback = IsWorldLocked(g_trace->world);
    if (g_trace->destroyOnBegin) {
        DestroyShape(g_trace->destroyOnBegin);
        g_trace->destroyOnBegin = nullptr;
    }
    if (g_trace->addOnBegin) {
        g_trace->added = AddCircleFixture(g_trace->addOnBegin, 0.25f, {0.0f, 0.0f}, Def(99));
        g_trace->addOnBegin = nullptr;
    }
    (void)c;
    // Thrown last, so the event is already recorded and the requests above are done when the
    // exception leaves the handler.
    if (g_trace->throwOnBegin) throw std::runtime_error("handler failed");
}
void OnEnd(NpContact*, NpFixture*, NpFixture*, int32_t a, int32_t b) {
    g_trace->events.push_back("end " + std::to_string(a) + " " + std::to_string(b));
}
void OnPreSolve(NpContact* c, int32_t, int32_t, const void*) {
    g_trace->events.push_back("pre");
    // Box2D enables a contact again at its next update, so the disabling has to be repeated at
    // every pre-solve while the bodies overlap.
    if (g_trace->disableInPreSolve) Contact_SetEnabled(c, false);
}
void OnPostSolve(NpContact*, int32_t, int32_t, const void*) {
    g_trace->events.push_back("post");
}
void OnError(const char* message) {
    g_trace->errors.push_back(message);
}

int Count(const std::vector<std::string>& v, const std::string& what) {
    int n = 0;
    // rfind with position 0 can match only at the start, so "begin" counts "begin 1 2" and leaves
    // out "end 1 2".
    for (const auto& e : v) n += e.rfind(what, 0) == 0 ? 1 : 0;
    return n;
}

class PluginWorld : public ::testing::Test {
protected:
    // The trace and the error handler are in place before the world exists, so nothing it reports
    // is lost. Gravity is zero, so bodies move only through contacts or through a speed or
    // position a test gives them.
    void SetUp() override {
        g_trace = &trace;
        SetDebugLogError(OnError);
        world = CreateWorld({0.0f, 0.0f});
        trace.world = world;
        CreateContactListener(world);
        SetContactListener(world, OnBegin, OnEnd, OnPreSolve, OnPostSolve);
        CreateContactFilter(world);
    }
    // The world goes first, while g_trace is still set, so an end callback raised by its
    // destruction finds a valid trace.
    void TearDown() override {
        DestroyWorld(world);
        SetDebugLogError(nullptr);
        g_trace = nullptr;
    }
    void StepTimes(int n) {
        for (int i = 0; i < n; ++i) Step(world, 1.0f / 30.0f, 10, 50);
    }

    Trace trace;
    NpWorld* world = nullptr;
};

TEST_F(PluginWorld, ContactCallbacksArriveInsideStepWithColliderIds) {
    NpBody* a = CreateBody(world, DynamicAt(0.0f, 0.0f));
    // Half-extents of 0.5 at centres 0.9 apart overlap by 0.1, so the boxes touch from the first
    // step.
    NpBody* b = CreateBody(world, DynamicAt(0.9f, 0.0f));
    AddBoxFixture(a, 0.5f, 0.5f, {0.0f, 0.0f}, 0.0f, Def(1));
    AddBoxFixture(b, 0.5f, 0.5f, {0.0f, 0.0f}, 0.0f, Def(2));
    // Adding fixtures reports nothing by itself; contacts are found during a step.
    EXPECT_TRUE(trace.events.empty());
    StepTimes(1);
    ASSERT_EQ(Count(trace.events, "begin"), 1);
    // Either fixture may come first in a pair, so both orders are accepted.
    EXPECT_TRUE(trace.events[0] == "begin 1 2" || trace.events[0] == "begin 2 1");
    EXPECT_TRUE(trace.lockedInsideCallback);
    EXPECT_GE(Count(trace.events, "pre"), 1);
    EXPECT_GE(Count(trace.events, "post"), 1);
    // At a distance of 10 the bounding boxes no longer overlap, and the next step drops the
    // contact and reports its end.
    SetPosition(b, {10.0f, 0.0f});
    StepTimes(1);
    EXPECT_EQ(Count(trace.events, "end"), 1);
}

TEST_F(PluginWorld, DisabledContactGetsNoResponse) {
    trace.disableInPreSolve = true;
    NpBody* a = CreateBody(world, DynamicAt(0.0f, 0.0f));
    BodyDef moving = DynamicAt(3.0f, 0.0f);
    // Thirty steps of 1/30 s at -6 take the ball from x = 3 to x = -3, right across the resting
    // one. It moves 0.2 per step, so it cannot skip the overlap between x = 1 and x = -1.
    moving.linearVelocity = {-6.0f, 0.0f};
    NpBody* b = CreateBody(world, moving);
    AddCircleFixture(a, 0.5f, {0.0f, 0.0f}, Def(1));
    AddCircleFixture(b, 0.5f, {0.0f, 0.0f}, Def(2));
    StepTimes(30);
    EXPECT_EQ(Count(trace.events, "begin"), 1);
    // The mover passes through: its speed is untouched and the resting body stays put.
    EXPECT_FLOAT_EQ(GetLinearVelocity(b).x, -6.0f);
    EXPECT_FLOAT_EQ(GetPosition(a).x, 0.0f);
}

TEST_F(PluginWorld, FilterUsesAll32Bits) {
    struct Case {
        int32_t categoryA, maskA, categoryB, maskB;
        bool contact;
    };
    // A pair collides only if each category has a bit in the other's mask. In the first row
    // 0x1000000 & 0x03010342 is 0x1000000 and 0x10000 & -1 is 0x10000, so they touch. In the
    // second, 0x20000 & 0x03010342 is 0. In the third, 0x8000000 lies just above the highest bit
    // of 0x07FFFFFF. Cut to 16 bits, these categories would all be 0.
    const Case cases[] = {
        {0x10000, 0x03010342, 0x1000000, -1, true},   // team-2 actor in a team-1 actor's mask
        {0x10000, 0x03010342, 0x20000, -1, false},    // team-1 bullet: not in the mask
        {0x8000000, -1, 0x10000, 0x07FFFFFF, false},  // team-2 building outside the other's mask
        {0x1, -1, 0x1, -1, true},
    };
    for (const Case& c : cases) {
        // Destroying the previous pair leaves end events behind, so the trace is emptied before
        // the next case.
        trace.events.clear();
        NpBody* a = CreateBody(world, DynamicAt(0.0f, 0.0f));
        NpBody* b = CreateBody(world, DynamicAt(0.5f, 0.0f));
        AddCircleFixture(a, 0.5f, {0.0f, 0.0f}, Def(1, c.categoryA, c.maskA));
        AddCircleFixture(b, 0.5f, {0.0f, 0.0f}, Def(2, c.categoryB, c.maskB));
        StepTimes(1);
        EXPECT_EQ(Count(trace.events, "begin"), c.contact ? 1 : 0)
            << std::hex << c.categoryA << " " << c.categoryB;
        DestroyBody(world, a);
        DestroyBody(world, b);
        StepTimes(1);
    }
}

TEST_F(PluginWorld, ThrowingHandlerIsLoggedAndTheStepGoesOn) {
    trace.throwOnBegin = true;
    NpBody* a = CreateBody(world, DynamicAt(0.0f, 0.0f));
    NpBody* b = CreateBody(world, DynamicAt(0.5f, 0.0f));
    AddCircleFixture(a, 0.5f, {0.0f, 0.0f}, Def(1));
    AddCircleFixture(b, 0.5f, {0.0f, 0.0f}, Def(2));
    // The second step shows that the world still runs after the exception. The contact persists
    // through it, so begin is still counted once.
    StepTimes(2);
    EXPECT_EQ(Count(trace.events, "begin"), 1);
    ASSERT_FALSE(trace.errors.empty());
    EXPECT_NE(trace.errors[0].find("handler failed"), std::string::npos);
    // The lock must be released even though the handler left by an exception; otherwise later
    // changes would be held back.
    EXPECT_FALSE(IsWorldLocked(world));
}

TEST_F(PluginWorld, ChangesInsideTheStepAreAppliedWhenItEnds) {
    NpBody* a = CreateBody(world, DynamicAt(0.0f, 0.0f));
    NpBody* b = CreateBody(world, DynamicAt(0.5f, 0.0f));
    NpFixture* fa = AddCircleFixture(a, 0.5f, {0.0f, 0.0f}, Def(1));
    AddCircleFixture(b, 0.5f, {0.0f, 0.0f}, Def(2));
    // Both requests are carried out inside the begin callback: one removes a fixture of the very
    // contact being reported, the other adds a fixture to the other body.
    trace.destroyOnBegin = fa;
    trace.addOnBegin = b;
    StepTimes(1);
    EXPECT_TRUE(trace.errors.empty());
    // AddCircleFixture has to return a usable handle at once, even though the world is locked at
    // that moment.
    ASSERT_NE(trace.added, nullptr);
    EXPECT_EQ(GetFixtureUserData(trace.added), 99);
    // The destroyed fixture's contact ended when the queue ran, still inside Step.
    EXPECT_EQ(Count(trace.events, "end"), 1);
    StepTimes(1);
    // No new contact can begin: the first body has lost its only fixture, and fixtures 2 and 99
    // share one body, which does not collide with itself.
    EXPECT_EQ(Count(trace.events, "begin"), 1);
}

TEST_F(PluginWorld, BodyDestroyedInsideStepIsDestroyedAfterIt) {
    NpBody* a = CreateBody(world, DynamicAt(0.0f, 0.0f));
    NpBody* b = CreateBody(world, DynamicAt(0.5f, 0.0f));
    AddCircleFixture(a, 0.5f, {0.0f, 0.0f}, Def(1));
    AddCircleFixture(b, 0.5f, {0.0f, 0.0f}, Def(2));
    // Static because a lambda that captures locals cannot be converted to the plain function
    // pointer the listener takes.
    static NpBody* victim = nullptr;
    victim = b;
    SetContactListener(
        world,
        [](NpContact*, NpFixture*, NpFixture*, int32_t, int32_t) {
            // The body count is read right after the request and must still be 2, which proves
            // that the destruction was put off and not done under the running step.
            DestroyBody(g_trace->world, victim);
            g_trace->events.push_back(std::string("begin locked=") +
                                      (GetBodyCount(g_trace->world) == 2 ? "2" : "?"));
        },
        OnEnd, nullptr, nullptr);
    StepTimes(1);
    EXPECT_EQ(GetBodyCount(world), 1);
    EXPECT_EQ(Count(trace.events, "begin locked=2"), 1);
    EXPECT_EQ(Count(trace.events, "end"), 1);
}

TEST_F(PluginWorld, ManifoldOfAnEndingContactIsAllZero) {
    NpBody* a = CreateBody(world, DynamicAt(0.0f, 0.0f));
    NpBody* b = CreateBody(world, DynamicAt(0.9f, 0.0f));
    AddCircleFixture(a, 0.5f, {0.0f, 0.0f}, Def(1));
    AddCircleFixture(b, 0.5f, {0.0f, 0.0f}, Def(2));
    struct Seen {
        int32_t count = -1;
        // The sevens are values the call should never produce here, so a field that was not
        // written shows up in the checks.
        NativeVec2 normal{7.0f, 7.0f}, pointA{7.0f, 7.0f};
        float separation = 7.0f;
    };
    static Seen begin, end;
    // Statics outlive the test, so they are reset in case it is repeated in the same process.
    begin = end = Seen{};
    auto record = [](NpContact* c, Seen* s) {
        Contact_GetWorldManifold(c, &s->count, &s->normal, &s->pointA, nullptr, &s->separation, nullptr);
    };
    // The plus sign turns the captureless lambda into a function pointer. Keeping that pointer in
    // a static lets the listener lambdas use it without capturing.
    static void (*recordFn)(NpContact*, Seen*) = +record;
    SetContactListener(
        world, [](NpContact* c, NpFixture*, NpFixture*, int32_t, int32_t) { recordFn(c, &begin); },
        [](NpContact* c, NpFixture*, NpFixture*, int32_t, int32_t) { recordFn(c, &end); }, nullptr, nullptr);
    StepTimes(1);
    EXPECT_EQ(begin.count, 1);
    // The sign of the normal depends on which fixture comes first in the pair, so only its size is
    // compared.
    EXPECT_NEAR(std::fabs(begin.normal.x), 1.0f, 1e-5f);
    // Apart by less than Box2D's AABB margin: the contact ends in its own update, with no points.
    SetPosition(b, {1.05f, 0.0f});
    SetLinearVelocity(b, {0.0f, 0.0f});
    StepTimes(1);
    // No points: a defined, all-zero record rather than whatever was on the stack.
    EXPECT_EQ(end.count, 0);
    EXPECT_EQ(end.normal.x, 0.0f);
    EXPECT_EQ(end.normal.y, 0.0f);
    EXPECT_EQ(end.pointA.x, 0.0f);
    EXPECT_EQ(end.separation, 0.0f);
}

TEST_F(PluginWorld, InvalidGeometryIsRefusedWithAnError) {
    NpBody* body = CreateBody(world, DynamicAt(0.0f, 0.0f));
    const NativeVec2 collinear[] = {{0, 0}, {1, 0}, {2, 0}};
    NativeVec2 eleven[11];
    // The points lie on the unit circle at angles from 0 to 5 radians, less than a full turn. They
    // are distinct and convex, so only their number can be the reason for the refusal.
    for (int i = 0; i < 11; ++i) eleven[i] = {std::cos(i * 0.5f), std::sin(i * 0.5f)};
    const NativeVec2 twin[] = {{0, 0}, {0, 0}};
    EXPECT_EQ(AddPolygonFixture(body, collinear, 3, Def(1)), nullptr);
    EXPECT_EQ(AddPolygonFixture(body, eleven, 11, Def(1)), nullptr);
    EXPECT_EQ(AddPolygonFixture(body, nullptr, 4, Def(1)), nullptr);
    EXPECT_EQ(AddBoxFixture(body, 0.0f, 1.0f, {0, 0}, 0.0f, Def(1)), nullptr);
    EXPECT_EQ(AddCircleFixture(body, -1.0f, {0, 0}, Def(1)), nullptr);
    EXPECT_EQ(AddChainFixture(body, twin, 2, false, Def(1)), nullptr);
    // Only the first two points are used. They are distinct, so it is the closed loop of two
    // vertices that is refused.
    EXPECT_EQ(AddChainFixture(body, collinear, 2, true, Def(1)), nullptr);
    EXPECT_EQ(CreatePolygonShape(collinear, 3), nullptr);
    // One message for each of the eight refused calls above, so a refusal may be neither silent
    // nor reported twice.
    EXPECT_EQ(trace.errors.size(), 8u);
    // The points refused as a polygon for having no area are valid as an open chain.
    EXPECT_NE(AddChainFixture(body, collinear, 3, false, Def(1)), nullptr);
}

}  // namespace

namespace {

// Globals, since the drawing callbacks are plain function pointers and cannot capture a counter.
int g_lineVertices = 0;
int g_begins = 0;

TEST_F(PluginWorld, DebugDrawEmitsTheShapesThroughTheCallbacks) {
    NpBody* body = CreateBody(world, DynamicAt(0.0f, 0.0f));
    AddBoxFixture(body, 0.5f, 0.5f, {0.0f, 0.0f}, 0.0f, Def(1));
    g_lineVertices = 0;
    g_begins = 0;
    static int32_t mode = 0;
    // The begin callback stores the mode of the primitive that follows, and the vertex callback
    // reads it, so vertices of filled shapes do not enter the line count.
    InitDebugDraw(
        0x1, [](int32_t m) { mode = m, ++g_begins; }, [] {},
        [](float, float, float) {
            if (mode == NP_DRAW_LINES) ++g_lineVertices;
        },
        [](float, float, float, float) {}, nullptr);
    DrawDebugData(world);
    EXPECT_GT(g_begins, 0);
    EXPECT_EQ(g_lineVertices, 8);  // the box outline: four edges of two vertices
    // The drawing callbacks are registered without a world, so they would stay in force for later
    // tests if they were not taken out here.
    InitDebugDraw(0, nullptr, nullptr, nullptr, nullptr, nullptr);
    DrawDebugData(world);  // without callbacks nothing is drawn
    EXPECT_EQ(g_lineVertices, 8);
}

}  // namespace

namespace {

using plugin_test::BodyAt;
using plugin_test::Script;
using plugin_test::Shape;

// A row of three touching balls: A, B, C (colliders 1, 2, 3).
struct Row {
    Script script;
    NpWorld* world = nullptr;
    NpBody* body[3] = {};
    NpFixture* fixture[3] = {};
    // Set once DestroyWorld has accepted the request. From then on Live counts each callback that
    // still arrives, and the test expects none.
    bool requested = false;
    int callbacksAfter = 0;

    // Queues work of every kind, then asks for the world's release from inside a callback.
    void ReleaseWorld() {
        AddCircleFixture(body[0], 0.2f, {0.0f, 0.0f}, Shape(9));
        DestroyShape(fixture[2]);
        SetPosition(body[0], {3.0f, 3.0f});
        DestroyBody(world, body[1]);
        DestroyWorld(world);
        requested = true;
        // The world stays readable until the outermost call returns, but does nothing more.
        EXPECT_TRUE(IsWorldLocked(world));
        // Asking a second time before the first request has been carried out must do no harm.
        DestroyWorld(world);
        // A radius of 5 around the origin covers the row, so the query would find balls if the
        // world still answered. The probe does not belong to the world and is released separately.
        NpShape* probe = CreateCircleShape(5.0f, {0.0f, 0.0f});
        EXPECT_FALSE(
            QueryShape(world, probe, 0, {0.0f, 0.0f}, 0.0f, -1, [](NpFixture*, int32_t) { return true; }));
        ReleaseShape(probe);
    }
    // Every callback starts here: false once the release was asked for.
    bool Live() {
        if (requested) ++callbacksAfter;
        return !requested;
    }
};
// Query, ray and drawing callbacks reach the row through this pointer. The contact handlers need
// no global because Script stores them as std::function, which can capture the row.
Row* g_row = nullptr;

struct Place {
    const char* name;
    std::function<void(Row&)> drive;
};

// Each entry sets up one kind of callback to ask for the release and then makes the call that
// raises it. That call is the outermost one, and the world may go only when it returns.
const Place kPlaces[] = {
    {"BeginContactInStep",
     [](Row& r) {
         r.script.onBegin = [&r](NpContact*, NpFixture*, NpFixture*, int32_t, int32_t) {
             if (r.Live()) r.ReleaseWorld();
         };
         Step(r.world, 1.0f / 30.0f, 10, 50);
     }},
    {"ShouldCollideInPairSearch",
     [](Row& r) {
         r.script.onShouldCollide = [&r](NpFixture*, NpFixture*, int32_t, int32_t) {
             if (r.Live()) r.ReleaseWorld();
             return true;
         };
         Step(r.world, 1.0f / 30.0f, 10, 50);
     }},
    {"EndContactOfADirectDestruction",
     [](Row& r) {
         // This step forms the contacts before the end handler is set. The destruction below then
         // happens outside any step, so DestroyBody itself is the outermost call. The middle ball
         // touches both neighbours, and the end of its second contact must stay silent after the
         // release.
         Step(r.world, 1.0f / 30.0f, 10, 50);
         r.script.onEnd = [&r](NpContact*, NpFixture*, NpFixture*, int32_t, int32_t) {
             if (r.Live()) r.ReleaseWorld();
         };
         DestroyBody(r.world, r.body[1]);
     }},
    {"EndContactWhenTheStepEnds",
     [](Row& r) {
         r.script.onBegin = [&r](NpContact*, NpFixture*, NpFixture*, int32_t, int32_t) {
             // The destruction is queued, so the end callbacks come while Step is working off its
             // queue. The release is then requested from within that work. Both contacts of the
             // middle ball can ask for the same destruction.
             DestroyBody(r.world, r.body[1]);
         };
         r.script.onEnd = [&r](NpContact*, NpFixture*, NpFixture*, int32_t, int32_t) {
             if (r.Live()) r.ReleaseWorld();
         };
         Step(r.world, 1.0f / 30.0f, 10, 50);
     }},
    {"QueryCallback",
     [](Row& r) {
         NpShape* probe = CreateCircleShape(5.0f, {0.0f, 0.0f});
         QueryShape(r.world, probe, 0, {0.0f, 0.0f}, 0.0f, -1, [](NpFixture*, int32_t) {
             if (g_row->Live()) g_row->ReleaseWorld();
             return true;
         });
         ReleaseShape(probe);
     }},
    {"RayCallback",
     [](Row& r) {
         // The ray runs through the centres of all three balls. In Box2D's ray convention a result
         // of 1 keeps the full length, so the search would go on to further balls if the release
         // did not stop it.
         RayCast(r.world, {-5.0f, 0.0f}, {5.0f, 0.0f},
                 [](NpFixture*, int32_t, NativeVec2, NativeVec2, float) {
                     if (g_row->Live()) g_row->ReleaseWorld();
                     return 1.0f;
                 });
     }},
    {"MaskedRayCallback",
     [](Row& r) {
         RayCastMasked(r.world, {-5.0f, 0.0f}, {5.0f, 0.0f}, -1,
                       [](NpFixture*, int32_t, NativeVec2, NativeVec2, float) {
                           if (g_row->Live()) g_row->ReleaseWorld();
                           return 1.0f;
                       });
     }},
    {"AnyHitCallback",
     [](Row& r) {
         RayCastAny(r.world, {-5.0f, 0.0f}, {5.0f, 0.0f}, -1,
                    [](NpFixture*, int32_t, NativeVec2, NativeVec2, float) {
                        if (g_row->Live()) g_row->ReleaseWorld();
                        // In Box2D's convention -1 ignores the fixture and continues, so the first
                        // hit alone does not end the search.
                        return -1.0f;
                    });
     }},
    {"DebugDrawCallback",
     [](Row& r) {
         InitDebugDraw(
             0x1, [](int32_t) {}, [] {},
             [](float, float, float) {
                 if (g_row->Live()) g_row->ReleaseWorld();
             },
             [](float, float, float, float) {}, nullptr);
         DrawDebugData(r.world);
         InitDebugDraw(0, nullptr, nullptr, nullptr, nullptr, nullptr);
     }},
};

class PluginWorldRelease : public ::testing::TestWithParam<Place> {
protected:
    void SetUp() override {
        g_row = &row;
        row.world = CreateWorld({0.0f, 0.0f});
        row.script.Attach(row.world);
        for (int i = 0; i < 3; ++i) {
            // Centres at 0, 0.6 and 1.2 with radius 0.5 make neighbours overlap, while the outer
            // two are 1.2 apart and do not touch. That leaves exactly two contacts, both with the
            // middle ball.
            row.body[i] = CreateBody(row.world, BodyAt(DYNAMIC_BODY, 0.6f * static_cast<float>(i), 0.0f));
            row.fixture[i] = AddCircleFixture(row.body[i], 0.5f, {0.0f, 0.0f}, Shape(i + 1));
        }
    }
    void TearDown() override {
        // After a release the handle is no longer valid, so the world is destroyed here only if
        // the test never got as far as asking.
        if (!row.requested) DestroyWorld(row.world);
        row.script.Detach();
        g_row = nullptr;
    }

    Row row;
};

// Released from inside one of its callbacks, the world goes when the outermost call on it returns,
// with everything queued meanwhile, and raises no callback after the request.
TEST_P(PluginWorldRelease, FromInsideACallbackWaitsForTheOutermostCall) {
    GetParam().drive(row);
    // Shows that the intended callback was reached; without this check a place that raises no
    // callback would pass with a count of zero.
    EXPECT_TRUE(row.requested);
    EXPECT_EQ(row.callbacksAfter, 0);
    // The message is evaluated only on failure, when the list has at least one entry, so errors[0]
    // is not read from an empty list.
    EXPECT_TRUE(row.script.errors.empty()) << row.script.errors[0];
}

INSTANTIATE_TEST_SUITE_P(Places, PluginWorldRelease, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<Place>& info) {
                             return std::string(info.param.name);
                         });

TEST(PluginWorldPairSearch, ShouldCollideRunsWithTheWorldLocked) {
    Script script;
    NpWorld* world = CreateWorld({0.0f, 0.0f});
    script.Attach(world);
    NpBody* a = CreateBody(world, BodyAt(DYNAMIC_BODY, 0.0f, 0.0f));
    NpBody* b = CreateBody(world, BodyAt(DYNAMIC_BODY, 0.6f, 0.0f));
    AddCircleFixture(a, 0.5f, {0.0f, 0.0f}, Shape(1));
    AddCircleFixture(b, 0.5f, {0.0f, 0.0f}, Shape(2));
    std::vector<bool> locked;
    // New pairs are first filtered before Box2D locks the world for the step proper.
    script.onShouldCollide = [&](NpFixture*, NpFixture*, int32_t, int32_t) {
        locked.push_back(IsWorldLocked(world));
        // The filter is still deciding about this body's fixture, so the destruction has to wait
        // until Step ends. A repeated call for the same pair may ask for it again.
        DestroyBody(world, b);
        return true;
    };
    Step(world, 1.0f / 30.0f, 10, 50);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(locked.empty());
    for (bool l : locked) EXPECT_TRUE(l);
    EXPECT_EQ(GetBodyCount(world), 1);
    EXPECT_TRUE(script.errors.empty());
    // The world goes while the script and the locals its handler refers to still exist; only then
    // are the callbacks detached.
    DestroyWorld(world);
    script.Detach();
}

}  // namespace
