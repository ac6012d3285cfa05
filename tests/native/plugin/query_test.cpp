#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "native/plugin/native_box2d.h"

namespace {

std::vector<int32_t>* g_hits = nullptr;
std::vector<float>* g_fractions = nullptr;

bool Collect(NpFixture*, int32_t userData) {
    g_hits->push_back(userData);
    return true;
}

float CollectRay(NpFixture*, int32_t userData, NativeVec2, NativeVec2, float fraction) {
    g_hits->push_back(userData);
    g_fractions->push_back(fraction);
    return 1.0f;  // go on unclipped: report everything along the ray
}

ShapeDef Def(int32_t id, int32_t category = 1) {
    ShapeDef d{};
    d.density = 1.0f;
    d.categoryBits = category;
    d.maskBits = -1;
    d.userData = id;
    return d;
}

BodyDef At(uint8_t type, float x, float y) {
    BodyDef d{};
    d.type = type;
    d.position = {x, y};
    d.allowSleep = 1;
    d.awake = 1;
    d.active = 1;
    return d;
}

// A 180-degree sector as the game builds it: 9 arc points and the apex, 10 vertices.
std::vector<NativeVec2> Sector(float radius) {
    std::vector<NativeVec2> v;
    for (int i = 0; i <= 8; ++i) {
        const float a = -1.57079637f + 3.14159274f * static_cast<float>(i) / 8.0f;
        v.push_back({radius * CppCos(a), radius * CppSin(a)});
    }
    v.push_back({0.0f, 0.0f});
    return v;
}

class PluginQuery : public ::testing::Test {
protected:
    void SetUp() override {
        g_hits = &hits;
        g_fractions = &fractions;
        world = CreateWorld({0.0f, 0.0f});
        CreateContactFilter(world);
    }
    void TearDown() override { DestroyWorld(world); }
    void AddWall(int32_t id, float x, float y, int32_t category = 1) {
        NpBody* b = CreateBody(world, At(STATIC_BODY, x, y));
        AddBoxFixture(b, 0.5f, 0.5f, {0.0f, 0.0f}, 0.0f, Def(id, category));
    }

    NpWorld* world = nullptr;
    std::vector<int32_t> hits;
    std::vector<float> fractions;
};

TEST_F(PluginQuery, TenVertexSectorQueryFindsEachColliderOnce) {
    AddWall(1, 1.5f, 0.0f);         // ahead, inside
    AddWall(2, 0.8f, 1.3f);         // to the side, inside (half plane x >= 0 up to the radius)
    AddWall(3, -2.5f, 0.0f);        // behind
    AddWall(4, 1.0f, 0.0f, 0x100);  // filtered out by the mask
    const std::vector<NativeVec2> sector = Sector(2.0f);
    NpShape* shape = CreatePolygonShape(sector.data(), static_cast<int32_t>(sector.size()));
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(QueryShape(world, shape, 0, {0.0f, 0.0f}, 0.0f, 0xFF, Collect));
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, (std::vector<int32_t>{1, 2}));
    // Turned by a half turn the sector covers the wall behind instead.
    hits.clear();
    QueryShape(world, shape, 0, {0.0f, 0.0f}, 3.14159274f, 0xFF, Collect);
    EXPECT_EQ(hits, (std::vector<int32_t>{3}));
    ReleaseShape(shape);
}

