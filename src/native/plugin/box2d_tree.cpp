// Box2D keeps its broad phase in a tree of fat boxes: each step every awake fixture's proxy is moved,
// and a proxy that left its fat box is taken out of the tree and put back in (a walk down that
// picks the cheapest sibling, then a walk up that rebalances and refits every ancestor). After the
// pair search this upkeep was the largest cost of a battle's physics, mostly calls from one library
// function to the next through the procedure linkage table (a fixture's synchronization, the broad
// phase's and the tree's move, the removal, the insertion and one balancing call per ancestor) and
// a virtual call per box. The plug-in defines those functions, and the body's loop over its
// fixtures that starts them, in place of the library's (the library calls them through its
// procedure linkage table, like the timer in box2d_timer.cpp), so that a body's upkeep runs as one
// function, and a circle's boxes are formed in place.
//
// The result is the library's, node for node: the same algorithms, branch for branch, in the same
// order, with the same float operations term for term (Box2D's min and max keep their operand
// order), so the tree gets the same node indices, boxes, heights, free list and moved flags. One
// shortcut: on the way down, the perimeter of a child and of its union with the new leaf, computed
// to price the child, are the ones the library computes again once it stands on that child. The
// library forms that union with its operands the other way round; min and max then differ only
// between zeros of opposite sign, which give the same widths, or for a box holding a NaN, which no
// body's box holds.
#include <box2d/b2_body.h>
#include <box2d/b2_broad_phase.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <math.h>

#include "native/plugin/detail/tree_upkeep.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {

thread_local uint64_t t_insertions = 0;
thread_local uint64_t t_synchronizations = 0;

// A box in one register, lower x, lower y, upper x, upper y, as b2AABB lays it out.
#if defined(__SSE2__)
using Box = __m128;

inline Box Load(const b2AABB& box) {
    return _mm_loadu_ps(&box.lowerBound.x);
}

inline void Store(b2AABB& box, Box value) {
    _mm_storeu_ps(&box.lowerBound.x, value);
}

// b2AABB::Combine(a, b): b2Min and b2Max with their operand order (minps and maxps answer their
// second operand when the first is not less, or not greater, as b2Min and b2Max do).
inline Box Union(Box a, Box b) {
    return _mm_shuffle_ps(_mm_min_ps(a, b), _mm_max_ps(a, b), _MM_SHUFFLE(3, 2, 1, 0));
}

// b2AABB::GetPerimeter: 2 * (wx + wy).
inline float Perimeter(Box box) {
    const __m128 widths = _mm_sub_ps(_mm_movehl_ps(box, box), box);
    return 2.0f * _mm_cvtss_f32(_mm_add_ss(widths, _mm_shuffle_ps(widths, widths, _MM_SHUFFLE(1, 1, 1, 1))));
}
// Four perimeters at once, each 2 * (wx + wy) as GetPerimeter forms it.
inline void Perimeters(Box a, Box b, Box c, Box d, float& pa, float& pb, float& pc, float& pd) {
    const __m128 wab = _mm_sub_ps(_mm_movehl_ps(b, a), _mm_movelh_ps(a, b));  // a's widths, b's
    const __m128 wcd = _mm_sub_ps(_mm_movehl_ps(d, c), _mm_movelh_ps(c, d));
    const __m128 wx = _mm_shuffle_ps(wab, wcd, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 wy = _mm_shuffle_ps(wab, wcd, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 p = _mm_mul_ps(_mm_set1_ps(2.0f), _mm_add_ps(wx, wy));
    pa = _mm_cvtss_f32(p);
    pb = _mm_cvtss_f32(_mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)));
    pc = _mm_cvtss_f32(_mm_movehl_ps(p, p));
    pd = _mm_cvtss_f32(_mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3)));
}
#else
using Box = b2AABB;

inline Box Load(const b2AABB& box) {
    return box;
}

inline void Store(b2AABB& box, const Box& value) {
    box = value;
}

