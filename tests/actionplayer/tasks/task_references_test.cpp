// Tasks that run a task held by an asset or a component.
#include "actionplayer/tasks/task_references.h"

#include <gtest/gtest.h>

#include "actionplayer/tasks/support/task_fixture.h"
#include "engine/node.h"
#include "engine/player_loop.h"

namespace {

using namespace tasktest;
using Lines = std::vector<std::string>;

// Drives tasks that do no work of their own but pass their calls to a task held by an asset or a
// component. The recording tasks write a line per call into a shared journal, and TakeJournal
// returns those lines and empties it, so the tests that record calls drain it first. From plain
// forwarding the tests go on to the moment of binding, the case with nothing held, and what
// GetCopy returns for instant and durational references.
TEST(ReferencingTasks, ForwardToTheHeldTask) {
    engine::PlayerLoop::Reset();
    TakeJournal();
    NamedTable t("t");
    auto* durational = engine::Node::Create("d")->AddComponent<DurationalTaskBehaviour>();
    durational->task = std::make_shared<RecordDurational>("held");
    BehaviourDurationalTask byBehaviour;
    byBehaviour.behaviour = durational;
    EXPECT_TRUE(byBehaviour.needUpdate());
    byBehaviour.Enter(&t);
    byBehaviour.Do(&t, 0.5f);
    byBehaviour.Exit(&t);

    InstantTaskAsset asset;
    asset.task = std::make_shared<RecordInstant>("asset");
    AssetInstantTask byAsset;
    byAsset.asset = &asset;
    byAsset.Do(&t);
    EXPECT_EQ(TakeJournal(), (Lines{"Enter held t", "Do held t 0.5", "Exit held t", "Do asset t"}));
    engine::PlayerLoop::Reset();
}

// The reference looks up the held task on its first Do and keeps it from then on. Replacing the
// holder's task with "second" therefore changes nothing, and all three calls reach "first". The
// "-" in the journal stands for the null table.
TEST(ReferencingTasks, BindAtTheFirstUseAndKeepTheBinding) {
    engine::PlayerLoop::Reset();
    TakeJournal();
    engine::Node* node = engine::Node::Create("holder");
    auto* holder = node->AddComponent<InstantTaskBehaviour>();
    holder->task = std::make_shared<RecordInstant>("first");
    BehaviourInstantTask reference;
    reference.behaviour = holder;
    reference.Do(nullptr);
    holder->task = std::make_shared<RecordInstant>("second");
    reference.Do(nullptr);
    engine::Object::DestroyImmediate(node);  // the bound task lives on
    reference.Do(nullptr);
    EXPECT_EQ(TakeJournal(), (Lines{"Do first -", "Do first -", "Do first -"}));
    engine::PlayerLoop::Reset();
}

TEST(ReferencingTasks, WithoutAHeldTaskEverythingIsANoOp) {
    DurationalTaskAsset empty;
    AssetDurationalTask reference;
    reference.asset = &empty;
    EXPECT_FALSE(reference.needCopy());
    EXPECT_FALSE(reference.needUpdate());
    reference.Enter(nullptr);
    reference.Do(nullptr, 0.0f);
    reference.Exit(nullptr);
    // Unlike the reference above, which has an asset without a task, this one has no asset at all.
    // Both must behave the same.
    AssetInstantTask unset;
    EXPECT_FALSE(unset.needCopy());
    unset.Do(nullptr);
    EXPECT_EQ(unset.GetCopy(nullptr), nullptr);
    EXPECT_EQ(TakeJournal(), Lines{});
}

TEST(ReferencingTasks, CopiesAreTheHeldTasksOwn) {
    InstantTaskAsset sharedAsset;
    sharedAsset.task = std::make_shared<RecordInstant>("shared");
    auto instant = std::make_shared<AssetInstantTask>();
    instant->asset = &sharedAsset;
    EXPECT_FALSE(instant->needCopy());
    EXPECT_EQ(GetCopy(InstantTaskPtr(instant)), sharedAsset.task);  // the held task, not a reference

    InstantTaskAsset copiedAsset;
    copiedAsset.task = std::make_shared<CopiedRecordInstant>("c");
    auto copiedInstant = std::make_shared<AssetInstantTask>();
    copiedInstant->asset = &copiedAsset;
    const InstantTaskPtr copy = GetCopy(InstantTaskPtr(copiedInstant));
    EXPECT_NE(copy, copiedAsset.task);
    EXPECT_NE(dynamic_cast<CopiedRecordInstant*>(copy.get()), nullptr);

    DurationalTaskAsset durationalShared;
    durationalShared.task = std::make_shared<RecordDurational>("d");
    auto durational = std::make_shared<AssetDurationalTask>();
    durational->asset = &durationalShared;
    // Instant and durational references differ here: the instant one above gives the held task,
    // while this one gives back the reference.
    EXPECT_EQ(GetCopy(DurationalTaskPtr(durational)), durational);  // itself when no copy is needed
    DurationalTaskAsset durationalCopied;
    durationalCopied.task = std::make_shared<CopiedRecordDurational>("cd");
    auto copiedDurational = std::make_shared<AssetDurationalTask>();
    copiedDurational->asset = &durationalCopied;
    const DurationalTaskPtr durationalCopy = GetCopy(DurationalTaskPtr(copiedDurational));
    // The copy must be neither the reference nor the authored task, so running it leaves the
    // asset's own task alone. The cast below shows it is still of the held task's class.
    EXPECT_NE(durationalCopy, copiedDurational);
    EXPECT_NE(durationalCopy, durationalCopied.task);
    EXPECT_NE(dynamic_cast<CopiedRecordDurational*>(durationalCopy.get()), nullptr);
}

}  // namespace
