// Worlds, the contact listener and filter, and the queue of changes made while a world is locked.
#include <algorithm>
#include <iterator>

#include "native/plugin/detail/plugin_state.h"

namespace np {
namespace {

PairKey KeyOf(const NpFixture* a, const NpFixture* b) {
    return std::less<const NpFixture*>()(a, b) ? PairKey(a, b) : PairKey(b, a);
}

NpFixture* ToHandle(NpFixture* info) {
    return info;
}

}  // namespace

void WorldListener::BeginContact(b2Contact* contact) {
    NpFixture* a = InfoOf(contact->GetFixtureA());
    NpFixture* b = InfoOf(contact->GetFixtureB());
    if (a->split() || b->split()) {
        if (owner->pairs[KeyOf(a, b)].touching++ > 0) return;
    }
    if (owner->onBegin == nullptr) return;
    GuardVoid("BeginContact", [&] {
        owner->onBegin(reinterpret_cast<NpContact*>(contact), ToHandle(a), ToHandle(b), a->userData,
                       b->userData);
    });
}

void WorldListener::EndContact(b2Contact* contact) {
    NpFixture* a = InfoOf(contact->GetFixtureA());
    NpFixture* b = InfoOf(contact->GetFixtureB());
    if (a->split() || b->split()) {
        auto it = owner->pairs.find(KeyOf(a, b));
        if (it != owner->pairs.end()) {
            if (it->second.forwarded == contact) it->second.forwarded = nullptr;
            if (--it->second.touching > 0) return;
            owner->pairs.erase(it);
        }
    }
    if (owner->onEnd == nullptr) return;
    GuardVoid("EndContact", [&] {
        owner->onEnd(reinterpret_cast<NpContact*>(contact), ToHandle(a), ToHandle(b), a->userData,
                     b->userData);
    });
}

void WorldListener::PreSolve(b2Contact* contact, const b2Manifold* oldManifold) {
    NpFixture* a = InfoOf(contact->GetFixtureA());
    NpFixture* b = InfoOf(contact->GetFixtureB());
    PairState* pair = nullptr;
    if (a->split() || b->split()) {
        auto it = owner->pairs.find(KeyOf(a, b));
        if (it != owner->pairs.end()) pair = &it->second;
        if (pair != nullptr && pair->stamp == owner->stepStamp && pair->forwarded != nullptr &&
            pair->forwarded != contact) {
            // Another piece of this pair was already decided in this step: follow it.
            contact->SetEnabled(pair->enabled);
            contact->SetFriction(pair->friction);
            contact->SetRestitution(pair->restitution);
            contact->SetTangentSpeed(pair->tangentSpeed);
            return;
        }
    }
    if (owner->onPreSolve != nullptr) {
        GuardVoid("PreSolve", [&] {
            owner->onPreSolve(reinterpret_cast<NpContact*>(contact), a->userData, b->userData, oldManifold);
        });
    }
    if (pair != nullptr) {
        pair->stamp = owner->stepStamp;
        pair->forwarded = contact;
        pair->enabled = contact->IsEnabled();
        pair->friction = contact->GetFriction();
        pair->restitution = contact->GetRestitution();
        pair->tangentSpeed = contact->GetTangentSpeed();
    }
}

void WorldListener::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
    if (owner->onPostSolve == nullptr) return;  // the common case: nothing listens, nothing to read
    NpFixture* a = InfoOf(contact->GetFixtureA());
    NpFixture* b = InfoOf(contact->GetFixtureB());
    if (a->split() || b->split()) {
        auto it = owner->pairs.find(KeyOf(a, b));
        if (it != owner->pairs.end() && it->second.forwarded != contact) return;
    }
    GuardVoid("PostSolve", [&] {
        owner->onPostSolve(reinterpret_cast<NpContact*>(contact), a->userData, b->userData, impulse);
    });
}

