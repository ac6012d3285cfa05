// Free shapes, shape-overlap queries and ray casts.
#include <algorithm>

#include "native/plugin/detail/plugin_state.h"

using np::Guard;
using np::GuardVoid;

namespace {

struct OverlapQuery : b2QueryCallback {
    NpWorld* world = nullptr;
    const np::ShapeSet* shape = nullptr;
    b2Transform xf;
    int32_t childIndex = 0;
    int32_t maskBits = 0;
    NpQueryCallback callback = nullptr;
    std::vector<const NpFixture*> reported;
    bool any = false;
    bool stopped = false;

    bool Overlaps(const b2Fixture* fixture) const {
        const b2Shape* other = fixture->GetShape();
        const b2Transform& bodyXf = fixture->GetBody()->GetTransform();
        for (int p = 0; p < shape->count; ++p) {
            const b2Shape* mine = shape->pieces[p].get();
            const int32 myChild = std::min(childIndex, mine->GetChildCount() - 1);
            for (int32 c = 0; c < other->GetChildCount(); ++c) {
                if (b2TestOverlap(mine, myChild, other, c, xf, bodyXf)) return true;
            }
        }
        return false;
    }

    bool ReportFixture(b2Fixture* fixture) override {
        if (world->dying) return false;  // released by an earlier callback: stop the walk
        const NpFixture* info = np::InfoOf(fixture);
        if (info->dead || (info->categoryBits & maskBits) == 0) return true;
        // A split polygon or a chain appears in the tree more than once; report it once.
        const bool multi = info->split() || fixture->GetShape()->GetChildCount() > 1;
        if (multi && std::find(reported.begin(), reported.end(), info) != reported.end()) return true;
        if (!Overlaps(fixture)) return true;
        if (multi) reported.push_back(info);
        any = true;
        const bool goOn = Guard("QueryShape callback", false,
                                [&] { return callback(const_cast<NpFixture*>(info), info->userData); });
        stopped = !goOn || world->dying;
        return !stopped;
    }
};

struct RayQuery : b2RayCastCallback {
    NpWorld* world = nullptr;
    b2Vec2 p1, p2;
    NpRayCastCallback callback = nullptr;
    std::vector<const NpFixture*> reported;

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        if (world->dying) return 0.0f;  // released by an earlier callback: stop the cast
        const NpFixture* info = np::InfoOf(fixture);
        if (info->dead) return -1.0f;
        b2Vec2 hitPoint = point, hitNormal = normal;
        float hitFraction = fraction;
        if (info->split()) {
            // Box2D reports each piece, and a piece entered from the other one reports the line
            // where they meet. The whole outline answers once, whichever piece Box2D met first:
            // where the segment enters the polygon, or nothing when it starts inside.
            if (std::find(reported.begin(), reported.end(), info) != reported.end()) return -1.0f;
            reported.push_back(info);
            b2RayCastInput input;
            input.p1 = p1;
            input.p2 = p2;
            input.maxFraction = 1.0f;
            b2RayCastOutput out;
            if (!np::RayCastOutline(info->outline, fixture->GetBody()->GetTransform(), input, &out))
                return -1.0f;
            hitFraction = out.fraction;
            hitNormal = out.normal;
            hitPoint = (1.0f - hitFraction) * p1 + hitFraction * p2;
        }
        return Guard("RayCast callback", 0.0f, [&] {
            return callback(const_cast<NpFixture*>(info), info->userData, np::ToNative(hitPoint),
                            np::ToNative(hitNormal), hitFraction);
        });
    }
};

// Box2D's world ray cast (b2World::RayCast and its wrapper, step for step) with the category test
// before the shape's: a fixture outside the mask answers as a miss. Box2D ignores a fixture that
// answers -1 and keeps the fraction of one that answers the fraction in force (it recomputes the
// same segment box), so leaving a fixture out this way changes nothing else of the walk.
struct MaskedRayCast {
    const b2BroadPhase* broadPhase = nullptr;
    RayQuery* query = nullptr;
    int32_t maskBits = 0;

    float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
        if (query->world->dying) return 0.0f;  // as RayQuery: stop the cast
        auto* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        b2Fixture* fixture = proxy->fixture;
        if ((np::InfoOf(fixture)->categoryBits & maskBits) == 0) return input.maxFraction;
        b2RayCastOutput output;
        if (!fixture->RayCast(&output, input, proxy->childIndex)) return input.maxFraction;
        const float fraction = output.fraction;
        const b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
        return query->ReportFixture(fixture, point, output.normal, fraction);
    }
};

