/*
 * Drives an Animator through a small two-layer controller and checks states, times, blends and
 * warnings. SetUp gives the animator its controller and disables it, so time moves only where a
 * test calls Update; one test enables it again to see it step by itself. Names are passed as
 * hashes throughout, and results are read back from the state info, the transition info or the
 * layer pose. Times are normalized: 1 means one full length of the clip.
 */
#include "engine/animator.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "engine/node.h"
#include "engine/support/engine_fixture.h"

namespace {

using engine::Animator;
using engine::AnimatorConditionMode;
using engine::AnimatorController;
using engine::AnimatorControllerParameterType;
using engine::Node;

int H(const char* name) {
    return Animator::StringToHash(name);
}

// Base layer: Idle (2 s, loops) -> Run when Speed > 0.5; Run (1 s, loops, speed from "RunSpeed");
// Attack (1 s) back to Idle at its end; Hit trigger sends Idle to Attack.
// Upper layer: Wave (1 s), default weight 0.25.
std::unique_ptr<AnimatorController> MakeController() {
    auto c = std::make_unique<AnimatorController>();
    // After name and type come the default values in the order float, int, bool, so a Bool or Int
    // entry has to fill the places before its own.
    c->parameters = {{"Speed", AnimatorControllerParameterType::Float},
                     {"RunSpeed", AnimatorControllerParameterType::Float, 1.0f},
                     {"Hit", AnimatorControllerParameterType::Trigger},
                     {"Grounded", AnimatorControllerParameterType::Bool, 0.0f, 0, true},
                     {"Combo", AnimatorControllerParameterType::Int, 0.0f, 3}};
    engine::AnimatorLayerDefinition base;
    // The transition to Attack has a duration of 0 and therefore switches at once, while the one
    // to Run blends and can be observed in progress.
    base.states = {{"Idle",
                    2.0f,
                    1.0f,
                    "",
                    true,
                    {{"Run", false, 0.0f, 0.5f, {{"Speed", AnimatorConditionMode::Greater, 0.5f}}},
                     {"Attack", false, 0.0f, 0.0f, {{"Hit", AnimatorConditionMode::If, 0.0f}}}}},
                   {"Run", 1.0f, 1.0f, "RunSpeed", true, {}},
                   {"Attack", 1.0f, 1.0f, "", false, {{"Idle", true, 1.0f, 0.0f, {}}}}};
    engine::AnimatorLayerDefinition upper;
    upper.defaultWeight = 0.25f;
    upper.states = {{"Wave", 1.0f, 1.0f, "", false, {}}};
    c->layers = {base, upper};
    return c;
}

class AnimatorTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        controller = MakeController();
        node = Node::Create("Model");
        animator = node->AddComponent<Animator>();
        // The animator receives a plain pointer; the fixture keeps ownership and must hold the
        // controller as long as the animator uses it.
        animator->controller = controller.get();
        animator->set_enabled(false);
    }
    float Time(int layer = 0) const { return animator->GetCurrentAnimatorStateInfo(layer).normalizedTime; }
    int Current(int layer = 0) const { return animator->GetCurrentAnimatorStateInfo(layer).shortNameHash; }

    std::unique_ptr<AnimatorController> controller;
    Node* node = nullptr;
    Animator* animator = nullptr;
};

TEST(AnimatorHash, IsTheCrc32OfTheName) {
    // 0xCBF43926 is the well-known check value of CRC-32 for this input. Its top bit is set, so
    // the hash is negative as an int and is cast before the comparison.
    EXPECT_EQ(static_cast<unsigned>(Animator::StringToHash("123456789")), 0xCBF43926u);
    EXPECT_EQ(Animator::StringToHash(""), 0);
}

