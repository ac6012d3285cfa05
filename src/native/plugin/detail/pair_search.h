#pragma once
// Box2D's search for new contact pairs, as the plug-in runs it in place of the library's
// (box2d_pairs.cpp says why and how).
#include <box2d/b2_broad_phase.h>
#include <box2d/b2_dynamic_tree.h>

#include <cstdint>
#include <vector>

class b2ContactManager;

namespace np {

// Receives the pairs of one search, in the order Box2D's contact manager would get them: handed
// to `manager`'s AddPair when it is set (the library's step), else to `addPair`.
struct PairSink {
    void* context = nullptr;
    void (*addPair)(void* context, void* userDataA, void* userDataB) = nullptr;
    b2ContactManager* manager = nullptr;
};

// The leaves of a tree in the order its own query walk meets them, four to a block with their fat
// boxes side by side; the last block is padded with boxes that meet nothing.
struct TreeLeaves {
    struct Block {
        float lowerX[4], lowerY[4], upperX[4], upperY[4];
        int32 ids[4];
    };
    std::vector<Block> blocks;
    size_t blockCount = 0;
    std::vector<int32> stack;
};

// Searches run on this thread by the plug-in's pair search (the library's own search counts none).
uint64_t PairSearchesOnThisThread();

}  // namespace np

// Lists every leaf of the tree into the walk (the box is not read). A member of the tree's class,
// so that it reads the nodes directly rather than through a query's callback.
template <>
void b2DynamicTree::Query<np::TreeLeaves>(np::TreeLeaves* leaves, const b2AABB& unused) const;

template <>
void b2BroadPhase::UpdatePairs<np::PairSink>(np::PairSink* sink);
