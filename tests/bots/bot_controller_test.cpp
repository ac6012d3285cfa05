/*
 * Runs whole bot controllers frame by frame against a fake world and judges them by what can be
 * seen outside: the state and target fields, the commands the world recorded and its count of path
 * queries. A test sets up enemies, offers or a destination, starts the bot, steps frames and reads
 * the result. Take() hands over the recorded commands and empties the record, so a call to it
 * marks the point from which later checks count.
 */
#include "bots/bot_controller.h"

#include "bots/support/fake_world.h"

namespace {

using Btn = InputCommand::ButtonType;
using Type = InputCommand::CommandType;
using botstest::Count;

class BotControllerTest : public botstest::BotTest {};

TEST_F(BotControllerTest, SilentBeforeTheHomesOpenEvenWithEnemiesNear) {
    botstest::Bot<bots::BotController> bot;
    bot.world->Add(2, {1, 0, 0});
    bot.world->pp = 1000;
    bot.Start(false);
    bot.world->offer = {{5, 1}};
    bot.controller->SetEquipList({5});
    // Thirty frames is far beyond the nine after which a started bot is already fighting the same
    // enemy in the next test, so the silence is not a matter of too short a run.
    Frames(30);
    EXPECT_TRUE(bot.world->commands.empty());
    EXPECT_EQ(bot.controller->aiState, bots::AIState::Idle);
}

TEST_F(BotControllerTest, EngagesAfterTheTwoFrameResetAndAttacksAtCloseRange) {
    botstest::Bot<bots::BotController> bot;
    bot.world->Add(2, {1, 0, 0});
    bot.Start();
    Frames(1);
    EXPECT_EQ(bot.controller->aiState, bots::AIState::Idle);
    Frames(8);
    EXPECT_EQ(bot.controller->aiState, bots::AIState::Combat);
    EXPECT_EQ(bot.controller->targetUnit, 2);
    EXPECT_GT(Count(bot.world->commands, Btn::Attack, Type::Press), 0);
}

// A controller that overrides the engage choice is asked by the decision step, and an enemy in
// reach is not engaged when the override answers none.
class NeverEngages : public bots::BotController {
public:
    // Counts the calls, which separates "asked and answered none" from "never asked"; both would
    // leave the bot without a target.
    int asked = 0;
    std::optional<bots::BotUnitView> GetEngageTarget() override {
        ++asked;
        return std::nullopt;
    }
};

TEST_F(BotControllerTest, TheDecisionStepAsksTheOverridableEngageChoice) {
    botstest::Bot<NeverEngages> bot;
    bot.world->Add(2, {1, 0, 0});
    bot.Start();
    Frames(9);
    EXPECT_GT(bot.controller->asked, 0);
    EXPECT_NE(bot.controller->aiState, bots::AIState::Combat);
    EXPECT_EQ(bot.controller->targetUnit, 0);
}

TEST_F(BotControllerTest, DeactivationSendsMoveReleaseAndActivationRunsOneDecisionRoutine) {
    botstest::Bot<bots::BotController> bot;
    bot.controller->hasTargetPosition = true;
    bot.controller->targetPosition = {50, 0, 0};
    bot.Start();
    Frames(10);
    EXPECT_EQ(bot.controller->aiState, bots::AIState::Move);
    // Drops the move commands sent so far, so the single command expected below can only come from
    // the deactivation.
    bot.world->Take();
    bot.controller->active = false;
    bot.controller->OnDisactiveAI();
    const auto sent = bot.world->Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], InputCommand::Move(Type::Release, {0, 0}, 0));
    EXPECT_FALSE(bot.controller->hasTargetPosition);
    Frames(10);
    EXPECT_TRUE(bot.world->commands.empty());
    // Two activations in a row still leave one decision routine: one purchase per step.
    bot.world->offer = {{5, 1}};
    bot.world->pp = 100;
    // Eight entries keep the list from running out before the bound of two is tested; a second
    // routine could send up to four presses in these two steps.
    bot.controller->SetEquipList({5, 5, 5, 5, 5, 5, 5, 5});
    bot.controller->active = true;
    bot.controller->OnActiveAI();
    bot.controller->OnActiveAI();
    bot.world->Take();
    Frames(5);  // 0.1 s: the first step at once and one more
    EXPECT_LE(Count(bot.world->commands, Btn::Equip, Type::Press), 2);
}

TEST_F(BotControllerTest, DeadBotKeepsBuying) {
    botstest::Bot<bots::BotController> bot;
    bot.world->offer = {{5, 1}, {6, 2}};
    bot.world->pp = 1000;
    bot.world->self.hp = 0;
    bot.Start();
    bot.controller->SetEquipList({5, 6});
    Frames(12);
    EXPECT_EQ(bot.controller->aiState, bots::AIState::Dead);
    EXPECT_EQ(Count(bot.world->commands, Btn::Equip, Type::Press), 2);
}

TEST_F(BotControllerTest, MovementReplansWhenTheDestinationMovesAndReleasesOnArrival) {
    botstest::Bot<bots::BotController> bot;
    bot.controller->hasTargetPosition = true;
    bot.controller->targetPosition = {10, 0, 0};
    bot.Start();
    Frames(10);
    ASSERT_EQ(bot.controller->aiState, bots::AIState::Move);
    const int queries = bot.world->pathQueries;
    // 0.29 m from the planned end is under the 0.3 m threshold and keeps the path; 10.6 below is
    // over it, whether measured from 10 or from 10.29.
    bot.controller->targetPosition = {10.29f, 0, 0};
    Frames(3);
    EXPECT_EQ(bot.world->pathQueries, queries);
    bot.controller->targetPosition = {10.6f, 0, 0};
    Frames(3);
    EXPECT_GT(bot.world->pathQueries, queries);
    bot.world->Take();
    // 0.1 m short of the destination counts as arrived, which clears the destination and sends one
    // release.
    bot.world->self.position = {10.5f, 0, 0};
    Frames(2);
    EXPECT_FALSE(bot.controller->hasTargetPosition);
    EXPECT_EQ(Count(bot.world->commands, Btn::Move, Type::Release), 1);
}

}  // namespace
