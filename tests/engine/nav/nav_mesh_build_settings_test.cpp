/*
 * Checks the defaults and limits of the navigation bake settings. Validate runs on untouched
 * settings and on copies with a spoilt field or pair, where the exception must name what was
 * spoilt. The last test carries settings from JSON into a surface and on into the mesh baked from
 * it.
 */
#include "engine/nav/nav_mesh_build_settings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/exception.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/node.h"
#include "engine/serializer.h"
#include "support/nav_fixture.h"

namespace {

using engine::NavMeshBuildSettings;

TEST(NavMeshBuildSettings, DefaultsFitTheHeroes) {
    const NavMeshBuildSettings s;
    EXPECT_NO_THROW(s.Validate());
    EXPECT_EQ(s.agentRadius, 0.5f);
    EXPECT_EQ(s.agentHeight, 1.8f);
}

TEST(NavMeshBuildSettings, OutOfRangeSettingsAreNamed) {
    const struct {
        const char* name;
        void (*spoil)(NavMeshBuildSettings&);
    } cases[] = {
        {"agentRadius", [](NavMeshBuildSettings& s) { s.agentRadius = -0.1f; }},
        {"agentHeight", [](NavMeshBuildSettings& s) { s.agentHeight = 0; }},
        {"agentClimb",
         [](NavMeshBuildSettings& s) { s.agentClimb = std::numeric_limits<float>::quiet_NaN(); }},
        {"agentSlope", [](NavMeshBuildSettings& s) { s.agentSlope = 90; }},
        {"cellSize", [](NavMeshBuildSettings& s) { s.cellSize = 0; }},
        {"cellHeight", [](NavMeshBuildSettings& s) { s.cellHeight = 5; }},
        {"tileSize", [](NavMeshBuildSettings& s) { s.tileSize = 8; }},
        {"tileSize", [](NavMeshBuildSettings& s) { s.tileSize = 250; }},  // with its border, over 255 cells
        {"maxObstacles", [](NavMeshBuildSettings& s) { s.maxObstacles = 0; }},
        {"queryExtentHorizontal", [](NavMeshBuildSettings& s) { s.queryExtentHorizontal = 0; }},
        {"agentHeight and agentClimb",
         [](NavMeshBuildSettings& s) {
             // 6 m at 0.02 m per cell is 300 cells of height. The message must name the pair,
             // since it is their combination that is refused.
             s.cellHeight = 0.02f;
             s.agentHeight = 6;
         }},
    };
    // Fresh settings in each pass keep an earlier fault from being reported in place of the one
    // under test.
    for (const auto& c : cases) {
        NavMeshBuildSettings s;
        c.spoil(s);
        try {
            s.Validate();
            // Reached only if Validate did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const engine::ArgumentException& e) {
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
        }
    }
}

class NavMeshBuildSettingsFields : public navtest::NavTest {};

TEST_F(NavMeshBuildSettingsFields, ReadAsTheSurfacesAuthoredFields) {
    auto* surface = engine::Node::Create("Level")->AddComponent<engine::NavMeshSurface>();
    // The JSON gives two fields, so agentHeight below must still hold its default of 1.8.
    engine::ReadFields(*surface,
                       nlohmann::json::parse(R"({"settings": {"agentRadius": 0.4, "tileSize": 32}})"),
                       "Level", "");
    EXPECT_EQ(surface->settings.agentRadius, 0.4f);
    EXPECT_EQ(surface->settings.tileSize, 32);
    EXPECT_EQ(surface->settings.agentHeight, 1.8f);
    ASSERT_TRUE(surface->BuildNavMesh(navtest::LoadLevel("Doorway")));
    EXPECT_EQ(surface->navMeshData()->settings().agentRadius, 0.4f);
}

}  // namespace
