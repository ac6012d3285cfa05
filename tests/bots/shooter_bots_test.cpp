/*
 * Checks the commands the shooting bots send while attacking and dodging. Each test puts one
 * target in a fake world, scripts the dice, starts a single controller coroutine by hand and reads
 * back the recorded commands. Draws are consumed in order, so the script must be set before the
 * coroutine starts.
 */
#include "bots/shooter_bots.h"

#include "bots/support/fake_world.h"

namespace {

using Btn = InputCommand::ButtonType;
using Type = InputCommand::CommandType;

class ShooterBotsTest : public botstest::BotTest {};

struct KeepCase {
    const char* name;
    // Metres along +x from the bot, which stands at the origin, so a move drag's x sign shows
    // whether it closes in or backs off.
    float distance;
    int moveDrags;
    float moveSign;  // +1 toward the target, -1 away
};

class AvrilKeepDistanceTest : public botstest::BotTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(AvrilKeepDistanceTest, ShootingKeepsTheDistance) {
    botstest::Bot<bots::AvrilAIController> bot;
    bot.world->Add(2, {GetParam().distance, 0, 0});
    bot.node->SetActive(true);
    bot.controller->targetUnit = 2;
    // The scripted dice map a draw linearly onto its range: 0 gives the minimum, 0.5 the midpoint.
    bot.dice->values = {0.0f, 0.5f};  // shortest shooting time (0.1 s), no scatter
    bot.controller->StartCoroutine(bot.controller->CoShoot());
    // No frame has been run yet, so this holds only what the coroutine sent before first
    // suspending.
    const auto first = bot.world->Take();  // the first frame's commands
    int drags = 0;
    for (const auto& c : first) {
        if (c.btn != Btn::Move || c.cmd != Type::Drag) continue;
        ++drags;
        // Not reached in the 4 m case, which expects no move drags; its moveSign of 0 is never
        // compared.
        EXPECT_NEAR(c.x, GetParam().moveSign, 1e-5f);
    }
    EXPECT_EQ(drags, GetParam().moveDrags);
    EXPECT_EQ(botstest::Count(first, Btn::Attack, Type::Drag), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AvrilKeepDistanceTest,
                         ::testing::Values(KeepCase{"BacksOffAt2m", 2.0f, 1, -1.0f},
                                           KeepCase{"ClosesInAt7m", 7.0f, 1, 1.0f},
                                           KeepCase{"OnlyAimsAt4m", 4.0f, 0, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShooterBotsTest, AvrilDodgeWithCentreDrawGoesStraightAway) {
    botstest::Bot<bots::AvrilAIController> bot;
    bot.world->Add(2, {3, 0, 0});
    bot.node->SetActive(true);
    bot.controller->targetUnit = 2;
    bot.dice->values = {0.5f};  // r = 0
    bot.controller->StartCoroutine(bot.controller->CoDodgeEvade());
    const auto sent = bot.world->Take();
    // Must be fatal, because the lines below index both entries.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NEAR(sent[0].x, -1.0f, 1e-5f);
    EXPECT_EQ(sent[0].index, 0);
    EXPECT_EQ(sent[1].cmd, Type::Release);
}

TEST_F(ShooterBotsTest, VioletKeepsFiringAtAHiddenTargetAndStopsWhenItComesClose) {
    botstest::Bot<bots::VioletAIController> bot;
    auto& target = bot.world->Add(2, {10, 0, 0});
    (void)target;
    bot.node->SetActive(true);
    bot.controller->targetUnit = 2;
    bot.world->shootable = false;
    bot.dice->values = {0.0f};  // 0.5 s
    auto h = bot.controller->StartCoroutine(bot.controller->CoShoot());
    Frames(40);  // 0.8 s: past the drawn time, the target still hidden
    EXPECT_TRUE(h.running());
    bot.world->shootable = true;
    // Moved through the world's own list, since Unit() returns a copy taken at each call.
    bot.world->actors[0].position = {1.5f, 0, 0};
    Frames(2);
    EXPECT_FALSE(h.running());
    const auto sent = bot.world->Take();
    EXPECT_EQ(sent.back(), InputCommand::Attack(Type::Release, {0, 0}, 0));
}

}  // namespace
