/*
 * Runs HealManager against a hero that records each heal event with its logic frame, so that both
 * the size and the spacing of timed heals can be compared. Start builds the match, the manager and
 * the recording target; ApplyHeal then begins a heal and Tick plays the frames in which its steps
 * land. The last test uses an ordinary match hero and reads its hit points straight after the
 * call, since a heal of zero duration needs no frame to pass.
 */
#include "modes/heal_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/logic_time.h"
#include "modes/support/mode_scene.h"
#include "units/actor_events.h"

namespace {

/// Records the heals the actor reports on its own dispatcher.
class Recipient : public modestest::ModeHero {
public:
    std::vector<std::pair<std::int32_t, std::int32_t>> heals;  // (logic frame, amount)
    void Listen() {
        dispatcher().AddEventHandler<Actor_ReceiveHeal>(
            GameEventHandlerWithArgs::From(this, [this](const GameEventArgs& a) {
                heals.emplace_back(LogicTime::logicFrame(),
                                   static_cast<Actor_ReceiveHeal*>(a.message)->healDelt);
            }));
    }
};

class HealTest : public modestest::ModeScene {
protected:
    void Start() {
        MakeMatch(2);
        heal = MakeBehaviour<HealManager>("Heal");
        target = MakeBehaviour<Recipient>("Target");
        // The target is already at full life, yet the expected events carry the whole planned
        // amounts: healDelt is not cut down to the hit points that were missing.
        target->m_hp = target->m_maxHp = 100;
        target->Listen();
        Tick();
    }
    std::vector<std::int32_t> Amounts() const {
        std::vector<std::int32_t> out;
        for (const auto& h : target->heals) out.push_back(h.second);
        return out;
    }

    HealManager* heal = nullptr;
    Recipient* target = nullptr;
};

TEST_F(HealTest, TimedHealsInStepsOfATenthOfASecond) {
    struct Case {
        std::int32_t amount;
        float duration;
        std::vector<std::int32_t> heals;
    };
    // 100 over 0.7 s makes seven steps: 100 / 7 truncates to 14, six of those give 84, and the
    // last step pays the remaining 16. With 5 over ten steps the first nine heals are 0 and are
    // still reported.
    const Case cases[] = {
        {100, 1.0f, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        {100, 0.7f, {14, 14, 14, 14, 14, 14, 16}},
        {5, 1.0f, {0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
        {40, 0.0f, {40}},
    };
    Start();
    for (const Case& c : cases) {
        target->heals.clear();
        heal->ApplyHeal(target, nullptr, c.amount, c.duration);
        // Sixty frames outlast the longest plan, whose tenth heal comes 27 frames after its first,
        // so no heal runs on into the next case.
        Tick(60);
        EXPECT_EQ(Amounts(), c.heals) << c.amount << " over " << c.duration << " s";
        for (std::size_t i = 1; i < target->heals.size(); ++i)
            EXPECT_EQ(target->heals[i].first - target->heals[i - 1].first, 3)
                << "three frames apart at 30 Hz";
    }
}

TEST_F(HealTest, ATargetThatDiesStopsTheRemainingHeals) {
    Start();
    heal->ApplyHeal(target, nullptr, 100, 1.0f);
    Tick(7);  // the heals of frames 1, 4 and 7 have run
    target->m_hp = 0;
    Tick(60);
    EXPECT_EQ(target->heals.size(), 3u);
}

TEST_F(HealTest, HitPointsRiseToTheirMaximumAndADeadTargetIsNotHealed) {
    Start();
    modestest::ModeHero* plain = hero(0);
    plain->m_hp = 50;
    plain->m_maxHp = 80;
    heal->ApplyHeal(plain, nullptr, 100, 0.0f);
    EXPECT_EQ(plain->m_hp, 80);
    plain->m_hp = 0;
    heal->ApplyHeal(plain, nullptr, 100, 0.0f);
    EXPECT_EQ(plain->m_hp, 0) << "a heal does not raise the dead";
}

}  // namespace
