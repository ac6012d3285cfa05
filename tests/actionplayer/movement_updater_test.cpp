/*
 * Checks how a MovementUpdater collects the movement a state machine raises and passes it on to
 * its node. Deltas raised through onMove add up in a cache until UpdateMovement applies them. Init
 * binds the updater to one machine at a time, and either side may be destroyed first.
 */
#include "actionplayer/movement_updater.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/transform.h"

namespace {

using namespace ActionPlayer;
using engine::Vector3;

TEST(MovementUpdater, RelaysMachineMovementToTheNode) {
    engine::Node* node = engine::Node::Create("Mover");
    auto* updater = node->AddComponent<MovementUpdater>();
    StateMachine first(nullptr);
    StateMachine second(nullptr);
    updater->Init(&first);
    first.onMove.Raise(Vector3{1, 0, 2}, Vector3{1, 0, 2});
    first.onMove.Raise(Vector3{1, 0, 0}, Vector3{2, 0, 2});
    EXPECT_EQ(updater->movementDeltaCache(), (Vector3{2, 0, 2}));
    // The cached sum (1,0,2) + (1,0,0) = (2,0,2) is applied whole, not scaled by the 0.1 passed
    // in, and the cache is emptied.
    updater->UpdateMovement(0.1f);
    EXPECT_EQ(node->transform().position(), (Vector3{2, 0, 2}));
    EXPECT_EQ(updater->movementDeltaCache(), (Vector3{}));

    updater->Init(&second);  // the first machine no longer reaches it
    first.onMove.Raise(Vector3{5, 5, 5}, Vector3{5, 5, 5});
    EXPECT_EQ(updater->movementDeltaCache(), (Vector3{}));
    second.onMove.Raise(Vector3{0, 1, 0}, Vector3{0, 1, 0});
    // Reset takes the raised movement off the position instead of adding it: y goes from 0 to -1.
    updater->OnMovementReset();
    EXPECT_EQ(node->transform().position(), (Vector3{2, -1, 2}));
    engine::Object::DestroyImmediate(node);
    // Destroying the node also removes the updater's handler from the machine, which lives on.
    EXPECT_TRUE(second.onMove.empty());
}

TEST(MovementUpdater, OutlivingItsMachineIsSafe) {
    engine::Node* node = engine::Node::Create("Mover");
    auto* updater = node->AddComponent<MovementUpdater>();
    {
        StateMachine machine(nullptr);
        updater->Init(&machine);
    }
    // The first machine is gone by now, so this Init must not unsubscribe through the old pointer.
    StateMachine next(nullptr);
    updater->Init(&next);
    EXPECT_EQ(updater->stateMachine(), &next);
    engine::Object::DestroyImmediate(node);
}

}  // namespace