inline Box Union(const Box& a, const Box& b) {
    Box u;
    u.lowerBound = b2Min(a.lowerBound, b.lowerBound);
    u.upperBound = b2Max(a.upperBound, b.upperBound);
    return u;
}

inline float Perimeter(const Box& box) {
    return box.GetPerimeter();
}

inline void Perimeters(const Box& a, const Box& b, const Box& c, const Box& d, float& pa, float& pb,
                       float& pc, float& pd) {
    pa = a.GetPerimeter();
    pb = b.GetPerimeter();
    pc = c.GetPerimeter();
    pd = d.GetPerimeter();
}
#endif

// The union of two stored boxes into a third.
inline void Combine(b2AABB& into, const b2AABB& a, const b2AABB& b) {
    Store(into, Union(Load(a), Load(b)));
}

inline int32 Higher(int32 a, int32 b) {
    return a > b ? a : b;
}

// b2DynamicTree::Balance: one rotation at node iA if its children's heights differ by more than
// one; answers the index of the node that now stands where iA stood.
inline int32 Rebalanced(b2TreeNode* nodes, int32& root, int32 iA) {
    b2TreeNode* A = nodes + iA;
    if (A->IsLeaf() || A->height < 2) return iA;

    const int32 iB = A->child1;
    const int32 iC = A->child2;
    b2TreeNode* B = nodes + iB;
    b2TreeNode* C = nodes + iC;
    const int32 balance = C->height - B->height;

    if (balance > 1) {  // rotate C up
        const int32 iF = C->child1;
        const int32 iG = C->child2;
        b2TreeNode* F = nodes + iF;
        b2TreeNode* G = nodes + iG;

        C->child1 = iA;
        C->parent = A->parent;
        A->parent = iC;
        if (C->parent != b2_nullNode) {
            if (nodes[C->parent].child1 == iA) {
                nodes[C->parent].child1 = iC;
            } else {
                nodes[C->parent].child2 = iC;
            }
        } else {
            root = iC;
        }

        if (F->height > G->height) {
            C->child2 = iF;
            A->child2 = iG;
            G->parent = iA;
            Combine(A->aabb, B->aabb, G->aabb);
            Combine(C->aabb, A->aabb, F->aabb);
            A->height = 1 + Higher(B->height, G->height);
            C->height = 1 + Higher(A->height, F->height);
        } else {
            C->child2 = iG;
            A->child2 = iF;
            F->parent = iA;
            Combine(A->aabb, B->aabb, F->aabb);
            Combine(C->aabb, A->aabb, G->aabb);
            A->height = 1 + Higher(B->height, F->height);
            C->height = 1 + Higher(A->height, G->height);
        }
        return iC;
    }

    if (balance < -1) {  // rotate B up
        const int32 iD = B->child1;
        const int32 iE = B->child2;
        b2TreeNode* D = nodes + iD;
        b2TreeNode* E = nodes + iE;

        B->child1 = iA;
        B->parent = A->parent;
        A->parent = iB;
        if (B->parent != b2_nullNode) {
            if (nodes[B->parent].child1 == iA) {
                nodes[B->parent].child1 = iB;
            } else {
                nodes[B->parent].child2 = iB;
            }
        } else {
            root = iB;
        }

        if (D->height > E->height) {
            B->child2 = iD;
            A->child1 = iE;
            E->parent = iA;
            Combine(A->aabb, C->aabb, E->aabb);
            Combine(B->aabb, A->aabb, D->aabb);
            A->height = 1 + Higher(C->height, E->height);
            B->height = 1 + Higher(A->height, D->height);
        } else {
            B->child2 = iE;
            A->child1 = iD;
            D->parent = iA;
            Combine(A->aabb, C->aabb, D->aabb);
            Combine(B->aabb, A->aabb, E->aabb);
            A->height = 1 + Higher(C->height, D->height);
            B->height = 1 + Higher(A->height, E->height);
        }
        return iB;
    }

    return iA;
}

