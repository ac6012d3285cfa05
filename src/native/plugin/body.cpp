// Bodies of a world.
#include <cmath>

#include "native/plugin/detail/plugin_state.h"

using np::Guard;
using np::GuardVoid;

namespace {

// Lets callers create, destroy, move and drive Box2D bodies through a C interface whose handles
// are plain Box2D body pointers cast to another type. Calls that change a body's place or
// existence look at the owning world's lock first: creation is refused during a step, while
// destruction and moves are queued on that world's op list. Velocities, damping, flags, forces and
// plain reads go straight to Box2D. A null body makes a setter do nothing and a getter return
// zero.
b2Body* B(NpBody* body) {
    return reinterpret_cast<b2Body*>(body);
}

// Queues a request on a body; the caller runs it under a guard (the queue may fail to grow).
void Queue(b2Body* body, np::OpKind kind, b2Vec2 position, float angle) {
    np::Op op;
    op.kind = kind;
    op.body = body;
    op.position = position;
    op.angle = angle;
    np::OwnerOf(body)->ops.push_back(op);
}

}  // namespace

extern "C" {

NpBody* CreateBody(NpWorld* world, BodyDef def) {
    if (world == nullptr) return nullptr;
    return Guard<NpBody*>("CreateBody", nullptr, [&]() -> NpBody* {
        // Creation is not queued as moves are, because the caller needs the new handle as the
        // return value.
        if (world->locked()) {
            np::LogError("CreateBody refused: the world is stepping");
            return nullptr;
        }
        if (def.type > DYNAMIC_BODY) {
            np::LogError("CreateBody: unknown body type %d", def.type);
            return nullptr;
        }
        b2BodyDef bd;
        bd.type = static_cast<b2BodyType>(def.type);
        bd.position = np::ToB2(def.position);
        bd.angle = def.angle;
        bd.linearVelocity = np::ToB2(def.linearVelocity);
        bd.angularVelocity = def.angularVelocity;
        bd.linearDamping = def.linearDamping;
        bd.angularDamping = def.angularDamping;
        bd.allowSleep = def.allowSleep != 0;
        bd.awake = def.awake != 0;
        bd.fixedRotation = def.fixedRotation != 0;
        bd.bullet = def.bullet != 0;
        bd.enabled = def.active != 0;
        // The owning world travels in the body's user data, since most calls here receive a body
        // without its world.
        bd.userData.pointer = reinterpret_cast<uintptr_t>(world);
        bd.gravityScale = def.gravityScale;
        return reinterpret_cast<NpBody*>(world->world.CreateBody(&bd));
    });
}

void DestroyBody(NpWorld* world, NpBody* body) {
    if (world == nullptr || body == nullptr) return;
    GuardVoid("DestroyBody", [&] {
        b2Body* b = B(body);
        // Asked again before the world settled (the body may be freed already): nothing to do.
        if (np::Contains(world->doomedBodies, b)) return;
        // Finding the owner needs a live body, so this follows the doomed check, which turns away
        // one that may be freed.
        if (np::OwnerOf(b) != world) {
            np::LogError("DestroyBody: the body belongs to another world");
            return;
        }
        // Marked before the lock is looked at, so a repeated request returns early even while the
        // first is still queued.
        world->doomedBodies.push_back(b);
        if (world->locked()) {
            Queue(b, np::OpKind::DestroyBody, b2Vec2(0.0f, 0.0f), 0.0f);
            return;
        }
        np::DestroyBodyNow(world, b);
        np::Settle(world);
    });
}

// A null body reads as the origin, which the result alone cannot tell from a body that stands
// there.
NativeVec2 GetPosition(NpBody* body) {
    return body ? np::ToNative(B(body)->GetPosition()) : NativeVec2{0.0f, 0.0f};
}

void SetPosition(NpBody* body, NativeVec2 position) {
    if (body == nullptr) return;
    GuardVoid("SetPosition", [&] {
        b2Body* b = B(body);
        if (np::OwnerOf(b)->locked()) {
            // Queued as a position alone. A full transform built now would carry the old angle:
            // after SetAngle to 1 from 0 in the same step, it would bring back 0.
            Queue(b, np::OpKind::SetPosition, np::ToB2(position), 0.0f);
        } else {
            b->SetTransform(np::ToB2(position), b->GetAngle());
        }
    });
}

float GetAngle(NpBody* body) {
    return body ? B(body)->GetAngle() : 0.0f;
}

void SetAngle(NpBody* body, float angle) {
    if (body == nullptr) return;
    GuardVoid("SetAngle", [&] {
        b2Body* b = B(body);
        // Box2D would re-place every fixture and search for new pairs at the next step even when
        // nothing moved; an awake body starts its next step from where it is either way. Units that
        // turn toward a heading set it on every frame, most often to the one they already have.
        if (b->GetAngle() == angle && b->IsAwake()) return;
        if (np::OwnerOf(b)->locked()) {
            Queue(b, np::OpKind::SetAngle, b2Vec2(0.0f, 0.0f), angle);
        } else {
            b->SetTransform(b->GetPosition(), angle);
        }
    });
}

void SetTransform(NpBody* body, NativeVec2 position, float angle) {
    if (body == nullptr) return;
    GuardVoid("SetTransform", [&] {
        b2Body* b = B(body);
        if (np::OwnerOf(b)->locked()) {
            Queue(b, np::OpKind::SetTransform, np::ToB2(position), angle);
        } else {
            b->SetTransform(np::ToB2(position), angle);
        }
    });
}

NativeVec2 GetLinearVelocity(NpBody* body) {
    return body ? np::ToNative(B(body)->GetLinearVelocity()) : NativeVec2{0.0f, 0.0f};
}
// Needs no queue: Box2D only stores the velocity, moving no fixture, and wakes the body if it is
// not zero.
void SetLinearVelocity(NpBody* body, NativeVec2 velocity) {
    if (body) B(body)->SetLinearVelocity(np::ToB2(velocity));
}
float GetAngularVelocity(NpBody* body) {
    return body ? B(body)->GetAngularVelocity() : 0.0f;
}
void SetAngularVelocity(NpBody* body, float velocity) {
    if (body) B(body)->SetAngularVelocity(velocity);
}
void SetLinearDamping(NpBody* body, float damping) {
    if (body) B(body)->SetLinearDamping(damping);
}
void SetAngularDamping(NpBody* body, float damping) {
    if (body) B(body)->SetAngularDamping(damping);
}
void SetBullet(NpBody* body, bool bullet) {
    if (body) B(body)->SetBullet(bullet);
}
// A change of this flag also clears the angular velocity and recomputes the mass data.
void SetFixedRotation(NpBody* body, bool fixedRotation) {
    if (body) B(body)->SetFixedRotation(fixedRotation);
}
// Putting a body to sleep also zeroes its velocities and pending forces.
void SetAwake(NpBody* body, bool awake) {
    if (body) B(body)->SetAwake(awake);
}
// The point is in world coordinates, and off the centre of mass it adds spin: an impulse of (0, 2)
// applied 3 to the right gives an angular impulse of 3 * 2 = 6. The last argument wakes a sleeping
// body.
void ApplyLinearImpulse(NpBody* body, NativeVec2 impulse, NativeVec2 point) {
    if (body) B(body)->ApplyLinearImpulse(np::ToB2(impulse), np::ToB2(point), true);
}
// Unlike an impulse, a force changes no velocity here; it is summed on the body and takes effect
// over the next step's duration.
void ApplyForce(NpBody* body, NativeVec2 force, NativeVec2 point) {
    if (body) B(body)->ApplyForce(np::ToB2(force), np::ToB2(point), true);
}

}  // extern "C"
