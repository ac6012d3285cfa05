// Cost of navigation in a 60 x 40 m battle arena (tests/engine/nav/data/Nav/Arena.json: two walled
// homes with gates, three capture points, cover and thin walls, pillars, a pit and a raised load
// point with its ramp): the bake at load, 1,000 path queries between the places bots walk to, and
// a breakable wall switched off and on again.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/nav/nav_level.h"
#include "engine/nav/nav_mesh_data.h"

namespace {

using engine::NavMeshData;
using engine::NavMeshPath;
using engine::Vector3;

const engine::NavLevelData& Arena() {
    static const engine::NavLevelData level = [] {
        std::ifstream in(std::string(FRAY_NAV_TEST_DATA) + "/Nav/Arena.json");
        std::stringstream text;
        text << in.rdbuf();
        return engine::ParseNavLevelText(text.str(), "Nav/Arena");
    }();
    return level;
}

// Spawn spots, capture points with their four bot spots, the load point on its platform, cover.
std::vector<Vector3> Destinations() {
    std::vector<Vector3> points;
    for (float z = -4; z <= 4; z += 2) {
        points.emplace_back(-27, 0, z);
        points.emplace_back(27, 0, z);
    }
    const Vector3 capture[] = {{-14, 0, 10}, {0, 0, 14}, {14, 0, 10}};
    for (const Vector3& c : capture) {
        points.push_back(c);
        for (const Vector3 d : {Vector3(2, 0, 0), Vector3(-2, 0, 0), Vector3(0, 0, 2), Vector3(0, 0, -2)})
            points.push_back(c + d);
    }
    points.emplace_back(0, 1.5f, -10);
    points.emplace_back(-12, 0, 0);
    points.emplace_back(12, 0, 0);
    points.emplace_back(-8, 0, -14);
    points.emplace_back(8, 0, -14);
    points.emplace_back(0, 0, -18);
    return points;
}

// The same 1,000 pairs every run: a fixed linear congruential sequence, no engine random.
std::vector<std::pair<Vector3, Vector3>> QueryPairs() {
    const std::vector<Vector3> points = Destinations();
    std::vector<std::pair<Vector3, Vector3>> pairs;
    std::uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::size_t>(state >> 8) % points.size();
    };
    while (pairs.size() < 1000) {
        const std::size_t a = next(), b = next();
        if (a != b) pairs.emplace_back(points[a], points[b]);
    }
    return pairs;
}

engine::NavObstacleShape BreakableWall(float x) {
    engine::NavObstacleShape wall;
    wall.center = Vector3(x, 1.5f, 8);
    wall.size = Vector3(3, 3, 0.5f);
    return wall;
}

void BM_NavBakeArena(benchmark::State& state) {
    const engine::NavLevelData& level = Arena();
    int polygons = 0;
    for (auto _ : state) {
        auto mesh = NavMeshData::Bake(level);
        polygons = mesh->polygonCount();
        benchmark::DoNotOptimize(mesh.get());
    }
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_NavBakeArena)->Unit(benchmark::kMillisecond);

void BM_NavPathQueries(benchmark::State& state) {
    auto mesh = NavMeshData::Bake(Arena());
    mesh->AddObstacle(BreakableWall(-6));
    mesh->AddObstacle(BreakableWall(6));
    mesh->ApplyPendingChanges();
    const auto pairs = QueryPairs();
    NavMeshPath path;
    std::int64_t corners = 0, failed = 0;
    for (auto _ : state) {
        for (const auto& [from, to] : pairs) {
            if (!mesh->CalculatePath(from, to, path)) ++failed;
            corners += static_cast<std::int64_t>(path.corners().size());
        }
    }
    const double queries = static_cast<double>(state.iterations()) * static_cast<double>(pairs.size());
    state.counters["per_query"] =
        benchmark::Counter(queries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["corners_per_path"] = static_cast<double>(corners) / queries;
    state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_NavPathQueries)->Unit(benchmark::kMillisecond);

void BM_NavBreakableWallSwitch(benchmark::State& state) {
    auto mesh = NavMeshData::Bake(Arena());
    int wall = mesh->AddObstacle(BreakableWall(-6));
    mesh->ApplyPendingChanges();
    for (auto _ : state) {
        mesh->RemoveObstacle(wall);
        mesh->ApplyPendingChanges();
        wall = mesh->AddObstacle(BreakableWall(-6));
        mesh->ApplyPendingChanges();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_NavBreakableWallSwitch)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    engine::Debug::SetStderrSink(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
