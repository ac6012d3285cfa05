#include "physics/query_shape_cache.h"

#include <cstring>

#include "native/plugin/native_box2d.h"

namespace query_shape_cache {
namespace {

struct Entry {
    QueryShapeKey key{};
    NpShape* shape = nullptr;
    std::uint64_t lastUse = 0;
};

// Bit equality: -0 and +0 build different shapes only in their bits, but a shape is reused only
// for exactly the values it was made from.
bool SameKey(const QueryShapeKey& a, const QueryShapeKey& b) {
    return a.type == b.type && std::memcmp(a.values.data(), b.values.data(), sizeof(a.values)) == 0;
}

struct Cache {
    std::array<Entry, kCapacity> entries{};
    std::uint64_t clock = 0;
    ~Cache() { Release(); }
    void Release() {
        for (Entry& e : entries) {
            if (e.shape != nullptr) ::ReleaseShape(e.shape);
            e = Entry{};
        }
    }
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

}  // namespace

NpShape* Lookup(const QueryShapeKey& key) {
    Cache& cache = TheCache();
    for (Entry& e : cache.entries) {
        if (e.shape != nullptr && SameKey(e.key, key)) {
            e.lastUse = ++cache.clock;
            return e.shape;
        }
    }
    return nullptr;
}

NpShape* Keep(const QueryShapeKey& key, NpShape* shape) {
    Cache& cache = TheCache();
    Entry* slot = &cache.entries[0];
    for (Entry& e : cache.entries) {
        if (e.shape == nullptr) {
            slot = &e;
            break;
        }
        if (e.lastUse < slot->lastUse) slot = &e;
    }
    // A query under way with the evicted shape keeps it until it returns (the plug-in's rule).
    if (slot->shape != nullptr) ::ReleaseShape(slot->shape);
    slot->key = key;
    slot->shape = shape;
    slot->lastUse = ++cache.clock;
    return shape;
}

void Clear() {
    TheCache().Release();
}

int Count() {
    int n = 0;
    for (const Entry& e : TheCache().entries) n += e.shape != nullptr ? 1 : 0;
    return n;
}

}  // namespace query_shape_cache
