/*
 * Pins the order in which component hooks run as nodes are created, enabled, moved and destroyed,
 * in and between frames. Tracer components append "node.Hook" to a shared trace, each scenario
 * drives some frames, and the whole trace is compared with an expected list. Separate tests cover
 * the mask of overridden hooks, exceptions thrown by hooks and end-of-frame services, and the
 * clock. Order of creation matters throughout, since it decides which node updates first.
 */
#include <functional>

#include "engine/detail/runtime.h"
#include "engine/exception.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/player_loop.h"
#include "engine/scene.h"
#include "engine/support/engine_fixture.h"

namespace {

using engine::Node;
using engine::Object;
using enginetest::Tracer;
using Strings = std::vector<std::string>;

// Destroys its own node during its first Update.
class SelfDestroyer : public Tracer {
public:
    void Update() override {
        Tracer::Update();
        // Destroy is deferred, so this component is still valid when the hook returns.
        Object::Destroy(&node());
    }
};

// Adds a second tracer from its Awake.
class AddsInAwake : public Tracer {
public:
    void Awake() override {
        Tracer::Awake();
        // The node is in the middle of awakening its components when its list grows.
        node().AddComponent<Tracer>();
    }
};

// Destroys another node of the same tree from its destroy hook.
class DestroysSiblingOnDestroy : public Tracer {
public:
    engine::Ref<Node> sibling;
    void OnDestroy() override {
        Tracer::OnDestroy();
        // When the whole tree is dying, the sibling is already being torn down; neither the
        // immediate nor the deferred request may run its hooks a second time.
        Object::DestroyImmediate(sibling.get());
        Object::Destroy(sibling.get());
    }
};

// Runs `action` once, from its next Update (which it records first). The action may destroy the
// component itself: nothing of it is touched after the call.
class ActsInUpdate : public Tracer {
public:
    std::function<void()> action;
    void Update() override {
        Tracer::Update();
        if (!action) return;
        // The callable moves to a local because the action may destroy this component, and with it
        // the member, while it is still running.
        auto run = std::move(action);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly to make
        // later updates return early. This has to happen before the call, after which `this` may
        // be gone.
        action = nullptr;
        run();
    }
};

// Records only its LateUpdate: the other per-frame hooks are left to the base class.
class LateOnly : public engine::Component {
public:
    void LateUpdate() override { enginetest::Trace().push_back(node().name() + ".LateUpdate"); }
};

// Overrides Update from a derived class's private section, and inherits LateOnly's LateUpdate.
class PrivateUpdate : public LateOnly {
    // Virtual dispatch ignores access, so a private override has to be found and run like a public
    // one.
    void Update() override { enginetest::Trace().push_back(node().name() + ".Update"); }
};

// Two started tracers "a" (acting on "b" in its next Update) and "b", which it returns; the trace
// starts after their first frame.
template <class Act>
Node* WithStartedPair(const std::function<void(int)>& frames, Act act) {
    // "a" is created first and so updates before "b": the action runs while b's Update of that
    // frame is still to come.
    auto* a = Node::Create("a")->AddComponent<ActsInUpdate>();
    Node* b = Node::Create("b");
    b->AddComponent<Tracer>();
    // One frame gets both Start calls out of the way, so they do not appear in the expected
    // traces.
    frames(1);
    enginetest::Trace().clear();
    a->action = [b, act] { act(b); };
    return b;
}

// `run` receives a function that advances the given number of frames. `expected` is the complete
// trace, so an extra hook fails the scenario just as a missing one does.
struct Scenario {
    const char* name;
    std::function<void(std::function<void(int)> frames)> run;
    Strings expected;
};

// "--" entries are pushed by the scenarios themselves to mark a point in time between hooks. The
// expected lists count one fixed step per frame.
const Scenario kScenarios[] = {
    {"AddToActiveNodeAwakesAtOnceAndStartsBeforeFirstUpdate",
     [](auto frames) {
         Node::Create("a")->AddComponent<Tracer>();
         enginetest::Trace().push_back("--");
         frames(1);
     },
     {"a.Awake", "a.OnEnable", "--", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}},
    {"InactiveNodeAwakesOnActivation",
     [](auto frames) {
         // The component joins a node that is already inactive, so even a whole frame leaves no
         // entry before the marker.
         Node* n = Node::Create("a");
         n->SetActive(false);
         n->AddComponent<Tracer>();
         frames(1);
         enginetest::Trace().push_back("--");
         n->SetActive(true);
         frames(1);
     },
     {"--", "a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}},
    {"DisabledComponentAwakesButNeitherStartsNorUpdates",
     [](auto frames) {
         Node* n = Node::Create("a");
         // Deactivating first makes it possible to disable the component before its Awake; on an
         // active node, AddComponent would awaken and enable it at once.
         n->SetActive(false);
         n->AddComponent<Tracer>()->set_enabled(false);
         n->SetActive(true);
         frames(1);
         enginetest::Trace().push_back("--");
         // Start was held back while the component was disabled and follows its first OnEnable.
         n->GetComponent<Tracer>()->set_enabled(true);
         frames(1);
     },
     {"a.Awake", "--", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}},
    {"DeactivationDisablesTheSubtreeInTreeOrderAndReactivationDoesNotAwakeAgain",
     [](auto frames) {
         Node* p = Node::Create("p");
         p->AddComponent<Tracer>();
         Node::Create("c", p)->AddComponent<Tracer>();
         frames(1);
         enginetest::Trace().clear();
         // The frame run while the parent is inactive adds nothing, and the child follows its
         // parent in both directions without being touched itself.
         p->SetActive(false);
         frames(1);
         p->SetActive(true);
     },
     {"p.OnDisable", "c.OnDisable", "p.OnEnable", "c.OnEnable"}},
    {"DestroyDuringUpdateTakesEffectAtTheEndOfTheFrame",
     [](auto frames) {
         // The hooks OnDisable and OnDestroy wait until b's LateUpdate is done, yet "a" already
         // misses its own LateUpdate in the frame where it asked to be destroyed.
         Node* n = Node::Create("a");
         n->AddComponent<SelfDestroyer>();
         Node::Create("b")->AddComponent<Tracer>();
         frames(1);
         enginetest::Trace().push_back("--");
         frames(1);
     },
     {"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "a.Start", "b.Start", "a.FixedUpdate",
      "b.FixedUpdate", "a.Update", "b.Update", "b.LateUpdate", "a.OnDisable", "a.OnDestroy", "--",
      "b.FixedUpdate", "b.Update", "b.LateUpdate"}},
    {"DestroyImmediateRunsHooksAtOnce",
     [](auto) {
         Node* n = Node::Create("a");
         n->AddComponent<Tracer>();
         Object::DestroyImmediate(n);
         enginetest::Trace().push_back("--");
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnDestroy", "--"}},
    {"DestroyedBeforeItsFirstFrameNeverStarts",
     [](auto frames) {
         Node* n = Node::Create("a");
         n->AddComponent<Tracer>();
         // The pending destruction suppresses Start and the updates, but OnDisable and OnDestroy
         // still run to balance the earlier OnEnable and Awake.
         Object::Destroy(n);
         frames(1);
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnDestroy"}},
    {"NeverActivatedComponentGetsNoDestroyHook",
     [](auto frames) {
         Node* n = Node::Create("a");
         n->SetActive(false);
         n->AddComponent<Tracer>();
         // Without an Awake there is nothing to balance, so the expected trace is empty.
         Object::Destroy(n);
         frames(1);
     },
     {}},
    {"DestroyHookDestroyingPartOfTheDyingTreeRunsEachHookOnce",
     [](auto) {
         Node* p = Node::Create("p");
         auto* first = Node::Create("c1", p)->AddComponent<DestroysSiblingOnDestroy>();
         Node* c2 = Node::Create("c2", p);
         c2->AddComponent<Tracer>();
         first->sibling = c2;
         enginetest::Trace().clear();
         // The tree is disabled completely before the first OnDestroy. By the time c1's hook
         // destroys c2, c2 is already disabled, and its OnDestroy still comes once, in tree order.
         Object::DestroyImmediate(p);
     },
     {"c1.OnDisable", "c2.OnDisable", "c1.OnDestroy", "c2.OnDestroy"}},
    {"ComponentAddedInAwakeIsAwakenedToo",
     [](auto) { Node::Create("a")->AddComponent<AddsInAwake>(); },
     {"a.Awake", "a.Awake", "a.OnEnable", "a.OnEnable"}},
    {"ReparentingUnderInactiveNodeDisables",
     [](auto) {
         Node* off = Node::Create("off");
         off->SetActive(false);
         Node* n = Node::Create("a");
         n->AddComponent<Tracer>();
         // Moving under an inactive parent counts as deactivation; activating that parent brings
         // OnEnable but no second Awake.
         n->transform().SetParent(&off->transform());
         off->SetActive(true);
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnEnable"}},
    {"DestroyedComponentLeavesItsNode",
     [](auto frames) {
         Node* n = Node::Create("a");
         Tracer* t = n->AddComponent<Tracer>();
         frames(1);
         enginetest::Trace().clear();
         // Destroying a component leaves the node itself alive, so it can still be asked for the
         // component afterwards.
         Object::Destroy(t);
         frames(1);
         enginetest::Trace().push_back(n->GetComponent<Tracer>() == nullptr ? "gone" : "still there");
     },
     {"a.OnDisable", "a.OnDestroy", "gone"}},
    // The update lists are kept between frames: every change below must reach the next phase.
    {"ComponentDisabledInUpdateGetsNoLaterHookThatFrame",
     [](auto frames) {
         // "b" is switched off before its turn, so it loses Update as well as LateUpdate, and the
         // second frame shows it stays out.
         WithStartedPair(frames, [](Node* b) { b->GetComponent<Tracer>()->set_enabled(false); });
         frames(2);
     },
     {"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.OnDisable", "a.LateUpdate", "a.FixedUpdate",
      "a.Update", "a.LateUpdate"}},
    {"StartedComponentEnabledAgainInUpdateGetsTheLaterPhases",
     [](auto frames) {
         // Set up by hand because "b" must be disabled before the frame in which the action runs.
         // Enabled during the Update phase, it is too late for Update but in time for LateUpdate,
         // and it does not start again.
         auto* a = Node::Create("a")->AddComponent<ActsInUpdate>();
         auto* b = Node::Create("b")->AddComponent<Tracer>();
         frames(1);
         b->set_enabled(false);
         enginetest::Trace().clear();
         a->action = [b] { b->set_enabled(true); };
         frames(1);
     },
     {"a.FixedUpdate", "a.Update", "b.OnEnable", "a.LateUpdate", "b.LateUpdate"}},
    {"NodeDeactivatedInUpdateAndActivatedBetweenFrames",
     [](auto frames) {
         // Activation between frames brings "b" back into all three phases, with OnEnable but
         // without another Start.
         Node* b = WithStartedPair(frames, [](Node* n) { n->SetActive(false); });
         frames(1);
         enginetest::Trace().push_back("--");
         b->SetActive(true);
         frames(1);
     },
     {"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.OnDisable", "a.LateUpdate", "--", "b.OnEnable",
      "a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}},
    {"SiblingOrderChangedInUpdateReordersTheNextPhase",
     [](auto frames) {
         // The running Update phase keeps its order, so "b" still updates once after "a";
         // LateUpdate is the first phase to use the new order.
         WithStartedPair(frames, [](Node* b) { b->transform().SetSiblingIndex(0); });
         frames(1);
     },
     {"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "b.LateUpdate", "a.LateUpdate"}},
    {"ReparentedInUpdateUpdatesInItsNewPlace",
     [](auto frames) {
         auto* a = Node::Create("a")->AddComponent<ActsInUpdate>();
         Node* b = Node::Create("b");
         b->AddComponent<Tracer>();
         Node* c = Node::Create("c");
         c->AddComponent<Tracer>();
         frames(1);
         enginetest::Trace().clear();
         // As a child of "b", "c" keeps third place in depth-first order, so this frame shows that
         // the move neither skips nor repeats it. Only the later move to the first root position
         // changes the order.
         a->action = [b, c] { c->transform().SetParent(&b->transform()); };
         frames(1);
         c->transform().SetParent(nullptr);
         c->transform().SetSiblingIndex(0);
         enginetest::Trace().push_back("--");
         frames(1);
     },
     {"a.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate", "a.Update", "b.Update", "c.Update", "a.LateUpdate",
      "b.LateUpdate", "c.LateUpdate", "--", "c.FixedUpdate", "a.FixedUpdate", "b.FixedUpdate", "c.Update",
      "a.Update", "b.Update", "c.LateUpdate", "a.LateUpdate", "b.LateUpdate"}},
    {"LaterComponentDestroyedNowInUpdateIsSkipped",
     [](auto frames) {
         // "b" is gone before its turn, and the phase in progress must step over it.
         WithStartedPair(frames, [](Node* b) { Object::DestroyImmediate(b); });
         frames(2);
     },
     {"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.OnDisable", "b.OnDestroy", "a.LateUpdate",
      "a.FixedUpdate", "a.Update", "a.LateUpdate"}},
    {"ComponentDestroyingItselfNowInUpdate",
     [](auto frames) {
         auto* a = Node::Create("a")->AddComponent<ActsInUpdate>();
         Node::Create("b")->AddComponent<Tracer>();
         frames(1);
         enginetest::Trace().clear();
         // Only the component is destroyed, from within its own Update; the phase must go on to
         // "b" without touching it again.
         a->action = [a] { Object::DestroyImmediate(a); };
         frames(2);
     },
     {"a.FixedUpdate", "b.FixedUpdate", "a.Update", "a.OnDisable", "a.OnDestroy", "b.Update", "b.LateUpdate",
      "b.FixedUpdate", "b.Update", "b.LateUpdate"}},
    {"EarlierComponentDestroyedNowInUpdateGetsNoLaterPhase",
     [](auto frames) {
         auto* a = Node::Create("a")->AddComponent<Tracer>();
         auto* b = Node::Create("b")->AddComponent<ActsInUpdate>();
         frames(1);
         enginetest::Trace().clear();
         // The destroyed entry lies behind the current position, so removing it must not make the
         // phase skip or repeat a component.
         b->action = [a] { Object::DestroyImmediate(&a->node()); };
         frames(2);
     },
     {"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.OnDisable", "a.OnDestroy", "b.LateUpdate",
      "b.FixedUpdate", "b.Update", "b.LateUpdate"}},
    {"UpdateDestroyingTheTreeOfItselfAndALaterSiblingNow",
     [](auto frames) {
         Node* p = Node::Create("p");
         auto* a = Node::Create("a", p)->AddComponent<ActsInUpdate>();
         Node::Create("b", p)->AddComponent<Tracer>();
         Node::Create("c")->AddComponent<Tracer>();
         frames(1);
         enginetest::Trace().clear();
         // "p" has no component and leaves no trace of its own. Its destruction removes the
         // running component and the next in line together, and the phase has to continue with
         // "c".
         a->action = [p] { Object::DestroyImmediate(p); };
         frames(2);
     },
     {"a.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate", "a.Update", "a.OnDisable", "b.OnDisable",
      "a.OnDestroy", "b.OnDestroy", "c.Update", "c.LateUpdate", "c.FixedUpdate", "c.Update", "c.LateUpdate"}},
    {"NodeCreatedInUpdateStartsAndUpdatesFromTheNextFrame",
     [](auto frames) {
         // Awake and OnEnable run at once inside a's Update, but "n" joins no phase of that frame,
         // not even LateUpdate; its Start opens the next one.
         WithStartedPair(frames, [](Node*) { Node::Create("n")->AddComponent<Tracer>(); });
         frames(2);
     },
     {"a.FixedUpdate", "b.FixedUpdate", "a.Update", "n.Awake", "n.OnEnable", "b.Update", "a.LateUpdate",
      "b.LateUpdate", "n.Start", "a.FixedUpdate", "b.FixedUpdate", "n.FixedUpdate", "a.Update", "b.Update",
      "n.Update", "a.LateUpdate", "b.LateUpdate", "n.LateUpdate"}},
    {"HooksLeftToTheBaseClassAreSkippedAndOverridesRun",
     [](auto frames) {
         // "late" comes first in the tree yet is absent from the Update phase, because it does not
         // override that hook.
         Node::Create("late")->AddComponent<LateOnly>();
         Node::Create("private")->AddComponent<PrivateUpdate>();
         frames(1);
     },
     {"private.Update", "late.LateUpdate", "private.LateUpdate"}},
};

// EngineTest is already a test fixture, so the parameter is mixed in through the interface instead
// of a second fixture base.
class LifecycleOrder : public enginetest::EngineTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(LifecycleOrder, Trace) {
    GetParam().run([this](int n) { Frames(n); });
    EXPECT_EQ(TakeTrace(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, LifecycleOrder, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

class LifecycleTest : public enginetest::EngineTest {};

TEST(ComponentHooks, MaskHoldsTheHooksTheClassOverrides) {
    namespace hooks = engine::hooks;
    EXPECT_EQ(hooks::OverriddenBy<engine::Component>(), 0);
    EXPECT_EQ(hooks::OverriddenBy<LateOnly>(), hooks::kLateUpdate);
    // An inherited override counts too: the LateUpdate bit comes from LateOnly, the Update bit
    // from the class itself.
    EXPECT_EQ(hooks::OverriddenBy<PrivateUpdate>(), hooks::kUpdate | hooks::kLateUpdate);
    EXPECT_EQ(hooks::OverriddenBy<Tracer>(), hooks::kAll);
    EXPECT_EQ(hooks::OverriddenBy<ActsInUpdate>(), hooks::kAll);
}

TEST_F(LifecycleTest, ExceptionInAHookIsLoggedAndOthersStillRun) {
    struct Throws : Tracer {
        // Throws without recording, so the trace holds no "a.Update"; what counts is that b's
        // Update, later in the same phase, is reached.
        void Update() override { throw engine::InvalidOperationException("boom"); }
    };
    Node::Create("a")->AddComponent<Throws>();
    Node::Create("b")->AddComponent<Tracer>();
    Frames(1);
    const Strings trace = TakeTrace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "b.Update"), trace.end());
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0], "Exception: InvalidOperationException: boom");
}

TEST_F(LifecycleTest, FailingEndOfFrameServiceIsLoggedAndTheNextStillRuns) {
    bool laterRan = false;
    // The failing service is registered first, so the second can run only if the exception is
    // contained per service.
    engine::detail::AtFrameEnd([] { throw engine::IOException("disk full"); });
    engine::detail::AtFrameEnd([&] { laterRan = true; });
    EXPECT_NO_THROW(Frames(1));
    EXPECT_TRUE(laterRan);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0], "Exception: IOException: disk full");
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
    struct Counter : engine::Component {
        int fixed = 0, updates = 0;
        void FixedUpdate() override { ++fixed; }
        void Update() override { ++updates; }
    };
    auto* c = Node::Create("a")->AddComponent<Counter>();
    Frames(1, 0.05f);  // 2 steps of 0.02, 0.01 carried
    EXPECT_EQ(c->fixed, 2);
    Frames(1, 0.01f);  // 0.06 reached: one more
    EXPECT_EQ(c->fixed, 3);
    // A zero scale stops fixed steps but not updates: the count of 7 is 1 + 1 + 5 frames. The
    // unscaled delta keeps reporting the real frame length.
    engine::Time::set_timeScale(0.0f);
    Frames(5, 0.05f);
    EXPECT_EQ(c->fixed, 3);
    EXPECT_EQ(c->updates, 7);
    EXPECT_EQ(engine::Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(engine::Time::unscaledDeltaTime(), 0.05f);
}

TEST_F(LifecycleTest, LongFrameIsCutToTheMaximumDelta) {
    Frames(1, 10.0f);
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), engine::Time::maximumDeltaTime());
    // The comparison is turned into 1 or 0: real time must include the full ten seconds even
    // though the frame's delta was cut.
    EXPECT_FLOAT_EQ(engine::Time::realtimeSinceStartup() >= 10.0f ? 1.0f : 0.0f, 1.0f);
    EXPECT_EQ(engine::Time::frameCount(), 1);
}

TEST_F(LifecycleTest, ClockSettersRefuseBadValues) {
    EXPECT_THROW(engine::Time::set_timeScale(-1.0f), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(engine::Time::set_fixedDeltaTime(0.0f), engine::ArgumentOutOfRangeException);
    // NaN compares false with every number, so a check written as "less than or equal to zero"
    // would let it through.
    EXPECT_THROW(engine::Time::set_fixedDeltaTime(std::numeric_limits<float>::quiet_NaN()),
                 engine::ArgumentOutOfRangeException);
}

}  // namespace
