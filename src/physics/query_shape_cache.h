// Free native shapes of area queries, kept between queries: a hit test asks for the same few shapes
// tick after tick, and making and releasing one per query cost two allocations and two frees. A
// shape is found by its kind and the exact bits of the values it was built from, so a cached shape
// is the very shape a new build would give.
#pragma once

#include <array>
#include <cstdint>

#include "native/plugin/native_types.h"
#include "physics/gp_query_shape.h"

struct QueryShapeKey {
    GPQueryShapeType type;
    std::array<float, 5> values;  // unused ones stay 0
};

namespace query_shape_cache {

/// Number of shapes kept; the slot used longest ago makes room for a new one.
constexpr int kCapacity = 32;

/// The cached shape of key, or nullptr.
NpShape* Lookup(const QueryShapeKey& key);
/// Keeps shape under key (a shape of the cache may be released to make room); returns shape.
NpShape* Keep(const QueryShapeKey& key, NpShape* shape);
/// Releases every cached shape (a query under way keeps its own until it returns).
void Clear();
/// Shapes currently kept.
int Count();

/// The cached shape of key, else make() (which makes the shape; nullptr when it cannot), kept.
template <class Make>
NpShape* Find(const QueryShapeKey& key, Make&& make) {
    if (NpShape* shape = Lookup(key)) return shape;
    NpShape* made = make();
    return made == nullptr ? nullptr : Keep(key, made);
}

}  // namespace query_shape_cache
