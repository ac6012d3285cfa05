/*
 * Checks the followers that carry effects: nodes taken from a static pool, kept under a shared
 * root, which copy the position of a transform and give back their effect when it is over. Tests
 * take a follower with Get, hand it a transform or an effect, and run the player loop, in which
 * the follower does its work. The pool and root are shared by all tests, so the expected counts
 * rely on each test starting from a clean player loop.
 */
#include "presentation/effect_attach.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/player_loop.h"
#include "engine/time.h"
#include "presentation/effect_player.h"
#include "services/go_pool.h"

namespace {

using engine::Node;
using Quillfen::GOPool::EngineObjectPool;

class EffectAttachTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetStderrSink(false);
        engine::PlayerLoop::Reset();
        engine::Time::UseManualClock(true);
        prefab = Node::Create("Spark");
        prefab->SetActive(false);
        // Endless, so a clone that plays doesn't finish by itself while a test is stepping frames.
        prefab->AddComponent<EffectPlayer>()->endless = true;
    }
    void TearDown() override {
        // The object pools are emptied before the player loop is reset, and the log output muted
        // in SetUp comes back last.
        EngineObjectPool::Clear();
        engine::PlayerLoop::Reset();
        engine::Debug::SetStderrSink(true);
    }
    static void Frame() { engine::PlayerLoop::RunFrame(1.0f / 32.0f); }

    Node* prefab = nullptr;
};

// Release switches the node off and pools it, and Get switches the same node on again. The second
// Release must add nothing: with two entries for one follower, two later callers would share it.
TEST_F(EffectAttachTest, FollowersComeFromTheirPoolUnderTheAttachRoot) {
    EffectAttach* first = EffectAttach::Get();
    EXPECT_EQ(first->node().name(), "FX Attach");
    ASSERT_NE(first->transform().parent(), nullptr);
    EXPECT_EQ(first->transform().parent()->node().name(), "Attach Root");
    first->Release();
    EXPECT_FALSE(first->node().activeSelf());
    EXPECT_EQ(EffectAttach::pooledCount(), 1);
    first->Release();  // twice: still one entry
    EXPECT_EQ(EffectAttach::pooledCount(), 1);
    EffectAttach* again = EffectAttach::Get();
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->node().activeSelf());
    EXPECT_EQ(EffectAttach::pooledCount(), 0);
    EXPECT_NE(EffectAttach::Get(), first) << "an empty pool makes a new follower";
}

// UpdatePosition places the follower at once, without a frame; after that the frame itself does
// it. When the target is destroyed the follower keeps its last position, (4, 5, 6), rather than
// falling back to the origin.
TEST_F(EffectAttachTest, FollowsItsAttachTransformAfterTheFrame) {
    Node* hand = Node::Create("Hand");
    hand->transform().set_position({1, 2, 3});
    EffectAttach* follower = EffectAttach::Get();
    follower->attachTransform = hand;
    follower->UpdatePosition();
    EXPECT_EQ(follower->transform().position(), engine::Vector3(1, 2, 3));
    hand->transform().set_position({4, 5, 6});
    Frame();
    EXPECT_EQ(follower->transform().position(), engine::Vector3(4, 5, 6));
    engine::Object::DestroyImmediate(hand);
    Frame();
    EXPECT_EQ(follower->transform().position(), engine::Vector3(4, 5, 6)) << "its point gone, it stays";
}

// The clone comes from an inactive prefab and is never played, so to the follower it already
// counts as finished. That alone doesn't release it: autoDestroy has to be on as well. The release
// then moves the clone from under the follower to the pool's own transform.
TEST_F(EffectAttachTest, ReleasesAFinishedEffectToItsPoolOnlyWhenToldTo) {
    EffectAttach* follower = EffectAttach::Get();
    Node* clone = EngineObjectPool::Spawn(prefab, &follower->transform(), true);
    ASSERT_TRUE(EngineObjectPool::IsPoolObject(clone));
    follower->effectPlayer = clone;
    Frame();
    EXPECT_FALSE(follower->pooled()) << "not told to: it keeps its inactive effect";
    follower->autoDestroy = true;
    Frame();
    EXPECT_TRUE(follower->pooled());
    EXPECT_FALSE(EngineObjectPool::IsPoolObject(clone)) << "despawned";
    EXPECT_EQ(EngineObjectPool::GetPool(prefab).remain(), 1);
    EXPECT_EQ(clone->transform().parent(), EngineObjectPool::poolTransform());
}

TEST_F(EffectAttachTest, DestroysAnEffectThatIsNoPoolObjectAndHidesOnRequest) {
    EffectAttach* follower = EffectAttach::Get();
    Node* loose = Node::Create("Loose", &follower->node());
    engine::Ref<Node> looseRef = loose;
    follower->effectPlayer = loose;
    // hide releases the follower without waiting for the effect to finish. An effect from outside
    // the pools can't be despawned, so it is destroyed, and the test allows one more frame before
    // checking that it is gone.
    follower->hide = true;
    Frame();
    EXPECT_TRUE(follower->pooled()) << "told to hide: released though its effect plays";
    Frame();
    EXPECT_FALSE(looseRef) << "destroyed";
}

TEST_F(EffectAttachTest, ANewAttachRootEmptiesTheFollowersPool) {
    EffectAttach* follower = EffectAttach::Get();
    follower->Release();
    ASSERT_EQ(EffectAttach::pooledCount(), 1);
    // The pooled follower is a child of the root and dies with it, so the pool must forget it or
    // Get would hand out a destroyed object. The next Get works under a new root. From here on the
    // old follower pointer must not be used.
    engine::Object::DestroyImmediate(&EffectAttach::attachRoot().node());
    EXPECT_EQ(EffectAttach::pooledCount(), 0) << "its followers went with it";
    EffectAttach* fresh = EffectAttach::Get();
    EXPECT_TRUE(fresh->node().activeSelf());
    EXPECT_EQ(fresh->transform().parent(), &EffectAttach::attachRoot());
}

}  // namespace
