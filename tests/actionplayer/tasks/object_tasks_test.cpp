// Scene-node and component switches: set, reset (a switch always happens) and keep.
#include "actionplayer/tasks/object_tasks.h"

#include <gtest/gtest.h>

#include "actionplayer/tasks/support/task_fixture.h"
#include "common/log_capture.h"
#include "engine/exception.h"
#include "engine/player_loop.h"

namespace {

using namespace tasktest;
using Lines = std::vector<std::string>;

/// Journals its switches.
class SwitchProbe : public engine::Component {
public:
    // Runs for a switch of the node as well as for one of the component itself, so the tests for
    // active and for enabled check the same kind of entry.
    void OnEnable() override { Journal().push_back("enable " + node().name()); }
    void OnDisable() override { Journal().push_back("disable " + node().name()); }
};

class ObjectTasksTest : public ::testing::Test {
protected:
    // The journal is emptied after the probes are added, so that entries from their creation do
    // not mix with the switches under test.
    void SetUp() override {
        engine::PlayerLoop::Reset();
        a = engine::Node::Create("a");
        b = engine::Node::Create("b");
        probeA = a->AddComponent<SwitchProbe>();
        probeB = b->AddComponent<SwitchProbe>();
        TakeJournal();
    }
    void TearDown() override {
        engine::PlayerLoop::Reset();
        TakeJournal();
    }
    // Names the pointer type explicitly, which makes NodeSource(nullptr) a real source that reads
    // null. That is a different case from having no source at all.
    static ValuePtr<engine::Node*> NodeSource(engine::Node* node) { return Constant<engine::Node*>(node); }
    static ValuePtr<engine::Component*> ComponentSource(engine::Component* c) {
        return Constant<engine::Component*>(c);
    }

    engine::Node* a = nullptr;
    engine::Node* b = nullptr;
    SwitchProbe* probeA = nullptr;
    SwitchProbe* probeB = nullptr;
};

TEST_F(ObjectTasksTest, SetActiveEvaluatesTheFlagOnceAndSkipsMissingElements) {
    int flagReads = 0;
    SetActive set;
    set.active = Fn<bool>([&](IVariableTable*) {
        ++flagReads;
        return false;
    });
    // Covers both kinds of missing element: a null entry in the list and a source that yields no
    // node. Neither may keep the last node from being switched.
    set.sceneNodes = {NodeSource(a), nullptr, NodeSource(nullptr), NodeSource(b)};
    set.Do(nullptr);
    // Four elements but one read, so all nodes get the same value even if the source would change
    // between reads.
    EXPECT_EQ(flagReads, 1);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(TakeJournal(), (Lines{"disable a", "disable b"}));
}

TEST_F(ObjectTasksTest, AFailingElementIsLoggedAndTheRestGoOn) {
    testsupport::LogCapture log;
    SetEnable set;
    set.enable = Constant(false);
    // The failing source sits between two good ones. The third element shows that the loop goes on
    // after the exception, which is logged and does not leave Do.
    set.behaviours = {ComponentSource(probeA),
                      Fn<engine::Component*>([](IVariableTable*) -> engine::Component* {
                          throw engine::NullReferenceException("element fails");
                      }),
                      ComponentSource(probeB)};
    set.Do(nullptr);
    EXPECT_FALSE(probeA->enabled());
    EXPECT_FALSE(probeB->enabled());
    EXPECT_TRUE(log.Has(engine::LogType::Exception, "element fails"));
    TakeJournal();
}

TEST_F(ObjectTasksTest, ResetPassesThroughASwitchEvenWhenAlreadyThere) {
    ResetActive reset;
    reset.active = Constant(true);
    reset.sceneNodes = {NodeSource(a)};
    reset.Do(nullptr);
    EXPECT_TRUE(a->activeSelf());
    ResetEnable resetEnable;
    resetEnable.enable = Constant(false);
    // The probe is already in the wanted state before the task runs. This switch writes a "disable
    // b" of its own, so the journal is emptied after it and before the task.
    probeB->set_enabled(false);
    TakeJournal();
    resetEnable.behaviours = {ComponentSource(probeB)};
    resetEnable.Do(nullptr);
    EXPECT_FALSE(probeB->enabled());
    // Deactivated and reactivated; enabled then disabled again.
    EXPECT_EQ(TakeJournal(), (Lines{"enable b", "disable b"}));
}

TEST_F(ObjectTasksTest, ResetActiveReactivatesAnActiveNode) {
    ResetActive reset;
    reset.active = Constant(true);
    reset.sceneNodes = {NodeSource(a)};
    reset.Do(nullptr);
    // A plain set to the current value would cause no switch. The reset goes to the opposite state
    // first, so the node's components see a full off and on.
    EXPECT_EQ(TakeJournal(), (Lines{"disable a", "enable a"}));
}

TEST_F(ObjectTasksTest, KeepWritesValueAtEnterAndResetValueAtExitWhateverWasBefore) {
    // The two probes start in different states, one disabled and one enabled. Both end disabled,
    // which shows that Exit writes the reset value and does not restore what Enter found.
    probeA->set_enabled(false);
    KeepEnable keep;
    keep.value = Constant(true);
    keep.resetValue = Constant(false);
    keep.behaviours = {ComponentSource(probeA), ComponentSource(probeB)};
    // Updating is off unless asked for. The second half turns it on and then needs Do to be called
    // between Enter and Exit.
    EXPECT_FALSE(keep.needUpdate());
    keep.Enter(nullptr);
    EXPECT_TRUE(probeA->enabled());
    EXPECT_TRUE(probeB->enabled());
    keep.Exit(nullptr);
    EXPECT_FALSE(probeA->enabled());
    EXPECT_FALSE(probeB->enabled());

    KeepActive keepActive;
    keepActive.value = Constant(false);
    keepActive.resetValue = Constant(true);
    keepActive.update = true;
    keepActive.sceneNodes = {NodeSource(a)};
    EXPECT_TRUE(keepActive.needUpdate());
    keepActive.Enter(nullptr);
    // Something else changes the node during the run. Without the repeated write in Do it would
    // stay active until Exit.
    a->SetActive(true);
    keepActive.Do(nullptr, 0.5f);  // writes the value again
    EXPECT_FALSE(a->activeSelf());
    keepActive.Exit(nullptr);
    EXPECT_TRUE(a->activeSelf());
    TakeJournal();
}

}  // namespace
