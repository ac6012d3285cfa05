#pragma once
// Box2D's upkeep of its broad-phase tree as the plug-in runs it in place of the library's
// (box2d_tree.cpp says why and how).
#include <cstdint>

namespace np {

// Leaves put into a tree on this thread by the plug-in's insertion (the library's counts none).
uint64_t TreeInsertionsOnThisThread();

// Fixtures whose proxies were brought up to date on this thread by the plug-in's synchronization.
uint64_t FixtureSynchronizationsOnThisThread();

}  // namespace np