TEST_F(PluginQuery, TenVertexPolygonFixtureActsAsOneFixture) {
    NpBody* fan = CreateBody(world, At(STATIC_BODY, 0.0f, 0.0f));
    const std::vector<NativeVec2> sector = Sector(2.0f);
    ASSERT_NE(AddPolygonFixture(fan, sector.data(), 10, Def(7)), nullptr);

    // A query box spanning both pieces reports the fixture once.
    NpShape* box = CreateBoxShape(0.5f, 3.0f, {1.0f, 0.0f}, 0.0f);
    QueryShape(world, box, 0, {0.0f, 0.0f}, 0.0f, -1, Collect);
    EXPECT_EQ(hits, (std::vector<int32_t>{7}));
    ReleaseShape(box);

    // A ray along the inner diagonal's side meets the outer edge only, once.
    hits.clear();
    RayCast(world, {5.0f, 0.1f}, {-5.0f, 0.1f}, CollectRay);
    ASSERT_EQ(hits, (std::vector<int32_t>{7}));
    EXPECT_NEAR(fractions[0], 0.3f, 5e-3f);  // enters near x = 2 (a chord of the arc) on the way from 5 to -5

    // A circle resting across the split line touches the fixture: one begin, one end.
    static std::vector<std::string> events;
    static std::vector<NpContact*> solved;
    events.clear();
    solved.clear();
    SetContactListener(
        world, [](NpContact*, NpFixture*, NpFixture*, int32_t, int32_t) { events.push_back("begin"); },
        [](NpContact*, NpFixture*, NpFixture*, int32_t, int32_t) { events.push_back("end"); },
        [](NpContact* c, int32_t, int32_t, const void*) { solved.push_back(c); },
        [](NpContact* c, int32_t, int32_t, const void*) { solved.push_back(c); });
    NpBody* ball = CreateBody(world, At(DYNAMIC_BODY, 1.0f, 0.0f));
    AddCircleFixture(ball, 0.4f, {0.0f, 0.0f}, Def(8));
    Step(world, 1.0f / 30.0f, 10, 50);
    EXPECT_EQ(std::count(events.begin(), events.end(), "begin"), 1);
    // The ball overlaps both pieces, yet pre- and post-solve see a single contact of the pair.
    ASSERT_FALSE(solved.empty());
    EXPECT_EQ(std::count(solved.begin(), solved.end(), solved[0]), static_cast<long>(solved.size()));
    SetPosition(ball, {10.0f, 0.0f});
    Step(world, 1.0f / 30.0f, 10, 50);
    EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 1);
}

TEST_F(PluginQuery, RayCastReportsHitsAlongTheSegment) {
    AddWall(1, 2.0f, 0.0f);
    AddWall(2, 4.0f, 0.0f);
    RayCast(world, {0.0f, 0.0f}, {10.0f, 0.0f}, CollectRay);
    ASSERT_EQ(hits.size(), 2u);
    const auto nearest = std::min_element(fractions.begin(), fractions.end()) - fractions.begin();
    EXPECT_EQ(hits[nearest], 1);
    EXPECT_NEAR(fractions[nearest], 0.15f, 1e-5f);
    hits.clear();
    RayCast(world, {1.0f, 1.0f}, {1.0f, 1.0f}, CollectRay);  // zero length: nothing, no assertion
    EXPECT_TRUE(hits.empty());
}

TEST_F(PluginQuery, CircleAndTurnedBoxQueries) {
    AddWall(1, 0.0f, 2.0f);
    NpShape* circle = CreateCircleShape(1.0f, {0.0f, 0.9f});
    QueryShape(world, circle, 0, {0.0f, 0.0f}, 0.0f, -1, Collect);
    EXPECT_EQ(hits, (std::vector<int32_t>{1}));
    ReleaseShape(circle);
    // A thin box along native x misses the wall; turned a quarter turn it reaches it.
    NpShape* box = CreateBoxShape(2.0f, 0.1f, {0.0f, 0.0f}, 0.0f);
    hits.clear();
    QueryShape(world, box, 0, {0.0f, 0.0f}, 0.0f, -1, Collect);
    EXPECT_TRUE(hits.empty());
    QueryShape(world, box, 0, {0.0f, 0.0f}, 1.57079637f, -1, Collect);
    EXPECT_EQ(hits, (std::vector<int32_t>{1}));
    ReleaseShape(box);
}

}  // namespace