bool WorldFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    // Box2D's rule on the full 32-bit words: the group, then category against mask both ways.
    NpFixture* a = InfoOf(fixtureA);
    NpFixture* b = InfoOf(fixtureB);
    if (a->groupIndex == b->groupIndex && a->groupIndex != 0) {
        if (a->groupIndex < 0) return false;
    } else if ((a->maskBits & b->categoryBits) == 0 || (a->categoryBits & b->maskBits) == 0) {
        return false;
    }
    if (owner->onShouldCollide == nullptr) return true;
    return Guard("ShouldCollide", false,
                 [&] { return owner->onShouldCollide(ToHandle(a), ToHandle(b), a->userData, b->userData); });
}

namespace {

// Frees a record of a live world.
void FreeRecord(NpWorld* w, NpFixture* r) {
    if (r->prevRecord != nullptr) {
        r->prevRecord->nextRecord = r->nextRecord;
    } else {
        w->records = r->nextRecord;
    }
    if (r->nextRecord != nullptr) r->nextRecord->prevRecord = r->prevRecord;
    for (auto it = w->pairs.begin(); it != w->pairs.end();) {
        it = (it->first.first == r || it->first.second == r) ? w->pairs.erase(it) : std::next(it);
    }
    // Kept for the next fixture: bullets come and go every few ticks. Nothing refers to the record
    // any more (its pairs are gone, and no callback or queued change can reach it).
    *r = NpFixture{};
    PoisonSpare(r);
    w->spareRecords.push_back(r);
}

void RunOp(NpWorld* w, const Op& op) {
    if (op.fixture != nullptr) {
        NpFixture* f = op.fixture;
        if (f->dead) return;
        if (Contains(w->goneBodies, f->body)) {
            // Only a record never made in Box2D can outlive its body this way: it goes too.
            f->dead = true;
            w->graveyard.push_back(f);
            return;
        }
        switch (op.kind) {
            case OpKind::CreateFixture:
                RealizeFixture(f);
                break;
            case OpKind::DestroyFixture:
                DestroyFixtureNow(f);
                break;
            case OpKind::ApplyFilter:
            case OpKind::Refilter:
                ApplyFilter(f);
                break;
            default:
                break;
        }
        return;
    }
    // A request on a body that is gone has nothing left to act on.
    if (op.body == nullptr || Contains(w->goneBodies, op.body)) return;
    switch (op.kind) {
        case OpKind::DestroyBody:
            DestroyBodyNow(w, op.body);
            break;
        case OpKind::SetPosition:
            op.body->SetTransform(op.position, op.body->GetAngle());
            break;
        case OpKind::SetAngle:
            op.body->SetTransform(op.body->GetPosition(), op.angle);
            break;
        case OpKind::SetTransform:
            op.body->SetTransform(op.position, op.angle);
            break;
        default:
            break;
    }
}

// Applies the queued changes in request order; those queued meanwhile (from end-contact
// callbacks) join the same queue. Then frees the records destroyed on the way.
void FlushOps(NpWorld* w) {
    {
        BusyScope busy(w);
        for (size_t i = 0; i < w->ops.size() && !w->dying; ++i) {
            const Op op = w->ops[i];  // a copy: running it may grow the queue
            RunOp(w, op);
        }
    }
    w->ops.clear();
    w->doomedBodies.clear();
    w->goneBodies.clear();
    for (NpFixture* r : w->graveyard) FreeRecord(w, r);
    w->graveyard.clear();
}

}  // namespace

void Settle(NpWorld* w) {
    if (w->locked()) return;  // an outer call on this world settles it
    if (!w->dying) FlushOps(w);
    if (w->dying) FreeWorld(w);
}

void FreeWorld(NpWorld* w) {
    NpFixture* r = w->records;
    std::vector<NpFixture*> spares = std::move(w->spareRecords);
    delete w;  // b2World's destructor raises no callback
    for (NpFixture* spare : spares) {
        UnpoisonSpare(spare);
        delete spare;
    }
    while (r != nullptr) {
        NpFixture* next = r->nextRecord;
        delete r;
        r = next;
    }
}

