/*
 * Loads and bakes the navigation test levels, provides geometry checks that look at paths from
 * above, and implements the fixture that resets the engine around each test. Levels are read
 * straight from disk, while scenes loaded by tests find their files through the resource root set
 * in SetUp.
 */
#include "engine/nav/support/nav_fixture.h"

#include <fstream>
#include <sstream>

#include "engine/player_loop.h"
#include "engine/resources.h"
#include "engine/time.h"

namespace navtest {

using engine::Vector2;
using engine::Vector3;

std::string DataDir() {
    return std::string(FRAY_SOURCE_DIR) + "/tests/engine/nav/data";
}

// Throws if the file cannot be opened. The name given to the parser has no folder or extension.
engine::NavLevelData LoadLevel(const std::string& name) {
    const std::string file = DataDir() + "/Nav/" + name + ".json";
    std::ifstream in(file);
    if (!in) throw std::runtime_error("missing test level " + file);
    std::stringstream text;
    text << in.rdbuf();
    return engine::ParseNavLevelText(text.str(), "Nav/" + name);
}

std::unique_ptr<engine::NavMeshData> BakeLevel(const std::string& name) {
    return engine::NavMeshData::Bake(LoadLevel(name));
}

namespace {

// Positive when b lies to the left of the line from o to a, negative to the right, zero on it.
float Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Each segment must have its ends on opposite sides of the other. For (0,-1)-(0,1) against
// (-1,0)-(1,0) the values are -2, 2, 2, -2, so they cross. Zero counts with the negative side.
bool SegmentsCross(Vector2 p, Vector2 q, Vector2 a, Vector2 b) {
    const float d1 = Cross(a, b, p), d2 = Cross(a, b, q), d3 = Cross(p, q, a), d4 = Cross(p, q, b);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

}  // namespace

// Paths with fewer than two corners have no leg and return false.
bool PathCrosses(const engine::NavMeshPath& path, Vector2 a, Vector2 b) {
    const auto& c = path.corners();
    for (std::size_t i = 1; i < c.size(); ++i)
        if (SegmentsCross({c[i - 1].x, c[i - 1].z}, {c[i].x, c[i].z}, a, b)) return true;
    return false;
}

std::string Describe(const engine::NavMeshPath& path) {
    std::ostringstream out;
    out << "status " << static_cast<int>(path.status()) << ":";
    for (const Vector3& c : path.corners()) out << " (" << c.x << ", " << c.y << ", " << c.z << ")";
    return out.str();
}

float PlaneDistance(Vector3 a, Vector3 b) {
    return Vector2(a.x - b.x, a.z - b.z).magnitude();
}

void NavTest::SetUp() {
    engine::PlayerLoop::Reset();
    engine::Time::UseManualClock(true);
    engine::Resources::SetRoot(DataDir());
}

void NavTest::TearDown() {
    engine::PlayerLoop::Reset();
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot({});
}

void NavTest::Frames(int count) {
    for (int i = 0; i < count; ++i) engine::PlayerLoop::RunFrame(0.02f);
}

}  // namespace navtest
