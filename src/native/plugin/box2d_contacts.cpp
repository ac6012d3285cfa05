// Box2D updates every contact each step: the contact manager walks its list, drops the contacts
// whose fat boxes have parted or that a filter now refuses, and has each other contact compute its
// manifold and tell the listener what began, ended or is about to be solved. The plug-in defines
// the walk and the contact's update in place of the library's (the library calls them through its
// procedure linkage table, like the timer in box2d_timer.cpp), so that a contact's update runs
// inside the walk and a sensor's overlap test (box2d_overlap.cpp) inside the update.
//
// The result is the library's: the same steps in the same order, the same flags, the same wake-ups
// and listener calls with the same arguments; the manifolds are still the library's own (each
// contact's Evaluate).
#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_contact_manager.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world_callbacks.h>

#include "native/plugin/detail/contact_update.h"

namespace {

thread_local uint64_t t_updates = 0;

}  // namespace

uint64_t np::ContactUpdatesOnThisThread() {
    return t_updates;
}

// b2Contact::Update.
void b2Contact::Update(b2ContactListener* listener) {
    ++t_updates;
    const b2Manifold oldManifold = m_manifold;

    m_flags |= e_enabledFlag;

    bool touching = false;
    const bool wasTouching = (m_flags & e_touchingFlag) == e_touchingFlag;

    const bool sensor = m_fixtureA->m_isSensor || m_fixtureB->m_isSensor;

    b2Body* const bodyA = m_fixtureA->m_body;
    b2Body* const bodyB = m_fixtureB->m_body;
    const b2Transform& xfA = bodyA->m_xf;
    const b2Transform& xfB = bodyB->m_xf;

    if (sensor) {
        touching = b2TestOverlap(m_fixtureA->m_shape, m_indexA, m_fixtureB->m_shape, m_indexB, xfA, xfB);
        // A sensor keeps no manifold.
        m_manifold.pointCount = 0;
    } else {
        Evaluate(&m_manifold, xfA, xfB);
        touching = m_manifold.pointCount > 0;

        // The solver is warm started with the impulses of the points that persist (matched by id).
        for (int32 i = 0; i < m_manifold.pointCount; ++i) {
            b2ManifoldPoint* const mp2 = m_manifold.points + i;
            mp2->normalImpulse = 0.0f;
            mp2->tangentImpulse = 0.0f;
            const uint32 key = mp2->id.key;
            for (int32 j = 0; j < oldManifold.pointCount; ++j) {
                const b2ManifoldPoint* const mp1 = oldManifold.points + j;
                if (mp1->id.key == key) {
                    mp2->normalImpulse = mp1->normalImpulse;
                    mp2->tangentImpulse = mp1->tangentImpulse;
                    break;
                }
            }
        }

        if (touching != wasTouching) {
            bodyA->SetAwake(true);
            bodyB->SetAwake(true);
        }
    }

    if (touching) {
        m_flags |= e_touchingFlag;
    } else {
        m_flags &= ~e_touchingFlag;
    }

    if (!wasTouching && touching && listener != nullptr) listener->BeginContact(this);
    if (wasTouching && !touching && listener != nullptr) listener->EndContact(this);
    if (!sensor && touching && listener != nullptr) listener->PreSolve(this, &oldManifold);
}

// b2ContactManager::Collide. The world is locked while it runs: the listener cannot destroy a
// contact or a body, so the next contact is read after the update as the library reads it.
void b2ContactManager::Collide() {
    b2Contact* c = m_contactList;
    while (c != nullptr) {
        b2Fixture* const fixtureA = c->m_fixtureA;
        b2Fixture* const fixtureB = c->m_fixtureB;
        const int32 indexA = c->m_indexA;
        const int32 indexB = c->m_indexB;
        const b2Body* const bodyA = fixtureA->m_body;
        const b2Body* const bodyB = fixtureB->m_body;

        if (c->m_flags & b2Contact::e_filterFlag) {
            if (!bodyB->ShouldCollide(bodyA) ||
                (m_contactFilter != nullptr && !m_contactFilter->ShouldCollide(fixtureA, fixtureB))) {
                b2Contact* const nuke = c;
                c = nuke->m_next;
                Destroy(nuke);
                continue;
            }
            c->m_flags &= ~b2Contact::e_filterFlag;
        }

        const bool activeA = bodyA->IsAwake() && bodyA->m_type != b2_staticBody;
        const bool activeB = bodyB->IsAwake() && bodyB->m_type != b2_staticBody;
        // At least one body must be awake and move.
        if (!activeA && !activeB) {
            c = c->m_next;
            continue;
        }

        const int32 proxyIdA = fixtureA->m_proxies[indexA].proxyId;
        const int32 proxyIdB = fixtureB->m_proxies[indexB].proxyId;
        if (!m_broadPhase.TestOverlap(proxyIdA, proxyIdB)) {
            b2Contact* const nuke = c;
            c = nuke->m_next;
            Destroy(nuke);
            continue;
        }

        c->Update(m_contactListener);
        c = c->m_next;
    }
}
