// Development components of the physics test scenes. Box2DTest checks that the physics layer is
// deterministic across devices: it spawns bodies with inputs drawn from a fixed seed, lets the
// lockstep driver step them for a fixed number of logic frames and logs every body's state in
// decimal and in exact bit form, so that the logs of two devices can be compared line by line; then
// it loads the float determinism scene. GroundHeightTest shows which triangle and height a mesh
// ground-height provider gives under an object. HeightTester is an empty marker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/logic_behaviour.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/vector2.h"
#include "physics/gp_body.h"
#include "physics/ground_height.h"

class Box2DTest : public LogicBehaviour {
public:
    /// Body templates (each holds a GPBody on its root).
    std::vector<engine::Ref<engine::Node>> prefabs;
    std::int32_t simulateCount = 100;
    std::int32_t simulateFrame = 600;
    engine::Vector2 positionStart{0.0f, 0.0f};
    engine::Vector2 positionEnd{0.0f, 0.0f};
    float velocityRange = 0.0f;
    float angularVelocityVar = 0.0f;
    float heightVelocityVar = 0.0f;
    /// The scene loaded when the test has logged its result.
    std::string nextScene = "FloatTest";
    /// The spawned bodies, in spawn order.
    std::vector<engine::Ref<GPBody>> bodies;

    /// The two texts logged so far ("Random Input: ..." and "Result: ...").
    const std::string& inputText() const { return m_input; }
    const std::string& resultText() const { return m_result; }

    /// Spawns the bodies and logs their inputs.
    void Awake() override;
    /// Starts the lockstep driver.
    void Start() override;
    void LogicAwake() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    LogicRoutine Run();

    std::string m_input;
    std::string m_result;
};

class GroundHeightTest : public engine::Component {
public:
    engine::Ref<MeshGroundHeight> heightManager;
    std::int32_t triangle = -1;
    float height = 0.0f;

    /// Once per rendered frame with a provider: re-runs its start-up, then reads the triangle and the
    /// height under this object.
    void Update() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

class HeightTester : public engine::Component {};
