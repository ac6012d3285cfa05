// Worlds, the contact listener and filter, and the queue of changes made while a world is locked.
#include <algorithm>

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
    NpFixture* a = InfoOf(contact->GetFixtureA());
    NpFixture* b = InfoOf(contact->GetFixtureB());
    if (a->split() || b->split()) {
        auto it = owner->pairs.find(KeyOf(a, b));
        if (it != owner->pairs.end() && it->second.forwarded != contact) return;
    }
    if (owner->onPostSolve == nullptr) return;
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

void FlushOps(NpWorld* w) {
    if (w->locked() || w->ops.empty()) return;
    ++w->busy;
    // Ops queued while these run (from end-contact callbacks) join the same queue.
    for (size_t i = 0; i < w->ops.size(); ++i) {
        Op op = w->ops[i];
        if (op.fixture != nullptr && op.fixture->dead && op.kind != OpKind::DestroyFixture) continue;
        switch (op.kind) {
            case OpKind::None:
                break;
            case OpKind::CreateFixture:
                RealizeFixture(op.fixture);
                break;
            case OpKind::DestroyFixture:
                if (!op.fixture->dead) {
                    DestroyPieces(op.fixture);
                    op.fixture->dead = true;
                    w->graveyard.push_back(op.fixture);
                }
                break;
            case OpKind::ApplyFilter:
                ApplyFilter(op.fixture);
                break;
            case OpKind::Refilter:
                for (int p = 0; p < op.fixture->pieceCount; ++p) op.fixture->pieces[p]->Refilter();
                break;
            case OpKind::DestroyBody: {
                // Later requests on this body have nothing left to act on.
                for (size_t j = i + 1; j < w->ops.size(); ++j) {
                    Op& later = w->ops[j];
                    if (later.body == op.body || (later.fixture != nullptr && later.fixture->body == op.body))
                        later.kind = OpKind::None;
                }
                std::vector<NpFixture*> records;
                CollectBodyRecords(op.body, &records);
                w->world.DestroyBody(op.body);
                for (NpFixture* r : records) {
                    r->dead = true;
                    w->graveyard.push_back(r);
                }
                break;
            }
            case OpKind::SetPosition:
                op.body->SetTransform(op.position, op.body->GetAngle());
                break;
            case OpKind::SetAngle:
                op.body->SetTransform(op.body->GetPosition(), op.angle);
                break;
            case OpKind::SetTransform:
                op.body->SetTransform(op.position, op.angle);
                break;
        }
    }
    w->ops.clear();
    for (NpFixture* r : w->graveyard) delete r;
    w->graveyard.clear();
    --w->busy;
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
        world->world.Step(timeStep, velocityIterations, positionIterations);
        np::FlushOps(world);
    });
}

void DestroyWorld(NpWorld* world) {
    if (world == nullptr) return;
    GuardVoid("DestroyWorld", [&] {
        if (world->world.IsLocked()) {
            np::LogError("DestroyWorld called while the world is stepping");
            return;
        }
        std::vector<NpFixture*> records;
        for (b2Body* b = world->world.GetBodyList(); b != nullptr; b = b->GetNext())
            np::CollectBodyRecords(b, &records);
        for (const np::Op& op : world->ops) {
            if (op.kind == np::OpKind::CreateFixture &&
                std::find(records.begin(), records.end(), op.fixture) == records.end())
                records.push_back(op.fixture);
        }
        for (NpFixture* r : world->graveyard) {
            if (std::find(records.begin(), records.end(), r) == records.end()) records.push_back(r);
        }
        delete world;  // b2World's destructor raises no callback
        for (NpFixture* r : records) delete r;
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
    if (world == nullptr) return;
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
    if (world == nullptr) return;
    world->onShouldCollide = shouldCollide;
    world->world.SetContactFilter(&world->filter);
}

}  // extern "C"
