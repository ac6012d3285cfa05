/*
 * Runs effect actions inside a real state machine and checks what they spawn, where it is placed
 * and how it ends. Each test adds actions to one looping state, calls Build, and then steps
 * frames; entering an action takes a clone from the object pool and puts it under a follower, and
 * leaving the action decides the fate of both. Settings on the template and the action data are
 * made before Build, while the unit's position and scale are set before the first frame, when the
 * effect spawns. The pool, the followers and the disable switch are static and so shared between
 * tests.
 */
#include "presentation/effect_action.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "engine/node.h"
#include "engine/object.h"
#include "presentation/support/presentation_fixture.h"
#include "services/go_pool.h"
#include "variables/value_sources.h"

namespace {

using namespace prestest;
using engine::Node;
using engine::Vector3;
using Quillfen::GOPool::EngineObjectPool;
using Exit = EffectActionData::ExitAction;

// Stores an effect into the test's table (what a saveEffectObject variable does).
class SavedEffectVariable : public Variable<EffectPlayer*> {
public:
    // Static, so a test can read the result without keeping hold of the variable object. It
    // outlives a test, hence the reset to null before use.
    static inline EffectPlayer* saved = nullptr;
    void SetValue(IVariableTable*, EffectPlayer* value) override { saved = value; }
    std::string variableName() const override { return "savedEffect"; }
    std::type_index variableTableType() const override { return typeid(TestUnit); }
};

// The state is 16 frames long, so a test that steps fewer frames than that sees a single pass, and
// one that steps more sees the actions enter again.
class EffectActionTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        prefab = Node::Create("Spark");
        prefab->SetActive(false);
        // A scale other than one lets the scale tests tell a clone that kept the template's scale
        // from one that was given another.
        prefab->transform().set_localScale({0.5f, 0.5f, 0.5f});
        template_ = prefab->AddComponent<EffectPlayer>();
        // Eight frames of 1/32 s, half a pass of the state, so an effect that isn't endless can
        // finish before its action comes round again.
        template_->duration = 0.25f;
        state = &AddState({"Skill", 16, 32});
    }
    void TearDown() override {
        // The switch is static. Putting it back here keeps a test that stops halfway from turning
        // effects off for the tests after it.
        EffectAction::debug_disable_effect = false;
        EngineObjectPool::Clear();
        PresentationTest::TearDown();
    }
    // Adds an effect action on the shared template to the state and returns its data, so a test
    // can set further fields before Build. Indexes for Action and Spawned follow the order of
    // these calls.
    EffectActionData& AddEffect(int start, int end, bool needEnd, Exit exit = Exit::FadeOut) {
        auto e = std::make_unique<EffectActionData>();
        e->effectPrefab = std::make_shared<Class<EffectPlayer*>::Const>(template_);
        e->needEnd = needEnd;
        e->exitAction = exit;
        e->actionData.start = start;
        e->actionData.end = end;
        return AddAction(*state, std::move(e));
    }
    // Looks in the state that is current at the time of the call. Gives null when the action there
    // is of another kind.
    EffectAction* Action(int index = 0) const {
        return dynamic_cast<EffectAction*>(machine()->currentState->GetAction(index));
    }
    // Null both when there is no such effect action and when the action holds no effect, either
    // because it never spawned one or because it let go of it on exit. Tests that need the effect
    // after the exit must keep their own pointer.
    EffectPlayer* Spawned(int index = 0) const {
        return Action(index) ? Action(index)->effect.get() : nullptr;
    }

    Node* prefab = nullptr;
    EffectPlayer* template_ = nullptr;
    StateData* state = nullptr;
};