namespace {

NpWorld* g_world = nullptr;
std::vector<NpBody*>* g_victims = nullptr;

// Destroys every body it is handed while Box2D walks its tree; the plug-in must hold that back.
bool DestroyFromQuery(NpFixture*, int32_t userData) {
    g_hits->push_back(userData);
    for (NpBody* b : *g_victims) DestroyBody(g_world, b);
    g_victims->clear();
    return true;
}

float DestroyFromRay(NpFixture*, int32_t userData, NativeVec2, NativeVec2, float) {
    g_hits->push_back(userData);
    for (NpBody* b : *g_victims) DestroyBody(g_world, b);
    g_victims->clear();
    return 1.0f;
}

TEST_F(PluginQuery, BodiesDestroyedFromQueryAndRayCallbacksGoWhenTheCallReturns) {
    g_world = world;
    std::vector<NpBody*> victims;
    g_victims = &victims;
    for (int round = 0; round < 4; ++round) {
        hits.clear();
        victims.clear();
        for (int i = 0; i < 4; ++i) {
            NpBody* b = CreateBody(world, At(STATIC_BODY, 2.0f + 2.0f * static_cast<float>(i), 0.0f));
            AddBoxFixture(b, 0.5f, 0.5f, {0.0f, 0.0f}, 0.0f, Def(i + 1));
            victims.push_back(b);
        }
        ASSERT_EQ(GetBodyCount(world), 4);
        if (round == 0) {
            NpShape* box = CreateBoxShape(10.0f, 1.0f, {0.0f, 0.0f}, 0.0f);
            QueryShape(world, box, 0, {0.0f, 0.0f}, 0.0f, -1, DestroyFromQuery);
            ReleaseShape(box);
        } else if (round == 1) {
            RayCast(world, {0.0f, 0.0f}, {12.0f, 0.0f}, DestroyFromRay);
        } else if (round == 2) {
            RayCastMasked(world, {0.0f, 0.0f}, {12.0f, 0.0f}, 1, DestroyFromRay);
        } else {
            // Nothing accepts a hit, so the any-hit walk offers every fixture.
            EXPECT_FALSE(RayCastAny(world, {0.0f, 0.0f}, {12.0f, 0.0f}, 1, DestroyFromRay));
        }
        // Every fixture was still reported once, and the bodies went after the walk.
        std::sort(hits.begin(), hits.end());
        EXPECT_EQ(hits, (std::vector<int32_t>{1, 2, 3, 4})) << round;
        EXPECT_EQ(GetBodyCount(world), 0) << round;
        EXPECT_FALSE(IsWorldLocked(world));
    }
}

}  // namespace

namespace {

// Regular polygons of radius 2 at the origin with one edge centred on native +y, so that the
// edge's distance from the centre is 2 cos(pi / n). Those of 9 and 10 vertices are made of two
// pieces that meet on a chord near native y = 0.
std::vector<NativeVec2> EdgeUp(int n) {
    std::vector<NativeVec2> v;
    const float step = 6.28318548f / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const float a = 1.57079637f - 0.5f * step + step * static_cast<float>(i);
        v.push_back({2.0f * CppCos(a), 2.0f * CppSin(a)});
    }
    return v;
}

struct Hit {
    int32_t id;
    NativeVec2 point, normal;
    float fraction;
};
std::vector<Hit>* g_rayHits = nullptr;

float RecordRay(NpFixture*, int32_t userData, NativeVec2 point, NativeVec2 normal, float fraction) {
    g_rayHits->push_back({userData, point, normal, fraction});
    return 1.0f;
}

struct Ray {
    const char* name;
    NativeVec2 from, to;
    bool hits;
    float normalY;  // of the edge met, which is horizontal
};

// Whatever the vertex count, a ray from inside meets nothing and one from outside meets the outer
// edge once, also when it crosses the line where the two pieces meet.
const Ray kRays[] = {
    {"FromInsideAcrossTheSplitDown", {0.0f, 0.5f}, {0.0f, -5.0f}, false, 0.0f},
    {"FromInsideAcrossTheSplitUp", {0.0f, -0.8f}, {0.0f, 5.0f}, false, 0.0f},
    {"FromInsideOutOfOnePiece", {0.1f, 0.5f}, {0.1f, 5.0f}, false, 0.0f},
    {"FromAboveThroughBothPieces", {0.0f, 5.0f}, {0.0f, -5.0f}, true, 1.0f},
    {"FromAboveEndingInside", {0.2f, 5.0f}, {0.2f, -0.5f}, true, 1.0f},
};

struct RayCase {
    int vertices;
    const Ray* ray;
};

std::vector<RayCase> AllRayCases() {
    std::vector<RayCase> cases;
    for (int n : {8, 9, 10})
        for (const Ray& r : kRays) cases.push_back({n, &r});
    return cases;
}

class PluginSplitRay : public ::testing::TestWithParam<RayCase> {
protected:
    void SetUp() override {
        world = CreateWorld({0.0f, 0.0f});
        g_rayHits = &rayHits;
        NpBody* b = CreateBody(world, At(STATIC_BODY, 0.0f, 0.0f));
        const std::vector<NativeVec2> v = EdgeUp(GetParam().vertices);
        fixture = AddPolygonFixture(b, v.data(), static_cast<int32_t>(v.size()), Def(7));
    }
    void TearDown() override { DestroyWorld(world); }

