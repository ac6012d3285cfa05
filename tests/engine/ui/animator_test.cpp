/*
 * Plays animation clips on a small canvas tree and checks the values they leave on its components.
 * The fixture builds a marker with a group and a child image, then loads one blink clip; the tests
 * put an Animator or a ClipPlayer on the marker and step the player loop by fixed times. The last
 * test builds no playback and checks the authored states alone.
 */
#include "engine/ui/animator.h"
#include "engine/exception.h"

#include <gtest/gtest.h>

#include "engine/resources.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/registration.h"
#include "support/ui_fixture.h"

namespace {

using ui::AnimationClip;

class AnimatorTest : public uitest::UiTest {
protected:
    // The base fixture is set up first, and the UI types are registered before the clip is loaded.
    void SetUp() override {
        UiTest::SetUp();
        ui::RegisterTypes();
        root = MakeRect(MakeCanvas(), "Marker", {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {10, 10});
        group = root->AddComponent<ui::CanvasGroup>();
        glow = MakeImage(root, "Glow", {}, {5, 5});
        clip = engine::Resources::Load<AnimationClip>("UI/Test/Blink");
    }
    // Advances n frames of dt seconds each, so time in these tests does not depend on the clock.
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) engine::PlayerLoop::RunFrame(dt);
    }
    engine::Node* root = nullptr;
    engine::Node* glow = nullptr;
    ui::CanvasGroup* group = nullptr;
    AnimationClip* clip = nullptr;
};

TEST_F(AnimatorTest, PlaysAStateByNameFromItsStart) {
    ASSERT_NE(clip, nullptr);
    auto* animator = root->AddComponent<ui::Animator>();
    // Both states share one clip and differ in speed, so a difference in progress comes from the
    // state.
    animator->states.resize(2);
    animator->states[0].name = "OnHit";
    animator->states[0].clip = clip;
    animator->states[1].name = "OnKill";
    animator->states[1].clip = clip;
    animator->states[1].speed = 2.0f;
    animator->Play("OnHit");
    EXPECT_TRUE(animator->isPlaying());
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);  // sampled at once
    // Five frames of 0.1 s reach 0.5 s, where alpha is 0.5: it climbs by 1 per second.
    Frames(5, 0.1f);
    EXPECT_NEAR(group->alpha(), 0.5f, 1e-4f);
    EXPECT_NEAR(glow->GetComponent<ui::Rect>()->anchoredPosition().x, 5.0f, 1e-3f);
    EXPECT_EQ(glow->GetComponent<ui::Image>()->color().g, 0.0f);  // stepped at 0.5
    animator->Play("OnHit");                                      // again from the start
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    // Two seconds run past the end of the clip, so playing stops by itself.
    Frames(20, 0.1f);
    EXPECT_FALSE(animator->isPlaying());
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);  // stopped on the last sample
    // Starts part of the way in: the third argument 0.25 shows at once as alpha 0.25.
    animator->Play("OnKill", 0, 0.25f);
    EXPECT_NEAR(group->alpha(), 0.25f, 1e-4f);
    // At speed 2 a frame of 0.1 s advances 0.2, hence 0.25 + 0.2 = 0.45.
    Frames(1, 0.1f);
    EXPECT_NEAR(group->alpha(), 0.45f, 1e-4f);
    EXPECT_EQ(animator->currentState(), "OnKill");
    // An unknown name and a second argument of 1 are both turned down with a warning, and the
    // current state stays.
    animator->Play("Missing");
    animator->Play("OnHit", 1);
    EXPECT_EQ(animator->currentState(), "OnKill");
    EXPECT_EQ(log_.Warnings().size(), 2u);
}

TEST_F(AnimatorTest, ClipPlayerRewindsAndStopsWhenDisabled) {
    auto* player = root->AddComponent<ui::ClipPlayer>();
    player->clip = clip;
    EXPECT_FALSE(player->isPlaying());
    player->Play();
    Frames(3, 0.1f);
    EXPECT_NEAR(group->alpha(), 0.3f, 1e-4f);
    // Rewinding samples the start at once but does not stop the player, whereas disabling it does.
    player->Rewind();
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    EXPECT_TRUE(player->isPlaying());
    player->set_enabled(false);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(AnimatorTest, ClipThatDeactivatesItsOwnNodeIsSafe) {
    auto* made = new AnimationClip();
    std::unique_ptr<AnimationClip> owned(made);
    made->length = 1.0f;
    // Active comes before Alpha, so a curve is still left in the list after the one that switches
    // the node off.
    made->curves.resize(2);
    made->curves[0].property = ui::ClipProperty::Active;
    made->curves[0].curve = engine::AnimationCurve({{0, 1, 0, INFINITY}, {0.5f, 0}});
    made->curves[1].property = ui::ClipProperty::Alpha;
    made->curves[1].curve = engine::AnimationCurve({{0, 1}, {1, 0}});
    auto* player = root->AddComponent<ui::ClipPlayer>();
    player->clip = made;
    player->Play();
    // Ten frames of 0.1 s cross 0.5 s, where the Active curve drops from 1 to 0 and the player's
    // own node goes inactive.
    Frames(10, 0.1f);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(AnimatorTest, AuthoredStatesAreChecked) {
    auto* animator = root->AddComponent<ui::Animator>();
    animator->states.resize(2);
    animator->states[0].name = "A";
    animator->states[1].name = "A";
    // Play picks a state by name, so two states named "A" would be ambiguous.
    EXPECT_THROW(animator->OnValidate(), engine::ArgumentException);
    animator->states[1].name = "B";
    // The names are now unique, but "C" matches neither state, so the default is what fails.
    animator->defaultState = "C";
    EXPECT_THROW(animator->OnValidate(), engine::ArgumentException);
    animator->defaultState = "B";
    EXPECT_NO_THROW(animator->OnValidate());
}

}  // namespace
