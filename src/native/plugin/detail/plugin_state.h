// Internal state of the plug-in: the world wrapper, fixture records, shape sets and the guard
// that keeps exceptions inside the C interface.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "native/plugin/native_box2d.h"

#if defined(__SANITIZE_ADDRESS__)
#define FRAY_PLUGIN_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FRAY_PLUGIN_POISONS 1
#endif
#endif
#if defined(FRAY_PLUGIN_POISONS)
#include <sanitizer/asan_interface.h>
#endif

namespace np {

void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Runs body; an exception becomes an error entry and the fallback result.
template <class R, class F>
R Guard(const char* where, R fallback, F&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        LogError("%s: %s", where, e.what());
    } catch (...) {
        LogError("%s: unknown exception", where);
    }
    return fallback;
}

template <class F>
void GuardVoid(const char* where, F&& body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        LogError("%s: %s", where, e.what());
    } catch (...) {
        LogError("%s: unknown exception", where);
    }
}

inline b2Vec2 ToB2(NativeVec2 v) {
    return b2Vec2(v.x, v.y);
}
inline NativeVec2 ToNative(const b2Vec2& v) {
    return NativeVec2{v.x, v.y};
}

// A rotation from our own trigonometry, so that every platform gets the same bits.
inline b2Rot MakeRot(float angle) {
    b2Rot q;
    q.s = CppSin(angle);
    q.c = CppCos(angle);
    return q;
}

// The whole outline of a polygon that is split into pieces, for ray casts: the line where the
// pieces meet is no surface.
struct Outline {
    int count = 0;
    b2Vec2 vertices[MAX_POLYGON_VERTICES_COUNT];
    b2Vec2 normals[MAX_POLYGON_VERTICES_COUNT];
};

// One Box2D shape. Circles and polygons are held in place, so building one allocates nothing; a
// chain owns a vertex array of its own and is kept on the heap.
class ShapePiece {
public:
    b2Shape* get() { return const_cast<b2Shape*>(std::as_const(*this).get()); }
    const b2Shape* get() const {
        if (const auto* c = std::get_if<b2CircleShape>(&m_shape)) return c;
        if (const auto* p = std::get_if<b2PolygonShape>(&m_shape)) return p;
        if (const auto* chain = std::get_if<std::unique_ptr<b2ChainShape>>(&m_shape)) return chain->get();
        return nullptr;
    }
    b2CircleShape& MakeCircle() { return m_shape.emplace<b2CircleShape>(); }
    b2PolygonShape& MakePolygon() { return m_shape.emplace<b2PolygonShape>(); }
    void SetChain(std::unique_ptr<b2ChainShape> chain) { m_shape = std::move(chain); }

private:
    std::variant<std::monostate, b2CircleShape, b2PolygonShape, std::unique_ptr<b2ChainShape>> m_shape;
};

// One logical shape: a Box2D shape, or two polygon pieces of a convex polygon of 9 or 10 vertices.
struct ShapeSet {
    int count = 0;
    ShapePiece pieces[2];
    Outline outline;  // filled when count is 2
};

// Geometry builders; false (with the reason logged) on invalid input.
bool BuildBox(float halfX, float halfY, NativeVec2 center, float angle, ShapeSet* out);
bool BuildCircle(float radius, NativeVec2 center, ShapeSet* out);
bool BuildPolygon(const NativeVec2* vertices, int32_t count, ShapeSet* out);
bool BuildChain(const NativeVec2* vertices, int32_t count, bool loop, ShapeSet* out);
// Convex hull (counter-clockwise, collinear and welded points dropped) of up to 10 points.
int ConvexHull(const b2Vec2* points, int count, b2Vec2* hull);
// Box2D's polygon ray cast over a whole outline placed at xf: the entry point of a segment that
// starts outside, nothing for one that starts inside.
bool RayCastOutline(const Outline& outline, const b2Transform& xf, const b2RayCastInput& input,
                    b2RayCastOutput* output);

}  // namespace np