    NpWorld* world = nullptr;
    NpFixture* fixture = nullptr;
    std::vector<Hit> rayHits;
};

TEST_P(PluginSplitRay, MeetsOnlyTheOuterSurface) {
    const RayCase& c = GetParam();
    ASSERT_NE(fixture, nullptr);
    RayCast(world, c.ray->from, c.ray->to, RecordRay);
    if (!c.ray->hits) {
        EXPECT_TRUE(rayHits.empty()) << "fraction " << rayHits[0].fraction;
        return;
    }
    ASSERT_EQ(rayHits.size(), 1u);
    const Hit& h = rayHits[0];
    EXPECT_EQ(h.id, 7);
    const float edgeY = 2.0f * std::cos(3.14159265f / static_cast<float>(c.vertices)) * c.ray->normalY;
    const float fraction = (c.ray->from.y - edgeY) / (c.ray->from.y - c.ray->to.y);
    EXPECT_NEAR(h.fraction, fraction, 1e-5f);
    EXPECT_NEAR(h.point.x, c.ray->from.x, 1e-5f);
    EXPECT_NEAR(h.point.y, edgeY, 1e-5f);
    EXPECT_NEAR(h.normal.x, 0.0f, 1e-5f);
    EXPECT_NEAR(h.normal.y, c.ray->normalY, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Polygons, PluginSplitRay, ::testing::ValuesIn(AllRayCases()),
                         [](const ::testing::TestParamInfo<RayCase>& info) {
                             return std::to_string(info.param.vertices) + "Vertices_" + info.param.ray->name;
                         });

// Two split polygons along one ray: each is reported once, where the ray enters it.
TEST_F(PluginQuery, SplitPolygonsAlongARayAreReportedOnceEachAtTheirOuterEdge) {
    std::vector<Hit> rayHits;
    g_rayHits = &rayHits;
    const std::vector<NativeVec2> v = EdgeUp(10);
    for (int i = 0; i < 2; ++i) {
        NpBody* b = CreateBody(world, At(STATIC_BODY, 0.0f, 6.0f * static_cast<float>(i)));
        AddPolygonFixture(b, v.data(), 10, Def(10 + i));
    }
    RayCast(world, {0.0f, -5.0f}, {0.0f, 12.0f}, RecordRay);
    ASSERT_EQ(rayHits.size(), 2u);
    std::sort(rayHits.begin(), rayHits.end(),
              [](const Hit& a, const Hit& b) { return a.fraction < b.fraction; });
    const float apothem = 2.0f * std::cos(3.14159265f / 10.0f);
    EXPECT_EQ(rayHits[0].id, 10);
    EXPECT_NEAR(rayHits[0].point.y, -apothem, 1e-5f);
    EXPECT_EQ(rayHits[1].id, 11);
    EXPECT_NEAR(rayHits[1].point.y, 6.0f - apothem, 1e-5f);
    for (const Hit& h : rayHits) EXPECT_NEAR(h.normal.y, -1.0f, 1e-5f);

    // A split query shape over both split fixtures names each once.
    hits.clear();
    NpShape* shape = CreatePolygonShape(v.data(), 10);
    QueryShape(world, shape, 0, {0.0f, 3.0f}, 0.0f, -1, Collect);
    ReleaseShape(shape);
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, (std::vector<int32_t>{10, 11}));
}

}  // namespace

namespace {

NpShape* g_released = nullptr;

// The host may release the query's shape from the query's own callback; the walk goes on with it.
TEST_F(PluginQuery, ShapeReleasedFromItsOwnQueryCallbackLastsUntilTheQueryEnds) {
    for (int i = 0; i < 3; ++i) AddWall(i + 1, 2.0f * static_cast<float>(i), 0.0f);
    g_released = CreatePolygonShape(EdgeUp(10).data(), 10);  // two pieces: each one is tested
    ASSERT_NE(g_released, nullptr);
    EXPECT_TRUE(QueryShape(world, g_released, 0, {2.0f, 0.0f}, 0.0f, -1, [](NpFixture*, int32_t userData) {
        if (g_released != nullptr) ReleaseShape(g_released);
        g_released = nullptr;
        g_hits->push_back(userData);
        return true;
    }));
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, (std::vector<int32_t>{1, 2, 3}));
}

// The masked cast against the full cast filtered in its callback: the same fixtures, in the same
// order, at the same bits, whether the callback goes on, clips the ray or stops it.
bool* g_stopped = nullptr;