TEST_F(AnimatorTest, StartsInTheDefaultStatesWithDefaultParametersAndWeights) {
    // No Update has been called yet, so the default state of each layer must be in place from the
    // first query on.
    EXPECT_EQ(Current(0), H("Idle"));
    EXPECT_EQ(Current(1), H("Wave"));
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.25f);
    EXPECT_FLOAT_EQ(animator->GetFloat(H("RunSpeed")), 1.0f);
    EXPECT_TRUE(animator->GetBool(H("Grounded")));
    EXPECT_EQ(animator->GetInteger(H("Combo")), 3);
}

TEST_F(AnimatorTest, StepsNormalizedTimeByClipLengthAndSpeedParameter) {
    animator->Update(0.5f);
    EXPECT_FLOAT_EQ(Time(), 0.25f);  // 0.5 s of a 2 s clip
    animator->Play(H("Run"), 0, 0.0f);
    animator->SetFloat(H("RunSpeed"), 2.0f);
    // 0.25 s at double speed covers 0.5 s of the 1 s clip. The reported speed is the state's own 1
    // multiplied by the parameter's 2.
    animator->Update(0.25f);
    EXPECT_FLOAT_EQ(Time(), 0.5f);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).speed, 2.0f);
}

TEST_F(AnimatorTest, CrossFadeBlendsOverAFractionOfTheSourceLength) {
    animator->CrossFade(H("Attack"), 0.25f, 0, 0.1f);  // 0.25 of Idle's 2 s: a 0.5 s blend
    ASSERT_TRUE(animator->IsInTransition(0));
    EXPECT_FLOAT_EQ(animator->GetAnimatorTransitionInfo(0).duration, 0.5f);
    // Half of the 0.5 s blend has passed, so both poses weigh 0.5, with the source state listed
    // first. Attack began at the offset 0.1 and runs during the blend: 0.1 + 0.25 = 0.35, and 0.6
    // after the second step. Finishing the blend must not reset that time.
    animator->Update(0.25f);
    auto pose = animator->GetLayerPose(0);
    ASSERT_EQ(pose.size(), 2u);
    EXPECT_EQ(pose[0].stateHash, H("Idle"));
    EXPECT_FLOAT_EQ(pose[0].weight, 0.5f);
    EXPECT_FLOAT_EQ(pose[1].weight, 0.5f);
    EXPECT_FLOAT_EQ(animator->GetNextAnimatorStateInfo(0).normalizedTime, 0.35f);
    animator->Update(0.25f);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_EQ(Current(), H("Attack"));
    EXPECT_FLOAT_EQ(Time(), 0.6f);
}

TEST_F(AnimatorTest, CrossFadeOfNoLengthJumps) {
    // With no duration there is nothing to blend, so the state changes inside the call, before any
    // Update, and starts at the given offset.
    animator->CrossFade(H("Run"), 0.0f, 0, 0.5f);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_EQ(Current(), H("Run"));
    EXPECT_FLOAT_EQ(Time(), 0.5f);
}

TEST_F(AnimatorTest, TransitionsFollowConditionsExitTimesAndUseUpTriggers) {
    animator->SetFloat(H("Speed"), 1.0f);
    animator->Update(0.0f);  // conditions are read even on a step of 0
    EXPECT_TRUE(animator->IsInTransition(0));
    // Play drops the transition that has just begun and returns to Idle. Speed is then set back to
    // 0, because otherwise the condition for Run would hold again and compete with the trigger.
    animator->Play(H("Idle"), 0, 0.0f);
    animator->SetFloat(H("Speed"), 0.0f);
    animator->SetTrigger(H("Hit"));
    animator->Update(0.1f);
    EXPECT_EQ(Current(), H("Attack"));
    // A trigger is read like a bool. Had it stayed set, Idle would go to Attack again as soon as
    // it returned.
    EXPECT_FALSE(animator->GetBool(H("Hit"))) << "the trigger is used up";
    animator->Update(0.9f);
    EXPECT_EQ(Current(), H("Attack"));
    animator->Update(0.1f);
    EXPECT_EQ(Current(), H("Idle")) << "Attack leaves at its exit time";
}

