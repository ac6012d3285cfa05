// Fixtures: one record per interface fixture, holding one or two Box2D fixtures.
#include <memory>

#include "native/plugin/detail/plugin_state.h"

using np::Guard;
using np::GuardVoid;

namespace np {

// Turns requests on one fixture handle into work on the one or two Box2D fixtures behind it. An
// add call builds the geometry first, then Attach fills a record and either makes the fixtures at
// once or, while the world is locked, queues their creation. The record holds the settings, so a
// change made before the fixtures exist is picked up when RealizeFixture reads them. Destruction
// marks the record dead and moves it to the world's graveyard, and Settle frees it later, so
// callbacks still running can hold the handle. Structural changes need an unlocked world; the
// sensor, restitution and friction setters write straight through.
void LinkRecord(NpWorld* world, NpFixture* info) {
    info->nextRecord = world->records;
    if (world->records != nullptr) world->records->prevRecord = info;
    world->records = info;
}

// Needs an unlocked world. A polygon of 10 vertices arrives as two pieces and leaves as two Box2D
// fixtures sharing this record.
void RealizeFixture(NpFixture* info) {
    info->pendingCreate = false;
    for (int i = 0; i < info->pendingShapes.count; ++i) {
        b2FixtureDef fd;
        fd.shape = info->pendingShapes.pieces[i].get();
        fd.density = info->density;
        fd.restitution = info->restitution;
        fd.friction = info->friction;
        fd.isSensor = info->sensor;
        // All 16 bits on both sides and group 0 let any pair through Box2D's own test, leaving the
        // decision to the record's 32-bit filter.
        fd.filter.categoryBits = 0xFFFF;
        fd.filter.maskBits = 0xFFFF;
        fd.filter.groupIndex = 0;
        // Both pieces point back to the same record, which is how InfoOf finds it from either.
        fd.userData.pointer = reinterpret_cast<uintptr_t>(info);
        info->pieces[i] = info->body->CreateFixture(&fd);  // Box2D copies the shape
    }
    info->pieceCount = info->pendingShapes.count;
    // The shapes have been copied by now, so this lets go of a chain's heap memory.
    info->pendingShapes = ShapeSet();
    info->world->FixturesChanged();
}

void DestroyFixtureNow(NpFixture* info) {
    info->dead = true;
    info->world->graveyard.push_back(info);
    info->world->FixturesChanged();
    // Keeps locked() true during the loop, so that changes requested by the end-contact callbacks
    // are queued instead of altering the body in the middle of its destruction.
    BusyScope busy(info->world);
    for (int i = 0; i < info->pieceCount; ++i) {
        b2Fixture* piece = info->pieces[i];
        // Cleared before the call, so that no callback finds a pointer to a fixture Box2D is
        // freeing.
        info->pieces[i] = nullptr;
        info->body->DestroyFixture(piece);  // end-contact callbacks run here
    }
    info->pieceCount = 0;
}

// Box2D only flags the contacts here and tests them at the next step. A record not yet realized
// has a pieceCount of 0, so nothing happens.
void ApplyFilter(NpFixture* info) {
    for (int i = 0; i < info->pieceCount; ++i) info->pieces[i]->Refilter();
}

}  // namespace np

namespace {

void Queue(NpFixture* info, np::OpKind kind) {
    np::Op op;
    op.kind = kind;
    op.fixture = info;
    info->world->ops.push_back(op);
}

NpFixture* Attach(const char* where, NpBody* handle, np::ShapeSet&& shapes, const ShapeDef& def) {
    b2Body* body = reinterpret_cast<b2Body*>(handle);
    NpWorld* world = np::OwnerOf(body);
    if (np::Contains(world->doomedBodies, body)) {
        // Its destruction is queued or under way: the fixture would have nothing to live on.
        np::LogError("%s refused: the body is being destroyed", where);
        return nullptr;
    }
    // The world owns the record once it is queued or made.
    std::unique_ptr<NpFixture> owned;
    if (world->spareRecords.empty()) {
        owned = std::make_unique<NpFixture>();
    } else {
        owned.reset(world->spareRecords.back());
        world->spareRecords.pop_back();
        // Must come before the first write to the record, which AddressSanitizer would otherwise
        // report.
        np::UnpoisonSpare(owned.get());
    }
    NpFixture* info = owned.get();
    info->world = world;
    info->body = body;
    info->userData = def.userData;
    info->density = def.density;
    info->restitution = def.restitution;
    info->friction = def.friction;
    info->sensor = def.sensor != 0;
    info->categoryBits = def.categoryBits;
    info->maskBits = def.maskBits;
    info->groupIndex = def.groupIndex;
    // Kept apart from pieceCount, which falls to 0 on destruction while callbacks may still ask
    // whether the fixture was split.
    info->splitPieces = shapes.count > 1;
    info->outline = shapes.outline;
    info->pendingShapes = std::move(shapes);
    info->pendingCreate = true;
    // Also true inside a query or ray cast callback, where busy is above 0 although Box2D itself
    // may be unlocked.
    if (world->locked()) {
        Queue(info, np::OpKind::CreateFixture);
    } else {
        np::RealizeFixture(info);
    }
    // Linked last: if the queue cannot grow, owned still frees the record and the world's list
    // never saw it.
    np::LinkRecord(world, owned.release());
    return info;
}

}  // namespace

