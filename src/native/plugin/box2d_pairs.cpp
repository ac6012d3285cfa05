// Box2D looks for new contact pairs by querying its tree once for every proxy that moved out of its
// fat box. In our levels the border edges span the arena, so nearly every inner box of the tree
// spans it too and a query walks most of the tree: it was the largest single cost of a battle's
// step. The plug-in defines the search in place of the library's (the library calls it through its
// procedure linkage table, like the timer in box2d_timer.cpp): the tree's leaves are listed once per
// search, in the order the tree's own query walk meets them, and each moved proxy's box is tested
// against that flat list, four leaves at a time.
//
// The answer is the library's, pair for pair and in its order. A node's box is the exact union of
// its children's boxes (Box2D forms it with min and max), so a leaf whose box meets the query box
// meets every box above it: the library's walk reaches every leaf that meets and no other, in its
// walk order, which is the list's order. The leaves are tested with the library's overlap test,
// comparison for comparison, then filtered and recorded as the library's query callback does.
//
// The contact manager's handling of a pair is defined here too (the library reaches it through
// the same table): a pair whose contact already exists, most of them, ends in the walk over the
// body's contacts inlined into the search; a new one is made as the library makes it.
#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_contact_manager.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world_callbacks.h>

#include <cstring>

#include <limits>

#include "native/plugin/detail/pair_search.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

thread_local np::TreeLeaves t_leaves;
thread_local uint64_t t_searches = 0;

// Hands every listed leaf whose box meets `query` to `meets`, in list order, until it returns
// false. A leaf is apart when b2TestOverlap(leaf, query) is false: one of its four differences is
// positive. A difference of two floats is positive exactly when the first is the greater (it
// cannot round to zero, the subnormals keep it exact; an overflow keeps its sign; inf - inf and
// NaNs are neither), so the corners are compared directly.
template <typename Meets>
void ForEachMeeting(const np::TreeLeaves& leaves, const b2AABB& query, Meets&& meets) {
    const np::TreeLeaves::Block* block = leaves.blocks.data();
    const np::TreeLeaves::Block* const end = block + leaves.blockCount;
#if defined(__SSE2__)
    const __m128 qlx = _mm_set1_ps(query.lowerBound.x), qly = _mm_set1_ps(query.lowerBound.y);
    const __m128 qux = _mm_set1_ps(query.upperBound.x), quy = _mm_set1_ps(query.upperBound.y);
    for (; block != end; ++block) {
        const __m128 apart = _mm_or_ps(_mm_or_ps(_mm_cmpgt_ps(qlx, _mm_loadu_ps(block->upperX)),
                                                 _mm_cmpgt_ps(qly, _mm_loadu_ps(block->upperY))),
                                       _mm_or_ps(_mm_cmpgt_ps(_mm_loadu_ps(block->lowerX), qux),
                                                 _mm_cmpgt_ps(_mm_loadu_ps(block->lowerY), quy)));
        unsigned hits = ~static_cast<unsigned>(_mm_movemask_ps(apart)) & 0xFu;
        while (hits != 0) {
            const unsigned lane = static_cast<unsigned>(__builtin_ctz(hits));
            hits &= hits - 1;
            if (!meets(block->ids[lane])) return;
        }
    }
#else
    for (; block != end; ++block) {
        for (int lane = 0; lane < 4; ++lane) {
            if (query.lowerBound.x > block->upperX[lane] || query.lowerBound.y > block->upperY[lane] ||
                block->lowerX[lane] > query.upperBound.x || block->lowerY[lane] > query.upperBound.y)
                continue;
            if (!meets(block->ids[lane])) return;
        }
    }
#endif
}

}  // namespace

uint64_t np::PairSearchesOnThisThread() {
    return t_searches;
}