void DestroyBodyNow(NpWorld* w, b2Body* body) {
    if (!Contains(w->doomedBodies, body)) w->doomedBodies.push_back(body);
    w->goneBodies.push_back(body);  // requests from its end-contact callbacks are dropped
    w->FixturesChanged();
    // A record may own several fixtures of the body: the first one met marks it dead.
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        NpFixture* r = InfoOf(f);
        if (r->dead) continue;
        r->dead = true;
        w->graveyard.push_back(r);
    }
    BusyScope busy(w);
    w->world.DestroyBody(body);  // end-contact callbacks run here
}

void CollectBodyRecords(b2Body* body, std::vector<NpFixture*>* out) {
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        NpFixture* info = InfoOf(f);
        if (std::find(out->begin(), out->end(), info) == out->end()) out->push_back(info);
    }
}

}  // namespace np

using np::Guard;
using np::GuardVoid;

extern "C" {

NpWorld* CreateWorld(NativeVec2 gravity) {
    return Guard<NpWorld*>("CreateWorld", nullptr, [&] {
        auto* w = new NpWorld();
        w->world.SetGravity(np::ToB2(gravity));
        w->listener.owner = w;
        w->filter.owner = w;
        w->world.SetContactFilter(&w->filter);  // the 32-bit filter applies from the start
        return w;
    });
}

void SetGravity(NpWorld* world, NativeVec2 gravity) {
    if (world != nullptr) world->world.SetGravity(np::ToB2(gravity));
}

void Step(NpWorld* world, float timeStep, int32_t velocityIterations, int32_t positionIterations) {
    if (world == nullptr) return;
    GuardVoid("Step", [&] {
        if (world->locked()) {
            np::LogError("Step called while the world is stepping");
            return;
        }
        ++world->stepStamp;
        {
            // Also covers Box2D's search for new pairs, whose filter calls come before it locks.
            np::BusyScope busy(world);
            world->world.Step(timeStep, velocityIterations, positionIterations);
        }
        np::Settle(world);
    });
}

void DestroyWorld(NpWorld* world) {
    if (world == nullptr) return;
    GuardVoid("DestroyWorld", [&] {
        if (world->dying) return;
        if (world->locked()) {
            // Released from one of its own callbacks while Box2D or the plug-in still walks it:
            // the outermost call frees it on its way out. Nothing more reaches the host.
            world->dying = true;
            world->onBegin = nullptr;
            world->onEnd = nullptr;
            world->onPreSolve = nullptr;
            world->onPostSolve = nullptr;
            world->onShouldCollide = nullptr;
            return;
        }
        np::FreeWorld(world);
    });
}

bool IsWorldLocked(NpWorld* world) {
    return world != nullptr && world->locked();
}

int32_t GetBodyCount(NpWorld* world) {
    return world == nullptr ? 0 : world->world.GetBodyCount();
}

void CreateContactListener(NpWorld* world) {
    if (world != nullptr) world->world.SetContactListener(&world->listener);
}

void SetContactListener(NpWorld* world, NpContactCallback begin, NpContactCallback end,
                        NpPreSolveCallback preSolve, NpPostSolveCallback postSolve) {
    if (world == nullptr || world->dying) return;
    world->onBegin = begin;
    world->onEnd = end;
    world->onPreSolve = preSolve;
    world->onPostSolve = postSolve;
    world->world.SetContactListener(&world->listener);
}

void CreateContactFilter(NpWorld* world) {
    if (world != nullptr) world->world.SetContactFilter(&world->filter);
}

void SetContactFilter(NpWorld* world, NpShouldCollideCallback shouldCollide) {
    if (world == nullptr || world->dying) return;
    world->onShouldCollide = shouldCollide;
    world->world.SetContactFilter(&world->filter);
}

}  // extern "C"