extern "C" {

// Geometry is checked before the body is looked at, so bad input leaves the world unchanged. An
// exception is logged and becomes null.
NpFixture* AddBoxFixture(NpBody* body, float halfX, float halfY, NativeVec2 center, float angle,
                         ShapeDef def) {
    if (body == nullptr) return nullptr;
    return Guard<NpFixture*>("AddBoxFixture", nullptr, [&]() -> NpFixture* {
        np::ShapeSet shapes;
        if (!np::BuildBox(halfX, halfY, center, angle, &shapes)) return nullptr;
        return Attach("AddBoxFixture", body, std::move(shapes), def);
    });
}

NpFixture* AddCircleFixture(NpBody* body, float radius, NativeVec2 center, ShapeDef def) {
    if (body == nullptr) return nullptr;
    return Guard<NpFixture*>("AddCircleFixture", nullptr, [&]() -> NpFixture* {
        np::ShapeSet shapes;
        if (!np::BuildCircle(radius, center, &shapes)) return nullptr;
        return Attach("AddCircleFixture", body, std::move(shapes), def);
    });
}

NpFixture* AddPolygonFixture(NpBody* body, const NativeVec2* vertices, int32_t count, ShapeDef def) {
    if (body == nullptr) return nullptr;
    return Guard<NpFixture*>("AddPolygonFixture", nullptr, [&]() -> NpFixture* {
        np::ShapeSet shapes;
        if (!np::BuildPolygon(vertices, count, &shapes)) return nullptr;
        return Attach("AddPolygonFixture", body, std::move(shapes), def);
    });
}

NpFixture* AddChainFixture(NpBody* body, const NativeVec2* vertices, int32_t count, bool loop, ShapeDef def) {
    if (body == nullptr) return nullptr;
    return Guard<NpFixture*>("AddChainFixture", nullptr, [&]() -> NpFixture* {
        np::ShapeSet shapes;
        if (!np::BuildChain(vertices, count, loop, &shapes)) return nullptr;
        return Attach("AddChainFixture", body, std::move(shapes), def);
    });
}

void DestroyShape(NpFixture* fixture) {
    if (fixture == nullptr || fixture->dead) return;
    GuardVoid("DestroyShape", [&] {
        NpWorld* w = fixture->world;
        if (fixture->pendingCreate) {
            // Never made in Box2D: its queued requests are skipped, the record goes at the settle.
            fixture->dead = true;
            w->graveyard.push_back(fixture);
        } else if (w->locked()) {
            // The record stays alive until the queued request is carried out, so setters called
            // meanwhile still work on it. The call that holds the lock settles the world.
            Queue(fixture, np::OpKind::DestroyFixture);
            return;
        } else {
            np::DestroyFixtureNow(fixture);
        }
        np::Settle(w);
    });
}

void SetFilterData(NpFixture* fixture, int32_t categoryBits, int32_t maskBits, int32_t groupIndex) {
    if (fixture == nullptr || fixture->dead) return;
    // Outdates the lists of fixtures cut down by category. A new mask or group leaves them good,
    // since they depend on the category alone.
    if (fixture->categoryBits != categoryBits) fixture->world->CategoryChanged();
    fixture->categoryBits = categoryBits;
    fixture->maskBits = maskBits;
    fixture->groupIndex = groupIndex;
    // The stored values are enough here, as there are no contacts yet to test again.
    if (fixture->pendingCreate) return;
    GuardVoid("SetFilterData", [&] {
        if (fixture->world->locked()) {
            Queue(fixture, np::OpKind::ApplyFilter);
        } else {
            np::ApplyFilter(fixture);
        }
    });
}

// Never queued, even in a callback. For a pending fixture the loop runs zero times and
// RealizeFixture reads the stored value later.
void SetSensor(NpFixture* fixture, bool sensor) {
    if (fixture == nullptr || fixture->dead) return;
    fixture->sensor = sensor;
    for (int i = 0; i < fixture->pieceCount; ++i) fixture->pieces[i]->SetSensor(sensor);
}

void SetRestitution(NpFixture* fixture, float restitution) {
    if (fixture == nullptr || fixture->dead) return;
    fixture->restitution = restitution;
    for (int i = 0; i < fixture->pieceCount; ++i) fixture->pieces[i]->SetRestitution(restitution);
}

// Box2D mixes friction when a contact is made, so contacts that already exist keep their old
// value; restitution behaves alike.
void SetFriction(NpFixture* fixture, float friction) {
    if (fixture == nullptr || fixture->dead) return;
    fixture->friction = friction;
    for (int i = 0; i < fixture->pieceCount; ++i) fixture->pieces[i]->SetFriction(friction);
}

void Refilter(NpFixture* fixture) {
    if (fixture == nullptr || fixture->dead || fixture->pendingCreate) return;
    GuardVoid("Refilter", [&] {
        if (fixture->world->locked()) {
            Queue(fixture, np::OpKind::Refilter);
        } else {
            np::ApplyFilter(fixture);
        }
    });
}

// Answers for a dead record too, so an end-contact callback can still identify the fixture being
// destroyed. A result of 0 may mean a null handle or a stored 0.
int32_t GetFixtureUserData(NpFixture* fixture) {
    return fixture ? fixture->userData : 0;
}

}  // extern "C"