struct ShapeInUse {
    explicit ShapeInUse(NpShape* s) : shape(s) { ++shape->queries; }
    ~ShapeInUse() {
        if (--shape->queries == 0 && shape->released) delete shape;
    }
    ShapeInUse(const ShapeInUse&) = delete;
    ShapeInUse& operator=(const ShapeInUse&) = delete;
    NpShape* shape;
};

NpShape* Wrap(np::ShapeSet&& set) {
    auto* shape = new NpShape();
    shape->set = std::move(set);
    return shape;
}

b2RayCastInput WholeSegment(const RayQuery& ray) {
    b2RayCastInput input;
    input.maxFraction = 1.0f;
    input.p1 = ray.p1;
    input.p2 = ray.p2;
    return input;
}

// The world's fixtures in its own order, made again after they changed.
const std::vector<np::FixtureEntry>& FixtureList(NpWorld* world) {
    if (world->fixtureListLayout != world->fixtureLayout) {
        world->fixtureList.clear();
        for (b2Body* body = world->world.GetBodyList(); body != nullptr; body = body->GetNext()) {
            if (!body->IsEnabled()) continue;  // its fixtures are not in the tree
            for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr;
                 fixture = fixture->GetNext())
                world->fixtureList.push_back(
                    {fixture, np::InfoOf(fixture), fixture->GetShape()->GetChildCount()});
        }
        world->fixtureListLayout = world->fixtureLayout;
    }
    return world->fixtureList;
}

// The children of the fixtures whose category meets the mask, in the fixture list's order
// (made again when the list or a fixture's category has changed since), or nullptr. A list
// stays as it is while a walk uses it: a cast from inside a callback that would have to remake or
// replace one in use gets nullptr and walks the whole fixture list.
np::MaskedFixtureList* MaskedFixtures(NpWorld* world, const std::vector<np::FixtureEntry>& fixtures,
                                      int32_t maskBits) {
    constexpr std::size_t kMaskedLists = 4;
    std::vector<np::MaskedFixtureList>& lists = world->maskedLists;
    np::MaskedFixtureList* list = nullptr;
    for (np::MaskedFixtureList& candidate : lists) {
        if (candidate.maskBits == maskBits) {
            list = &candidate;
            break;
        }
    }
    const bool current = list != nullptr && list->layout == world->fixtureListLayout &&
                         list->categories == world->categoryChanges;
    if (current) return list;
    if (list == nullptr) {
        if (lists.size() < kMaskedLists) {
            lists.reserve(kMaskedLists);  // never moves once walks hold its lists
            list = &lists.emplace_back();
        } else {
            for (std::size_t tried = 0; tried < kMaskedLists && list == nullptr; ++tried) {
                np::MaskedFixtureList& oldest = lists[world->nextMaskedList];
                world->nextMaskedList = (world->nextMaskedList + 1) % kMaskedLists;
                if (oldest.walks == 0) list = &oldest;
            }
            if (list == nullptr) return nullptr;
        }
        list->maskBits = maskBits;
    } else if (list->walks > 0) {
        return nullptr;
    }
    list->entries.clear();
    for (std::size_t i = 0, n = fixtures.size(); i < n; ++i) {
        if ((fixtures[i].record->categoryBits & maskBits) == 0) continue;
        for (int32 child = 0; child < fixtures[i].children; ++child)
            list->entries.push_back({static_cast<std::uint32_t>(i), child});
    }
    list->layout = world->fixtureListLayout;
    list->categories = world->categoryChanges;
    return list;
}

// How a fixture's test ended: the callback accepted a hit, released the world, or neither (after
// a report or without one).
enum class Met { Accepted, Released, Reported, Passed };

bool Ends(Met met) {
    return met == Met::Accepted || met == Met::Released;
}

// The shape test of a child whose box meets the segment's, and the report of its hit: out of the
// walk's loop, which most children leave at their box.
[[gnu::noinline]] Met TestChild(RayQuery& ray, const np::FixtureEntry& entry, int32 child,
                                const b2RayCastInput& input) {
    b2RayCastOutput output;
    if (!entry.fixture->RayCast(&output, input, child)) return Met::Passed;
    const float fraction = output.fraction;
    const b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
    const float answer = ray.ReportFixture(entry.fixture, point, output.normal, fraction);
    if (ray.world->dying) return Met::Released;  // released by the callback
    return answer == 0.0f ? Met::Accepted : Met::Reported;
}

