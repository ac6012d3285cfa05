/*
 * Checks the path object that navigation queries fill in: its state when fresh, after a successful
 * query and after a clear, and that its corner storage stays put across queries. Both tests route
 * across the WallRoom level from x = -5 to x = 5.
 */
#include "engine/nav/nav_mesh_path.h"

#include <gtest/gtest.h>

#include <array>

#include "support/nav_fixture.h"

namespace {

using engine::NavMeshPath;
using engine::NavMeshPathStatus;
using engine::Vector3;

class NavMeshPathTest : public navtest::NavTest {};

TEST_F(NavMeshPathTest, CornersCopyIntoACallersBufferAndClear) {
    auto mesh = navtest::BakeLevel("WallRoom");
    NavMeshPath path;
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
    EXPECT_EQ(path.length(), 0.0f);
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    const std::size_t n = path.corners().size();
    // At least one bend between the two ends, so the two-element buffer below is truly too short
    // and the copy has to stop early.
    ASSERT_GE(n, 3u);

    std::array<Vector3, engine::kMaxPathCorners> all{};
    EXPECT_EQ(path.GetCornersNonAlloc(all), static_cast<int>(n));
    EXPECT_TRUE(std::equal(path.corners().begin(), path.corners().end(), all.begin()));
    std::array<Vector3, 2> two{};
    EXPECT_EQ(path.GetCornersNonAlloc(two), 2);
    EXPECT_EQ(two[1], path.corners()[1]);
    EXPECT_EQ(path.GetCornersNonAlloc({}), 0);

    float sum = 0.0f;
    for (std::size_t i = 1; i < n; ++i) sum += Vector3::Distance(path.corners()[i - 1], path.corners()[i]);
    EXPECT_FLOAT_EQ(path.length(), sum);

    path.ClearCorners();
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners().empty());
    EXPECT_FALSE(path.cornersCut());
}

TEST_F(NavMeshPathTest, ReusedPathKeepsItsBuffer) {
    auto mesh = navtest::BakeLevel("WallRoom");
    NavMeshPath path;
    // Taken before the first query, so even the first fill must not move the storage.
    const Vector3* buffer = path.corners().data();
    for (int i = 0; i < 5; ++i) {
        // The start slides from z = -2 to z = 2, giving five different queries.
        ASSERT_TRUE(mesh->CalculatePath({-5, 0, static_cast<float>(i) - 2}, {5, 0, 0}, path));
        EXPECT_EQ(path.corners().data(), buffer);
    }
}

}  // namespace
