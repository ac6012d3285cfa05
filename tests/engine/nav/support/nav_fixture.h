// Test helpers for navigation: the test levels under tests/engine/nav/data, a fixture that resets the
// engine and points the resource store at that folder, and checks on path geometry.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "engine/nav/nav_level.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/nav/nav_mesh_path.h"
#include "engine/vector3.h"

namespace navtest {

/// The folder of the test levels (its Nav/ holds the navigation files).
std::string DataDir();
/// The navigation file Nav/<name>.json of the test data, read.
engine::NavLevelData LoadLevel(const std::string& name);
std::unique_ptr<engine::NavMeshData> BakeLevel(const std::string& name);

/// True when some leg of the path crosses the plane segment from `a` to `b` (x, z).
bool PathCrosses(const engine::NavMeshPath& path, engine::Vector2 a, engine::Vector2 b);
/// The corners as text, for failure messages.
std::string Describe(const engine::NavMeshPath& path);
/// Plane distance between two points.
float PlaneDistance(engine::Vector3 a, engine::Vector3 b);

/// Resets the engine around each test, with the manual clock and the test data as assets.
class NavTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void Frames(int count);
    testsupport::LogCapture log_;
};

}  // namespace navtest