namespace masked {

std::vector<Hit>* g_seen = nullptr;
int32_t g_filter = -1;  // the full cast's callback ignores fixtures outside it
float (*g_answer)(float fraction) = nullptr;

int32_t CategoryOf(int32_t id) {
    return 1 << (id % 3);  // ids 0, 3, 6, ... are 1; 1, 4, ... are 2; 2, 5, ... are 4
}

float Record(NpFixture*, int32_t userData, NativeVec2 point, NativeVec2 normal, float fraction) {
    if ((CategoryOf(userData) & g_filter) == 0) return -1.0f;
    g_seen->push_back({userData, point, normal, fraction});
    return g_answer(fraction);
}

struct Answer {
    const char* name;
    float (*answer)(float fraction);
};
const Answer kAnswers[] = {
    {"goOn", [](float) { return 1.0f; }},
    {"clip", [](float fraction) { return fraction; }},
    {"stop", [](float) { return 0.0f; }},
};

bool SameBits(const Hit& a, const Hit& b) {
    return a.id == b.id && std::memcmp(&a.point, &b.point, sizeof a.point) == 0 &&
           std::memcmp(&a.normal, &b.normal, sizeof a.normal) == 0 &&
           std::memcmp(&a.fraction, &b.fraction, sizeof a.fraction) == 0;
}

// Circles, boxes, split polygons and a chain of all three categories along and across the rays,
// some overlapping, one moving body among the static ones.
void BuildMixedScene(NpWorld* world) {
    int32_t id = 0;
    const std::vector<NativeVec2> split = EdgeUp(10);
    for (int i = 0; i < 12; ++i) {
        const float x = -6.0f + static_cast<float>(i);
        const float y = 0.35f * static_cast<float>(i % 4) - 0.5f;
        NpBody* b = CreateBody(world, At(i == 5 ? DYNAMIC_BODY : STATIC_BODY, x, y));
        ASSERT_NE(AddCircleFixture(b, 0.4f, {0.0f, 0.0f}, Def(id, CategoryOf(id))), nullptr);
        ++id;
        ASSERT_NE(AddBoxFixture(b, 0.3f, 0.6f, {0.2f, 0.1f}, 0.3f, Def(id, CategoryOf(id))), nullptr);
        ++id;
        if (i % 4 == 1) {
            NpBody* p = CreateBody(world, At(STATIC_BODY, x, y + 2.0f));
            ASSERT_NE(AddPolygonFixture(p, split.data(), 10, Def(id, CategoryOf(id))), nullptr);
            ++id;
        }
    }
    const NativeVec2 chain[] = {{-7.0f, -3.0f}, {-2.0f, 3.0f}, {3.0f, -3.0f}, {7.0f, 3.0f}};
    NpBody* ground = CreateBody(world, At(STATIC_BODY, 0.0f, 0.0f));
    ASSERT_NE(AddChainFixture(ground, chain, 4, false, Def(id, CategoryOf(id))), nullptr);
    Step(world, 1.0f / 30.0f, 8, 3);
}

struct Segment {
    NativeVec2 from, to;
};
const Segment kSegments[] = {{{-8.0f, 0.0f}, {8.0f, 0.0f}},    {{8.0f, 0.3f}, {-8.0f, -0.2f}},
                             {{-1.0f, 6.0f}, {-1.0f, -6.0f}},  {{-7.0f, -4.0f}, {7.0f, 4.0f}},
                             {{-4.0f, 2.0f}, {-4.0f, 2.1f}},   {{0.0f, 0.0f}, {0.0f, 0.0f}},
                             {{-5.0f, -1.0f}, {-4.6f, -0.9f}}, {{20.0f, 20.0f}, {30.0f, 20.0f}}};

// The any-hit callback: ids the given divisor leaves whole are accepted (0), the others passed over.
int32_t g_acceptEvery = 1;
float AcceptSome(NpFixture*, int32_t userData, NativeVec2, NativeVec2, float) {
    return userData % g_acceptEvery == 0 ? 0.0f : -1.0f;
}

}  // namespace masked