// Position and play speed are set before the first frame because the action reads them on
// entering. The follower carries the position, at (10, 0, 0), and the clone hangs below it.
TEST_F(EffectActionTest, SpawnsAPooledSeededCopyUnderAFollowerAtTheUnit) {
    AddEffect(0, 8, true);
    Build();
    unit->transform().set_position({10, 0, 0});
    machine()->playSpeed = 2.0f;
    Frame();
    EffectPlayer* fx = Spawned();
    ASSERT_NE(fx, nullptr);
    EXPECT_NE(fx, template_);
    EXPECT_TRUE(EngineObjectPool::IsPoolObject(&fx->node()));
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_FALSE(fx->autoSeed);
    EXPECT_EQ(fx->randomSeed, machine()->randomSeed) << "the machine's next seed";
    EXPECT_FLOAT_EQ(fx->speedScale, 2.0f) << "times the state's play speed";
    EXPECT_EQ(fx->creator.get(), table);
    EffectAttach* follower = Action()->attach.get();
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(fx->transform().parent(), &follower->transform());
    EXPECT_EQ(follower->transform().position(), Vector3(10, 0, 0));
    EXPECT_FALSE(follower->attachTransform) << "attach is off: placed once, not following";
    EXPECT_FALSE(follower->autoDestroy) << "the action ends it";
    EXPECT_FALSE(log->Has(engine::LogType::Error));
}

// The action is instant and the effect endless, so nothing would ever end it. The error list is
// compared whole after one frame, which proves exactly one report for that one entry. The 40
// further frames cover more than two passes, and still no clone is back in the pool.
TEST_F(EffectActionTest, AnInstantEndlessEffectIsReportedAndLeftToPlay) {
    template_->endless = true;
    auto& data = AddEffect(0, 1, false);
    Build();
    Frame();
    EXPECT_EQ(log->Errors(), (std::vector<std::string>{"Endless Effect: " + data.fullPathName()}));
    Frames(40);
    EXPECT_EQ(EngineObjectPool::GetPool(prefab).remain(), 0) << "never handed back";
}

// Three actions play the same endless template and differ only in how they exit. Comparing the
// whole error list shows that Clear and FadeOut stay silent and that Nothing alone is reported.
TEST_F(EffectActionTest, AnEffectTheActionEndsIsNotReported) {
    template_->endless = true;
    AddEffect(0, 8, true, Exit::Clear);
    AddEffect(0, 8, true, Exit::FadeOut);
    auto& kept = AddEffect(0, 8, true, Exit::Nothing);
    template_->duration = 200.0f;  // also "endless" by its length
    Build();
    Frame();
    EXPECT_EQ(log->Errors(), (std::vector<std::string>{"Endless Effect: " + kept.fullPathName()}));
}

class EffectExits : public EffectActionTest, public ::testing::WithParamInterface<Exit> {};

// One frame enters the action and four more take it past its end at frame 4, where the fade
// starts. The fade lasts 0.125 s, four frames of 1/32 s, and the fifth leaves the follower time to
// notice and release. That makes ten frames in all, fewer than the state's 16, so no second pass
// takes the clone out of the pool before it is counted.
TEST_P(EffectExits, FadeTheEffectOutAndTheFollowerHandsItBack) {
    template_->endless = true;
    template_->fadeOutDuration = 0.125f;
    AddEffect(0, 4, true, GetParam());
    Build();
    Frame();
    // Kept in a local, since the action drops its own reference at exit.
    EffectPlayer* fx = Spawned();
    ASSERT_NE(fx, nullptr);
    Frames(4);
    EXPECT_TRUE(fx->isFadingOut());
    EXPECT_EQ(Action()->effect.get(), nullptr) << "forgotten at exit";
    Frames(5);
    EXPECT_EQ(EngineObjectPool::GetPool(prefab).remain(), 1);
    EXPECT_EQ(EffectAttach::pooledCount(), 1);
}

// Clear is left out because it ends the effect without a fade; the next test covers it. The names
// become part of the test names, which must be unique and may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Effect, EffectExits,
                         ::testing::Values(Exit::Nothing, Exit::DettachBone, Exit::FadeOut),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Exit::Nothing:
                                     return std::string("Nothing");
                                 case Exit::DettachBone:
                                     return std::string("DettachBone");
                                 default:
                                     return std::string("FadeOut");
                             }
                         });

