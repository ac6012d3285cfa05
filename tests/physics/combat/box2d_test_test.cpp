// The physics test scene: its seeded scenario runs headless and writes the golden log, the same on
// every run; and the ground-height read-out.
#include "physics/combat/box2d_test.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/log_capture.h"
#include "core/global_game_event.h"
#include "engine/player_loop.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "match/local_frame_stream.h"
#include "match/match_driver.h"
#include "physics/combat/combat_registration.h"

namespace {

// Replays a whole scene without a display and compares its log, as text, with a stored golden
// file, then checks two components in small scenes built by hand. RunPhysicsTestScene resets the
// shared engine state, steps a fixed number of frames and joins the captured entries into lines.
// LogName supplies the bracketed type of each line, with anything but the three named types shown
// as Exception. The tests reset the player loop around their work because it outlives each of
// them.
const char* LogName(engine::LogType type) {
    switch (type) {
        case engine::LogType::Log:
            return "Log";
        case engine::LogType::Warning:
            return "Warning";
        case engine::LogType::Error:
            return "Error";
        default:
            return "Exception";
    }
}

// Runs the scene as `fray run PhysicsTest --frames 1300` does and returns its log in the same form.
std::string RunPhysicsTestScene() {
    RegisterCombatTypes();
    // The scene's stream class registers from a unit this program does not otherwise link.
    if (engine::TypeRegistry::Find("LocalFrameStream") == nullptr)
        engine::TypeRegistry::Register<LocalFrameStream>("LocalFrameStream", "Match/LocalFrameStream");
    // Loop, event handlers and game manager settings are shared by the whole process, so they are
    // put into a known state before each run. Otherwise a second run could start from what the
    // first one left.
    engine::PlayerLoop::Reset();
    GlobalGameEvent::ClearHandlersAndCache();
    MTLS::GameManager::logicThreadFps = 30;
    MTLS::GameManager::unpacedTicksPerFrame = 0;
    // Created before the scene is loaded, so that messages logged during loading belong to the
    // text too.
    testsupport::LogCapture log;
    engine::Time::UseManualClock(true);
    engine::SceneManager::LoadScene("PhysicsTest");
    // The step is fixed, so the result does not depend on how fast the machine is: 1300 frames of
    // 1/60 second are about 21.7 seconds of scene time.
    for (int i = 0; i < 1300; ++i) engine::PlayerLoop::RunFrame(1.0f / 60.0f);
    engine::PlayerLoop::Reset();
    std::string text;
    for (const testsupport::LogEntry& entry : log.entries())
        text += std::string("[") + LogName(entry.type) + "] " + entry.text + "\n";
    return text;
}

TEST(PhysicsTestSceneGolden, WritesTheGoldenLog) {
    std::ifstream file(std::string(FRAY_SOURCE_DIR) + "/tests/physics/combat/golden/PhysicsTest.log");
    // Stops here if the golden file cannot be opened; otherwise the log would be compared with an
    // empty text.
    ASSERT_TRUE(file.good());
    std::stringstream golden;
    golden << file.rdbuf();
    const std::string first = RunPhysicsTestScene();
    // These two searches come before the full comparison and tell a run that stopped early from
    // one whose numbers differ.
    EXPECT_NE(first.find("[Log] Result: \t0: Pos"), std::string::npos) << "the scenario ran to its end";
    EXPECT_NE(first.find("[Log] Random Test: Seed 0"), std::string::npos) << "then the float scene ran";
    EXPECT_EQ(first, golden.str()) << "compare with tests/physics/combat/golden/PhysicsTest.log";
    EXPECT_EQ(RunPhysicsTestScene(), first) << "a second run writes the same texts";
}

TEST(Box2DTest, WithoutBodiesTheInputTextHoldsOnlyItsFirstLine) {
    engine::PlayerLoop::Reset();
    testsupport::LogCapture log;
    engine::Scene& scene = engine::SceneManager::CreateScene("Empty");
    engine::SceneManager::SetActiveScene(scene);
    engine::Node* node = engine::Node::CreateIn(scene, "Test");
    // The node is switched off while the component is added, so simulateCount is already 0 when
    // the node is activated below.
    node->SetActive(false);
    auto* test = node->AddComponent<Box2DTest>();
    test->simulateCount = 0;
    node->SetActive(true);
    EXPECT_EQ(test->inputText(), "Random Input: ");
    EXPECT_TRUE(test->bodies.empty());
    engine::PlayerLoop::Reset();
}

TEST(GroundHeightTest, ReadsTheTriangleAndHeightUnderItsObject) {
    engine::PlayerLoop::Reset();
    testsupport::LogCapture log;
    engine::Scene& scene = engine::SceneManager::CreateScene("Ground");
    engine::SceneManager::SetActiveScene(scene);
    // A roof-shaped ground of two sub-meshes: height 2 along x = 0, 0 at x = -10 and 10.
    auto* provider = engine::Node::CreateIn(scene, "Ground")->AddComponent<MeshGroundHeight>();
    provider->mesh = engine::Resources::Load<engine::Mesh>("Meshes/PhysicsTestGround");
    ASSERT_TRUE(provider->mesh);
    provider->gridXCount = 4;
    provider->gridYCount = 2;
    provider->ReadMesh();
    EXPECT_EQ(log.Lines().size(), 4u) << "one line per triangle of both sub-meshes";
    engine::Node* probe = engine::Node::CreateIn(scene, "Probe");
    auto* readout = probe->AddComponent<GroundHeightTest>();
    readout->heightManager = provider;
    struct Case {
        engine::Vector3 at;
        float height;
    };
    // The roof falls by 2 over 10 units, so the height is 2 - |x| / 5: x = -4 gives 1.2, 2.5 gives
    // 1.5 and 6 gives 0.8. The z value does not matter.
    for (const Case& c : {Case{{-4, 0, 2}, 1.2f}, Case{{2.5f, 0, 3}, 1.5f}, Case{{6, 0, -7}, 0.8f}}) {
        probe->transform().set_localPosition(c.at);
        // Called directly, so the read-out is refreshed without running a frame.
        readout->Update();
        EXPECT_GE(readout->triangle, 0) << c.at.x << "," << c.at.z;
        EXPECT_NEAR(readout->height, c.height, 1e-5f);
    }
    // x = 30 lies beyond the edge at 10. The probe has just had a hit, so this also shows that the
    // old triangle and height are replaced.
    probe->transform().set_localPosition({30, 0, 0});
    readout->Update();
    EXPECT_EQ(readout->triangle, -1) << "outside the mesh";
    EXPECT_EQ(readout->height, provider->defaultHeight);
    engine::PlayerLoop::Reset();
}

}  // namespace