TEST_F(PluginQuery, MaskedRayCastReportsWhatTheFullCastReportsInsideTheMask) {
    masked::BuildMixedScene(world);
    const auto& rays = masked::kSegments;
    std::vector<Hit> full, fast;
    size_t reported = 0;
    for (const masked::Answer& answer : masked::kAnswers)
        for (int32_t mask : {1, 2, 4, 3, 6, 5, 7, -1, 0, 8})
            for (const masked::Segment& ray : rays) {
                SCOPED_TRACE(std::string(answer.name) + " mask " + std::to_string(mask));
                masked::g_answer = answer.answer;
                full.clear();
                fast.clear();
                masked::g_seen = &full;
                masked::g_filter = mask;
                RayCast(world, ray.from, ray.to, masked::Record);
                masked::g_seen = &fast;
                masked::g_filter = -1;
                RayCastMasked(world, ray.from, ray.to, mask, masked::Record);
                ASSERT_EQ(fast.size(), full.size());
                for (size_t i = 0; i < full.size(); ++i) EXPECT_TRUE(masked::SameBits(fast[i], full[i])) << i;
                reported += full.size();
            }
    EXPECT_GT(reported, 100u);  // the rays meet the fixtures: the comparison is not of empty lists
}

// Whether any fixture of the mask that the callback accepts meets the segment: the answer a masked
// cast stopped by the same callback gives, for every mask and every kind of shape.
TEST_F(PluginQuery, AnyHitAnswersWhatTheMaskedCastStoppedByTheSameCallbackFinds) {
    masked::BuildMixedScene(world);
    int met = 0, missed = 0;
    for (int32_t every : {1, 2, 5})
        for (int32_t mask : {1, 2, 4, 3, 6, 5, 7, -1, 0, 8})
            for (const masked::Segment& ray : masked::kSegments) {
                SCOPED_TRACE("every " + std::to_string(every) + " mask " + std::to_string(mask));
                masked::g_acceptEvery = every;
                bool stopped = false;
                g_stopped = &stopped;
                RayCastMasked(world, ray.from, ray.to, mask,
                              [](NpFixture* f, int32_t id, NativeVec2 p, NativeVec2 n, float t) {
                                  const float answer = masked::AcceptSome(f, id, p, n, t);
                                  if (answer == 0.0f) *g_stopped = true;
                                  return answer;
                              });
                const bool any = RayCastAny(world, ray.from, ray.to, mask, masked::AcceptSome);
                EXPECT_EQ(any, stopped);
                ++(any ? met : missed);
            }
    EXPECT_GT(met, 20);  // both answers occur: the comparison is not of misses only
    EXPECT_GT(missed, 20);
}

float AcceptAll(NpFixture*, int32_t, NativeVec2, NativeVec2, float) {
    return 0.0f;
}

NpFixture* g_toDestroy = nullptr;

// Destroys the fixture it is told of (the change waits for the end of the cast) and looks on.
float DestroyWhatIsMet(NpFixture* fixture, int32_t, NativeVec2, NativeVec2, float) {
    if (fixture == g_toDestroy) DestroyShape(fixture);
    return -1.0f;
}

// The any-hit cast keeps a list of the world's fixtures: each change of them, made from outside or
// from its own callback, shows in the next answer (under the sanitizer, a fixture the list kept
// after its destruction is a read of freed memory).
TEST_F(PluginQuery, AnyHitFollowsTheWorldsFixturesAsTheyChange) {
    const NativeVec2 from{-5.0f, 0.0f}, to{5.0f, 0.0f};
    const auto any = [&] { return RayCastAny(world, from, to, 1, AcceptAll); };
    AddWall(1, 0.0f, 3.0f);  // beside the ray
    EXPECT_FALSE(any());

    NpBody* body = CreateBody(world, At(STATIC_BODY, 0.0f, 0.0f));
    NpFixture* box = AddBoxFixture(body, 0.5f, 0.5f, {0.0f, 0.0f}, 0.0f, Def(2));
    EXPECT_TRUE(any()) << "a fixture made on the ray";
    SetFilterData(box, 2, -1, 0);
    EXPECT_FALSE(any()) << "refiltered out of the mask";
    SetFilterData(box, 1, -1, 0);
    EXPECT_TRUE(any()) << "refiltered back";
    DestroyShape(box);
    EXPECT_FALSE(any()) << "its fixture destroyed";
    NpFixture* circle = AddCircleFixture(body, 0.5f, {1.0f, 0.0f}, Def(3));
    EXPECT_TRUE(any()) << "another fixture on the same body";

    g_toDestroy = circle;
    EXPECT_FALSE(RayCastAny(world, from, to, 1, DestroyWhatIsMet));
    EXPECT_FALSE(any()) << "destroyed from the callback of the cast before";

    AddCircleFixture(body, 0.5f, {-1.0f, 0.0f}, Def(4));
    EXPECT_TRUE(any());
    DestroyBody(world, body);
    EXPECT_FALSE(any()) << "its body destroyed";
    AddWall(5, 2.0f, 0.0f);
    EXPECT_TRUE(any()) << "a new body on the ray";
}

