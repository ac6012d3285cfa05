#include "physics/ground_height.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/scene.h"

namespace {

class Ground : public ::testing::Test {
protected:
    void SetUp() override {
        scene = &engine::SceneManager::CreateScene("GroundTest");
        engine::SceneManager::SetActiveScene(*scene);
    }
    void TearDown() override { engine::SceneManager::UnloadScene(*scene); }

    // A 4 x 2 grid of 1 x 1 cells centred on (ox, 0, oz), built from the areas given.
    GroundHeightManager* Grid(float ox, float oz, const std::function<void(engine::Node*)>& areas) {
        engine::Node* node = engine::Node::CreateIn(*scene, "Ground");
        node->SetActive(false);  // fields first, then creation
        node->transform().set_position({ox, 0.0f, oz});
        auto* m = node->AddComponent<GroundHeightManager>();
        m->areaSize = {4.0f, 2.0f};
        m->gridCountX = 4;
        m->gridCountY = 2;
        m->normalizedDirection = true;
        areas(node);
        node->SetActive(true);
        return m;
    }
    template <class T>
    static T* Area(engine::Node* parent, engine::Vector2 start, engine::Vector2 end) {
        engine::Node* n = engine::Node::Create("Area", parent);
        T* a = n->AddComponent<T>();
        a->start = start;
        a->end = end;
        return a;
    }
    engine::Scene* scene = nullptr;
};

TEST_F(Ground, NoProviderMeansGroundZero) {
    EXPECT_EQ(GroundHeight::GetGroundHeight(engine::Vector3(3.0f, 7.0f, -2.0f)), 0.0f);
    EXPECT_EQ(GroundHeight::GetGroundPosition({3.0f, 7.0f, -2.0f}).y, 0.0f);
}

TEST_F(Ground, GridCellsEdgesAndLaterAreasWinning) {
    Grid(10.0f, 0.0f, [](engine::Node* n) {
        Area<PlaneGroundHeightArea>(n, {0, 0}, {4, 2})->height = 1.0f;
        Area<PlaneGroundHeightArea>(n, {3, 1}, {2, 0})->height = 2.0f;  // corners in either order
    });
    struct Case {
        float x, z, height;
    };
    // Grid x runs 0..4 over world x 8..12, grid y 0..2 over world z -1..1.
    const Case cases[] = {
        {8.0f, -1.0f, 1.0f},      // near edge: inside
        {12.0f, 0.0f, -1000.0f},  // far edge: outside
        {10.5f, -0.5f, 2.0f},     // cell (2, 0): the later area
        {10.5f, 0.5f, 1.0f},      // cell (2, 1)
        {7.9f, 0.0f, -1000.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroundHeight::GetGroundHeight({c.x, 5.0f, c.z}), c.height) << c.x << "," << c.z;
    EXPECT_EQ(GroundHeight::GetGroundHeight({NAN, 0.0f, 0.0f}), -1000.0f);
}

TEST_F(Ground, CellWithoutAreaIsUndefined) {
    Grid(0.0f, 0.0f, [](engine::Node* n) { Area<PlaneGroundHeightArea>(n, {0, 0}, {1, 1})->height = 3.0f; });
    EXPECT_EQ(GroundHeight::GetGroundHeight({-1.5f, 0.0f, -0.5f}), 3.0f);
    EXPECT_EQ(GroundHeight::GetGroundHeight({1.5f, 0.0f, 0.5f}), -1000.0f);
}

TEST_F(Ground, AreasReachingPastTheGridCoverOnlyItsCells) {
    // Corners far outside the int range and NaN corners: saturated, clipped to the grid, no hang.
    Grid(0.0f, 0.0f, [](engine::Node* n) {
        Area<PlaneGroundHeightArea>(n, {-1e30f, -1e30f}, {1e30f, 1.0f})->height = 4.0f;
        // min and max of a NaN corner and 2 are both 2: an empty column range.
        Area<PlaneGroundHeightArea>(n, {NAN, 1.0f}, {2.0f, 2.0f})->height = 5.0f;
    });
    struct Case {
        float x, z, height;
    };
    const Case cases[] = {
        {-1.5f, -0.5f, 4.0f},
        {1.5f, -0.5f, 4.0f},
        {-1.5f, 0.5f, -1000.0f},
        {0.5f, 0.5f, -1000.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroundHeight::GetGroundHeight({c.x, 0.0f, c.z}), c.height) << c.x << "," << c.z;
}

TEST_F(Ground, CurveRampsFollowTheirDirection) {
    CurveGroundHeightArea* ramp = nullptr;
    Grid(0.0f, 0.0f, [&](engine::Node* n) {
        ramp = Area<CurveGroundHeightArea>(n, {0, 0}, {4, 2});
        ramp->heightRange = {1.0f, 3.0f};
    });
    // Direction 0 rises along the grid's x: x 0..4 is world x -2..2.
    EXPECT_NEAR(GroundHeight::GetGroundHeight({-2.0f, 0.0f, 0.9f}), 1.0f, 1e-5f);
    EXPECT_NEAR(GroundHeight::GetGroundHeight({0.0f, 0.0f, 0.9f}), 2.0f, 1e-5f);
    EXPECT_NEAR(GroundHeight::GetGroundHeight({0.0f, 0.0f, -0.5f}), 2.0f, 1e-5f);
    ramp->direction = 90.0f;  // rises along z instead
    EXPECT_NEAR(GroundHeight::GetGroundHeight({1.9f, 0.0f, -1.0f}), 1.0f, 1e-5f);
    EXPECT_NEAR(GroundHeight::GetGroundHeight({-1.9f, 0.0f, 0.0f}), 2.0f, 1e-5f);
}

TEST_F(Ground, FlatAreaAxisGivesNormalizedZero) {
    CurveGroundHeightArea* ramp = nullptr;
    Grid(0.0f, 0.0f, [&](engine::Node* n) {
        ramp = Area<CurveGroundHeightArea>(n, {0, 0}, {4, 2});
        ramp->heightRange = {1.0f, 3.0f};
    });
    ramp->end.x = 0.0f;  // start.x == end.x: normalized x is 0 everywhere
    EXPECT_NEAR(GroundHeight::GetGroundHeight({1.0f, 0.0f, 0.0f}), 1.0f, 1e-5f);
}

class MeshGround : public Ground {
protected:
    // Two triangles over the square (0,0)-(2,2) in mesh coordinates, sharing the diagonal, heights
    // rising with x; one bucket.
    MeshGroundHeight* Mesh(float ox, float oz) {
        engine::Node* node = engine::Node::CreateIn(*scene, "Mesh");
        node->SetActive(false);
        node->transform().set_position({ox, 0.0f, oz});
        auto* m = node->AddComponent<MeshGroundHeight>();
        m->coords = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
        m->heights = {0.0f, 2.0f, 2.0f, 0.0f};
        m->indecies = {0, 1, 2, 0, 2, 3};
        m->gridIndexSerialization = {MeshGroundHeight::IndexData{{0, 3}}};
        m->gridMin = {0.0f, 0.0f};
        m->gridSize = {2.0f, 2.0f};
        node->SetActive(true);
        return m;
    }
};

TEST_F(MeshGround, HeightsAreRelativeToTheProvidersPosition) {
    MeshGroundHeight* m = Mesh(10.0f, -5.0f);
    EXPECT_EQ(m->centerOffset, engine::Vector2(10.0f, -5.0f));
    EXPECT_NEAR(GroundHeight::GetGroundHeight({11.5f, 0.0f, -4.5f}), 1.5f, 1e-5f);
    EXPECT_NEAR(GroundHeight::GetGroundHeight({10.5f, 0.0f, -3.5f}), 0.5f, 1e-5f);
    EXPECT_EQ(GroundHeight::GetGroundHeight({9.0f, 0.0f, -4.0f}), -1000.0f);  // outside the rectangle
    EXPECT_EQ(GroundHeight::GetGroundHeight({1.0f, 0.0f, 1.0f}), -1000.0f);
}

TEST_F(MeshGround, SharedEdgeBelongsToTheFirstTriangleListed) {
    MeshGroundHeight* m = Mesh(0.0f, 0.0f);
    EXPECT_EQ(m->GetTriangle({1.0f, 0.0f, 1.0f}), 0);
    EXPECT_EQ(m->GetTriangle({0.5f, 0.0f, 1.5f}), 3);
    EXPECT_EQ(m->GetTriangle({5.0f, 0.0f, 1.0f}), -1);
    EXPECT_TRUE(MeshGroundHeight::PointInTriangle({1, 1}, {0, 0}, {2, 0}, {2, 2}));
    EXPECT_FALSE(MeshGroundHeight::PointInTriangle({1.5f, 0.5f}, {0, 0}, {2, 2}, {0, 2}));
}

TEST_F(MeshGround, EdgePointsBelongToTrianglesOfEitherWinding) {
    MeshGroundHeight* m = Mesh(0.0f, 0.0f);
    m->indecies = {0, 2, 1, 0, 3, 2};                  // the same two triangles, wound clockwise
    EXPECT_EQ(m->GetTriangle({1.0f, 0.0f, 1.0f}), 0);  // the shared diagonal
    EXPECT_EQ(m->GetTriangle({1.0f, 0.0f, 0.0f}), 0);  // an outer edge
    EXPECT_EQ(m->GetTriangle({0.0f, 0.0f, 1.0f}), 3);
    EXPECT_NEAR(GroundHeight::GetGroundHeight({1.0f, 0.0f, 1.0f}), 1.0f, 1e-5f);
    struct Case {
        engine::Vector2 p, a, b, c;
        bool inside;
    };
    const Case cases[] = {
        {{1, 0}, {0, 0}, {2, 0}, {2, 2}, true},        // edge, counter-clockwise
        {{1, 0}, {0, 0}, {2, 2}, {2, 0}, true},        // edge, clockwise
        {{2, 2}, {0, 0}, {2, 2}, {2, 0}, true},        // corner, clockwise
        {{3, 0}, {0, 0}, {2, 2}, {2, 0}, false},       // on the edge's line, past the corner
        {{1, -0.01f}, {0, 0}, {2, 2}, {2, 0}, false},  // just outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeshGroundHeight::PointInTriangle(c.p, c.a, c.b, c.c), c.inside)
            << c.p.x << "," << c.p.y << " in " << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y << " "
            << c.c.x << "," << c.c.y;
}

TEST_F(MeshGround, TriangleWithoutAreaNeverHoldsAPoint) {
    MeshGroundHeight* m = Mesh(0.0f, 0.0f);
    // A sliver along the diagonal listed first: without the area test the point on its line would
    // get the NaN of a division by zero.
    m->coords.push_back({0.0f, 0.0f});
    m->coords.push_back({1.0f, 1.0f});
    m->coords.push_back({2.0f, 2.0f});
    m->heights.insert(m->heights.end(), {7.0f, 7.0f, 7.0f});
    m->indecies.insert(m->indecies.end(), {4, 5, 6});
    m->gridIndex[0][0].insert(m->gridIndex[0][0].begin(), 6);
    EXPECT_EQ(m->GetTriangle({1.0f, 0.0f, 1.0f}), 0);
    EXPECT_NEAR(GroundHeight::GetGroundHeight({1.0f, 0.0f, 1.0f}), 1.0f, 1e-5f);
    EXPECT_EQ(m->GetHeightInTriangle(0, 1, 99, {1.0f, 1.0f}), -1000.0f);  // no such vertex
}

TEST_F(MeshGround, DestroyedProviderLeavesGroundZero) {
    MeshGroundHeight* m = Mesh(0.0f, 0.0f);
    EXPECT_NEAR(GroundHeight::GetGroundHeight({1.5f, 0.0f, 0.5f}), 1.5f, 1e-5f);
    engine::Object::DestroyImmediate(&m->node());
    EXPECT_EQ(GroundHeight::GetGroundHeight({1.5f, 0.0f, 0.5f}), 0.0f);
}

}  // namespace
