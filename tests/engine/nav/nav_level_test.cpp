/*
 * Checks how a level's floors and obstacles are read from JSON text, and which mistakes are
 * refused. ParseNavLevelText brings the authored forms down to a few: floors become vertices with
 * triangles, while box and polygon obstacles become a footprint with a bottom and a top. A mistake
 * is thrown as a DataError that carries the file name and a path into the data, whereas an unknown
 * field is just a warning. ValidateNavLevel checks levels built in code, and its paths name struct
 * fields such as footprint instead of the JSON keys.
 */
#include "engine/nav/nav_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/log_capture.h"
#include "engine/data_error.h"

namespace {

using engine::DataError;
using engine::NavLevelData;
using engine::NavStaticObstacle;
using engine::ParseNavLevelText;
using engine::Vector2;
using engine::Vector3;

TEST(NavLevel, ReadsEveryFloorAndObstacleForm) {
    // One floor and one obstacle for each authored form. The forms differ between the two lists: a
    // floor box has a flat size of x and z, an obstacle box adds its height in the middle. A floor
    // polygon has points in space, an obstacle polygon has pairs of x and z with a separate bottom
    // and top.
    const NavLevelData level = ParseNavLevelText(R"({"format": 1,
        "floors": [
          {"name": "Ground", "box": {"center": [0, 0, 0], "size": [4, 2]}},
          {"polygon": [[10, 1, 0], [12, 1, 0], [12, 1.5, 2], [10, 1.5, 2]]},
          {"vertices": [[20, 0, 0], [21, 0, 0], [20, 0, 1]], "triangles": [[0, 1, 2]]}],
        "obstacles": [
          {"name": "Wall", "box": {"center": [0, 1.5, 0], "size": [2, 3, 1], "yaw": 90}},
          {"polygon": [[0, 0], [1, 0], [0, 1]], "bottom": -1, "top": 2},
          {"cylinder": {"center": [5, 1, 5], "radius": 0.5, "height": 2}}]})",
                                                 "Nav/Forms");
    EXPECT_EQ(level.name, "Nav/Forms");
    ASSERT_EQ(level.floors.size(), 3u);
    EXPECT_EQ(level.floors[0].name, "Ground");
    ASSERT_EQ(level.floors[0].vertices.size(), 4u);
    // A size of [4, 2] around the origin spans x from -2 to 2 and z from -1 to 1. Corner 0 holds
    // both minimums and corner 2 both maximums.
    EXPECT_EQ(level.floors[0].vertices[0], Vector3(-2, 0, -1));
    EXPECT_EQ(level.floors[0].vertices[2], Vector3(2, 0, 1));
    EXPECT_EQ(level.floors[0].triangles.size(), 2u);
    EXPECT_EQ(level.floors[1].vertices.size(), 4u);
    EXPECT_EQ(level.floors[1].triangles.size(), 2u);  // a fan
    EXPECT_EQ(level.floors[2].triangles[0], (std::array<int, 3>{0, 1, 2}));

    ASSERT_EQ(level.obstacles.size(), 3u);
    const NavStaticObstacle& wall = level.obstacles[0];
    EXPECT_EQ(wall.shape, NavStaticObstacle::Shape::Polygon);
    // The centre of a box is also the middle of its height: y 1.5 with height 3 gives 0 to 3.
    EXPECT_FLOAT_EQ(wall.bottom, 0.0f);
    EXPECT_FLOAT_EQ(wall.top, 3.0f);
    // Turned a quarter, the 2 m side lies along z: local +x points to world -z.
    ASSERT_EQ(wall.footprint.size(), 4u);
    // Measuring the extent leaves the order of the turned corners open. The start values lie far
    // outside the wall, so the first point replaces all four.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const Vector2& p : wall.footprint) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.y), maxZ = std::max(maxZ, p.y);
    }
    EXPECT_NEAR(maxX - minX, 1.0f, 1e-5f);
    EXPECT_NEAR(maxZ - minZ, 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(level.obstacles[1].top, 2.0f);
    const NavStaticObstacle& pillar = level.obstacles[2];
    EXPECT_EQ(pillar.shape, NavStaticObstacle::Shape::Cylinder);
    // The flat centre keeps x and z. The height works as for a box: y 1 with height 2 runs from 0
    // to 2.
    EXPECT_EQ(pillar.center, Vector2(5, 5));
    EXPECT_FLOAT_EQ(pillar.bottom, 0.0f);
    EXPECT_FLOAT_EQ(pillar.top, 2.0f);
}