NpFixture* g_refilter = nullptr;
int32_t g_refilterTo = 0;

// At the first other fixture it meets, moves g_refilter to another category and looks on; accepts
// g_refilter.
float RefilterAtTheFirst(NpFixture* fixture, int32_t, NativeVec2, NativeVec2, float) {
    if (fixture == g_refilter) return 0.0f;
    if (g_refilterTo != 0) SetFilterData(g_refilter, g_refilterTo, -1, 0);
    g_refilterTo = 0;
    return -1.0f;
}

// A category changed by the callback applies to the fixtures the cast has not reached yet, as if
// each fixture's category were read when its turn comes.
TEST_F(PluginQuery, AnyHitReadsACategoryChangedByItsCallbackForTheFixturesAhead) {
    struct Case {
        int32_t from, to;
        bool met;
    };
    for (const Case& c : {Case{2, 1, true}, Case{1, 2, false}, Case{1, 1, true}}) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        NpBody* later = CreateBody(world, At(STATIC_BODY, 2.0f, 0.0f));
        NpFixture* target = AddBoxFixture(later, 0.5f, 0.5f, {0.0f, 0.0f}, 0.0f, Def(1, c.from));
        // Made after, so first in the world's order.
        NpBody* first = CreateBody(world, At(STATIC_BODY, -2.0f, 0.0f));
        AddBoxFixture(first, 0.5f, 0.5f, {0.0f, 0.0f}, 0.0f, Def(2, 1));
        EXPECT_TRUE(RayCastAny(world, {-5.0f, 0.0f}, {5.0f, 0.0f}, 1, AcceptAll));  // the mask's list made
        g_refilter = target;
        g_refilterTo = c.to;
        EXPECT_EQ(RayCastAny(world, {-5.0f, 0.0f}, {5.0f, 0.0f}, 1, RefilterAtTheFirst), c.met);
        DestroyBody(world, first);
        DestroyBody(world, later);
    }
}

}  // namespace

namespace nested {

NpFixture* g_first = nullptr;     // the fixture at which the outer callback acts
NpFixture* g_refilter = nullptr;  // moved to category 2 there, when set
std::vector<int32_t>* g_outer = nullptr;
std::vector<int32_t>* g_inner = nullptr;
bool g_innerAnswers[6] = {};
NpWorld* g_world = nullptr;

float Pass(NpFixture*, int32_t id, NativeVec2, NativeVec2, float) {
    g_inner->push_back(id);
    return -1.0f;
}

float AcceptAll(NpFixture*, int32_t, NativeVec2, NativeVec2, float) {
    return 0.0f;
}

// Passes over g_first after casting from inside its callback: with five other masks (more than the
// plug-in keeps lists for), then with its own mask after the category change, if any; accepts the rest.
float CastInside(NpFixture* fixture, int32_t id, NativeVec2, NativeVec2, float) {
    g_outer->push_back(id);
    if (fixture != g_first) return 0.0f;
    if (g_refilter != nullptr) SetFilterData(g_refilter, 2, -1, 0);
    const int32_t masks[] = {2, 4, 8, 16, 32};
    for (int m = 0; m < 5; ++m)
        g_innerAnswers[m] = RayCastAny(g_world, {-5.0f, 0.0f}, {5.0f, 0.0f}, masks[m], AcceptAll);
    g_innerAnswers[5] = RayCastAny(g_world, {-5.0f, 0.0f}, {5.0f, 0.0f}, 1, Pass);
    return -1.0f;
}

}  // namespace nested

