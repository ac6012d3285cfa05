// Relays the movement a state machine reports onto the node's position.
#pragma once

#include <memory>

#include "actionplayer/state_machine.h"
#include "engine/component.h"
#include "engine/vector3.h"

namespace ActionPlayer {

class MovementUpdater : public engine::Component {
public:
    /// Moves its handlers from the previous machine to this one (none detaches).
    void Init(StateMachine* stateMachine);
    /// Applies the movement gathered since the last call and clears it; deltaTime is not used.
    void UpdateMovement(float deltaTime);

    engine::Vector3 movementDeltaCache() const { return m_movementDeltaCache; }
    engine::Vector3 totalMovement() const { return m_totalMovement; }
    StateMachine* stateMachine() const { return m_stateMachine; }

    void OnDestroy() override { Init(nullptr); }
    /// Moves the node back by the total movement reported (authoring previews).
    void OnMovementReset();

private:
    void OnMove(engine::Vector3 delta, engine::Vector3 totalMovement);

    StateMachine* m_stateMachine = nullptr;
    std::weak_ptr<const void> m_machineAlive;
    std::uint64_t m_moveHandler = 0;
    engine::Vector3 m_totalMovement{};
    engine::Vector3 m_movementDeltaCache{};
};

}  // namespace ActionPlayer