// The walk up after an insertion or a removal: every ancestor from `index` is balanced, then
// refitted to its children (the library sets height and box in either order; both are read only
// from the children). An ancestor is never a leaf, so its children are read before the balancing
// needs them: when it turns nothing, they are the ones the refit reads.
inline void Refit(b2TreeNode* nodes, int32& root, int32 index) {
    while (index != b2_nullNode) {
        b2TreeNode* node = nodes + index;
        const b2TreeNode* child1 = nodes + node->child1;
        const b2TreeNode* child2 = nodes + node->child2;
        const int32 balance = child2->height - child1->height;
        if (node->height >= 2 && (balance > 1 || balance < -1)) {
            index = Rebalanced(nodes, root, index);
            node = nodes + index;
            child1 = nodes + node->child1;
            child2 = nodes + node->child2;
        }
        node->height = 1 + Higher(child1->height, child2->height);
        Combine(node->aabb, child1->aabb, child2->aabb);
        index = node->parent;
    }
}

}  // namespace

uint64_t np::TreeInsertionsOnThisThread() {
    return t_insertions;
}

uint64_t np::FixtureSynchronizationsOnThisThread() {
    return t_synchronizations;
}

void b2DynamicTree::InsertLeaf(int32 leaf) {
    ++t_insertions;
    ++m_insertionCount;

    if (m_root == b2_nullNode) {
        m_root = leaf;
        m_nodes[m_root].parent = b2_nullNode;
        return;
    }

    // The best sibling: the library's walk down, its costs term for term.
    const Box leafAABB = Load(m_nodes[leaf].aabb);
    int32 index = m_root;
    if (!m_nodes[index].IsLeaf()) {
        const b2TreeNode* const nodes = m_nodes;
        const Box rootAABB = Load(nodes[index].aabb);
        float area = Perimeter(rootAABB);
        float combinedArea = Perimeter(Union(rootAABB, leafAABB));
        for (;;) {
            const b2TreeNode& node = nodes[index];
            const int32 child1 = node.child1;
            const int32 child2 = node.child2;

            // Cost of a new parent for this node and the leaf; least cost of going further down.
            const float cost = 2.0f * combinedArea;
            const float inheritanceCost = 2.0f * (combinedArea - area);

            const b2TreeNode& node1 = nodes[child1];
            const b2TreeNode& node2 = nodes[child2];
            const Box aabb1 = Load(node1.aabb);
            const Box aabb2 = Load(node2.aabb);
            float newArea1, newArea2, oldArea1, oldArea2;
            Perimeters(Union(leafAABB, aabb1), Union(leafAABB, aabb2), aabb1, aabb2, newArea1, newArea2,
                       oldArea1, oldArea2);
            float cost1;
            if (node1.IsLeaf()) {
                oldArea1 = 0.0f;
                cost1 = newArea1 + inheritanceCost;
            } else {
                cost1 = (newArea1 - oldArea1) + inheritanceCost;
            }
            float cost2;
            if (node2.IsLeaf()) {
                oldArea2 = 0.0f;
                cost2 = newArea2 + inheritanceCost;
            } else {
                cost2 = newArea2 - oldArea2 + inheritanceCost;
            }

            if (cost < cost1 && cost < cost2) break;

            if (cost1 < cost2) {
                index = child1;
                area = oldArea1;
                combinedArea = newArea1;
            } else {
                index = child2;
                area = oldArea2;
                combinedArea = newArea2;
            }
            if (nodes[index].IsLeaf()) break;
        }
    }
    const int32 sibling = index;

    // A new parent, taken off the free list as AllocateNode takes it (the library's own call grows
    // the pool when the list is empty, which moves the nodes).
    int32 newParent;
    if (m_freeList != b2_nullNode) {
        newParent = m_freeList;
        b2TreeNode& fresh = m_nodes[newParent];
        m_freeList = fresh.next;
        fresh.parent = b2_nullNode;
        fresh.child1 = b2_nullNode;
        fresh.child2 = b2_nullNode;
        fresh.height = 0;
        fresh.userData = nullptr;
        fresh.moved = false;
        ++m_nodeCount;
    } else {
        newParent = AllocateNode();
    }
    b2TreeNode* const nodes = m_nodes;

    const int32 oldParent = nodes[sibling].parent;
    b2TreeNode& parent = nodes[newParent];
    parent.parent = oldParent;
    parent.userData = nullptr;
    Store(parent.aabb, Union(leafAABB, Load(nodes[sibling].aabb)));
    parent.height = nodes[sibling].height + 1;
    if (oldParent != b2_nullNode) {
        if (nodes[oldParent].child1 == sibling) {
            nodes[oldParent].child1 = newParent;
        } else {
            nodes[oldParent].child2 = newParent;
        }
    } else {
        m_root = newParent;
    }
    parent.child1 = sibling;
    parent.child2 = leaf;
    nodes[sibling].parent = newParent;
    nodes[leaf].parent = newParent;

    Refit(nodes, m_root, newParent);
}

