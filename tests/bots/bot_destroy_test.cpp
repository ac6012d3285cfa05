// A controller whose own decision step or routine asks for its destruction: the routine runs on to
// its next wait, the controller goes at the end of the frame with its world, and none of its
// routines (nor a hero bot's action routine) runs afterwards. Run under the sanitizer build.
#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "bots/fighter_bots.h"
#include "bots/support/fake_world.h"
#include "engine/ref.h"

namespace {

using Btn = InputCommand::ButtonType;
using Type = InputCommand::CommandType;

enum class Where { DecisionStep, CombatRoutine, MoveRoutine, HeroAction };

struct DestroyCase {
    const char* name;
    Where where;
    bool wholeNode;  // else only the controller component
};

class BotDestroyedByItself : public botstest::BotTest, public ::testing::WithParamInterface<DestroyCase> {};

void Frames(int count, float delta) {
    for (int i = 0; i < count; ++i) engine::PlayerLoop::RunFrame(delta);
}

template <class C>
void Arm(botstest::Bot<C>& bot, Where where, engine::Object* victim, int* destroys) {
    auto destroy = [victim, destroys] {
        if (*destroys > 0) return;
        ++*destroys;
        engine::Object::Destroy(victim);
    };
    switch (where) {
        case Where::DecisionStep:
            bot.world->onSelf = destroy;
            break;
        case Where::MoveRoutine:
            bot.world->onPath = destroy;
            break;
        case Where::CombatRoutine:
        case Where::HeroAction:
            bot.world->onCommand = [destroy](const InputCommand& c) {
                if (c.btn == Btn::Attack && c.cmd == Type::Press) destroy();
            };
            break;
    }
}

template <class C>
void RunCase(const DestroyCase& c) {
    botstest::Bot<C> bot;
    const engine::Ref<engine::Node> node(bot.node);
    engine::Object* victim =
        c.wholeNode ? static_cast<engine::Object*>(bot.node) : static_cast<engine::Object*>(bot.controller);
    const engine::Ref<bots::BotController> controller(bot.controller);
    const bots::BotController* const address = bot.controller;
    // The world dies with the controller: what it heard is kept outside it.
    std::vector<InputCommand> sent;
    int destroys = 0;
    if (c.where == Where::MoveRoutine) {
        bot.controller->hasTargetPosition = true;
        bot.controller->targetPosition = {50, 0, 0};
    } else if (c.where != Where::DecisionStep) {
        bot.world->Add(2, {1, 0, 0});
    }
    if (c.where == Where::HeroAction) {
        bot.node->SetActive(true);
        bot.controller->targetUnit = 2;
    } else {
        bot.Start();
        Frames(2, 0.02f);  // past the reborn reset
    }
    Arm(bot, c.where, victim, &destroys);
    bot.world->onCommand = [inner = bot.world->onCommand, &sent](const InputCommand& command) {
        sent.push_back(command);
        if (inner) inner(command);
    };
    if constexpr (std::is_base_of_v<bots::FighterBotController, C>) {
        if (c.where == Where::HeroAction) bot.controller->StartCoroutine(bot.controller->CoAttackX3());
    }
    for (int frame = 0; frame < 40 && controller; ++frame) Frames(1, 0.05f);
    ASSERT_EQ(destroys, 1);
    EXPECT_FALSE(controller);
    const auto& all = bots::BotController::aiControllers();
    EXPECT_EQ(std::count(all.begin(), all.end(), address), 0);
    // A hero's combo would send two more hits; a mover would go on steering.
    const std::size_t atDestroy = sent.size();
    Frames(40, 0.05f);
    EXPECT_EQ(sent.size(), atDestroy);
    EXPECT_EQ(static_cast<bool>(node), !c.wholeNode);
    if (node) engine::Object::DestroyImmediate(node.get());
}

TEST_P(BotDestroyedByItself, GoesAtTheEndOfTheFrameAndRunsNoMore) {
    const DestroyCase& c = GetParam();
    if (c.where == Where::HeroAction) {
        RunCase<bots::DoctorAIController>(c);
    } else {
        RunCase<bots::BotController>(c);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bots, BotDestroyedByItself,
    ::testing::Values(DestroyCase{"NodeFromTheDecisionStep", Where::DecisionStep, true},
                      DestroyCase{"NodeFromTheCombatRoutine", Where::CombatRoutine, true},
                      DestroyCase{"NodeFromTheMoveRoutine", Where::MoveRoutine, true},
                      DestroyCase{"NodeFromAHeroAction", Where::HeroAction, true},
                      DestroyCase{"ControllerFromTheCombatRoutine", Where::CombatRoutine, false},
                      DestroyCase{"ControllerFromAHeroAction", Where::HeroAction, false}),
    [](const ::testing::TestParamInfo<DestroyCase>& info) { return std::string(info.param.name); });

}  // namespace