TEST_F(EffectActionTest, ClearRemovesTheFollowerWithItsEffectAtOnce) {
    template_->endless = true;
    AddEffect(0, 4, true, Exit::Clear);
    Build();
    Frame();
    // These are Ref handles rather than raw pointers because both objects are destroyed below: a
    // Ref then reads as empty, while a raw pointer would dangle.
    engine::Ref<EffectPlayer> fx = Spawned();
    engine::Ref<EffectAttach> follower = Action()->attach;
    Frames(4);
    EXPECT_FALSE(fx);
    EXPECT_FALSE(follower);
}

// The bone's position goes to the follower and attachPosition to the effect's local position
// beneath it. With the unit at (10, 0, 0), a follower at (10.5, 1, 0) means the hand stands at
// (0.5, 1, 0) from the unit. Moving the hand to (0, 2, 0) brings the follower to (10, 2, 0) one
// frame later.
TEST_F(EffectActionTest, FollowsABoneOfTheModel) {
    auto& data = AddEffect(0, 8, true);
    data.attach = true;
    data.attachBone = "Hand_R";
    data.attachPosition = {0, 0, 1};
    Build();
    unit->transform().set_position({10, 0, 0});
    Frame();
    EffectAttach* follower = Action()->attach.get();
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(follower->attachTransform.get(), hand);
    EXPECT_EQ(follower->transform().position(), Vector3(10.5f, 1, 0));
    EXPECT_EQ(Spawned()->transform().localPosition(), Vector3(0, 0, 1));
    hand->transform().set_localPosition({0, 2, 0});
    Frame();
    EXPECT_EQ(follower->transform().position(), Vector3(10, 2, 0));
}

// Without the bone the follower gets no transform to follow, though attach is on. It takes the
// unit's position once, at spawn, and stays at 3 when the unit moves on to 5.
TEST_F(EffectActionTest, AMissingBoneIsWarnedAndTheEffectStaysAtTheUnit) {
    auto& data = AddEffect(0, 8, true);
    data.attach = true;
    data.attachBone = "Tail";
    Build();
    unit->transform().set_position({3, 0, 0});
    Frame();
    EXPECT_TRUE(log->Has(engine::LogType::Warning, "Attach Bone Tail Not Found - " + data.fullPathName()));
    EffectAttach* follower = Action()->attach.get();
    ASSERT_NE(follower, nullptr);
    EXPECT_FALSE(follower->attachTransform);
    EXPECT_EQ(follower->transform().position(), Vector3(3, 0, 0));
    unit->transform().set_position({5, 0, 0});
    Frame();
    EXPECT_EQ(follower->transform().position(), Vector3(3, 0, 0)) << "placed once";
}

TEST_F(EffectActionTest, ABoneWithoutARuntimeIsWarnedToo) {
    auto& data = AddEffect(0, 8, true);
    // attach stays off here, so the warning also shows that a bone name is looked up for an effect
    // that is only placed and doesn't follow.
    data.attachBone = "Hand_R";
    Build();
    // Cleared after Build but before the first frame, so the action finds no runtime when it
    // enters.
    table->runtime = nullptr;
    Frame();
    EXPECT_TRUE(log->Has(engine::LogType::Warning, "Attach Bone to none Animator Runtime"));
    ASSERT_NE(Spawned(), nullptr) << "the effect plays anyway";
}