void b2DynamicTree::RemoveLeaf(int32 leaf) {
    if (leaf == m_root) {
        m_root = b2_nullNode;
        return;
    }

    b2TreeNode* const nodes = m_nodes;
    const int32 parent = nodes[leaf].parent;
    const int32 grandParent = nodes[parent].parent;
    const int32 sibling = nodes[parent].child1 == leaf ? nodes[parent].child2 : nodes[parent].child1;

    if (grandParent != b2_nullNode) {
        if (nodes[grandParent].child1 == parent) {
            nodes[grandParent].child1 = sibling;
        } else {
            nodes[grandParent].child2 = sibling;
        }
        nodes[sibling].parent = grandParent;
    } else {
        m_root = sibling;
        nodes[sibling].parent = b2_nullNode;
    }

    // FreeNode: the parent goes to the head of the free list.
    nodes[parent].next = m_freeList;
    nodes[parent].height = -1;
    m_freeList = parent;
    --m_nodeCount;

    if (grandParent != b2_nullNode) Refit(nodes, m_root, grandParent);
}

int32 b2DynamicTree::Balance(int32 iA) {
    return Rebalanced(m_nodes, m_root, iA);
}

__attribute__((flatten)) bool b2DynamicTree::MoveProxy(int32 proxyId, const b2AABB& aabb,
                                                       const b2Vec2& displacement) {
    // The box extended, then stretched along the predicted movement.
    const b2Vec2 r(b2_aabbExtension, b2_aabbExtension);
    b2AABB fatAABB;
    fatAABB.lowerBound = aabb.lowerBound - r;
    fatAABB.upperBound = aabb.upperBound + r;

    const b2Vec2 d = b2_aabbMultiplier * displacement;
    if (d.x < 0.0f) {
        fatAABB.lowerBound.x += d.x;
    } else {
        fatAABB.upperBound.x += d.x;
    }
    if (d.y < 0.0f) {
        fatAABB.lowerBound.y += d.y;
    } else {
        fatAABB.upperBound.y += d.y;
    }

    const b2AABB& treeAABB = m_nodes[proxyId].aabb;
    if (treeAABB.Contains(aabb)) {
        // Still inside its tree box; that box is kept unless it has grown huge (a fast body that
        // has since slowed down or gone to sleep).
        b2AABB hugeAABB;
        hugeAABB.lowerBound = fatAABB.lowerBound - 4.0f * r;
        hugeAABB.upperBound = fatAABB.upperBound + 4.0f * r;
        if (hugeAABB.Contains(treeAABB)) return false;
    }

    RemoveLeaf(proxyId);
    m_nodes[proxyId].aabb = fatAABB;
    InsertLeaf(proxyId);
    m_nodes[proxyId].moved = true;
    return true;
}