template <>
void b2DynamicTree::Query<np::TreeLeaves>(np::TreeLeaves* leaves, const b2AABB&) const {
    // Sized by the node capacity, so the walk needs no bounds checks: each node is pushed at most
    // once (it has one parent), and there are no more leaves than nodes.
    const size_t capacity = static_cast<size_t>(m_nodeCapacity);
    if (leaves->stack.size() < capacity + 1) leaves->stack.resize(capacity + 1);
    if (leaves->blocks.size() < capacity / 4 + 1) leaves->blocks.resize(capacity / 4 + 1);
    np::TreeLeaves::Block* block = leaves->blocks.data();
    unsigned lane = 0;
#if defined(__SSE2__)
    // A block's four boxes are gathered whole, then turned into its four rows of corners at once.
    __m128 pending[4];
    const auto flush = [&block, &pending] {
        _MM_TRANSPOSE4_PS(pending[0], pending[1], pending[2], pending[3]);
        _mm_storeu_ps(block->lowerX, pending[0]);
        _mm_storeu_ps(block->lowerY, pending[1]);
        _mm_storeu_ps(block->upperX, pending[2]);
        _mm_storeu_ps(block->upperY, pending[3]);
        ++block;
    };
#endif
    if (m_root != b2_nullNode) {
        // The query's walk: a stack that takes child1, then child2, so child2's side comes first.
        // Here child1 waits on the stack while the walk goes straight on to child2, which the
        // query would pop at once: the same order of leaves, one stack entry per inner node.
        const b2TreeNode* const nodes = m_nodes;
        int32* const bottom = leaves->stack.data();
        int32* top = bottom;
        int32 id = m_root;
        for (;;) {
            const b2TreeNode* node = nodes + id;
            while (!node->IsLeaf()) {
                *top++ = node->child1;
                id = node->child2;
                node = nodes + id;
            }
            block->ids[lane] = id;
#if defined(__SSE2__)
            pending[lane] = _mm_loadu_ps(&node->aabb.lowerBound.x);
            if (++lane == 4) {
                lane = 0;
                flush();
            }
#else
            block->lowerX[lane] = node->aabb.lowerBound.x;
            block->lowerY[lane] = node->aabb.lowerBound.y;
            block->upperX[lane] = node->aabb.upperBound.x;
            block->upperY[lane] = node->aabb.upperBound.y;
            if (++lane == 4) {
                lane = 0;
                ++block;
            }
#endif
            if (top == bottom) break;
            id = *--top;
        }
    }
    // Padding: a box below and left of everything meets no query (its upper corner is -inf).
    const float inf = std::numeric_limits<float>::infinity();
    if (lane != 0) {
        for (; lane != 4; ++lane) {
            block->ids[lane] = b2_nullNode;
#if defined(__SSE2__)
            pending[lane] = _mm_setr_ps(inf, inf, -inf, -inf);
#else
            block->lowerX[lane] = inf;
            block->lowerY[lane] = inf;
            block->upperX[lane] = -inf;
            block->upperY[lane] = -inf;
#endif
        }
#if defined(__SSE2__)
        flush();
#else
        ++block;
#endif
    }
    leaves->blockCount = static_cast<size_t>(block - leaves->blocks.data());
}

// b2ContactManager::AddPair: no pair for two fixtures of one body; none again for fixtures (and
// children) that already have a contact, in either order; else the joints, the host's filter and
// the contact factory decide, and a new contact goes to the front of the world's list and of both
// bodies' lists.
void b2ContactManager::AddPair(void* proxyUserDataA, void* proxyUserDataB) {
    const auto* proxyA = static_cast<const b2FixtureProxy*>(proxyUserDataA);
    const auto* proxyB = static_cast<const b2FixtureProxy*>(proxyUserDataB);
    b2Fixture* fixtureA = proxyA->fixture;
    b2Fixture* fixtureB = proxyB->fixture;
    int32 indexA = proxyA->childIndex;
    int32 indexB = proxyB->childIndex;
    b2Body* bodyA = fixtureA->m_body;
    b2Body* bodyB = fixtureB->m_body;
    if (bodyA == bodyB) return;

    for (const b2ContactEdge* edge = bodyB->m_contactList; edge != nullptr; edge = edge->next) {
        if (edge->other != bodyA) continue;
        const b2Contact* c = edge->contact;
        const b2Fixture* fA = c->m_fixtureA;
        const b2Fixture* fB = c->m_fixtureB;
        const int32 iA = c->m_indexA;
        const int32 iB = c->m_indexB;
        if (fA == fixtureA && fB == fixtureB && iA == indexA && iB == indexB) return;
        if (fA == fixtureB && fB == fixtureA && iA == indexB && iB == indexA) return;
    }

    if (!bodyB->ShouldCollide(bodyA)) return;
    if (m_contactFilter != nullptr && !m_contactFilter->ShouldCollide(fixtureA, fixtureB)) return;

    b2Contact* c = b2Contact::Create(fixtureA, indexA, fixtureB, indexB, m_allocator);
    if (c == nullptr) return;

    // The factory may have swapped the fixtures.
    bodyA = c->m_fixtureA->m_body;
    bodyB = c->m_fixtureB->m_body;

    c->m_prev = nullptr;
    c->m_next = m_contactList;
    if (m_contactList != nullptr) m_contactList->m_prev = c;
    m_contactList = c;

    c->m_nodeA.contact = c;
    c->m_nodeA.other = bodyB;
    c->m_nodeA.prev = nullptr;
    c->m_nodeA.next = bodyA->m_contactList;
    if (bodyA->m_contactList != nullptr) bodyA->m_contactList->prev = &c->m_nodeA;
    bodyA->m_contactList = &c->m_nodeA;

    c->m_nodeB.contact = c;
    c->m_nodeB.other = bodyA;
    c->m_nodeB.prev = nullptr;
    c->m_nodeB.next = bodyB->m_contactList;
    if (bodyB->m_contactList != nullptr) bodyB->m_contactList->prev = &c->m_nodeB;
    bodyB->m_contactList = &c->m_nodeB;

    ++m_contactCount;
}