// Handle types of the interface.
struct NpShape {
    np::ShapeSet set;
    int queries = 0;        // queries under way with this shape
    bool released = false;  // released from inside one of them: freed when the last one ends
};

// A fixture record is owned by its world (a list of every record) and freed only once no callback
// and no queued change can reach it any more: at the end of the settle that follows its
// destruction, or with the world.
struct NpFixture {
    NpWorld* world = nullptr;
    b2Body* body = nullptr;
    int32_t userData = 0;
    b2Fixture* pieces[2] = {nullptr, nullptr};
    int pieceCount = 0;
    bool splitPieces = false;  // two pieces once made; fixed for the record's life
    np::Outline outline;       // of a split polygon
    // Box2D's filter words are 16 bits; the game's layout needs 32, so the plug-in keeps the
    // filter here and its contact filter applies it (Box2D's own filter passes everything).
    int32_t categoryBits = 1;
    int32_t maskBits = -1;
    int32_t groupIndex = 0;
    bool sensor = false;
    float density = 1.0f;
    float restitution = 0.0f;
    float friction = 0.0f;
    np::ShapeSet pendingShapes;
    bool pendingCreate = false;
    bool dead = false;  // destroyed or being destroyed: every request on it is ignored
    NpFixture* prevRecord = nullptr;
    NpFixture* nextRecord = nullptr;

    bool split() const { return splitPieces; }
};

namespace np {

// A spare record (freed, kept for reuse) is poisoned under AddressSanitizer, so a read through a
// pointer kept past its destruction is still reported.
inline void PoisonSpare([[maybe_unused]] NpFixture* record) {
#if defined(FRAY_PLUGIN_POISONS)
    ASAN_POISON_MEMORY_REGION(record, sizeof(NpFixture));
#endif
}
inline void UnpoisonSpare([[maybe_unused]] NpFixture* record) {
#if defined(FRAY_PLUGIN_POISONS)
    ASAN_UNPOISON_MEMORY_REGION(record, sizeof(NpFixture));
#endif
}

}  // namespace np