TEST_F(AnimatorTest, LayerWeightsClampAndTheBaseLayerStaysAtOne) {
    animator->SetLayerWeight(1, 3.0f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 1.0f);
    animator->SetLayerWeight(1, -1.0f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.0f);
    // The base layer ignores the request completely, while the other layer's weight is limited to
    // 0..1.
    animator->SetLayerWeight(0, 0.0f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(0), 1.0f);
}

TEST_F(AnimatorTest, PoseWrapsLoopsAndClampsOneShots) {
    // 5 s are 2.5 rounds of the 2 s clip, and the remaining half round is 1 s into it. Wave does
    // not loop, so its clip time stops at its length of 1 s.
    animator->Update(5.0f);  // 2.5 loops of Idle
    auto pose = animator->GetLayerPose(0);
    ASSERT_EQ(pose.size(), 1u);
    EXPECT_FLOAT_EQ(pose[0].clipTime, 1.0f);
    EXPECT_FLOAT_EQ(animator->GetLayerPose(1)[0].clipTime, 1.0f) << "Wave ends and holds";
}

TEST_F(AnimatorTest, UnknownStatesAndParametersAreWarnedAndIgnored) {
    animator->Play(H("Fly"), 0, 0.0f);
    EXPECT_EQ(Current(), H("Idle"));
    animator->SetFloat(H("Nope"), 1.0f);
    // The repeated call with the same unknown name must not warn a second time.
    animator->SetFloat(H("Nope"), 2.0f);
    animator->SetInteger(H("Speed"), 1);  // Speed is a float
    int warnings = 0;
    // rfind with position 0 can match only at the start of the line, so this counts the lines that
    // begin with "Warning:".
    for (const auto& line : log_) warnings += line.rfind("Warning:", 0) == 0 ? 1 : 0;
    EXPECT_EQ(warnings, 3) << "once per unknown parameter, once per misused one, once for the state";
    // The integer write to a float parameter is dropped, not converted.
    EXPECT_FLOAT_EQ(animator->GetFloat(H("Speed")), 0.0f);
}

TEST_F(AnimatorTest, UndefinedStepsDoNothing) {
    animator->Update(0.5f);
    // One NaN or infinite step added to the time would spoil it for good, so the time must stay at
    // 0.5 s / 2 s = 0.25.
    animator->Update(std::numeric_limits<float>::quiet_NaN());
    animator->Update(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(Time(), 0.25f);
}

TEST_F(AnimatorTest, EnabledItStepsItselfEachFrame) {
    animator->set_enabled(true);
    // Five frames of 0.1 s make 0.5 s of the 2 s clip. The comparison allows a small error because
    // the steps are added up as floats.
    Frames(5, 0.1f);
    EXPECT_NEAR(Time(), 0.25f, 1e-5f);
    animator->set_enabled(false);
    Frames(5, 0.1f);
    EXPECT_NEAR(Time(), 0.25f, 1e-5f);
}

TEST_F(AnimatorTest, FindsBonesByNameBelowItsNode) {
    Node* hips = Node::Create("Hips", node);
    Node* hand = Node::Create("Hand_R", hips);
    // The search must also find inactive nodes, and nodes more than one level down. The animator's
    // own node does not count as a bone, so "Model" gives null.
    hand->SetActive(false);
    EXPECT_EQ(animator->FindBone("Hand_R"), hand);
    EXPECT_EQ(animator->FindBone("Model"), nullptr);
    EXPECT_EQ(animator->FindBone("Tail"), nullptr);
}

TEST_F(AnimatorTest, WithoutControllerEverythingIsEmpty) {
    // The controller is taken away after the animator was set up with it. Calls and queries must
    // then do nothing or report an invalid or empty result, without reaching for the old layers.
    animator->controller = nullptr;
    EXPECT_EQ(animator->layerCount(), 0);
    animator->Play(H("Idle"), 0, 0.0f);
    animator->Update(1.0f);
    EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(0).valid);
    EXPECT_TRUE(animator->GetLayerPose(0).empty());
}

}  // namespace
