/*
 * Spawns bodies from a repeatable number sequence, lets the logic run for a set number of frames
 * and logs the state before and after. Awake draws the inputs and fills `bodies`, Start starts the
 * game, and LogicAwake starts the coroutine that waits, pauses the logic and reads the same bodies
 * back. The order and number of random draws are part of the test: changing either changes the
 * inputs of the bodies that follow. A separate small component samples a ground-height provider
 * each update.
 */
#include "physics/combat/box2d_test.h"

#include "core/logic_coroutine.h"
#include "core/logic_manager.h"
#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "match/match_driver.h"
#include "math/float_math_test.h"
#include "math/hex_printer.h"
#include "math/vector_ext_game.h"

namespace {

// The published SplitMix64 generator (the float determinism tool's), seed 0: the same sequence on
// every device. A fraction is the next non-negative 31-bit integer times 2^-31.
class InputRandom {
public:
    // The shift by 33 keeps the top 31 of 64 bits, so the cast gives 0 to 2147483647 and never a
    // negative number.
    std::int32_t NextInt() { return static_cast<std::int32_t>(m_random.Next() >> 33); }
    // The product is exact in double and rounds only in the cast to float: 1073741824 gives 0.5,
    // while the largest integer rounds up to 1.0, so the range includes both ends.
    float NextFraction() { return static_cast<float>(static_cast<double>(NextInt()) * (1.0 / 2147483648.0)); }

private:
    FloatMathTestRandom m_random{0};
};

// Seven decimals are for reading only; distinct small floats can print alike, which is why the
// logs put the hex form beside each value.
std::string Decimal(float value) {
    return engine::Format("{0:0.0000000}", value);
}
std::string Decimal(engine::Vector2 v) {
    return "(" + Decimal(v.x) + ", " + Decimal(v.y) + ")";
}
std::string Decimal(engine::Vector3 v) {
    return "(" + Decimal(v.x) + ", " + Decimal(v.y) + ", " + Decimal(v.z) + ")";
}

}  // namespace

void Box2DTest::Awake() {
    InputRandom random;
    m_input = "Random Input: ";
    bodies.clear();
    for (std::int32_t i = 0; i < simulateCount; ++i) {
        // Leaves before the modulo below could divide by zero; the heading is still logged.
        if (prefabs.empty()) break;
        const auto pick = static_cast<std::size_t>(random.NextInt()) % prefabs.size();
        const engine::Node* prefab = prefabs[pick].get();
        // All six fractions are drawn before the template is checked, so a missing template uses
        // up the same seven draws as a good one and the later bodies keep their inputs.
        const float fx = random.NextFraction();
        const float fy = random.NextFraction();
        const float fa = random.NextFraction();
        const float fs = random.NextFraction();
        const float fw = random.NextFraction();
        const float fh = random.NextFraction();
        if (prefab == nullptr) {
            engine::Debug::LogError(engine::Format("Box2DTest: template {0} is missing", pick));
            continue;
        }
        engine::Node* clone = engine::Object::Instantiate(*prefab, &node());
        clone->SetActive(true);
        GPBody* body = clone->GetComponent<GPBody>();
        if (body == nullptr) {
            engine::Debug::LogError("Box2DTest: template " + prefab->name() + " holds no GPBody");
            continue;
        }
        // Each axis is interpolated on its own: from 10 to 20 with a fraction of 0.25 gives 12.5.
        const engine::Vector2 position{positionStart.x + (positionEnd.x - positionStart.x) * fx,
                                       positionStart.y + (positionEnd.y - positionStart.y) * fy};
        // One fraction picks the direction and another the speed: 0.25 gives 90 degrees, and 0.5
        // of a range of 8 gives a speed of 4.
        const engine::Vector2 velocity = VectorExt::Vector2ForAngleGame(fa * 360.0f) * velocityRange * fs;
        const float angularVelocity = angularVelocityVar * fw;
        const float heightVelocity = heightVelocityVar * fh;
        body->set_plainPosition(position);
        body->set_height(0.0f);
        body->SetHeightVelocity(heightVelocity);
        body->set_plainLinearVelocity(velocity);
        body->set_angularVelocity(angularVelocity);
        m_input += engine::Format("\t{0}: Pos {1}{2}  Vel {3}{4}  RotV {5}{6}  heightV {7}{8}\n", i,
                                  Decimal(position), HexPrinter::ToHex(position), Decimal(velocity),
                                  HexPrinter::ToHex(velocity), Decimal(angularVelocity),
                                  HexPrinter::ToHex(angularVelocity), Decimal(heightVelocity),
                                  HexPrinter::ToHex(heightVelocity));
        bodies.emplace_back(body);
    }
    engine::Debug::Log(m_input);
}

void Box2DTest::Start() {
    MTLS::GameManager::StartGame();
}

// The run is a logic coroutine, so its wait is counted in logic frames and not in rendered ones.
void Box2DTest::LogicAwake() {
    StartLogicCoroutine(Run());
}

LogicRoutine Box2DTest::Run() {
    co_yield WaitForLogicFrame(simulateFrame);
    // Paused before anything is read, so the bodies do not move on after the frame being logged.
    // Nothing here resumes the logic.
    if (LogicManager* logic = LogicManager::instance()) logic->paused = true;
    m_result = "Result: ";
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const GPBody* body = bodies[i].get();
        // A body that is gone gets no line, but its index is still used up, so the numbers of the
        // others do not shift.
        if (body == nullptr) continue;
        const engine::Vector3 position = body->position();
        const engine::Vector3 velocity = body->linearVelocity();
        const float rotation = body->rotation();
        const float angularVelocity = body->angularVelocity();
        m_result += engine::Format(
            "\t{0}: Pos {1}{2}  Vel {3}{4}  Rot {5},{6} RotVel {7},{8}\n", i, Decimal(position),
            HexPrinter::ToHex(position), Decimal(velocity), HexPrinter::ToHex(velocity), Decimal(rotation),
            HexPrinter::ToHex(rotation), Decimal(angularVelocity), HexPrinter::ToHex(angularVelocity));
    }
    engine::Debug::Log(m_result);
    // With an empty name the test stays in its own scene.
    if (!nextScene.empty()) engine::SceneManager::LoadScene(nextScene);
}

// Only the settings are visited; the bodies and both texts are produced by the run itself.
void Box2DTest::VisitFields(engine::FieldVisitor& v) {
    LogicBehaviour::VisitFields(v);
    v.Field("prefabs", prefabs);
    v.Field("simulateCount", simulateCount);
    v.Field("simulateFrame", simulateFrame);
    v.Field("positionStart", positionStart);
    v.Field("positionEnd", positionEnd);
    v.Field("velocityRange", velocityRange);
    v.Field("angularVelocityVar", angularVelocityVar);
    v.Field("heightVelocityVar", heightVelocityVar);
    v.Field("nextScene", nextScene);
}

// Without a provider the two results keep their last values, at first -1 and 0.
void GroundHeightTest::Update() {
    MeshGroundHeight* provider = heightManager.get();
    if (provider == nullptr) return;
    provider->Init();
    const engine::Vector3 p = transform().position();
    triangle = provider->GetTriangle(p);
    height = provider->GetGroundHeight(p);
}

void GroundHeightTest::VisitFields(engine::FieldVisitor& v) {
    engine::Component::VisitFields(v);
    v.Field("heightManager", heightManager);
    v.Field("triangle", triangle);
    v.Field("height", height);
}