// b2TestOverlap(box, segment) as four comparisons, each left at the first that fails: for floats
// (infinities and NaN included) x - y > 0 holds exactly when x > y does.
inline bool BoxesMeet(const b2AABB& box, const b2AABB& segment) {
    return !(segment.lowerBound.x > box.upperBound.x || segment.lowerBound.y > box.upperBound.y ||
             box.lowerBound.x > segment.upperBound.x || box.lowerBound.y > segment.upperBound.y);
}

inline Met TestChildInBox(RayQuery& ray, const np::FixtureEntry& entry, int32 child,
                          const b2RayCastInput& input, const b2AABB& segment) {
    if (!BoxesMeet(entry.fixture->GetAABB(child), segment)) return Met::Passed;
    return TestChild(ray, entry, child, input);
}

// Tests the fixture's children from `child` on, until the callback accepts a hit or releases the world.
Met TestFixture(RayQuery& ray, const np::FixtureEntry& entry, int32 child, const b2RayCastInput& input,
                const b2AABB& segment) {
    for (; child < entry.children; ++child) {
        const Met met = TestChildInBox(ray, entry, child, input, segment);
        if (Ends(met)) return met;
    }
    return Met::Passed;
}

// Whether a fixture of the mask that the callback accepts (answers 0) meets the segment; see
// RayCastAny. The fixtures are walked in the world's own order: a long segment crosses most of the
// tree's large boxes, while the mask holds few fixtures. Each is tested only where the segment's box,
// grown by the broad phase's margin, meets the fixture's box; every fixture the tree walk would find
// met lies there (a met shape touches the segment, and the tree's boxes are the fixtures' boxes grown
// by that margin). Only the children of the mask's own fixtures are visited while no category
// changes; once a callback has changed one, the walk finishes that fixture's children and reads each
// further fixture's category as its turn comes.
bool AnyFixtureMet(RayQuery& ray, int32_t maskBits) {
    const b2RayCastInput input = WholeSegment(ray);
    const b2Vec2 margin(b2_aabbExtension, b2_aabbExtension);
    b2AABB segment;
    segment.lowerBound = b2Min(ray.p1, ray.p2) - margin;
    segment.upperBound = b2Max(ray.p1, ray.p2) + margin;
    // By index: a callback's changes to the world's fixtures wait for the end of the cast, so
    // neither list changes during the walk.
    NpWorld* world = ray.world;
    const std::vector<np::FixtureEntry>& fixtures = FixtureList(world);
    std::size_t next = 0;  // where the walk of the whole list starts
    if (np::MaskedFixtureList* masked = MaskedFixtures(world, fixtures, maskBits)) {
        const std::uint64_t categories = world->categoryChanges;
        struct InUse {
            np::MaskedFixtureList& list;
            explicit InUse(np::MaskedFixtureList& l) : list(l) { ++list.walks; }
            ~InUse() { --list.walks; }
            InUse(const InUse&) = delete;
            InUse& operator=(const InUse&) = delete;
        } inUse(*masked);
        next = fixtures.size();
        for (const np::MaskedChild& at : masked->entries) {
            const np::FixtureEntry& entry = fixtures[at.entry];
            const Met met = TestChildInBox(ray, entry, at.child, input, segment);
            if (met == Met::Passed) continue;
            if (Ends(met)) return met == Met::Accepted;
            if (world->categoryChanges != categories) {
                const Met rest = TestFixture(ray, entry, at.child + 1, input, segment);
                if (Ends(rest)) return rest == Met::Accepted;
                next = at.entry + 1;
                break;
            }
        }
    }
    for (std::size_t i = next, n = fixtures.size(); i < n; ++i) {
        const np::FixtureEntry& entry = fixtures[i];
        // Read as its turn comes: a callback may have changed it.
        if ((entry.record->categoryBits & maskBits) == 0) continue;
        const Met met = TestFixture(ray, entry, 0, input, segment);
        if (Ends(met)) return met == Met::Accepted;
    }
    return false;
}

// np::Settle after a cast, left out when it has nothing to do: no change queued, no record or body
// waiting and the world not released (most casts raise no change at all).
inline void SettleCast(NpWorld* world) {
    if (!world->dying && world->ops.empty() && world->graveyard.empty() && world->doomedBodies.empty() &&
        world->goneBodies.empty())
        return;
    np::Settle(world);
}

