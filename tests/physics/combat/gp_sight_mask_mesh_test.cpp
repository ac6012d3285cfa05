// Sight masks: which sights are active, the occluders they list (fog, ignore list), the rebuild
// phases, and their registration with the renderer and the match manager.
#include "physics/combat/gp_sight_mask_mesh.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "core/logic_time.h"
#include "physics/combat/support/combat_fixture.h"
#include "physics/gp_filter_data.h"

namespace {

using namespace combattest;

// Gives units a sight and surrounds them with occluders, then reads back which outlines the sight
// has listed. A rebuild takes effect only in the frame phase that belongs to the unit's id, so
// Listed tries three frames in a row and advances the clock between them. The local team held by
// the manager decides which sights are active, and tests with a team sight set it before they
// tick. The occluder list is shared with the renderer and guarded by its own lock.
class SightMaskTest : public CombatScene {
protected:
    // The sight sits on a child node of the unit. Radius and logicActive are set before waking,
    // and the team follows at logic start, so callers have to tick before they use the sight.
    GPSightMaskMesh* Sight(Actor& unit, float radius) {
        engine::Node* node = MakeNode("Sight", &unit.node());
        auto* sight = node->AddComponent<GPSightMaskMesh>();
        sight->m_radius = radius;
        sight->logicActive = true;
        LogicBehaviour::LogicWakeup(sight);
        return sight;
    }
    Obstacle* Occluder(const std::string& name, ObstacleType type, std::int32_t category,
                       engine::Vector3 at) {
        engine::Node* node = MakeNode(name);
        // The node is inactive while the component is added, so the vertices are already in place
        // when it becomes active.
        node->SetActive(false);
        node->AddComponent<SightOccluderMesh>()->vertices = {{-0.5f, 0}, {0.5f, 0}};
        node->SetActive(true);
        Obstacle* obstacle = MakeObstacle(name + "Body", type, category, at, {1, 1});
        // The body that is found by its category and the outline that is listed are separate
        // nodes, joined by this reference. The results therefore show "Wall" and not "WallBody".
        obstacle->m_occluderMesh = node->GetComponent<SightOccluderMesh>();
        return obstacle;
    }
    // Every phase once: the frames of three ticks cover each unit id's phase at 30 per second.
    static std::vector<std::string> Listed(GPSightMaskMesh& sight) {
        for (int i = 0; i < 3; ++i) {
            sight.Rebuild();
            Tick();
        }
        std::vector<std::string> names;
        for (const auto& outline : sight.occluders().items)
            names.push_back(outline ? outline->node().name() : "?");
        // Sorting keeps the expectations independent of the order in which the occluders were
        // found.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Four obstacles separate the reasons for being left out. Far lies at 20, beyond the radius of 6,
// and NotAnOccluder is near enough but has the plain wall category. Wall and Fog remain, and Fog
// drops out when the sight sees through it or when its obstacle is on the ignore list.
TEST_F(SightMaskTest, FogIsListedUnlessTheSightSeesThroughItAndIgnoredOccludersNever) {
    Actor* scout = MakeActor("Scout", LogicUnitTeam::Team1, {0, 0, 0});
    GPSightMaskMesh* sight = Sight(*scout, 6.0f);
    Occluder("Wall", ObstacleType::Wall, GPFilterData::OCCLUDER, {2, 0, 0});
    Obstacle* fog = Occluder("Fog", ObstacleType::Fog, GPFilterData::OCCLUDER_FOG, {-2, 0, 0});
    Occluder("Far", ObstacleType::Wall, GPFilterData::OCCLUDER, {20, 0, 0});
    Occluder("NotAnOccluder", ObstacleType::Wall, GPFilterData::WALL, {0, 0, 2});
    manager->SetPlayerTeam(LogicUnitTeam::Team1);
    Tick();
    EXPECT_EQ(Listed(*sight), (std::vector<std::string>{"Fog", "Wall"})) << "mask 0x30";
    sight->seeThroughFog = true;
    EXPECT_EQ(Listed(*sight), (std::vector<std::string>{"Wall"})) << "mask 0x10";
    sight->seeThroughFog = false;
    // The list names the obstacle, not its outline node, and it is tried with seeThroughFog off
    // again so that nothing else can hide the fog.
    sight->ignoreList = {engine::Ref<engine::Component>(fog)};
    EXPECT_EQ(Listed(*sight), (std::vector<std::string>{"Wall"}));
}

// The local team changes between the rows while the wall stays, so the number of listed outlines,
// 1 or 0, follows from the activity of the sight alone.
TEST_F(SightMaskTest, OnlySightsOfTheLocalTeamOrNeutralOnesAreActive) {
    struct Case {
        const char* label;
        LogicUnitTeam sightTeam, localTeam;
        bool active;
    };
    const Case cases[] = {
        {"own team", LogicUnitTeam::Team1, LogicUnitTeam::Team1, true},
        {"enemy team", LogicUnitTeam::Team2, LogicUnitTeam::Team1, false},
        {"neutral for team 1", LogicUnitTeam::Neutral, LogicUnitTeam::Team1, true},
        {"neutral for team 2", LogicUnitTeam::Neutral, LogicUnitTeam::Team2, true},
    };
    Occluder("Wall", ObstacleType::Wall, GPFilterData::OCCLUDER, {2, 0, 0});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Actor* unit = MakeActor("U" + std::to_string(++n), c.sightTeam, {0, 0, 0});
        GPSightMaskMesh* sight = Sight(*unit, 6.0f);
        manager->SetPlayerTeam(c.localTeam);
        Tick();
        EXPECT_EQ(sight->team, c.sightTeam) << "taken from the unit at logic start";
        EXPECT_EQ(sight->active(), c.active);
        EXPECT_EQ(Listed(*sight).size(), c.active ? 1u : 0u) << "an inactive sight never rebuilds";
        // Switching logicActive off must silence even a sight whose team matches.
        sight->logicActive = false;
        EXPECT_FALSE(sight->active());
    }
}

// The list is emptied before each attempt, so a filled list proves that this very call rebuilt it.
// Over 30 frames the phase comes round every third one, which gives 30 / 3 = 10 rebuilds.
TEST_F(SightMaskTest, RebuildsOnlyInItsPhase) {
    Actor* scout = MakeActor("Scout", LogicUnitTeam::Neutral, {0, 0, 0});
    GPSightMaskMesh* sight = Sight(*scout, 6.0f);
    Occluder("Wall", ObstacleType::Wall, GPFilterData::OCCLUDER, {2, 0, 0});
    Tick();
    int rebuilt = 0;
    for (int i = 0; i < 30; ++i) {
        sight->occluders().items.clear();
        sight->Rebuild();
        if (!sight->occluders().items.empty()) {
            ++rebuilt;
            EXPECT_EQ(LogicTime::logicFrame() % 3, scout->id % 3);
        }
        Tick();
    }
    EXPECT_EQ(rebuilt, 10) << "ten times per logic second at 30 ticks per second";
}

// Update is the per-frame entry, and unlike a direct Rebuild it also depends on whether something
// is viewing the masks. Three frames are run each time so that the unit's phase is among them and
// a count of 0 cannot come from bad timing.
TEST_F(SightMaskTest, FrameUpdatesRebuildOnlyWhileTheMasksAreViewed) {
    Actor* scout = MakeActor("Scout", LogicUnitTeam::Neutral, {0, 0, 0});
    GPSightMaskMesh* sight = Sight(*scout, 6.0f);
    Occluder("Wall", ObstacleType::Wall, GPFilterData::OCCLUDER, {2, 0, 0});
    Tick();
    const auto threeFrames = [&] {
        for (int i = 0; i < 3; ++i) {
            sight->Update();
            Tick();
        }
        return sight->occluders().items.size();
    };
    EXPECT_EQ(threeFrames(), 0u) << "nothing draws the masks: no rebuild";
    {
        // The viewer counts for as long as the object lives, so the end of this block withdraws
        // it.
        const HlvnEffects::SightMaskViewer viewer;
        EXPECT_TRUE(HlvnEffects::SightMaskRenderer::viewed());
        EXPECT_EQ(threeFrames(), 1u);
        // The wall listed while viewed would otherwise remain and be counted in the last check.
        sight->occluders().items.clear();
    }
    EXPECT_FALSE(HlvnEffects::SightMaskRenderer::viewed());
    EXPECT_EQ(threeFrames(), 0u) << "the last viewer went";
}

// The clock is first moved to the unit's phase, because in another frame Rebuild would do nothing
// and the empty list would prove nothing. A second thread then rebuilds while this one holds the
// lock.
TEST_F(SightMaskTest, TheListIsRebuiltOnlyUnderItsLock) {
    Actor* scout = MakeActor("Scout", LogicUnitTeam::Neutral, {0, 0, 0});
    GPSightMaskMesh* sight = Sight(*scout, 6.0f);
    Occluder("Wall", ObstacleType::Wall, GPFilterData::OCCLUDER, {2, 0, 0});
    Tick();
    while (LogicTime::logicFrame() % 3 != scout->id % 3) Tick();
    HlvnEffects::OccluderList& list = sight->occluders();
    std::atomic<bool> started{false};
    // Declared outside the block so that it can be joined after the lock is released. Joining
    // while holding the lock would leave both threads waiting for each other.
    std::thread rebuild;
    {
        // The renderer holds the list while it draws: the rebuild waits for it.
        const std::lock_guard<std::mutex> drawing(list.lock);
        rebuild = std::thread([&] {
            started = true;
            sight->Rebuild();
        });
        while (!started) std::this_thread::yield();
        // The flag shows that the thread runs, not that it has reached the lock. The pause gives a
        // rebuild that ignored the lock time to write.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A failed expectation lets the test go on to the join. Leaving early with a thread still
        // joinable would end the whole program.
        EXPECT_TRUE(list.items.empty()) << "written while the renderer held the list";
    }
    rebuild.join();
    EXPECT_EQ(list.items.size(), 1u);
}

// The renderer's count is static and may include other sights, so it is compared with a value
// taken before the tick, after waking. The manager's own list starts empty and is compared with
// plain numbers.
TEST_F(SightMaskTest, RegisteredFromLogicStartToDestruction) {
    Actor* scout = MakeActor("Scout", LogicUnitTeam::Team1, {0, 0, 0});
    GPSightMaskMesh* sight = Sight(*scout, 6.0f);
    const std::size_t before = HlvnEffects::SightMaskRenderer::sightCount();
    Tick();
    EXPECT_EQ(HlvnEffects::SightMaskRenderer::sightCount(), before + 1);
    EXPECT_EQ(manager->sights().Count(), 1);
    ASSERT_NE(sight->mesh(), nullptr);
    EXPECT_EQ(sight->mesh()->vertexCount(), 4);
    // Destroyed at once, without its logic destruction: no registry keeps it.
    engine::Object::DestroyImmediate(&sight->node());
    EXPECT_EQ(HlvnEffects::SightMaskRenderer::sightCount(), before);
    EXPECT_EQ(manager->sights().Count(), 0);
}

TEST_F(SightMaskTest, ThePoseFoundOnWakingHoldsOnlyWhileTheSightStaysBelowItAndItLives) {
    Actor* scout = MakeActor("Scout", LogicUnitTeam::Team1, {0, 0, 0});
    Actor* other = MakeActor("Other", LogicUnitTeam::Team1, {5, 0, 0});
    GPSightMaskMesh* sight = Sight(*scout, 6.0f);
    const LogicTransform* scoutPose = scout->node().GetComponent<LogicTransform>();
    ASSERT_NE(scoutPose, nullptr);
    EXPECT_EQ(sight->pose(), scoutPose);
    // Moved under another unit: the pose found on waking is no longer above it.
    sight->node().transform().SetParent(&other->transform());
    EXPECT_EQ(sight->pose(), nullptr);
    // Moving the sight back makes the same pose valid again without another waking, so the move
    // away did not discard it.
    sight->node().transform().SetParent(&scout->transform());
    EXPECT_EQ(sight->pose(), scoutPose);
    // The cast is needed because the pose was fetched as a const pointer. The sight stays where it
    // is, so the null that follows comes from the end of the pose alone.
    engine::Object::DestroyImmediate(const_cast<LogicTransform*>(scoutPose));
    EXPECT_EQ(sight->pose(), nullptr);
}

}  // namespace