// The any-hit cast keeps, per mask, the positions of the mask's fixtures; a cast from inside its
// callback neither remakes nor replaces the list the outer cast walks, and the outer cast reads the
// categories its callback changed for the fixtures ahead.
TEST_F(PluginQuery, AnyHitCastFromItsOwnCallbackKeepsTheOuterWalkSound) {
    struct Case {
        bool refilter;
        bool outerMet;
        std::vector<int32_t> outer, inner;
    };
    const Case cases[] = {{false, true, {1, 3}, {1, 3}}, {true, false, {1}, {1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refilter ? "refiltered" : "as made");
        // Bodies made later come first in the world's order: 1 (x -3, category 1), 2 (x -1, 2),
        // 3 (x 1, 1), 4 (x 3, 4).
        NpBody* bodies[4];
        NpFixture* fixtures[4];
        const float xs[] = {3.0f, 1.0f, -1.0f, -3.0f};
        const int32_t ids[] = {4, 3, 2, 1}, categories[] = {4, 1, 2, 1};
        for (int i = 0; i < 4; ++i) {
            bodies[i] = CreateBody(world, At(STATIC_BODY, xs[i], 0.0f));
            fixtures[i] =
                AddBoxFixture(bodies[i], 0.5f, 0.5f, {0.0f, 0.0f}, 0.0f, Def(ids[i], categories[i]));
        }
        // The lists of mask 1 and of four others made before the cast.
        for (int32_t mask : {1, 2, 4, 8, 64})
            RayCastAny(world, {-5.0f, 0.0f}, {5.0f, 0.0f}, mask, nested::AcceptAll);
        std::vector<int32_t> outer, inner;
        nested::g_world = world;
        nested::g_first = fixtures[3];
        nested::g_refilter = c.refilter ? fixtures[1] : nullptr;
        nested::g_outer = &outer;
        nested::g_inner = &inner;
        EXPECT_EQ(RayCastAny(world, {-5.0f, 0.0f}, {5.0f, 0.0f}, 1, nested::CastInside), c.outerMet);
        EXPECT_EQ(outer, c.outer);
        EXPECT_EQ(inner, c.inner);
        const bool expected[] = {true, true, false, false, false};  // masks 2, 4, 8, 16, 32
        for (int m = 0; m < 5; ++m) EXPECT_EQ(nested::g_innerAnswers[m], expected[m]) << m;
        // Afterwards every mask answers for the world as it is.
        EXPECT_EQ(RayCastAny(world, {-5.0f, 0.0f}, {5.0f, 0.0f}, 1, nested::AcceptAll), true);
        EXPECT_EQ(RayCastAny(world, {0.0f, 0.0f}, {5.0f, 0.0f}, 1, nested::AcceptAll), !c.refilter);
        EXPECT_EQ(RayCastAny(world, {0.0f, 0.0f}, {5.0f, 0.0f}, 2, nested::AcceptAll), c.refilter);
        for (NpBody* b : bodies) DestroyBody(world, b);
    }
}

namespace chained {

NpFixture* g_refilter = nullptr;
int g_calls = 0;

// Moves g_refilter to category 1 at the first hit and passes over it; accepts the second.
float RefilterThenAccept(NpFixture*, int32_t, NativeVec2, NativeVec2, float) {
    if (++g_calls == 1) {
        SetFilterData(g_refilter, 1, -1, 0);
        return -1.0f;
    }
    return 0.0f;
}

}  // namespace chained

// A category changed from the callback at one child of a chain leaves the chain's other children
// to be tested all the same.
TEST_F(PluginQuery, AnyHitFinishesAChainWhoseChildChangedACategory) {
    NpBody* ground = CreateBody(world, At(STATIC_BODY, 0.0f, 0.0f));
    // Three edges: down across the ray at x -2, a diagonal, down across it again at x 2.
    const NativeVec2 chain[] = {{-2.0f, 1.0f}, {-2.0f, -1.0f}, {2.0f, 1.0f}, {2.0f, -1.0f}};
    ASSERT_NE(AddChainFixture(ground, chain, 4, false, Def(1, 1)), nullptr);
    AddWall(2, 0.0f, 6.0f, 2);  // off the ray, outside the mask until the callback moves it
    NpBody* wall = CreateBody(world, At(STATIC_BODY, 0.0f, -6.0f));
    chained::g_refilter = AddBoxFixture(wall, 0.5f, 0.5f, {0.0f, 0.0f}, 0.0f, Def(3, 2));
    EXPECT_TRUE(RayCastAny(world, {-5.0f, 0.0f}, {5.0f, 0.0f}, 1, AcceptAll));  // the mask's list made
    EXPECT_TRUE(RayCastAny(world, {-5.0f, 0.0f}, {5.0f, 0.0f}, 1, chained::RefilterThenAccept));
    EXPECT_EQ(chained::g_calls, 2);
}