// The frame of every segment cast: nothing for a missing or released world, a missing callback or a
// zero-length segment (Box2D asserts on one); changes made by the callback wait for the end of the
// cast, then are carried out. walk(ray) casts and gives the answer.
template <class Walk>
bool CastSegment(const char* where, NpWorld* world, NativeVec2 point1, NativeVec2 point2,
                 NpRayCastCallback callback, Walk&& walk) {
    if (world == nullptr || callback == nullptr) return false;
    return Guard(where, false, [&] {
        if (world->dying) return false;
        RayQuery ray;
        ray.world = world;
        ray.p1 = np::ToB2(point1);
        ray.p2 = np::ToB2(point2);
        ray.callback = callback;
        if (b2DistanceSquared(ray.p1, ray.p2) <= 0.0f) return false;
        bool answer = false;
        {
            np::BusyScope busy(world);
            answer = walk(ray);
        }
        SettleCast(world);
        return answer;
    });
}

}  // namespace

extern "C" {

NpShape* CreateBoxShape(float halfX, float halfY, NativeVec2 center, float angle) {
    return Guard<NpShape*>("CreateBoxShape", nullptr, [&]() -> NpShape* {
        np::ShapeSet set;
        return np::BuildBox(halfX, halfY, center, angle, &set) ? Wrap(std::move(set)) : nullptr;
    });
}

NpShape* CreateCircleShape(float radius, NativeVec2 center) {
    return Guard<NpShape*>("CreateCircleShape", nullptr, [&]() -> NpShape* {
        np::ShapeSet set;
        return np::BuildCircle(radius, center, &set) ? Wrap(std::move(set)) : nullptr;
    });
}

NpShape* CreatePolygonShape(const NativeVec2* vertices, int32_t count) {
    return Guard<NpShape*>("CreatePolygonShape", nullptr, [&]() -> NpShape* {
        np::ShapeSet set;
        return np::BuildPolygon(vertices, count, &set) ? Wrap(std::move(set)) : nullptr;
    });
}

void ReleaseShape(NpShape* shape) {
    if (shape == nullptr) return;
    if (shape->queries > 0) {
        shape->released = true;
        return;
    }
    delete shape;
}

bool QueryShape(NpWorld* world, NpShape* shape, int32_t childIndex, NativeVec2 position, float angle,
                int32_t maskBits, NpQueryCallback callback) {
    if (world == nullptr || shape == nullptr || callback == nullptr || shape->set.count == 0) return false;
    return Guard("QueryShape", false, [&] {
        if (world->dying) return false;
        OverlapQuery query;
        query.world = world;
        query.shape = &shape->set;
        query.xf = b2Transform(np::ToB2(position), np::MakeRot(angle));
        query.childIndex = std::max(childIndex, 0);
        query.maskBits = maskBits;
        query.callback = callback;
        b2AABB box;
        for (int p = 0; p < shape->set.count; ++p) {
            const b2Shape* piece = shape->set.pieces[p].get();
            b2AABB part;
            piece->ComputeAABB(&part, query.xf, std::min(query.childIndex, piece->GetChildCount() - 1));
            if (p == 0) {
                box = part;
            } else {
                box.Combine(part);
            }
        }
        // The host's callback may destroy or move bodies: Box2D's tree walk must not see that, so
        // such changes are queued and applied when the query returns. It may also release the
        // shape, which then lives until the query is done with it.
        {
            np::BusyScope busy(world);
            ShapeInUse inUse(shape);
            world->world.QueryAABB(&query, box);
        }
        np::Settle(world);
        return query.any;
    });
}

void RayCast(NpWorld* world, NativeVec2 point1, NativeVec2 point2, NpRayCastCallback callback) {
    CastSegment("RayCast", world, point1, point2, callback, [world](RayQuery& ray) {
        world->world.RayCast(&ray, ray.p1, ray.p2);
        return false;
    });
}

void RayCastMasked(NpWorld* world, NativeVec2 point1, NativeVec2 point2, int32_t maskBits,
                   NpRayCastCallback callback) {
    CastSegment("RayCast", world, point1, point2, callback, [world, maskBits](RayQuery& ray) {
        const b2BroadPhase& broadPhase = world->world.GetContactManager().m_broadPhase;
        MaskedRayCast masked;
        masked.broadPhase = &broadPhase;
        masked.query = &ray;
        masked.maskBits = maskBits;
        broadPhase.RayCast(&masked, WholeSegment(ray));
        return false;
    });
}

bool RayCastAny(NpWorld* world, NativeVec2 point1, NativeVec2 point2, int32_t maskBits,
                NpRayCastCallback callback) {
    return CastSegment("RayCastAny", world, point1, point2, callback,
                       [maskBits](RayQuery& ray) { return AnyFixtureMet(ray, maskBits); });
}

}  // extern "C"