__attribute__((flatten)) void b2BroadPhase::MoveProxy(int32 proxyId, const b2AABB& aabb,
                                                      const b2Vec2& displacement) {
    if (!m_tree.MoveProxy(proxyId, aabb, displacement)) return;
    if (m_moveCount < m_moveCapacity) {
        m_moveBuffer[m_moveCount] = proxyId;
        ++m_moveCount;
    } else {
        BufferMove(proxyId);  // the library's: it grows the buffer
    }
}

__attribute__((flatten)) void b2Fixture::Synchronize(b2BroadPhase* broadPhase, const b2Transform& transform1,
                                                     const b2Transform& transform2) {
    ++t_synchronizations;
    const b2Shape* const shape = m_shape;
    const bool circle = shape->m_type == b2Shape::e_circle;
    for (int32 i = 0; i < m_proxyCount; ++i) {
        b2FixtureProxy* proxy = m_proxies + i;

        // The boxes at both ends of the sweep; a circle's as b2CircleShape::ComputeAABB forms them.
        b2AABB aabb1, aabb2;
        if (circle) {
            const auto* c = static_cast<const b2CircleShape*>(shape);
            const float radius = c->m_radius;
            const b2Vec2 p1 = transform1.p + b2Mul(transform1.q, c->m_p);
            aabb1.lowerBound.Set(p1.x - radius, p1.y - radius);
            aabb1.upperBound.Set(p1.x + radius, p1.y + radius);
            const b2Vec2 p2 = transform2.p + b2Mul(transform2.q, c->m_p);
            aabb2.lowerBound.Set(p2.x - radius, p2.y - radius);
            aabb2.upperBound.Set(p2.x + radius, p2.y + radius);
        } else {
            shape->ComputeAABB(&aabb1, transform1, proxy->childIndex);
            shape->ComputeAABB(&aabb2, transform2, proxy->childIndex);
        }

        Combine(proxy->aabb, aabb1, aabb2);
        const b2Vec2 displacement = aabb2.GetCenter() - aabb1.GetCenter();
        broadPhase->MoveProxy(proxy->proxyId, proxy->aabb, displacement);
    }
}

__attribute__((flatten)) void b2Body::SynchronizeFixtures() {
    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    if (m_flags & e_awakeFlag) {
        // The transform at the start of the step; the library's b2Rot::Set compiles to this one
        // sincosf call.
        b2Transform xf1;
        sincosf(m_sweep.a0, &xf1.q.s, &xf1.q.c);
        xf1.p = m_sweep.c0 - b2Mul(xf1.q, m_sweep.localCenter);
        for (b2Fixture* f = m_fixtureList; f != nullptr; f = f->m_next) f->Synchronize(broadPhase, xf1, m_xf);
    } else {
        for (b2Fixture* f = m_fixtureList; f != nullptr; f = f->m_next)
            f->Synchronize(broadPhase, m_xf, m_xf);
    }
}

// b2Body::SetTransform: the host's teleports and turns. The library's, step for step (its b2Rot::Set
// compiles to one sincosf call), so that the fixtures' synchronization runs inlined.
__attribute__((flatten)) void b2Body::SetTransform(const b2Vec2& position, float angle) {
    b2Assert(m_world->IsLocked() == false);
    if (m_world->IsLocked()) return;

    sincosf(angle, &m_xf.q.s, &m_xf.q.c);
    m_xf.p = position;

    m_sweep.c = b2Mul(m_xf, m_sweep.localCenter);
    m_sweep.a = angle;

    m_sweep.c0 = m_sweep.c;
    m_sweep.a0 = angle;

    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    for (b2Fixture* f = m_fixtureList; f != nullptr; f = f->m_next) f->Synchronize(broadPhase, m_xf, m_xf);

    // New contacts are looked for at the next step.
    m_world->m_newContacts = true;
}
