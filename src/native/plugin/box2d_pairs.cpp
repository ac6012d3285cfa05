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
// term for term, and handed to the library's own callback, which filters and records the pairs.
#include <box2d/b2_contact_manager.h>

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
// positive.
template <typename Meets>
void ForEachMeeting(const np::TreeLeaves& leaves, const b2AABB& query, Meets&& meets) {
    const np::TreeLeaves::Block* block = leaves.blocks.data();
    const np::TreeLeaves::Block* const end = block + leaves.blockCount;
#if defined(__SSE2__)
    const __m128 qlx = _mm_set1_ps(query.lowerBound.x), qly = _mm_set1_ps(query.lowerBound.y);
    const __m128 qux = _mm_set1_ps(query.upperBound.x), quy = _mm_set1_ps(query.upperBound.y);
    const __m128 zero = _mm_setzero_ps();
    for (; block != end; ++block) {
        const __m128 d1x = _mm_sub_ps(qlx, _mm_loadu_ps(block->upperX));
        const __m128 d1y = _mm_sub_ps(qly, _mm_loadu_ps(block->upperY));
        const __m128 d2x = _mm_sub_ps(_mm_loadu_ps(block->lowerX), qux);
        const __m128 d2y = _mm_sub_ps(_mm_loadu_ps(block->lowerY), quy);
        const __m128 apart = _mm_or_ps(_mm_or_ps(_mm_cmpgt_ps(d1x, zero), _mm_cmpgt_ps(d1y, zero)),
                                       _mm_or_ps(_mm_cmpgt_ps(d2x, zero), _mm_cmpgt_ps(d2y, zero)));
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
            const float d1x = query.lowerBound.x - block->upperX[lane];
            const float d1y = query.lowerBound.y - block->upperY[lane];
            const float d2x = block->lowerX[lane] - query.upperBound.x;
            const float d2y = block->lowerY[lane] - query.upperBound.y;
            if (d1x > 0.0f || d1y > 0.0f || d2x > 0.0f || d2y > 0.0f) continue;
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
    if (m_root != b2_nullNode) {
        // The query's walk: a stack that takes child1, then child2, so child2's side comes first.
        int32* const bottom = leaves->stack.data();
        int32* top = bottom;
        *top++ = m_root;
        while (top != bottom) {
            const int32 id = *--top;
            const b2TreeNode& node = m_nodes[id];
            if (node.IsLeaf()) {
                block->lowerX[lane] = node.aabb.lowerBound.x;
                block->lowerY[lane] = node.aabb.lowerBound.y;
                block->upperX[lane] = node.aabb.upperBound.x;
                block->upperY[lane] = node.aabb.upperBound.y;
                block->ids[lane] = id;
                if (++lane == 4) {
                    lane = 0;
                    ++block;
                }
            } else {
                top[0] = node.child1;
                top[1] = node.child2;
                top += 2;
            }
        }
    }
    // Padding: a box below and left of everything meets no query (its upper corner is -inf).
    const float inf = std::numeric_limits<float>::infinity();
    if (lane != 0) {
        for (; lane != 4; ++lane) {
            block->lowerX[lane] = inf;
            block->lowerY[lane] = inf;
            block->upperX[lane] = -inf;
            block->upperY[lane] = -inf;
            block->ids[lane] = b2_nullNode;
        }
        ++block;
    }
    leaves->blockCount = static_cast<size_t>(block - leaves->blocks.data());
}

template <>
void b2BroadPhase::UpdatePairs<np::PairSink>(np::PairSink* sink) {
    ++t_searches;
    m_pairCount = 0;

    if (m_moveCount > 0) {
        // Only the library's callback runs while the list is read (the host's filter runs later,
        // when the pairs are handed on), so no search starts inside another on this thread.
        np::TreeLeaves& leaves = t_leaves;
        m_tree.Query(&leaves, b2AABB{});
        for (int32 i = 0; i < m_moveCount; ++i) {
            m_queryProxyId = m_moveBuffer[i];
            if (m_queryProxyId == e_nullProxy) continue;
            ForEachMeeting(leaves, m_tree.GetFatAABB(m_queryProxyId),
                           [this](int32 proxyId) { return QueryCallback(proxyId); });
        }
    }

    for (int32 i = 0; i < m_pairCount; ++i) {
        const b2Pair& pair = m_pairBuffer[i];
        sink->AddPair(m_tree.GetUserData(pair.proxyIdA), m_tree.GetUserData(pair.proxyIdB));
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
    sink.context = manager;
    sink.addPair = [](void* context, void* a, void* b) {
        static_cast<b2ContactManager*>(context)->AddPair(a, b);
    };
    UpdatePairs(&sink);
}