// One combination of the two scale settings with the local scale the clone should end up with. The
// name serves both as the test's suffix and as its printed form.
struct ScaleCase {
    const char* name;
    bool scaleWithPlayer;
    bool setScale;
    Vector3 expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class EffectScales : public EffectActionTest, public ::testing::WithParamInterface<ScaleCase> {};

// On a unit scaled by 2 with a template of scale 0.5.
TEST_P(EffectScales, TakeThePlayersScaleOverSetScale) {
    // The unit's 2, the set 3 and the template's 0.5 all differ, so the resulting scale tells
    // which source won. With both settings on, the 3 must give way to the 2.
    auto& data = AddEffect(0, 8, true);
    data.scaleWithPlayer = GetParam().scaleWithPlayer;
    if (GetParam().setScale) data.setScale = std::make_shared<Struct<Vector3>::Const>(Vector3(3, 3, 3));
    Build();
    unit->transform().set_localScale({2, 2, 2});
    Frame();
    ASSERT_NE(Spawned(), nullptr);
    EXPECT_EQ(Spawned()->transform().localScale(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Effect, EffectScales,
                         ::testing::Values(ScaleCase{"PlayerWins", true, true, {2, 2, 2}},
                                           ScaleCase{"SetScale", false, true, {3, 3, 3}},
                                           ScaleCase{"Template", false, false, {0.5f, 0.5f, 0.5f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The effect lasts 8 frames of a 16-frame pass, so its clone is back in the pool before the next
// entry asks for one. A capacity of 1 after five passes proves the reuse. The follower count may
// be 0 or 1, depending on whether the last one is still out.
TEST_F(EffectActionTest, ReusesThePooledEffectAndFollowerWhenItPlaysAgain) {
    AddEffect(0, 1, false);  // instant: the follower hands the effect back when it finishes
    Build();
    for (int i = 0; i < 5; ++i) Frames(16);  // five passes of the looping state
    EXPECT_EQ(EngineObjectPool::GetPool(prefab).capacity, 1) << "one clone serves every pass";
    EXPECT_LE(EffectAttach::pooledCount(), 1);
    EXPECT_TRUE(log->Errors().empty());
}

TEST_F(EffectActionTest, SavesTheSpawnedEffectIntoItsVariable) {
    auto& data = AddEffect(0, 8, true);
    data.saveEffectObject.set_baseVariable(std::make_shared<SavedEffectVariable>());
    SavedEffectVariable::saved = nullptr;
    Build();
    Frame();
    EXPECT_EQ(SavedEffectVariable::saved, Spawned());
}

TEST_F(EffectActionTest, NothingWhenEffectsAreSwitchedOffOrThereIsNoTemplate) {
    auto& none = AddEffect(0, 8, true);
    // The source exists but yields a null template, which differs from having no source at all as
    // in the display text test.
    none.effectPrefab = std::make_shared<Class<EffectPlayer*>::Const>();
    AddEffect(0, 8, true);
    EffectAction::debug_disable_effect = true;
    Build();
    Frames(10);
    EXPECT_EQ(Spawned(0), nullptr);
    EXPECT_EQ(Spawned(1), nullptr);
    // The switch counts at the moment an action enters: turning it off in mid-pass spawns nothing
    // by itself. Ten frames and these six complete the 16-frame pass, and the re-entry then spawns
    // for the second action, while the first still has no template.
    EffectAction::debug_disable_effect = false;
    Frames(6);  // the state loops: the second action enters again
    EXPECT_EQ(Spawned(0), nullptr);
    EXPECT_NE(Spawned(1), nullptr);
}

TEST_F(EffectActionTest, ShowsItsTemplateInItsDisplayText) {
    auto& data = AddEffect(0, 8, true);
    auto& empty = AddEffect(0, 8, true);
    empty.effectPrefab.reset();
    Build();
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // rest of the text open.
    EXPECT_EQ(data.displayInfo().rfind("Effect \"", 0), 0u) << data.displayInfo();
    EXPECT_EQ(empty.displayInfo(), "Effect (None)");
    EXPECT_TRUE(data.isInstant() == false && data.isEndless() == false);
    data.endless = true;
    EXPECT_TRUE(data.isEndless());
}

}  // namespace