namespace np {

struct WorldListener : b2ContactListener {
    NpWorld* owner = nullptr;
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;
};

struct WorldFilter : b2ContactFilter {
    NpWorld* owner = nullptr;
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

struct FixtureEntry {
    b2Fixture* fixture;
    const NpFixture* record;  // its filter is read when the entry is tested
    int32 children;
};

struct MaskedChild {
    std::uint32_t entry;  // the fixture's position in the world's fixture list
    int32 child;
};

// The children of the fixtures in the world's fixture list whose category meets one mask, in the
// list's order; good while neither the list nor any fixture's category has changed since it was made.
struct MaskedFixtureList {
    int32_t maskBits = 0;
    std::uint64_t layout = 0;      // the world's fixtureLayout it was made at
    std::uint64_t categories = 0;  // the world's categoryChanges it was made at
    std::vector<MaskedChild> entries;
    int walks = 0;  // casts walking it now (a cast may start from inside another's callback)
};

enum class OpKind {
    None,
    CreateFixture,
    DestroyFixture,
    ApplyFilter,
    Refilter,
    DestroyBody,
    SetPosition,
    SetAngle,
    SetTransform
};

struct Op {
    OpKind kind = OpKind::None;
    NpFixture* fixture = nullptr;
    b2Body* body = nullptr;
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
};

// Contact bookkeeping of a collider pair of which one side is a split polygon: the pieces make
// several Box2D contacts, the interface reports one.
struct PairState {
    int touching = 0;
    std::uint64_t stamp = 0;
    b2Contact* forwarded = nullptr;
    bool enabled = true;
    float friction = 0.0f;
    float restitution = 0.0f;
    float tangentSpeed = 0.0f;
};

using PairKey = std::pair<const NpFixture*, const NpFixture*>;

inline NpFixture* InfoOf(const b2Fixture* f) {
    return reinterpret_cast<NpFixture*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}
// A body's user data holds its NpWorld (the definition's userData is stored nowhere else).
inline NpWorld* OwnerOf(b2Body* body) {
    return reinterpret_cast<NpWorld*>(body->GetUserData().pointer);
}

}  // namespace np

struct NpWorld {
    b2World world{b2Vec2(0.0f, 0.0f)};
    np::WorldListener listener;
    np::WorldFilter filter;
    NpContactCallback onBegin = nullptr;
    NpContactCallback onEnd = nullptr;
    NpPreSolveCallback onPreSolve = nullptr;
    NpPostSolveCallback onPostSolve = nullptr;
    NpShouldCollideCallback onShouldCollide = nullptr;
    std::uint64_t stepStamp = 0;
    int busy = 0;  // > 0 while a plug-in call that may raise callbacks runs
    std::vector<np::Op> ops;
    NpFixture* records = nullptr;          // every fixture record of the world
    std::vector<NpFixture*> graveyard;     // destroyed records, freed when the world settles
    std::vector<NpFixture*> spareRecords;  // freed records kept for the next fixture, reset
    std::vector<b2Body*> doomedBodies;     // destruction requested; cleared when the world settles
    std::vector<b2Body*> goneBodies;       // destroyed by Box2D; cleared when the world settles
    bool dying = false;                    // released from inside a callback; freed when it settles
    std::map<np::PairKey, np::PairState> pairs;
    // Every Box2D fixture of the enabled bodies in the world's own order, for the casts that test
    // fixtures one by one; made again on the first such cast after the world's fixtures changed.
    // Fixtures are made and destroyed only while nothing walks the world, so the list never changes
    // during a walk of it.
    std::vector<np::FixtureEntry> fixtureList;
    std::uint64_t fixtureLayout = 1;      // counts the changes of the world's set of fixtures
    std::uint64_t fixtureListLayout = 0;  // the count the list was made at
    // The fixture list cut down to the fixtures of a mask, for the few masks the casts use (the
    // oldest made gives way when a new mask comes), and the count of category changes that
    // outdates them with the list itself.
    std::vector<np::MaskedFixtureList> maskedLists;
    std::size_t nextMaskedList = 0;
    std::uint64_t categoryChanges = 0;

    bool locked() const { return busy > 0 || world.IsLocked(); }
    void FixturesChanged() { ++fixtureLayout; }
    void CategoryChanged() { ++categoryChanges; }
};

namespace np {

// Marks the world busy for a scope, so that structural changes made meanwhile are queued.
struct BusyScope {
    explicit BusyScope(NpWorld* w) : world(w) { ++world->busy; }
    ~BusyScope() { --world->busy; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    NpWorld* world;
};

// Ends every plug-in call that may have raised callbacks. Once no call on the world is left on
// the stack, applies the queued changes (their callbacks may queue more), frees the destroyed
// records, and frees the world itself when it was released meanwhile: the caller must not touch
// the world after this.
void Settle(NpWorld* world);
// Frees a world now, with every record; no callback is raised.
void FreeWorld(NpWorld* world);

void LinkRecord(NpWorld* world, NpFixture* info);
// Makes the Box2D fixtures of a record whose shapes are in pendingShapes.
void RealizeFixture(NpFixture* info);
// Destroys a fixture now (Box2D unlocked): the record is marked dead first, so that requests
// from the end-contact callbacks are ignored, and goes to the graveyard.
void DestroyFixtureNow(NpFixture* info);
// Destroys a body now (Box2D unlocked), with the same care for its records and for requests
// aimed at the body from its end-contact callbacks.
void DestroyBodyNow(NpWorld* world, b2Body* body);
void ApplyFilter(NpFixture* info);
// The records of every fixture of a body, once each.
void CollectBodyRecords(b2Body* body, std::vector<NpFixture*>* out);

inline bool Contains(const std::vector<b2Body*>& bodies, const b2Body* body) {
    for (const b2Body* b : bodies)
        if (b == body) return true;
    return false;
}

}  // namespace np
