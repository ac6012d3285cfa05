/*
 * Exercises shape queries and raycasts against colliders posted into a small scene. The sector
 * tests call the static geometry helpers directly. The other tests post static bodies with round
 * colliders, run a cast or query over them and compare the names that come back. A hit has to pass
 * three filters: the outline in the ground plane, the category mask and, where it is checked, the
 * height band. The last raycast test covers the static state that casts share, and the final test
 * covers the order in which a shape evaluates its fields.
 */
#include "physics/gp_query_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "physics_fixture.h"

namespace {

using NativeBox2D::BodyType;
using physics_test::ColliderSpec;
using physics_test::PhysicsScene;

TEST(GPQueryShapeSector, SegmentCounts) {
    struct Case {
        float width;
        int segments;
    };
    // The counts fit one segment per 22.5 degrees, rounded half to even and held within 1..8. So
    // 56.25 / 22.5 = 2.5 gives 2, 33.75 / 22.5 = 1.5 gives 2 as well, and 200 stops at 8.
    const Case cases[] = {{180, 8}, {90, 4}, {45, 2},  {56.25f, 2}, {33.75f, 2},
                          {5, 1},   {0, 1},  {200, 8}, {-30, 1}};
    for (const Case& c : cases) EXPECT_EQ(GPQueryShape::SectorSegments(c.width), c.segments) << c.width;
    EXPECT_EQ(GPQueryShape::BuildSector(1.0f, 0.0f, 180.0f, {0, 0}), 10);  // 9 arc points and the apex
    // The result is the number of points: 4 segments need 5 arc points, and the apex makes 6.
    EXPECT_EQ(GPQueryShape::BuildSector(1.0f, 0.0f, 90.0f, {0, 0}), 6);
    EXPECT_EQ(GPQueryShape::BuildSector(1.0f, 0.0f, 0.0f, {0, 0}), 0);  // no width: nothing to test
    EXPECT_EQ(GPQueryShape::BuildSector(1.0f, 0.0f, -10.0f, {0, 0}), 0);
    // A sector without radius or width has no points at all, although the segment count alone
    // would still be at least 1.
    EXPECT_EQ(GPQueryShape::BuildSector(0.0f, 0.0f, 90.0f, {0, 0}), 0);
}

TEST(GPQueryShapeSector, ApexSitsAtTheCentre) {
    const int n = GPQueryShape::BuildSector(1.0f, 0.0f, 90.0f, {0.0f, 2.0f});
    // The apex is the last point written, after the arc. The points lie in a static array, so they
    // have to be read before another sector is built.
    const NativeVec2 apex = GPQueryShape::s_sectorPoint[n - 1];
    EXPECT_FLOAT_EQ(apex.x, 2.0f);  // native (z, x)
    EXPECT_FLOAT_EQ(apex.y, 0.0f);
}

class Query : public PhysicsScene {
protected:
    // Posts a round static collider whose height band is centred heightCenter above the body. With
    // the defaults the band runs from at.y to at.y + 1. The collider is added before Start, so the
    // body starts with it in place.
    GPCollider* Post(const std::string& name, engine::Vector3 at, float height = 1.0f,
                     float heightCenter = 0.5f, int32_t category = 1) {
        GPBody* body = MakeBody(name, BodyType::STATIC_BODY, at);
        ColliderSpec spec;
        spec.radius = 0.25f;
        spec.height = height;
        spec.heightCenter = heightCenter;
        spec.category = category;
        GPCollider* c = AddCollider(body, spec);
        Start(body);
        return c;
    }
    // Sorts the names so that a test doesn't depend on the order in which the world reports
    // colliders. The strings are copies and stay valid after a later query.
    static std::vector<std::string> Names(const std::vector<GPCollider*>& list) {
        std::vector<std::string> out;
        for (GPCollider* c : list) out.push_back(c->nameRef);
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(Query, TenVertexSectorFindsWhatIsInFront) {
    Post("ahead", {0.0f, 0.0f, 1.5f});  // heading 0 faces +z
    // About 78 degrees off +z, so just inside the 90 degrees that a width of 180 leaves on each
    // side. Its circle covers z 0.05 to 0.55 and so stays out of the half turned to heading 180.
    Post("side", {1.4f, 0.0f, 0.3f});
    Post("behind", {0.0f, 0.0f, -1.5f});
    Post("far", {0.0f, 0.0f, 5.0f});
    GPQueryShape sector(GPQueryShapeType::Sector);
    sector.radius = GPConst(2.0f);
    sector.angleWidth = GPConst(180.0f);
    // The sector's middle direction is native +x, which is game +z.
    EXPECT_EQ(Names(sector.Query({0, 0, 0}, 0.0f, -1, nullptr)), (std::vector<std::string>{"ahead", "side"}));
    EXPECT_EQ(Names(sector.Query({0, 0, 0}, 180.0f, -1, nullptr)), (std::vector<std::string>{"behind"}));
    sector.angleWidth = GPConst(0.0f);
    EXPECT_TRUE(sector.Query({0, 0, 0}, 0.0f, -1, nullptr).empty());
}

TEST_F(Query, BandsAndMaskDecideMembership) {
    Post("low", {0.0f, -0.5f, 0.0f});      // band -0.5..0.5
    Post("touching", {0.5f, 2.0f, 0.0f});  // band 2..3 touches a query band 1..2
    Post("above", {-0.5f, 2.01f, 0.0f});
    // Its band 0..1 touches the first query band 1..2, so only the mask 0x1 keeps it out of that
    // result.
    Post("other kind", {0.0f, 0.0f, 0.5f}, 1.0f, 0.5f, 0x4);
    GPQueryShape circle(GPQueryShapeType::Circle);
    circle.radius = GPConst(2.0f);
    circle.heightCenter = GPConst(1.5f);
    circle.height = GPConst(1.0f);
    EXPECT_EQ(Names(circle.Query({0, 0, 0}, 0.0f, 0x1, nullptr)), (std::vector<std::string>{"touching"}));
    // The query band is now -0.25..0.75. It overlaps "low" and "other kind", and 0x5 admits both
    // categories, while "touching" starts at 2 and is too high.
    circle.heightCenter = GPConst(0.25f);
    EXPECT_EQ(Names(circle.Query({0, 0, 0}, 0.0f, 0x5, nullptr)),
              (std::vector<std::string>{"low", "other kind"}));
}

TEST_F(Query, TurnedBoxEqualsSwappedBox) {
    Post("x", {0.8f, 0.0f, 0.0f});
    Post("z", {0.0f, 0.0f, 0.8f});
    GPQueryShape turned(GPQueryShapeType::Box);
    turned.sizeX = GPConst(2.0f);
    turned.sizeY = GPConst(1.0f);
    // The sizes are full lengths, so the long side reaches 1 from the centre and the short side
    // 0.5. Turned by 90 degrees, the long side lies along z. The collider "x" begins at 0.8 - 0.25
    // = 0.55 and is missed by 0.05.
    turned.angle = GPConst(90.0f);
    GPQueryShape swapped(GPQueryShapeType::Box);
    swapped.sizeX = GPConst(1.0f);
    swapped.sizeY = GPConst(2.0f);
    const auto a = Names(turned.Query({0, 0, 0}, 0.0f, -1, nullptr));
    EXPECT_EQ(a, Names(swapped.Query({0, 0, 0}, 0.0f, -1, nullptr)));
    EXPECT_EQ(a, (std::vector<std::string>{"z"}));
}

TEST_F(Query, WithoutAWorldTheQueryIsEmptyAndLogged) {
    Post("p", {0, 0, 0});
    world->Destroy();
    std::vector<std::string> errors;
    const auto id = engine::Debug::AddListener([&](engine::LogType t, std::string_view m, std::string_view) {
        if (t == engine::LogType::Error) errors.emplace_back(m);
    });
    EXPECT_TRUE(GPQueryShape(GPQueryShapeType::Circle).Query({0, 0, 0}, 0.0f, -1, nullptr).empty());
    // The listener refers to the local errors list, so it has to go before that list does.
    engine::Debug::RemoveListener(id);
    EXPECT_EQ(errors, std::vector<std::string>{"Test Shape without world inited"});
}

// Adds nothing to Query; it gives the raycast tests a suite name of their own along with the same
// Post helper.
class Ray : public Query {};

TEST_F(Ray, HeightCheckAcceptsTheBandsEdges) {
    Post("wall", {2.0f, 0.0f, 0.0f});  // band 0..1
    struct Case {
        float y0, y1;
        bool checkHeight;
        bool hit;
    };
    // The ray meets the circle's surface at fraction 0.4375 (x = 1.75 on the way from 0 to 4).
    const Case cases[] = {
        {0.5f, 0.5f, true, true},        {1.5f, 1.5f, true, false},
        {1.5f, 1.5f, false, true},       {1.0f, 1.0f, true, true},  // exactly the band's top
        {-0.001f, -0.001f, true, false},
    };
    for (const Case& c : cases) {
        const auto& hits =
            GPRaycast::Raycast({0.0f, c.y0, 0.0f}, {4.0f, c.y1, 0.0f}, -1, nullptr, c.checkHeight);
        EXPECT_EQ(hits.size(), c.hit ? 1u : 0u) << c.y0;
        if (c.hit) {
            // The hits are also readable through the static list, which holds the result of the
            // latest cast.
            const GPRaycastHit& h = GPRaycast::raycastHits.at(0);
            EXPECT_NEAR(h.fraction, 0.4375f, 1e-3f);
            EXPECT_NEAR(h.point.x, 1.75f, 1e-3f);
            // The cast itself runs in the ground plane. The height of the point comes from the
            // ray, and the normal has no vertical part.
            EXPECT_FLOAT_EQ(h.point.y, c.y0);
            EXPECT_NEAR(h.normal.x, -1.0f, 1e-4f);
            EXPECT_EQ(h.normal.y, 0.0f);
        }
    }
}

TEST_F(Ray, MaskZeroLengthAndCallbackAnswers) {
    Post("near", {2.0f, 0.0f, 0.0f});
    Post("far", {4.0f, 0.0f, 0.0f});
    // A mask of 0 shares no bit with any category, so nothing can be hit.
    EXPECT_TRUE(GPRaycast::Raycast({0, 0.5f, 0}, {6, 0.5f, 0}, 0, nullptr, false).empty());
    // A vertical ray has no length in the ground plane. It has to be answered with an empty result
    // before it reaches Box2D, which asserts on a ray of zero length.
    EXPECT_TRUE(GPRaycast::Raycast({1, 0.0f, 1}, {1, 3.0f, 1}, -1, nullptr, false).empty());
    // Going on unclipped records both walls; the smaller fraction is the nearer one.
    const auto& both = GPRaycast::Raycast(
        {0, 0.5f, 0}, {6, 0.5f, 0}, -1,
        [](GPCollider*, engine::Vector2, engine::Vector2, float) { return 1.0f; }, false);
    ASSERT_EQ(both.size(), 2u);
    // Box2D reports fixtures in tree order and not by distance, so the nearest hit has to be
    // searched for.
    const auto nearest =
        std::min_element(GPRaycast::raycastHits.begin(), GPRaycast::raycastHits.end(),
                         [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
    EXPECT_EQ(nearest->collider->nameRef, "near");
    // Stopping at the first report leaves one hit.
    EXPECT_EQ(GPRaycast::Raycast(
                  {0, 0.5f, 0}, {6, 0.5f, 0}, -1,
                  [](GPCollider*, engine::Vector2, engine::Vector2, float) { return 0.0f; }, false)
                  .size(),
              1u);
}

TEST_F(Ray, CastFromInsideACallbackLeavesTheOuterCastIntact) {
    Post("near", {2.0f, 0.0f, 0.0f});
    Post("far", {4.0f, 0.0f, 0.0f});
    Post("side", {0.0f, 0.0f, 2.0f}, 1.0f, 0.5f, 2);
    std::vector<std::string> outerSeen;
    int innerHits = -1;
    // A large capture, so the callback lives outside std::function's small buffer: freeing it while
    // it runs is what the sanitizer build would catch.
    const std::string padding(64, 'x');
    GPRaycast::Raycast(
        {0, 0.5f, 0}, {6, 0.5f, 0}, 1,
        [&, padding](GPCollider* c, engine::Vector2, engine::Vector2, float) {
            // Only the first outer report starts the inner cast. The second report then shows that
            // the outer cast still has its own callback after the inner one has finished. The
            // masks keep the casts apart: 1 sees the two walls, 2 sees only "side".
            if (outerSeen.empty())
                innerHits =
                    static_cast<int>(GPRaycast::Raycast({0, 0.5f, 0}, {0, 0.5f, 6}, 2, nullptr, true).size());
            outerSeen.push_back(c->nameRef + padding.substr(64));  // reads the capture after the inner cast
            return 1.0f;
        },
        false);
    EXPECT_EQ(innerHits, 1);
    std::sort(outerSeen.begin(), outerSeen.end());
    EXPECT_EQ(outerSeen, (std::vector<std::string>{"far", "near"}));
    EXPECT_EQ(GPRaycast::s_callback, nullptr);
}

TEST_F(Query, ValuesAreReadInTheOrderTheShapeTakesThem) {
    struct Case {
        GPQueryShapeType type;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {GPQueryShapeType::Box, {"height", "heightCenter", "sizeY", "sizeX", "center", "angle"}},
        {GPQueryShapeType::Circle, {"height", "heightCenter", "radius", "center"}},
        {GPQueryShapeType::Sector, {"height", "heightCenter", "radius", "angle", "angleWidth", "center"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> reads;
        // Builds a field value that notes its own name whenever it is evaluated. Every field is
        // set for every shape and the whole list is compared, so a field read twice, or one the
        // shape has no use for, fails the test as well.
        auto f = [&reads](const char* name, float v) {
            return std::make_shared<const std::function<float(IVariableTable*)>>(
                [&reads, name, v](IVariableTable*) {
                    reads.emplace_back(name);
                    return v;
                });
        };
        GPQueryShape shape(c.type);
        shape.height = f("height", 1.0f);
        shape.heightCenter = f("heightCenter", 0.0f);
        shape.sizeX = f("sizeX", 1.0f);
        shape.sizeY = f("sizeY", 1.0f);
        shape.radius = f("radius", 1.0f);
        shape.angle = f("angle", 0.0f);
        shape.angleWidth = f("angleWidth", 90.0f);
        shape.center = std::make_shared<const std::function<engine::Vector2(IVariableTable*)>>(
            [&reads](IVariableTable*) {
                reads.emplace_back("center");
                return engine::Vector2(0.0f, 0.0f);
            });
        shape.Query({0, 0, 0}, 0.0f, -1, nullptr);
        EXPECT_EQ(reads, c.order) << static_cast<int>(c.type);
    }
}

}  // namespace
