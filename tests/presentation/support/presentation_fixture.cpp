/*
 * Builds the unit that presentation tests run and records what its animator is told to do. SetUp
 * prepares an empty machine, tests fill it through AddState and AddAction, and Build links the
 * states, validates the data and assembles the nodes. Frames then drive the whole engine loop with
 * a fixed step, and TakeCalls returns the recorded animator calls as short texts. Build has to
 * come before any frame helper or take, because the animator and player exist only from then on.
 */
#include "presentation/support/presentation_fixture.h"

#include <cmath>
#include <cstdio>

#include "engine/audio.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/time.h"
#include "presentation/registration.h"

namespace prestest {

namespace {

// Holds each state and parameter name used by MakeController. A name added there but not here
// would appear in the recorded calls as a bare number.
const char* const kNames[] = {"Idle",        "Attack",   "Run",         "Wave",  "Blink",    "IdleSpeed",
                              "AttackSpeed", "RunSpeed", "MovingSpeed", "Combo", "Grounded", "Hit"};

}  // namespace

// A hash cannot be turned back into text, so each known name is hashed and compared.
std::string Name(int hash) {
    for (const char* n : kNames)
        if (engine::Animator::StringToHash(n) == hash) return n;
    return std::to_string(hash);
}

// Three decimals are printed and trailing zeros cut: 0.25 goes from "0.250" to "0.25", and 10 goes
// from "10.000" to "10." and then "10". The point stops the cutting, so zeros of the whole part
// stay.
std::string Num(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative value such as -0.0001 prints as "-0.000" and shrinks to "-0", which would
    // not match an expected "0".
    return s == "-0" ? "0" : s;
}

// Like the other overrides, records first and then calls the base by its qualified name. An
// unqualified call would come back to this override without end.
void RecordingAnimator::Update(float deltaTime) {
    calls.push_back("Update " + Num(deltaTime));
    Animator::Update(deltaTime);
}
void RecordingAnimator::Play(int stateHash, int layer, float normalizedTime) {
    calls.push_back("Play " + Name(stateHash) + "@" + std::to_string(layer) + " " + Num(normalizedTime));
    Animator::Play(stateHash, layer, normalizedTime);
}
void RecordingAnimator::CrossFade(int stateHash, float duration, int layer, float offset) {
    // The duration comes before the offset, as in "CrossFade Attack@0 0.25 0".
    calls.push_back("CrossFade " + Name(stateHash) + "@" + std::to_string(layer) + " " + Num(duration) + " " +
                    Num(offset));
    Animator::CrossFade(stateHash, duration, layer, offset);
}
void RecordingAnimator::SetLayerWeight(int layer, float weight) {
    calls.push_back("Weight " + std::to_string(layer) + "=" + Num(weight));
    Animator::SetLayerWeight(layer, weight);
}
void RecordingAnimator::SetFloat(int id, float value) {
    calls.push_back("Float " + Name(id) + "=" + Num(value));
    Animator::SetFloat(id, value);
}
void RecordingAnimator::SetInteger(int id, int value) {
    calls.push_back("Int " + Name(id) + "=" + std::to_string(value));
    Animator::SetInteger(id, value);
}
void RecordingAnimator::SetBool(int id, bool value) {
    calls.push_back("Bool " + Name(id) + "=" + (value ? "true" : "false"));
    Animator::SetBool(id, value);
}
void RecordingAnimator::SetTrigger(int id) {
    calls.push_back("Trigger " + Name(id));
    Animator::SetTrigger(id);
}

std::unique_ptr<engine::AnimatorController> MakeController() {
    using engine::AnimatorControllerParameterType;
    auto c = std::make_unique<engine::AnimatorController>();
    c->parameters = {{"IdleSpeed", AnimatorControllerParameterType::Float, 1.0f},
                     {"AttackSpeed", AnimatorControllerParameterType::Float, 1.0f},
                     {"RunSpeed", AnimatorControllerParameterType::Float, 1.0f},
                     {"MovingSpeed", AnimatorControllerParameterType::Float},
                     {"Combo", AnimatorControllerParameterType::Int},
                     {"Grounded", AnimatorControllerParameterType::Bool},
                     {"Hit", AnimatorControllerParameterType::Trigger}};
    engine::AnimatorLayerDefinition base;
    base.states = {{"Idle", 2.0f, 1.0f, "IdleSpeed", true, {}},
                   {"Attack", 2.0f, 1.0f, "AttackSpeed", false, {}},
                   {"Run", 1.0f, 1.0f, "RunSpeed", true, {}}};
    engine::AnimatorLayerDefinition upper;
    upper.states = {{"Wave", 1.0f, 1.0f, "", false, {}}};
    engine::AnimatorLayerDefinition face;
    face.states = {{"Blink", 0.5f, 1.0f, "", false, {}}};
    // The position in this list is the layer number that appears after the "@" in recorded calls.
    c->layers = {base, upper, face};
    return c;
}

void PresentationTest::SetUp() {
    // Comes first, so messages from the rest of the setup are captured as well.
    log = std::make_unique<testsupport::LogCapture>();
    engine::PlayerLoop::Reset();
    // Lets the tests decide how much time passes, independent of how fast they run.
    engine::Time::UseManualClock(true);
    RegisterPresentationTypes();
    controller = MakeController();
    data = std::make_unique<StateMachineData>();
    data->name = "Hero";
}

void PresentationTest::TearDown() {
    // The nodes go while the controller and machine data they point to are still alive, and while
    // the log still captures.
    engine::PlayerLoop::Reset();
    log.reset();
}

StateData& PresentationTest::AddState(const StateSpec& spec) {
    auto state = std::make_unique<StateData>();
    state->stateName = spec.name;
    state->frameCount = spec.frames;
    state->frameRate = spec.rate;
    state->nextType = spec.next;
    StateData& ref = *state;
    data->AddState(std::move(state));
    // The following state may not have been added yet, so its name is kept until Build.
    if (!spec.nextName.empty()) m_next.emplace_back(&ref, spec.nextName);
    return ref;
}

void PresentationTest::Build() {
    // A name without a matching state leaves the link as it was, and with duplicate names the last
    // one wins.
    for (auto& [state, name] : m_next) {
        for (StateData* candidate : data->stateDatas)
            if (candidate->stateName == name) state->nextStateData = candidate;
    }
    data->ValidateData();

    unit = engine::Node::Create("Unit");
    // Kept inactive while the parts are added and wired, so the player does not wake up without
    // its data and variable table.
    unit->SetActive(false);
    table = unit->AddComponent<TestUnit>();
    model = engine::Node::Create("Model", unit);
    hand = engine::Node::Create("Hand_R", model);
    hand->transform().set_localPosition({0.5f, 1.0f, 0.0f});
    animator = model->AddComponent<RecordingAnimator>();
    animator->controller = controller.get();
    runtime = model->AddComponent<AnimatorRuntime>();
    runtime->animator = animator;
    runtime->bones = {hand};
    // Called once the runtime has its animator and bones.
    runtime->SaveData();
    renderer = model->AddComponent<engine::SkinnedMeshRenderer>();
    table->runtime = runtime;
    player = unit->AddComponent<Player>();
    player->data = data.get();
    player->userData = table;
    unit->SetActive(true);
    // Drops calls made during activation, so a test's first take begins with its own frames.
    animator->calls.clear();
}

void PresentationTest::Frame(float delta) {
    engine::PlayerLoop::RunFrame(delta);
}

void PresentationTest::Frames(int count, float delta) {
    for (int i = 0; i < count; ++i) Frame(delta);
}

std::vector<std::string> PresentationTest::TakeCalls() {
    std::vector<std::string> folded;
    int run = 0;
    for (std::size_t i = 0; i < animator->calls.size(); ++i) {
        ++run;
        // The test for the end comes first, so the next element is not read past the last call.
        const bool last = i + 1 == animator->calls.size() || animator->calls[i + 1] != animator->calls[i];
        if (!last) continue;
        folded.push_back(run == 1 ? animator->calls[i] : animator->calls[i] + " x" + std::to_string(run));
        run = 0;
    }
    animator->calls.clear();
    return folded;
}

}  // namespace prestest
