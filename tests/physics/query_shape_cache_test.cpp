#include "physics/query_shape_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "native/plugin/native_box2d.h"
#include "physics_fixture.h"

namespace {

using NativeBox2D::BodyType;
using physics_test::ColliderSpec;
using physics_test::PhysicsScene;

QueryShapeKey CircleKey(float r) {
    return QueryShapeKey{GPQueryShapeType::Circle, {r, 0.0f, 0.0f, 0.0f, 0.0f}};
}

NpShape* MakeCircle(float r) {
    return ::CreateCircleShape(r, NativeVec2{0.0f, 0.0f});
}

class QueryShapeCacheTest : public ::testing::Test {
protected:
    void SetUp() override { query_shape_cache::Clear(); }
    void TearDown() override { query_shape_cache::Clear(); }
};

TEST_F(QueryShapeCacheTest, ReusesAShapeOnlyForTheSameBits) {
    int made = 0;
    auto find = [&](const QueryShapeKey& key) {
        return query_shape_cache::Find(key, [&] {
            ++made;
            return MakeCircle(1.0f);
        });
    };
    NpShape* first = find(CircleKey(1.0f));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(find(CircleKey(1.0f)), first);
    EXPECT_EQ(made, 1);
    // -0 and +0 compare equal as floats but are other bits; another kind is another shape.
    QueryShapeKey negativeZero = CircleKey(1.0f);
    negativeZero.values[1] = -0.0f;
    EXPECT_NE(find(negativeZero), first);
    QueryShapeKey box = CircleKey(1.0f);
    box.type = GPQueryShapeType::Box;
    EXPECT_NE(find(box), first);
    EXPECT_EQ(made, 3);
    EXPECT_EQ(query_shape_cache::Count(), 3);
}

TEST_F(QueryShapeCacheTest, AShapeThatCannotBeMadeIsNotKept) {
    EXPECT_EQ(query_shape_cache::Find(CircleKey(-1.0f), [] { return MakeCircle(-1.0f); }), nullptr);
    EXPECT_EQ(query_shape_cache::Count(), 0);
}

TEST_F(QueryShapeCacheTest, WhenFullTheShapeUsedLongestAgoGoes) {
    std::vector<NpShape*> shapes;
    for (int i = 0; i < query_shape_cache::kCapacity; ++i) {
        const float r = 1.0f + static_cast<float>(i);
        shapes.push_back(query_shape_cache::Find(CircleKey(r), [&] { return MakeCircle(r); }));
    }
    EXPECT_EQ(query_shape_cache::Lookup(CircleKey(1.0f)), shapes[0]);  // used again: now the newest
    query_shape_cache::Find(CircleKey(100.0f), [] { return MakeCircle(100.0f); });
    EXPECT_EQ(query_shape_cache::Count(), query_shape_cache::kCapacity);
    EXPECT_EQ(query_shape_cache::Lookup(CircleKey(1.0f)), shapes[0]);
    EXPECT_EQ(query_shape_cache::Lookup(CircleKey(2.0f)), nullptr);  // the oldest went
}

// A query's callback that runs more area queries than the cache holds, each with a shape of its
// own, so the running query's shape is pushed out; the walk then goes on to the other posts with
// it. The plug-in keeps the shape until the query returns (the sanitizer build catches a use after
// free here).
class EvictDuringQuery : public PhysicsScene {
protected:
    static inline int s_reports = 0;
    static inline int s_innerQueries = 0;
    static bool FillCache(NpFixture*, int32_t) {
        if (++s_reports > 1) return true;
        float radius = 0.0f;
        GPQueryShape circle(GPQueryShapeType::Circle);
        circle.radius = std::make_shared<const std::function<float(IVariableTable*)>>(
            [&radius](IVariableTable*) { return radius; });
        for (int i = 0; i <= query_shape_cache::kCapacity; ++i) {
            radius = 10.0f + static_cast<float>(i);
            // Every post is within reach of every inner query.
            if (circle.Query({0, 0, 0}, 0.0f, -1, nullptr).size() == 3u) ++s_innerQueries;
        }
        return true;
    }
};

TEST_F(EvictDuringQuery, TheRunningQueryKeepsItsShape) {
    query_shape_cache::Clear();
    for (const float x : {-0.5f, 0.0f, 0.5f}) {
        GPBody* body = MakeBody("post " + std::to_string(x), BodyType::STATIC_BODY, {x, 0.0f, 0.0f});
        ColliderSpec spec;
        spec.radius = 0.25f;
        AddCollider(body, spec);
        Start(body);
    }
    NpShape* shape = query_shape_cache::Find(CircleKey(1.0f), [] { return MakeCircle(1.0f); });
    s_reports = 0;
    s_innerQueries = 0;
    EXPECT_TRUE(::QueryShape(world->worldPtr, shape, 0, NativeVec2{0.0f, 0.0f}, 0.0f, -1, FillCache));
    EXPECT_EQ(s_innerQueries, query_shape_cache::kCapacity + 1);
    // The posts after the first were tested against the evicted shape.
    EXPECT_EQ(s_reports, 3);
    EXPECT_EQ(query_shape_cache::Lookup(CircleKey(1.0f)), nullptr);
    EXPECT_EQ(query_shape_cache::Count(), query_shape_cache::kCapacity);
    query_shape_cache::Clear();
}

class CachedQuery : public PhysicsScene {};

TEST_F(CachedQuery, ANewValueQueriesTheNewShape) {
    for (const float z : {1.5f, 3.0f}) {
        GPBody* body = MakeBody("at " + std::to_string(z), BodyType::STATIC_BODY, {0.0f, 0.0f, z});
        ColliderSpec spec;
        spec.radius = 0.25f;
        AddCollider(body, spec);
        Start(body);
    }
    float radius = 1.0f;
    GPQueryShape circle(GPQueryShapeType::Circle);
    circle.radius = std::make_shared<const std::function<float(IVariableTable*)>>(
        [&radius](IVariableTable*) { return radius; });
    struct Case {
        float radius;
        size_t hits;
    };
    // Back to a radius seen before: the kept shape answers as a new one would.
    const Case cases[] = {{1.0f, 0u}, {2.0f, 1u}, {4.0f, 2u}, {2.0f, 1u}, {1.0f, 0u}};
    for (const Case& c : cases) {
        radius = c.radius;
        EXPECT_EQ(circle.Query({0, 0, 0}, 0.0f, -1, nullptr).size(), c.hits) << c.radius;
    }
}

}  // namespace