TEST(NavLevel, UnknownFieldsAreWarningsWithTheirPath) {
    // Has to exist before the parse to catch its warnings.
    testsupport::LogCapture log;
    const NavLevelData level = ParseNavLevelText(
        R"({"format": 1, "flors": [], "floors": [{"box": {"center": [0, 0, 0], "size": [4, 4], "yaww": 3}}]})",
        "Nav/Typos");
    EXPECT_EQ(level.floors.size(), 1u);
    const auto warnings = log.Warnings();
    ASSERT_EQ(warnings.size(), 2u);
    // Checking by position also fixes the order: the top-level field comes first, then the one
    // inside the box.
    EXPECT_EQ(warnings[0], "Nav/Typos: /flors: unknown field 'flors'");
    EXPECT_EQ(warnings[1], "Nav/Typos: /floors/0/box/yaww: unknown field 'yaww'");
}

// One text that must be refused. The path has to match in full, but message is just a part of the
// expected wording, so the words around it are free to change.
struct BadLevel {
    // Ends up in the name of the test, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* text;
    const char* path;
    const char* message;
};

class NavLevelErrors : public ::testing::TestWithParam<BadLevel> {};

TEST_P(NavLevelErrors, AreLocatedDataErrors) {
    const BadLevel& c = GetParam();
    try {
        ParseNavLevelText(c.text, "Nav/Bad");
        FAIL() << "no error for " << c.text;
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), "Nav/Bad");
        EXPECT_EQ(e.path(), c.path);
        EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
    }
}

// A level without floors is itself an error, so the obstacle cases need one good floor for the
// obstacle to be the sole mistake.
constexpr const char* kFloor = R"({"box": {"center": [0, 0, 0], "size": [4, 4]}})";

// The given JSON object becomes obstacle 0, which is why the paths of these cases start with
// /obstacles/0.
std::string WithObstacle(const std::string& obstacle) {
    return std::string(R"({"format": 1, "floors": [)") + kFloor + R"(], "obstacles": [)" + obstacle + "]}";
}

// These texts are named constants because BadLevel keeps bare pointers: c_str() on a temporary
// from WithObstacle would dangle by the time the case runs.
const std::string kObstacleConcave =
    WithObstacle(R"({"polygon": [[0, 0], [4, 0], [4, 4], [2, 1], [0, 4]], "bottom": 0, "top": 1})");
const std::string kObstacleStar = WithObstacle(
    R"({"polygon": [[0, 3], [1.76, -2.43], [-2.85, 0.93], [2.85, 0.93], [-1.76, -2.43]], "bottom": 0, "top": 1})");
// The points lie on one line, so the outline encloses nothing. This gets its own message, apart
// from that of a concave outline.
const std::string kObstacleFlat =
    WithObstacle(R"({"polygon": [[0, 0], [1, 1], [2, 2]], "bottom": 0, "top": 1})");
const std::string kObstacleUpsideDown =
    WithObstacle(R"({"polygon": [[0, 0], [1, 0], [0, 1]], "bottom": 2, "top": 1})");
const std::string kObstacleTwoForms = WithObstacle(
    R"({"cylinder": {"center": [0, 0, 0], "radius": 1, "height": 1}, "box": {"center": [0, 0, 0], "size": [1, 1, 1]}})");
const std::string kObstacleZeroRadius =
    WithObstacle(R"({"cylinder": {"center": [0, 0, 0], "radius": 0, "height": 1}})");
// A box already has its top from centre and size, so a second one is an error here and not an
// unknown field that just warns.
const std::string kObstacleBoxTop =
    WithObstacle(R"({"box": {"center": [0, 0, 0], "size": [1, 1, 1]}, "top": 4})");

