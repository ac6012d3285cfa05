// Fixtures: one record per interface fixture, holding one or two Box2D fixtures.
#include "native/plugin/detail/plugin_state.h"

using np::Guard;
using np::GuardVoid;

namespace np {

void RealizeFixture(NpFixture* info) {
    info->pendingCreate = false;
    for (int i = 0; i < info->pendingShapes.count; ++i) {
        b2FixtureDef fd;
        fd.shape = info->pendingShapes.pieces[i].get();
        fd.density = info->density;
        fd.restitution = info->restitution;
        fd.friction = info->friction;
        fd.isSensor = info->sensor;
        fd.filter.categoryBits = 0xFFFF;
        fd.filter.maskBits = 0xFFFF;
        fd.filter.groupIndex = 0;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(info);
        info->pieces[i] = info->body->CreateFixture(&fd);  // Box2D copies the shape
    }
    info->pieceCount = info->pendingShapes.count;
    info->pendingShapes = ShapeSet();
}

void DestroyPieces(NpFixture* info) {
    for (int i = 0; i < info->pieceCount; ++i) info->body->DestroyFixture(info->pieces[i]);
    info->pieceCount = 0;
    info->pieces[0] = info->pieces[1] = nullptr;
}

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

NpFixture* Attach(NpBody* handle, np::ShapeSet&& shapes, const ShapeDef& def) {
    b2Body* body = reinterpret_cast<b2Body*>(handle);
    auto* info = new NpFixture();
    info->world = np::OwnerOf(body);
    info->body = body;
    info->userData = def.userData;
    info->density = def.density;
    info->restitution = def.restitution;
    info->friction = def.friction;
    info->sensor = def.sensor != 0;
    info->categoryBits = def.categoryBits;
    info->maskBits = def.maskBits;
    info->groupIndex = def.groupIndex;
    info->pendingShapes = std::move(shapes);
    info->pendingCreate = true;
    if (info->world->locked()) {
        Queue(info, np::OpKind::CreateFixture);
    } else {
        np::RealizeFixture(info);
    }
    return info;
}

}  // namespace

extern "C" {

NpFixture* AddBoxFixture(NpBody* body, float halfX, float halfY, NativeVec2 center, float angle,
                         ShapeDef def) {
    if (body == nullptr) return nullptr;
    return Guard<NpFixture*>("AddBoxFixture", nullptr, [&]() -> NpFixture* {
        np::ShapeSet shapes;
        if (!np::BuildBox(halfX, halfY, center, angle, &shapes)) return nullptr;
        return Attach(body, std::move(shapes), def);
    });
}

NpFixture* AddCircleFixture(NpBody* body, float radius, NativeVec2 center, ShapeDef def) {
    if (body == nullptr) return nullptr;
    return Guard<NpFixture*>("AddCircleFixture", nullptr, [&]() -> NpFixture* {
        np::ShapeSet shapes;
        if (!np::BuildCircle(radius, center, &shapes)) return nullptr;
        return Attach(body, std::move(shapes), def);
    });
}

NpFixture* AddPolygonFixture(NpBody* body, const NativeVec2* vertices, int32_t count, ShapeDef def) {
    if (body == nullptr) return nullptr;
    return Guard<NpFixture*>("AddPolygonFixture", nullptr, [&]() -> NpFixture* {
        np::ShapeSet shapes;
        if (!np::BuildPolygon(vertices, count, &shapes)) return nullptr;
        return Attach(body, std::move(shapes), def);
    });
}

NpFixture* AddChainFixture(NpBody* body, const NativeVec2* vertices, int32_t count, bool loop, ShapeDef def) {
    if (body == nullptr) return nullptr;
    return Guard<NpFixture*>("AddChainFixture", nullptr, [&]() -> NpFixture* {
        np::ShapeSet shapes;
        if (!np::BuildChain(vertices, count, loop, &shapes)) return nullptr;
        return Attach(body, std::move(shapes), def);
    });
}

void DestroyShape(NpFixture* fixture) {
    if (fixture == nullptr || fixture->dead) return;
    GuardVoid("DestroyShape", [&] {
        NpWorld* w = fixture->world;
        if (w->locked()) {
            if (fixture->pendingCreate) {
                for (np::Op& op : w->ops)
                    if (op.fixture == fixture) op.kind = np::OpKind::None;
                fixture->dead = true;
                w->graveyard.push_back(fixture);  // freed by the next flush or with the world
                if (!w->world.IsLocked() && w->busy == 0) np::FlushOps(w);
                return;
            }
            Queue(fixture, np::OpKind::DestroyFixture);
            return;
        }
        ++w->busy;
        np::DestroyPieces(fixture);  // end-contact callbacks run here
        --w->busy;
        delete fixture;
        np::FlushOps(w);
    });
}

void SetFilterData(NpFixture* fixture, int32_t categoryBits, int32_t maskBits, int32_t groupIndex) {
    if (fixture == nullptr || fixture->dead) return;
    fixture->categoryBits = categoryBits;
    fixture->maskBits = maskBits;
    fixture->groupIndex = groupIndex;
    if (fixture->pendingCreate) return;
    if (fixture->world->locked()) {
        Queue(fixture, np::OpKind::ApplyFilter);
    } else {
        np::ApplyFilter(fixture);
    }
}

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

void SetFriction(NpFixture* fixture, float friction) {
    if (fixture == nullptr || fixture->dead) return;
    fixture->friction = friction;
    for (int i = 0; i < fixture->pieceCount; ++i) fixture->pieces[i]->SetFriction(friction);
}

void Refilter(NpFixture* fixture) {
    if (fixture == nullptr || fixture->dead || fixture->pendingCreate) return;
    if (fixture->world->locked()) {
        Queue(fixture, np::OpKind::Refilter);
        return;
    }
    for (int i = 0; i < fixture->pieceCount; ++i) fixture->pieces[i]->Refilter();
}

int32_t GetFixtureUserData(NpFixture* fixture) {
    return fixture ? fixture->userData : 0;
}

}  // extern "C"
