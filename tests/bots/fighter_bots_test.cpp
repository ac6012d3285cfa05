/*
 * Runs single attack routines of the hero bots, started by hand on an active node with a target
 * already set. The tests step frames and read the recorded commands to check waits, charge length
 * and how a routine ends. Frame length sets the precision: a wait can only end on a frame.
 */
#include "bots/fighter_bots.h"

#include "bots/support/fake_world.h"

namespace {

using Btn = InputCommand::ButtonType;
using Type = InputCommand::CommandType;
using botstest::Count;

class FighterBotsTest : public botstest::BotTest {
protected:
    /// Frames of 0.05 s until `routine` has sent `hits` attack presses; answers the times of each.
    template <class C>
    std::vector<float> ComboTimes() {
        botstest::Bot<C> bot;
        bot.world->Add(2, {1, 0, 0});
        bot.node->SetActive(true);
        bot.controller->targetUnit = 2;
        std::vector<float> times;
        bot.controller->StartCoroutine(bot.controller->CoAttackX3());
        float t = 0.0f;
        // 100 frames make 5 s, well beyond the longest combo expected here, so a fourth press
        // would be caught by the size checks.
        for (int frame = 0; frame < 100; ++frame) {
            // Counting before the step gives presses sent while the routine starts the time 0.
            // Take() empties the record, so no press is counted twice.
            const int presses = Count(bot.world->Take(), Btn::Attack, Type::Press);
            for (int i = 0; i < presses; ++i) times.push_back(t);
            Frames(1, 0.05f);
            t += 0.05f;
        }
        return times;
    }
};

TEST_F(FighterBotsTest, ComboWaitsDifferPerHero) {
    const auto doctor = ComboTimes<bots::DoctorAIController>();
    const auto lilith = ComboTimes<bots::LilithAIController>();
    const auto logan = ComboTimes<bots::LoganAIController>();
    ASSERT_EQ(doctor.size(), 3u);
    ASSERT_EQ(lilith.size(), 3u);
    ASSERT_EQ(logan.size(), 3u);
    // The tolerance is slightly more than one 0.05 s frame, the error that stepping can add to a
    // wait.
    EXPECT_NEAR(doctor[1] - doctor[0], 0.2f, 0.06f);
    EXPECT_NEAR(doctor[2] - doctor[1], 1.0f, 0.06f);
    EXPECT_NEAR(lilith[2] - lilith[1], 0.2f, 0.06f);
    EXPECT_NEAR(logan[1] - logan[0], 0.5f, 0.06f);
    EXPECT_NEAR(logan[2] - logan[1], 0.75f, 0.06f);
}

TEST_F(FighterBotsTest, HeavyPunchWithHalfDrawChargesAQuarterSecond) {
    botstest::Bot<bots::LoganAIController> bot;
    bot.world->Add(2, {1, 0, 0});
    bot.node->SetActive(true);
    bot.controller->targetUnit = 2;
    // The draw is cubed: 0.5³ = 0.125 of the 2 s longest charge gives 0.25 s.
    bot.dice->values = {0.5f};
    auto h = bot.controller->StartCoroutine(bot.controller->CoHeavyPunch());
    int frames = 0;
    while (h.running() && frames < 100) {
        Frames(1, 0.05f);
        ++frames;
    }
    EXPECT_EQ(frames, 5);  // 0.25 s of 0.05 s frames
    const auto sent = bot.world->Take();
    EXPECT_EQ(Count(sent, Btn::Skill, Type::Drag), 5);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().cmd, Type::Release);
}

TEST_F(FighterBotsTest, SouloutEndsWithoutFurtherCommandsAtLowEnergy) {
    botstest::Bot<bots::LilithAIController> bot;
    bot.world->Add(2, {5, 0, 0});
    bot.world->hero.skill0Energy = 0.1f;
    bot.node->SetActive(true);
    bot.controller->targetUnit = 2;
    auto h = bot.controller->StartCoroutine(bot.controller->CoSoulout());
    // The routine has already ended inside StartCoroutine, before any frame ran, with its two
    // commands sent.
    EXPECT_FALSE(h.running());
    EXPECT_EQ(bot.world->Take().size(), 2u);
}

TEST_F(FighterBotsTest, CrashReleasesItsSkillWhenTheTargetGoesDuringTheRush) {
    botstest::Bot<bots::LoganAIController> bot;
    bot.world->Add(2, {3, 0, 0});
    bot.node->SetActive(true);
    bot.controller->targetUnit = 2;
    bot.dice->values = {1.0f};  // 2 s rush
    auto h = bot.controller->StartCoroutine(bot.controller->CoCrash());
    Frames(4);
    // The target goes after four frames, when the 2 s rush has barely begun, so the routine can
    // only have ended early because of the loss.
    bot.world->actors.clear();
    Frames(2);
    EXPECT_FALSE(h.running());
    const auto sent = bot.world->Take();
    EXPECT_EQ(Count(sent, Btn::Skill, Type::Press), 1);
    // The press needs its matching release on the early exit too, or the skill button would stay
    // held.
    EXPECT_EQ(Count(sent, Btn::Skill, Type::Release), 1);
}

}  // namespace