// A path leads to the innermost value at fault: the 3 in [0, 1, 3] is corner 2 of triangle 0,
// giving /floors/0/triangles/0/2. When a field is missing or the form is unclear, the path stops
// at the enclosing object, as in /floors/0 for absent triangles. In BeyondFloat, 1e39 is a valid
// JSON number but lies above the largest float, about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    NavLevel, NavLevelErrors,
    ::testing::Values(
        BadLevel{"NotAnObject", "[1, 2]", "", "expected an object, got a list"},
        BadLevel{"MissingFormat", R"({"floors": []})", "", "missing field \"format\""},
        BadLevel{"WrongFormat", R"({"format": 2, "floors": []})", "/format", "unsupported format 2"},
        BadLevel{"EmptyFloors", R"({"format": 1, "floors": []})", "/floors", "at least one walkable floor"},
        BadLevel{"FloorsNotAList", R"({"format": 1, "floors": {}})", "/floors",
                 "expected a list, got an object"},
        BadLevel{"FloorWithoutForm", R"({"format": 1, "floors": [{"name": "x"}]})", "/floors/0",
                 "a floor is one of"},
        BadLevel{
            "FloorWithTwoForms",
            R"({"format": 1, "floors": [{"box": {"center": [0, 0, 0], "size": [1, 1]}, "polygon": []}]})",
            "/floors/0", "a floor is one of"},
        BadLevel{
            "IndexOutOfRange",
            R"({"format": 1, "floors": [{"vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [[0, 1, 3]]}]})",
            "/floors/0/triangles/0/2", "vertex index 3 is out of range (the floor has 3 vertices)"},
        BadLevel{
            "NegativeIndex",
            R"({"format": 1, "floors": [{"vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [[-1, 1, 2]]}]})",
            "/floors/0/triangles/0/0", "vertex index -1 is out of range"},
        BadLevel{
            "FractionalIndex",
            R"({"format": 1, "floors": [{"vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [[0.5, 1, 2]]}]})",
            "/floors/0/triangles/0/0", "expected a vertex index"},
        BadLevel{
            "ShortTriangle",
            R"({"format": 1, "floors": [{"vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [[0, 1]]}]})",
            "/floors/0/triangles/0", "expected a triangle [a, b, c]"},
        BadLevel{"NoTriangles", R"({"format": 1, "floors": [{"vertices": [[0,0,0],[1,0,0],[0,0,1]]}]})",
                 "/floors/0", "missing field \"triangles\""},
        BadLevel{"BeyondFloat",
                 R"({"format": 1, "floors": [{"box": {"center": [0, 1e39, 0], "size": [1, 1]}}]})",
                 "/floors/0/box/center/1", "is not a finite float"},
        BadLevel{"StringCoordinate",
                 R"({"format": 1, "floors": [{"box": {"center": [0, "1", 0], "size": [1, 1]}}]})",
                 "/floors/0/box/center/1", "expected a number, got a string"},
        BadLevel{"ShortPoint", R"({"format": 1, "floors": [{"box": {"center": [0, 0], "size": [1, 1]}}]})",
                 "/floors/0/box/center", "expected a point [x, y, z]"},
        BadLevel{"ZeroFloorSize",
                 R"({"format": 1, "floors": [{"box": {"center": [0, 0, 0], "size": [0, 1]}}]})",
                 "/floors/0/box/size", "size above 0"},
        BadLevel{"ConcaveFloorPolygon",
                 R"({"format": 1, "floors": [{"polygon": [[0,0,0],[4,0,0],[4,0,4],[2,0,1],[0,0,4]]}]})",
                 "/floors/0/polygon", "not convex"},
        BadLevel{"ConcaveObstacle", kObstacleConcave.c_str(), "/obstacles/0/polygon", "not convex"},
        BadLevel{"StarObstacle", kObstacleStar.c_str(), "/obstacles/0/polygon", "not convex"},
        BadLevel{"FlatObstacle", kObstacleFlat.c_str(), "/obstacles/0/polygon", "has no area"},
        BadLevel{"TopBelowBottom", kObstacleUpsideDown.c_str(), "/obstacles/0/top",
                 "top must lie above bottom"},
        BadLevel{"TwoObstacleForms", kObstacleTwoForms.c_str(), "/obstacles/0", "an obstacle is one of"},
        BadLevel{"ZeroRadius", kObstacleZeroRadius.c_str(), "/obstacles/0/cylinder/radius", "greater than 0"},
        BadLevel{"TopOnABox", kObstacleBoxTop.c_str(), "/obstacles/0", "belong to a polygon obstacle"}),
    [](const ::testing::TestParamInfo<BadLevel>& info) { return std::string(info.param.name); });

