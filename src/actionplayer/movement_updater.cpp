#include "actionplayer/movement_updater.h"

#include "engine/node.h"
#include "engine/transform.h"
#include "engine/type_registry.h"

namespace ActionPlayer {

void MovementUpdater::Init(StateMachine* machine) {
    // The previous machine may be gone already: its handlers went with it.
    if (m_stateMachine && !m_machineAlive.expired()) m_stateMachine->onMove.Remove(m_moveHandler);
    m_stateMachine = machine;
    m_machineAlive = machine ? machine->aliveToken() : std::weak_ptr<const void>();
    m_moveHandler = 0;
    if (machine) {
        m_moveHandler = machine->onMove.Add(
            [this](engine::Vector3 delta, engine::Vector3 total) { OnMove(delta, total); });
    }
    // The reset handler serves authoring previews only; the game never subscribes it.
}

void MovementUpdater::OnMove(engine::Vector3 delta, engine::Vector3 totalMovement) {
    m_movementDeltaCache = m_movementDeltaCache + delta;
    m_totalMovement = totalMovement;
}

void MovementUpdater::UpdateMovement(float /*deltaTime*/) {
    // Without rigid bodies on the node the position itself moves.
    transform().set_position(transform().position() + m_movementDeltaCache);
    m_movementDeltaCache = engine::Vector3{};
}

void MovementUpdater::OnMovementReset() {
    transform().set_position(transform().position() - m_totalMovement);
    m_totalMovement = engine::Vector3{};
}

}  // namespace ActionPlayer