template <>
void b2BroadPhase::UpdatePairs<np::PairSink>(np::PairSink* sink) {
    ++t_searches;
    m_pairCount = 0;

    if (m_moveCount > 0) {
        // Nothing but this search runs while the list is read (the host's filter runs later, when
        // the pairs are handed on), so no search starts inside another on this thread.
        np::TreeLeaves& leaves = t_leaves;
        m_tree.Query(&leaves, b2AABB{});
        for (int32 i = 0; i < m_moveCount; ++i) {
            const int32 queryId = m_moveBuffer[i];
            m_queryProxyId = queryId;
            if (queryId == e_nullProxy) continue;
            // b2BroadPhase::QueryCallback: no pair with itself, and a pair of two moved proxies
            // only from the query of the greater one.
            ForEachMeeting(leaves, m_tree.GetFatAABB(queryId), [this, queryId](int32 proxyId) {
                if (proxyId == queryId) return true;
                if (proxyId > queryId && m_tree.WasMoved(proxyId)) return true;
                if (m_pairCount == m_pairCapacity) {
                    b2Pair* const oldBuffer = m_pairBuffer;
                    m_pairCapacity = m_pairCapacity + (m_pairCapacity >> 1);
                    m_pairBuffer =
                        static_cast<b2Pair*>(b2Alloc(m_pairCapacity * static_cast<int32>(sizeof(b2Pair))));
                    std::memcpy(m_pairBuffer, oldBuffer, static_cast<size_t>(m_pairCount) * sizeof(b2Pair));
                    b2Free(oldBuffer);
                }
                m_pairBuffer[m_pairCount].proxyIdA = b2Min(proxyId, queryId);
                m_pairBuffer[m_pairCount].proxyIdB = b2Max(proxyId, queryId);
                ++m_pairCount;
                return true;
            });
        }
    }

    b2ContactManager* const manager = sink->manager;
    for (int32 i = 0; i < m_pairCount; ++i) {
        const b2Pair& pair = m_pairBuffer[i];
        void* const a = m_tree.GetUserData(pair.proxyIdA);
        void* const b = m_tree.GetUserData(pair.proxyIdB);
        if (manager != nullptr) {
            manager->AddPair(a, b);
        } else {
            sink->addPair(sink->context, a, b);
        }
    }
    for (int32 i = 0; i < m_moveCount; ++i) {
        const int32 proxyId = m_moveBuffer[i];
        if (proxyId != e_nullProxy) m_tree.ClearMoved(proxyId);
    }
    m_moveCount = 0;
}

// The instance the library's contact manager calls.
template <>
void b2BroadPhase::UpdatePairs<b2ContactManager>(b2ContactManager* manager) {
    np::PairSink sink;
    sink.manager = manager;
    UpdatePairs(&sink);
}