TEST(NavLevel, SyntaxErrorsComeFromTheOneParser) {
    try {
        // The closing brace arrives while the list of floors is still open.
        ParseNavLevelText(R"({"format": 1, "floors": [})", "Nav/Broken");
        FAIL();
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), "Nav/Broken");
    }
}

// A good level for the cases to spoil: a 4 by 4 square, cut into two triangles along the diagonal
// from vertex 0 to vertex 2, with no obstacles.
NavLevelData Square() {
    NavLevelData level;
    // Data built in code has no file, so this name is what an error reports as its file.
    level.name = "code";
    level.floors.push_back({"f", {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, {{0, 1, 2}, {0, 2, 3}}});
    return level;
}

TEST(NavLevel, CodeBuiltDataIsCheckedByTheSameRules) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the NaN is handed in as
        // an argument.
        void (*spoil)(NavLevelData&, float);
        const char* path;
    };
    // Each row makes one mistake. Index 4 is the first past the square's four vertices. A bad
    // index is located down to its corner in the triangle, a bad coordinate just to its vertex.
    const Case cases[] = {
        {"no floors", [](NavLevelData& l, float) { l.floors.clear(); }, "/floors"},
        {"NaN vertex", [](NavLevelData& l, float n) { l.floors[0].vertices[2].y = n; },
         "/floors/0/vertices/2"},
        {"index out of range", [](NavLevelData& l, float) { l.floors[0].triangles[1][2] = 4; },
         "/floors/0/triangles/1/2"},
        {"no triangles", [](NavLevelData& l, float) { l.floors[0].triangles.clear(); },
         "/floors/0/triangles"},
        {"NaN obstacle top",
         [](NavLevelData& l, float n) {
             // The last value is the top. Comparisons with NaN are false, so a test for top <=
             // bottom alone would let it pass.
             l.obstacles.push_back(
                 {"o", NavStaticObstacle::Shape::Polygon, {{0, 0}, {1, 0}, {0, 1}}, {}, 0, 0, n});
         },
         "/obstacles/0/top"},
        {"concave footprint",
         [](NavLevelData& l, float) {
             // The point (2, 1) dents the outline between (4, 4) and (0, 4).
             l.obstacles.push_back({"o",
                                    NavStaticObstacle::Shape::Polygon,
                                    {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}},
                                    {},
                                    0,
                                    0,
                                    1});
         },
         "/obstacles/0/footprint"},
        {"infinite cylinder centre",
         [](NavLevelData& l, float) {
             l.obstacles.push_back({"o",
                                    NavStaticObstacle::Shape::Cylinder,
                                    {},
                                    {std::numeric_limits<float>::infinity(), 0},
                                    1,
                                    0,
                                    1});
         },
         "/obstacles/0/center"},
    };
    // Shows first that the unspoiled level passes; otherwise a mistake in Square could be what the
    // cases below catch.
    EXPECT_NO_THROW(engine::ValidateNavLevel(Square()));
    for (const Case& c : cases) {
        // A fresh level per case keeps one mistake from hiding the next.
        NavLevelData level = Square();
        c.spoil(level, nan);
        try {
            engine::ValidateNavLevel(level);
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "code") << c.what;
            EXPECT_EQ(e.path(), c.path) << c.what << ": " << e.what();
        }
    }
}

}  // namespace
