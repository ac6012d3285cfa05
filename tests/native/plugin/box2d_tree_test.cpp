/*
 * Drives Box2D's dynamic tree twice with the same input, once through this program's functions and
 * once through those of a second library copy, and demands the same result bit for bit.
 * Specialized Box2D member templates read the private tree and move buffer into plain records,
 * which are then compared field by field. One test does this on bare broad phases, another on
 * whole worlds with contacts, listener calls and motion. Functions of the copy are reached by
 * mangled name, so LibraryCopy has to be loaded before a twin is built. Thread counters show that
 * the plug-in's code really ran.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>
#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "native/plugin/detail/tree_upkeep.h"
#include "native/plugin/support/library_copy.h"

namespace {

using plugin_test::LibraryCopy;

// A tree as the upkeep leaves it: every field that the library's functions set, the floats by bits.
struct NodeRecord {
    // The four floats of the box kept as raw words, so that 0.0 and -0.0 count as different and a
    // NaN equals itself when the bits match.
    uint32_t box[4];
    const void* userData;
    // The first holds the parent of a node in use and the next free node of a free one, since the
    // two share storage in the tree's node.
    int32 parentOrNext, child1, child2, height;
    bool moved;
};

struct TreeRecord {
    int32 root, nodeCount, capacity, freeList, insertionCount;
    std::vector<NodeRecord> nodes;
    std::vector<int32> moves;  // the broad phase's move buffer
};

// The dump types serve as template arguments that pick the specializations below, and carry the
// place to write to. The record must outlive the call.
struct TreeDump {
    TreeRecord* record;
};
struct BroadPhaseDump {
    TreeRecord* record;
};
struct MovesDrain {};

}  // namespace

// A specialization of a member template is itself a member, so it may read the tree's private
// fields without a change to the Box2D header. The signature has to match the header's template,
// which is why there is a box parameter that goes unused. It must also stand before the first call
// that would instantiate it.
template <>
void b2DynamicTree::Query<TreeDump>(TreeDump* dump, const b2AABB&) const {
    TreeRecord& r = *dump->record;
    r.root = m_root;
    r.nodeCount = m_nodeCount;
    r.capacity = m_nodeCapacity;
    r.freeList = m_freeList;
    r.insertionCount = m_insertionCount;
    r.nodes.resize(static_cast<size_t>(m_nodeCapacity));
    for (int32 i = 0; i < m_nodeCapacity; ++i) {
        const b2TreeNode& n = m_nodes[i];
        NodeRecord& out = r.nodes[static_cast<size_t>(i)];
        // Zeroed first, so that a free node, left early by the continue below, has fixed values in
        // the fields that are not copied.
        out = NodeRecord{};
        out.parentOrNext = n.parent;
        out.height = n.height;
        if (n.height < 0) continue;  // a free node: the rest is whatever the pool held
        std::memcpy(out.box, &n.aabb, sizeof out.box);
        out.userData = n.userData;
        out.child1 = n.child1;
        out.child2 = n.child2;
        out.moved = n.moved;
    }
}

// Reads the broad phase through the same trick and, unlike a real pair search, leaves the move
// buffer and the moved flags as they were. The tree is filled in by the nested query, whose box
// argument is ignored.
template <>
void b2BroadPhase::UpdatePairs<BroadPhaseDump>(BroadPhaseDump* dump) {
    TreeDump tree{dump->record};
    m_tree.Query(&tree, b2AABB{});
    dump->record->moves.assign(m_moveBuffer, m_moveBuffer + m_moveCount);
}

// What the end of a pair search does to the moves: flags cleared, buffer emptied.
template <>
void b2BroadPhase::UpdatePairs<MovesDrain>(MovesDrain*) {
    // A destroyed proxy leaves a null entry behind, which has no node to clear and would index
    // outside the pool. The count goes to zero after the loop because the loop still needs it.
    for (int32 i = 0; i < m_moveCount; ++i) {
        if (m_moveBuffer[i] != e_nullProxy) m_tree.ClearMoved(m_moveBuffer[i]);
    }
    m_moveCount = 0;
}

namespace {

// UpdatePairs is not const, hence the cast; the specialization chosen by BroadPhaseDump does
// nothing but read, so the caller's object stays unchanged.
TreeRecord Record(const b2BroadPhase& broadPhase) {
    TreeRecord record;
    BroadPhaseDump dump{&record};
    const_cast<b2BroadPhase&>(broadPhase).UpdatePairs(&dump);
    return record;
}

// The first field in which two trees differ, or "" when they are the same.
std::string FirstDifference(const TreeRecord& a, const TreeRecord& b, bool userData) {
    std::ostringstream out;
    if (a.root != b.root || a.nodeCount != b.nodeCount || a.capacity != b.capacity ||
        a.freeList != b.freeList || a.insertionCount != b.insertionCount) {
        out << "tree: root " << a.root << "/" << b.root << ", count " << a.nodeCount << "/" << b.nodeCount
            << ", capacity " << a.capacity << "/" << b.capacity << ", free list " << a.freeList << "/"
            << b.freeList << ", insertions " << a.insertionCount << "/" << b.insertionCount;
        return out.str();
    }
    // Capacities were found equal above and each record holds one node per slot of capacity, so
    // the index is valid in both.
    for (size_t i = 0; i < a.nodes.size(); ++i) {
        const NodeRecord& x = a.nodes[i];
        const NodeRecord& y = b.nodes[i];
        // Free nodes are compared by height and next link alone, which still checks the order of
        // the free list. User data is left out on request, for trees whose owners live at
        // different addresses.
        const bool same = x.height == y.height && x.parentOrNext == y.parentOrNext &&
                          (x.height < 0 || (std::memcmp(x.box, y.box, sizeof x.box) == 0 &&
                                            x.child1 == y.child1 && x.child2 == y.child2 &&
                                            x.moved == y.moved && (!userData || x.userData == y.userData)));
        if (!same) {
            // Boxes and user data are not printed: a message in which every pair of numbers agrees
            // means that one of those two differs.
            out << "node " << i << ": height " << x.height << "/" << y.height << ", parent " << x.parentOrNext
                << "/" << y.parentOrNext << ", children " << x.child1 << "," << x.child2 << "/" << y.child1
                << "," << y.child2 << ", moved " << x.moved << "/" << y.moved;
            return out.str();
        }
    }
    // Compares length, order and null entries, since the order of the moves decides the order in
    // which a pair search visits the proxies.
    if (a.moves != b.moves) return "move buffer";
    return "";
}

b2AABB Around(const b2Vec2& centre, const b2Vec2& half) {
    b2AABB box;
    box.lowerBound = centre - half;
    box.upperBound = centre + half;
    return box;
}

// Two broad phases driven alike: this program's (the plug-in's upkeep) and the library copy's.
class TwinBroadPhases {
public:
    // A member function is called here as a plain function with the object as first argument, as
    // the platform's C++ ABI allows. The pointer types are written by hand and must agree with the
    // mangled names, which nothing checks. The last line runs the copy's constructor on the raw
    // storage, while plugin_ has been built as an ordinary member by then.
    TwinBroadPhases() {
        const LibraryCopy& copy = LibraryCopy::Get();
        create_ = copy.Find<decltype(create_)>("_ZN12b2BroadPhase11CreateProxyERK6b2AABBPv");
        destroy_ = copy.Find<decltype(destroy_)>("_ZN12b2BroadPhase12DestroyProxyEi");
        move_ = copy.Find<decltype(move_)>("_ZN12b2BroadPhase9MoveProxyEiRK6b2AABBRK6b2Vec2");
        destruct_ = copy.Find<void (*)(b2BroadPhase*)>("_ZN12b2BroadPhaseD1Ev");
        copy.Find<void (*)(b2BroadPhase*)>("_ZN12b2BroadPhaseC1Ev")(library());
    }
    // The storage is bytes to the compiler, so the broad phase in it has to be destroyed by hand,
    // with the destructor that belongs to its constructor. The ordinary member plugin_ is
    // destroyed afterwards by itself.
    ~TwinBroadPhases() { destruct_(library()); }
    // A copy would duplicate the bytes of storage_, and with them the pointers to the tree's
    // nodes, which two destructors would then free.
    TwinBroadPhases(const TwinBroadPhases&) = delete;
    TwinBroadPhases& operator=(const TwinBroadPhases&) = delete;

    // Returns the proxy, the same in both.
    int32 Create(const b2AABB& box, void* userData) {
        // Both sides must hand out the same number because Destroy and Move take a single proxy
        // and pass it to both.
        const int32 proxy = plugin_.CreateProxy(box, userData);
        EXPECT_EQ(create_(library(), box, userData), proxy);
        return proxy;
    }
    void Destroy(int32 proxy) {
        plugin_.DestroyProxy(proxy);
        destroy_(library(), proxy);
    }
    void Move(int32 proxy, const b2AABB& box, const b2Vec2& displacement) {
        plugin_.MoveProxy(proxy, box, displacement);
        move_(library(), proxy, box, displacement);
    }

    // User data can be compared here, as both sides were given the same pointers.
    std::string Difference() const { return FirstDifference(Record(plugin_), Record(*library()), true); }
    // Proxies in the move buffer (a destroyed one leaves a null entry).
    size_t Moves() const {
        size_t count = 0;
        for (int32 proxy : Record(plugin_).moves) count += proxy != b2BroadPhase::e_nullProxy ? 1 : 0;
        return count;
    }

    void DrainMoves() {
        MovesDrain drain;
        // Both calls run the specialization compiled in this program, on the copy's object too,
        // which relies on the two having the same class layout.
        plugin_.UpdatePairs(&drain);
        library()->UpdatePairs(&drain);
    }

private:
    // The object was constructed in the byte array by a function the compiler cannot see into;
    // launder gives a pointer to that object rather than to the bytes.
    b2BroadPhase* library() { return std::launder(reinterpret_cast<b2BroadPhase*>(storage_)); }
    const b2BroadPhase* library() const {
        return std::launder(reinterpret_cast<const b2BroadPhase*>(storage_));
    }

    b2BroadPhase plugin_;
    alignas(b2BroadPhase) unsigned char storage_[sizeof(b2BroadPhase)];
    int32 (*create_)(b2BroadPhase*, const b2AABB&, void*);
    void (*destroy_)(b2BroadPhase*, int32);
    void (*move_)(b2BroadPhase*, int32, const b2AABB&, const b2Vec2&);
    void (*destruct_)(b2BroadPhase*);
};

struct Scenario {
    const char* name;
    unsigned seed;
    int edges;           // long thin boxes across the whole area, never moved
    int boxes;           // small moving boxes
    float speed;         // their usual step
    float fastShare;     // of them, bursts of great speed and then a stop (the huge-box shrink)
    float sleepShare;    // of them, standing still
    float destroyShare;  // chance per step that one is destroyed and another made
    int steps;
};

struct Mover {
    int32 proxy;
    b2Vec2 centre, half, velocity;
    bool fast, sleeping;
};

// The plug-in's upkeep leaves the library's tree node for node after every step: creates, moves
// inside and out of the fat boxes, stops after bursts of speed, destroys and remakes that reuse
// freed nodes, pools and move buffers that grow.
TEST(Box2DTree, LeavesTheLibrarysTreeNodeForNode) {
    ASSERT_TRUE(LibraryCopy::Get().loaded()) << dlerror();
    const Scenario scenarios[] = {
        {"many small moving boxes", 1, 0, 150, 0.15f, 0.0f, 0.1f, 0.0f, 200},
        {"long thin edges spanning the world", 2, 8, 80, 0.3f, 0.05f, 0.1f, 0.0f, 200},
        {"sleeping and fast bodies", 3, 4, 60, 0.1f, 0.3f, 0.4f, 0.0f, 300},
        {"proxies destroyed mid-sequence", 4, 4, 70, 0.25f, 0.1f, 0.2f, 0.3f, 300},
        {"a few proxies", 5, 0, 3, 0.4f, 0.3f, 0.0f, 0.2f, 200},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        std::mt19937 random(s.seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f), place(-40.0f, 40.0f), size(0.1f, 1.5f),
            turn(-1.0f, 1.0f);
        std::deque<int> tags;  // user data points into it: a deque never moves its elements
        TwinBroadPhases twins;
        for (int i = 0; i < s.edges; ++i) {
            tags.push_back(i);
            const bool across = i % 2 == 0;
            // Spreads the edges evenly, one lying and one upright at the same offset. With 8 edges
            // i / 2 runs from 0 to 3 and the divisor is 5, giving -45, -27, -9 and 9.
            const float at = -45.0f + 90.0f * static_cast<float>(i / 2) / static_cast<float>(s.edges / 2 + 1);
            twins.Create(across ? Around(b2Vec2(0.0f, at), b2Vec2(45.0f, 0.01f))
                                : Around(b2Vec2(at, 0.0f), b2Vec2(0.01f, 45.0f)),
                         &tags.back());
        }
        std::vector<Mover> movers;
        // The random values are drawn once and then given to both twins, so the order of the draws
        // cannot set them apart. The tag is stored before the create, which needs its final
        // address.
        auto make = [&] {
            Mover m{};
            m.centre.Set(place(random), place(random));
            m.half.Set(size(random), size(random));
            m.velocity.Set(s.speed * turn(random), s.speed * turn(random));
            m.fast = unit(random) < s.fastShare;
            m.sleeping = unit(random) < s.sleepShare;
            tags.push_back(static_cast<int>(tags.size()));
            m.proxy = twins.Create(Around(m.centre, m.half), &tags.back());
            movers.push_back(m);
        };
        for (int i = 0; i < s.boxes; ++i) make();
        // Compared before the drain, so the move buffer filled by the creates is checked as well.
        ASSERT_EQ(twins.Difference(), "") << "after the creates";
        twins.DrainMoves();

        // Read after the initial creates, whose insertions would otherwise make the check at the
        // end easier to pass.
        const uint64_t insertions = np::TreeInsertionsOnThisThread();
        size_t moves = 0;
        for (int step = 0; step < s.steps; ++step) {
            // The test for empty comes first because size() - 1 would wrap around in the
            // distribution below. Destroying before making lets the new proxy take nodes that have
            // just been freed.
            if (!movers.empty() && unit(random) < s.destroyShare) {
                const size_t victim = std::uniform_int_distribution<size_t>(0, movers.size() - 1)(random);
                twins.Destroy(movers[victim].proxy);
                movers.erase(movers.begin() + static_cast<std::ptrdiff_t>(victim));
                make();
            }
            for (Mover& m : movers) {
                b2Vec2 d = m.velocity;
                if (m.sleeping) {
                    d.SetZero();
                } else if (m.fast) {
                    // A cycle of 40 steps: 8 at twelve times the velocity, 12 standing still, 20
                    // at the usual pace. Adding the proxy staggers the movers: proxy 5 starts its
                    // burst at step 35, where (35 + 5) % 40 is 0. The stop matters, since the fat
                    // box stretched by the burst is then far too large for a body at rest.
                    const int phase = (step + m.proxy) % 40;
                    d = phase < 8 ? 12.0f * m.velocity : phase < 20 ? b2Vec2(0.0f, 0.0f) : m.velocity;
                }
                // Turns the stored velocity but not d, so this step still crosses the limit and
                // the next one comes back: from 39.9 with a step of 0.2 the centre goes to 40.1,
                // then to 39.9.
                if (b2Abs(m.centre.x + d.x) > 40.0f) m.velocity.x = -m.velocity.x;
                if (b2Abs(m.centre.y + d.y) > 40.0f) m.velocity.y = -m.velocity.y;
                m.centre += d;
                twins.Move(m.proxy, Around(m.centre, m.half), d);
            }
            // Has to come before the drain, which would empty the move buffers on both sides and
            // hide a difference in them.
            const std::string difference = twins.Difference();
            ASSERT_EQ(difference, "") << "after step " << step;
            moves += twins.Moves();
            twins.DrainMoves();
        }
        EXPECT_GT(moves, static_cast<size_t>(s.steps)) << "proxies left their fat boxes";
        // An entry in the move buffer stems from a create or from a move that reinserted the
        // proxy, and each of these inserts one leaf, so insertions cannot be fewer than the
        // entries counted.
        EXPECT_GE(np::TreeInsertionsOnThisThread() - insertions, moves) << "the plug-in's insertion ran";
    }
}

// The Box2D functions a world is driven with, from this program or from the library copy.
struct WorldCalls {
    void (*construct)(b2World*, const b2Vec2&);
    void (*destruct)(b2World*);
    b2Body* (*createBody)(b2World*, const b2BodyDef*);
    void (*destroyBody)(b2World*, b2Body*);
    void (*step)(b2World*, float, int32, int32);
    b2Fixture* (*createFixture)(b2Body*, const b2FixtureDef*);
    void (*setTransform)(b2Body*, const b2Vec2&, float);
    void (*setContactFilter)(b2World*, b2ContactFilter*);
    void (*setContactListener)(b2World*, b2ContactListener*);
    b2Joint* (*createJoint)(b2World*, const b2JointDef*);
    const LibraryCopy* copy;  // null for this program's
};

// A null copy means the running program, searched in the default order of the dynamic linker.
// There a name that is not exported gives a null pointer, which is not reported here and would
// fail when called.
template <typename Function>
Function Lookup(const LibraryCopy* copy, const char* name) {
    if (copy != nullptr) return copy->Find<Function>(name);
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

WorldCalls CallsOf(const LibraryCopy* copy) {
    WorldCalls c{};
    c.construct = Lookup<decltype(c.construct)>(copy, "_ZN7b2WorldC1ERK6b2Vec2");
    c.destruct = Lookup<decltype(c.destruct)>(copy, "_ZN7b2WorldD1Ev");
    c.createBody = Lookup<decltype(c.createBody)>(copy, "_ZN7b2World10CreateBodyEPK9b2BodyDef");
    c.destroyBody = Lookup<decltype(c.destroyBody)>(copy, "_ZN7b2World11DestroyBodyEP6b2Body");
    c.step = Lookup<decltype(c.step)>(copy, "_ZN7b2World4StepEfii");
    c.createFixture = Lookup<decltype(c.createFixture)>(copy, "_ZN6b2Body13CreateFixtureEPK12b2FixtureDef");
    c.setTransform = Lookup<decltype(c.setTransform)>(copy, "_ZN6b2Body12SetTransformERK6b2Vec2f");
    // This program's teleport is the plug-in's, called directly (the name need not be exported).
    if (copy == nullptr) {
        // Replaces the pointer looked up just above. The lambda captures nothing, so it converts
        // to the plain function type.
        c.setTransform = [](b2Body* body, const b2Vec2& position, float angle) {
            body->SetTransform(position, angle);
        };
    }
    c.setContactFilter =
        Lookup<decltype(c.setContactFilter)>(copy, "_ZN7b2World16SetContactFilterEP15b2ContactFilter");
    c.setContactListener =
        Lookup<decltype(c.setContactListener)>(copy, "_ZN7b2World18SetContactListenerEP17b2ContactListener");
    c.createJoint = Lookup<decltype(c.createJoint)>(copy, "_ZN7b2World11CreateJointEPK10b2JointDef");
    c.copy = copy;
    return c;
}

// One world of the twins; the scene is built and driven by the same calls in both.
class World {
public:
    // Gravity is zero, so motion comes from the starting velocities and from collisions. The
    // members are ready before the constructor's body runs, which is what allows calls_ and
    // storage_ to be used in it.
    explicit World(const WorldCalls& calls) : calls_(calls) { calls_.construct(world(), b2Vec2(0.0f, 0.0f)); }
    ~World() { calls_.destruct(world()); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Bodies are kept in order of creation. The index into this list is what identifies a body
    // across the two worlds, where pointers differ.
    b2Body* Body(const b2BodyDef& def) {
        b2Body* body = calls_.createBody(world(), &def);
        bodies_.push_back(body);
        return body;
    }
    // The shape is taken by value, so the one handed to Adopt belongs to this call and not to the
    // caller. The table is the mangled name of a vtable and has to be that of the Shape type
    // passed. Box2D clones the shape when it creates the fixture, so a local one is enough.
    template <typename Shape>
    void Fixture(b2Body* body, Shape shape, const char* table, bool sensor = false) {
        if (calls_.copy != nullptr) calls_.copy->Adopt(shape, table);
        b2FixtureDef def;
        def.shape = &shape;
        def.isSensor = sensor;
        def.density = 1.0f;
        def.friction = 0.3f;
        def.restitution = 0.5f;
        calls_.createFixture(body, &def);
    }
    // Erasing shifts the later bodies down by one index, so a loop that destroys several has to
    // run from the back.
    void Destroy(size_t which) {
        calls_.destroyBody(world(), bodies_[which]);
        bodies_.erase(bodies_.begin() + static_cast<std::ptrdiff_t>(which));
    }
    void Step() { calls_.step(world(), 1.0f / 30.0f, 8, 3); }
    void Filter(b2ContactFilter* filter) { calls_.setContactFilter(world(), filter); }
    void Listen(b2ContactListener* listener) { calls_.setContactListener(world(), listener); }
    // Two bodies held apart by a rod that keeps them from colliding with each other.
    void Join(size_t a, size_t b) {
        b2DistanceJointDef def;
        def.bodyA = bodies_[a];
        def.bodyB = bodies_[b];
        def.length = 1.0f;
        // Equal limits leave the rod no play in either direction.
        def.minLength = 1.0f;
        def.maxLength = 1.0f;
        def.collideConnected = false;
        calls_.createJoint(world(), &def);
    }
    void Teleport(size_t which, const b2Vec2& to) { calls_.setTransform(bodies_[which], to, 0.5f); }

    b2Body* body(size_t which) const { return bodies_[which]; }
    size_t bodyCount() const { return bodies_.size(); }
    TreeRecord Tree() const { return Record(world()->GetContactManager().m_broadPhase); }
    int32 contacts() const { return world()->GetContactCount(); }
    const b2Contact* ContactListHead() const { return world()->GetContactList(); }
    // The world's contacts in list order: bodies by index, children, touching, manifold points.
    std::vector<std::array<int, 6>> ContactList() const {
        // Indices stand in for the body pointers, and list order is kept, so two worlds that hold
        // the same contacts in a different order count as different.
        std::vector<std::array<int, 6>> list;
        for (const b2Contact* c = world()->GetContactList(); c != nullptr; c = c->GetNext()) {
            list.push_back({IndexOf(c->GetFixtureA()->GetBody()), IndexOf(c->GetFixtureB()->GetBody()),
                            c->GetChildIndexA(), c->GetChildIndexB(), c->IsTouching() ? 1 : 0,
                            c->GetManifold()->pointCount});
        }
        return list;
    }

private:
    // Gives a mutable world even from const methods, because the Box2D functions take one;
    // storage_ is mutable for the same reason.
    b2World* world() const { return std::launder(reinterpret_cast<b2World*>(storage_)); }
    int IndexOf(const b2Body* body) const {
        for (size_t i = 0; i < bodies_.size(); ++i) {
            if (bodies_[i] == body) return static_cast<int>(i);
        }
        return -1;
    }

    WorldCalls calls_;
    alignas(b2World) mutable unsigned char storage_[sizeof(b2World)];
    std::vector<b2Body*> bodies_;
};

// The scene depends on nothing but the arguments and the generator's state, so two worlds filled
// from equal seeds are alike. With a border, that static body gets index 0 and the moving body i
// of the loop gets index i + 1.
void Populate(World& world, std::mt19937& random, int count, bool withBorder) {
    std::uniform_real_distribution<float> place(-25.0f, 25.0f), size(0.2f, 0.9f), turn(-1.0f, 1.0f);
    if (withBorder) {
        b2Body* border = world.Body(b2BodyDef{});
        const b2Vec2 corners[] = {{-30.0f, -30.0f}, {30.0f, -30.0f}, {30.0f, 30.0f}, {-30.0f, 30.0f}};
        for (int i = 0; i < 4; ++i) {
            b2EdgeShape edge;
            // The remainder closes the loop: the last edge, i = 3, runs from corner 3 back to
            // corner 0.
            edge.SetTwoSided(corners[i], corners[(i + 1) % 4]);
            world.Fixture(border, edge, "_ZTV11b2EdgeShape");
        }
        for (int i = 0; i < 5; ++i) {
            b2PolygonShape block;
            block.SetAsBox(size(random) * 3.0f, size(random), b2Vec2(place(random), place(random)),
                           turn(random));
            world.Fixture(border, block, "_ZTV14b2PolygonShape");
        }
    }
    for (int i = 0; i < count; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(place(random), place(random));
        def.linearVelocity.Set(8.0f * turn(random), 8.0f * turn(random));
        def.angularVelocity = turn(random);
        def.linearDamping = i % 2 == 0 ? 0.0f : 1.5f;  // the damped ones come to rest and sleep
        def.bullet = i % 7 == 0;
        // Up to 48 units a second on each axis, or 1.6 in a step of 1/30 second. That is more than
        // the largest circle radius, 0.9, so a bullet could jump past an edge without continuous
        // collision.
        if (def.bullet) def.linearVelocity *= 6.0f;
        b2Body* body = world.Body(def);
        if (i % 5 == 4) {
            b2PolygonShape box;
            box.SetAsBox(size(random), size(random));
            world.Fixture(body, box, "_ZTV14b2PolygonShape");
        } else {
            b2CircleShape circle;
            circle.m_radius = size(random);
            if (i % 3 == 0) circle.m_p.Set(0.1f, -0.2f);
            world.Fixture(body, circle, "_ZTV13b2CircleShape");
        }
        if (i % 4 == 1) {  // a sensor around the body, meeting circles, boxes and the border
            b2CircleShape sense;
            sense.m_radius = 2.0f;
            world.Fixture(body, sense, "_ZTV13b2CircleShape", true);
        }
    }
}

// Refuses contacts between two small circles (a shape's fields, the same in both worlds).
class SmallCirclesApart : public b2ContactFilter {
public:
    // Decides by shape type and radius, not by address, so both worlds get the same answers. The
    // base class still has its say through the fixtures' filter data. Sensors, with a radius of 2,
    // do not count as small.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        return !(Small(a) && Small(b)) && b2ContactFilter::ShouldCollide(a, b);
    }

private:
    static bool Small(const b2Fixture* f) {
        return f->GetType() == b2Shape::e_circle && f->GetShape()->m_radius < 0.35f;
    }
};

// The listener's calls in order: which call, the two bodies' positions and the manifold's points.
class Recorder : public b2ContactListener {
public:
    void BeginContact(b2Contact* c) override { Add(1, c, c->GetManifold()); }
    void EndContact(b2Contact* c) override { Add(2, c, c->GetManifold()); }
    // Records the point count of the manifold from before the update, whereas the other two calls
    // record the current one.
    void PreSolve(b2Contact* c, const b2Manifold* old) override { Add(3, c, old); }

    std::vector<std::array<uint32_t, 6>> calls;

private:
    void Add(uint32_t kind, const b2Contact* c, const b2Manifold* m) {
        // Word 0 is the kind, 1 and 2 the first body's position, 3 and 4 the second's, 5 the point
        // count. The positions are copied as bits and name the bodies without pointers, which
        // would differ between the worlds.
        std::array<uint32_t, 6> call{kind, 0, 0, 0, 0, static_cast<uint32_t>(m->pointCount)};
        std::memcpy(&call[1], &c->GetFixtureA()->GetBody()->GetPosition(), sizeof(b2Vec2));
        std::memcpy(&call[3], &c->GetFixtureB()->GetBody()->GetPosition(), sizeof(b2Vec2));
        calls.push_back(call);
    }
};

bool SameBits(const void* a, const void* b, size_t size) {
    return std::memcmp(a, b, size) == 0;
}

// A whole world stepped by Box2D gives the library's tree, contacts and motion: circles and boxes
// moving, bouncing off long border edges, bullets, damped bodies falling asleep, bodies destroyed,
// made, teleported, put to sleep and woken, pairs refused by a joint and by the host's filter.
TEST(Box2DTree, AWorldStepsAsWithTheLibrarysUpkeep) {
    ASSERT_TRUE(LibraryCopy::Get().loaded()) << dlerror();
    World plugin(CallsOf(nullptr)), library(CallsOf(&LibraryCopy::Get()));
    World* both[] = {&plugin, &library};
    SmallCirclesApart filter;
    Recorder heard[2];
    for (World* w : both) {
        // A fresh generator for each world, as a shared one would give the second world other
        // numbers than the first.
        std::mt19937 random(11);
        Populate(*w, random, 40, true);
        w->Filter(&filter);
        w->Listen(&heard[w == &plugin ? 0 : 1]);
        // Joins bodies 1 and 2, 3 and 4, up to 9 and 10. The border at index 0 is left out.
        for (size_t i = 1; i + 1 < 12; i += 2) w->Join(i, i + 1);
    }
    const uint64_t synchronizations = np::FixtureSynchronizationsOnThisThread();
    int asleep = 0;
    for (int step = 0; step < 300; ++step) {
        for (World* w : both) {
            std::mt19937 random(static_cast<unsigned>(step));
            if (step == 50) {
                // With 41 bodies this destroys 40, 32, 24, 16 and 8. Going backwards keeps the
                // indices still to come valid, and the border survives.
                for (int i = static_cast<int>(w->bodyCount()) - 1; i > 1; i -= 8)
                    w->Destroy(static_cast<size_t>(i));
            } else if (step == 80) {
                Populate(*w, random, 6, false);
            } else if (step == 120) {
                // The count is now 42, after five destroyed and six made, so bodies 2, 11, 20, 29
                // and 38 go to x = -18, -9, 0, 9 and 18.
                for (size_t i = 2; i < w->bodyCount(); i += 9)
                    w->Teleport(i, b2Vec2(static_cast<float>(i) - 20.0f, 3.0f));
            } else if (step == 130) {
                // Onto another body: the new pair is found at the start of the next step.
                for (size_t i = 3; i + 1 < w->bodyCount(); i += 7)
                    w->Teleport(i, w->body(i + 1)->GetPosition() + b2Vec2(0.25f, 0.0f));
            } else if (step == 150) {
                for (size_t i = 1; i < w->bodyCount(); ++i) {
                    // Sleep and a new velocity go to different bodies: 4, 8, 12 and so on are put
                    // to sleep, while 1, 5, 9 and so on are driven off, which wakes them if they
                    // slept.
                    if (i % 4 == 0) w->body(i)->SetAwake(false);
                    if (i % 4 == 1) w->body(i)->SetLinearVelocity(b2Vec2(20.0f, -15.0f));
                }
            }
            w->Step();
        }
        // User data is left out, because it points to fixture proxies that each world allocates
        // for itself.
        ASSERT_EQ(FirstDifference(plugin.Tree(), library.Tree(), false), "") << "after step " << step;
        ASSERT_EQ(plugin.contacts(), library.contacts()) << "after step " << step;
        ASSERT_EQ(plugin.ContactList(), library.ContactList()) << "after step " << step;
        // The recorders are not cleared between steps, so this compares the whole history so far,
        // including calls made while bodies were destroyed.
        ASSERT_EQ(heard[0].calls, heard[1].calls) << "after step " << step;
        // Guards the loop below, which uses the plug-in world's count to index both.
        ASSERT_EQ(plugin.bodyCount(), library.bodyCount());
        for (size_t i = 0; i < plugin.bodyCount(); ++i) {
            const b2Body* a = plugin.body(i);
            const b2Body* b = library.body(i);
            ASSERT_TRUE(SameBits(&a->GetTransform(), &b->GetTransform(), sizeof(b2Transform)))
                << "body " << i << " after step " << step;
            ASSERT_TRUE(SameBits(&a->GetLinearVelocity(), &b->GetLinearVelocity(), sizeof(b2Vec2)))
                << "body " << i << " after step " << step;
            ASSERT_EQ(a->IsAwake(), b->IsAwake()) << "body " << i << " after step " << step;
        }
        if (step == 299) {
            for (size_t i = 1; i < plugin.bodyCount(); ++i) asleep += plugin.body(i)->IsAwake() ? 0 : 1;
        }
    }
    EXPECT_GT(asleep, 0) << "some bodies went to sleep";
    size_t sensed = 0;
    for (const b2Contact* c = plugin.ContactListHead(); c != nullptr; c = c->GetNext())
        sensed += c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor() ? 1 : 0;
    EXPECT_GT(sensed, 0u) << "sensors met other fixtures";
    EXPECT_GT(heard[0].calls.size(), 100u) << "contacts began, ended and were solved";
    EXPECT_GT(np::FixtureSynchronizationsOnThisThread() - synchronizations, 3000u)
        << "the library's step ran the plug-in's synchronization";
}

// The library's own step reaches the plug-in's upkeep: its fixtures' synchronization and, for the
// boxes that leave their fat boxes, the tree's insertion.
TEST(Box2DTree, TheLibrarysStepRunsThePluginsUpkeep) {
    b2World world(b2Vec2(0.0f, -10.0f));
    b2CircleShape ball;
    ball.m_radius = 0.5f;
    for (int i = 0; i < 10; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        // Balls of radius 0.5 placed 2 apart leave a gap of 1 and fall side by side, so no contact
        // disturbs the exact count expected below.
        def.position.Set(static_cast<float>(i) * 2.0f, 0.0f);
        world.CreateBody(&def)->CreateFixture(&ball, 1.0f);
    }
    // Both counters are read after the bodies are made, so that creating the fixtures adds nothing
    // to the differences.
    const uint64_t synchronizations = np::FixtureSynchronizationsOnThisThread();
    const uint64_t insertions = np::TreeInsertionsOnThisThread();
    for (int i = 0; i < 30; ++i) world.Step(1.0f / 30.0f, 8, 3);
    EXPECT_EQ(np::FixtureSynchronizationsOnThisThread() - synchronizations, 300u)
        << "ten falling balls, 30 steps";
    EXPECT_GT(np::TreeInsertionsOnThisThread() - insertions, 10u) << "the falling balls left their fat boxes";
}

}  // namespace
