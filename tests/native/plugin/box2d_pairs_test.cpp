#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <deque>
#include <random>
#include <utility>
#include <vector>

#include "native/plugin/detail/pair_search.h"

namespace {

using Pairs = std::vector<std::pair<int, int>>;

int IdOf(void* userData) {
    return *static_cast<int*>(userData);
}

// Takes the pairs of the header's own search (the library's algorithm, instantiated here).
struct LibraryRecorder {
    Pairs pairs;
    void AddPair(void* a, void* b) { pairs.emplace_back(IdOf(a), IdOf(b)); }
};

Pairs PluginSearch(b2BroadPhase& broadPhase) {
    Pairs pairs;
    np::PairSink sink;
    sink.context = &pairs;
    sink.addPair = [](void* context, void* a, void* b) {
        static_cast<Pairs*>(context)->emplace_back(IdOf(a), IdOf(b));
    };
    broadPhase.UpdatePairs(&sink);
    return pairs;
}

b2AABB Box(float x, float y, float w, float h) {
    b2AABB box;
    box.lowerBound.Set(x, y);
    box.upperBound.Set(x + w, y + h);
    return box;
}

// Two broad phases driven alike: one answers with the library's search, one with the plug-in's.
class TwinBroadPhases {
public:
    explicit TwinBroadPhases(unsigned seed) : random_(seed) {}

    void Create(const b2AABB& box) {
        ids_.push_back(static_cast<int>(ids_.size()));
        proxies_.push_back({library_.CreateProxy(box, &ids_.back()), plugin_.CreateProxy(box, &ids_.back())});
    }

    // Moves, creates and destroys proxies at random: small boxes that wander, some fast.
    void Shuffle(int changes) {
        std::uniform_real_distribution<float> coordinate(-8.0f, 8.0f), size(0.2f, 3.0f), step(-1.5f, 1.5f);
        std::uniform_int_distribution<int> kind(0, 9);
        for (int i = 0; i < changes; ++i) {
            const int k = kind(random_);
            if (k == 0 && proxies_.size() > 1) {
                const size_t victim = std::uniform_int_distribution<size_t>(0, proxies_.size() - 1)(random_);
                library_.DestroyProxy(proxies_[victim].first);
                plugin_.DestroyProxy(proxies_[victim].second);
                proxies_.erase(proxies_.begin() + static_cast<std::ptrdiff_t>(victim));
            } else if (k <= 2 || proxies_.empty()) {
                Create(Box(coordinate(random_), coordinate(random_), size(random_), size(random_)));
            } else {
                const size_t which = std::uniform_int_distribution<size_t>(0, proxies_.size() - 1)(random_);
                const b2AABB& fat = library_.GetFatAABB(proxies_[which].first);
                const b2Vec2 d(step(random_), step(random_));
                const b2AABB moved =
                    Box(fat.lowerBound.x + 0.1f + d.x, fat.lowerBound.y + 0.1f + d.y, 0.5f, 0.5f);
                library_.MoveProxy(proxies_[which].first, moved, d);
                plugin_.MoveProxy(proxies_[which].second, moved, d);
            }
        }
    }

    void ExpectSamePairs(const char* when) {
        LibraryRecorder recorder;
        library_.UpdatePairs(&recorder);
        const Pairs plugin = PluginSearch(plugin_);
        ASSERT_EQ(plugin, recorder.pairs) << when;
        pairsSeen_ += recorder.pairs.size();
    }

    size_t pairsSeen() const { return pairsSeen_; }

private:
    std::mt19937 random_;
    b2BroadPhase library_, plugin_;
    std::vector<std::pair<int32, int32>> proxies_;
    std::deque<int> ids_;  // user data points into it: a deque never moves its elements
    size_t pairsSeen_ = 0;
};

// The plug-in's search gives the library's pairs in the library's order, over trees that hold long
// border-like edges (boxes that span the area, as our levels' borders do), many small boxes that
// move, fast movers, proxies made and destroyed, and leaf counts on and off a multiple of four.
TEST(Box2DPairs, GivesTheLibrarysPairsInItsOrder) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        TwinBroadPhases twins(seed);
        twins.ExpectSamePairs("empty tree");
        twins.Create(Box(-20.0f, -30.0f, 0.02f, 60.0f));
        twins.ExpectSamePairs("one edge, never moved");
        twins.Create(Box(20.0f, -30.0f, 0.02f, 60.0f));
        twins.Create(Box(-20.0f, 30.0f, 40.0f, 0.02f));
        twins.Create(Box(-20.0f, -30.0f, 40.0f, 0.02f));
        for (int round = 0; round < 400; ++round) {
            twins.Shuffle(round % 7 == 0 ? 0 : 1 + round % 13);
            twins.ExpectSamePairs("after a round of changes");
        }
        EXPECT_GT(twins.pairsSeen(), 1000u) << "the boxes met often enough to compare orders";
    }
}

// The library's own step reaches the plug-in's search, and what it finds makes contacts.
TEST(Box2DPairs, TheLibrarysStepRunsThePluginsSearch) {
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef groundDef;
    b2PolygonShape floor;
    floor.SetAsBox(50.0f, 1.0f);
    world.CreateBody(&groundDef)->CreateFixture(&floor, 0.0f);
    b2CircleShape ball;
    ball.m_radius = 0.5f;
    for (int i = 0; i < 40; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(static_cast<float>(i % 10) - 5.0f, 2.0f + static_cast<float>(i / 10));
        world.CreateBody(&def)->CreateFixture(&ball, 1.0f);
    }
    const uint64_t before = np::PairSearchesOnThisThread();
    for (int i = 0; i < 60; ++i) world.Step(1.0f / 30.0f, 8, 3);
    EXPECT_GE(np::PairSearchesOnThisThread() - before, 60u);
    EXPECT_GT(world.GetContactCount(), 20) << "the balls landed on the floor and on each other";
}

}  // namespace
