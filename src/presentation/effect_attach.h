// Followers that carry effects: each keeps one effect node at an attach point (a bone or a unit)
// and, when told to, hands the effect back to its pool and itself back to the followers' pool
// once the effect has finished.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"

class EffectAttach : public engine::Component {
public:
    /// The node to follow; none: stay put.
    engine::Ref<engine::Node> attachTransform;
    /// The followed effect's node.
    engine::Ref<engine::Node> effectPlayer;
    /// Release the effect (and this follower) once the effect is gone or inactive.
    bool autoDestroy = false;
    /// Release at the next update whatever the effect does.
    bool hide = false;

    /// A follower from the pool (reactivated), or a new "FX Attach" node; parented under the attach root.
    static EffectAttach* Get();
    /// The node "Attach Root", created on first use and kept across scene loads; creating it
    /// empties the followers' pool.
    static engine::Transform& attachRoot();
    /// Followers waiting in the pool.
    static int pooledCount();

    /// Takes the attach transform's world position and rotation now; nothing without one.
    void UpdatePosition();
    /// The effect back to its pool (destroyed when it is not a pool object), this follower
    /// deactivated into the followers' pool. Nothing for a follower already in the pool.
    void Release();
    bool pooled() const { return m_pooled; }

    /// After the frame's updates: follow, then release when due.
    void LateUpdate() override;

private:
    bool m_pooled = false;
};
