// A scripted battle for the bot tests: actors as plain views, a purse, an offer, straight-line
// paths, recorded commands, scripted draws, and the engine's manual clock.
#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "bots/bot_controller.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/player_loop.h"
#include "engine/resources.h"
#include "engine/time.h"

namespace botstest {

using bots::BotUnitView;

class FakeWorld : public bots::BotWorld {
public:
    BotUnitView self{1, LogicUnitTeam::Team1, {0, 0, 0}, 100, true};
    bool selfPresent = true;
    std::vector<BotUnitView> actors;
    bots::BotHeroState hero;
    std::int32_t playerId = 0;
    std::optional<std::int32_t> heroId = 2;
    std::map<std::int32_t, std::int32_t> offer;  // equipId -> index
    std::map<std::int32_t, std::int32_t> costs;  // index -> cost
    std::int32_t pp = 0;
    bool shootable = true;
    bool pathFound = true;
    int pathQueries = 0;
    std::vector<InputCommand> commands;
    /// Hooks run inside the reads and calls below (a hook may destroy the controller).
    std::function<void()> onSelf;
    std::function<void()> onPath;
    std::function<void(const InputCommand&)> onCommand;

    std::optional<BotUnitView> Self() const override {
        if (onSelf) onSelf();
        if (!selfPresent) return std::nullopt;
        return self;
    }
    std::int32_t PlayerId() const override { return playerId; }
    bots::BotHeroState Hero() const override { return hero; }
    void ForEachActor(const std::function<void(const BotUnitView&)>& visit) const override {
        for (const auto& a : actors) visit(a);
    }
    std::optional<BotUnitView> Unit(std::uint16_t id) const override {
        for (const auto& a : actors)
            if (a.id == id) return a;
        return std::nullopt;
    }
    bool Shootable(std::uint16_t) const override { return shootable; }
    std::optional<std::int32_t> HeroId(std::int32_t) const override { return heroId; }
    std::optional<std::int32_t> OfferIndex(std::int32_t, std::int32_t equipId) const override {
        auto it = offer.find(equipId);
        if (it == offer.end()) return std::nullopt;
        return it->second;
    }
    std::int32_t OfferCost(std::int32_t, std::int32_t index) const override {
        auto it = costs.find(index);
        return it == costs.end() ? 0 : it->second;
    }
    bool ValidatePP(std::int32_t, std::int32_t cost) const override { return pp >= cost; }
    void PlaceAgent(engine::Vector3) override {}
    bool CalculatePath(engine::Vector3 destination, std::vector<engine::Vector3>& corners) override {
        ++pathQueries;
        if (onPath) onPath();
        corners.clear();
        if (!pathFound) return false;
        corners.push_back(self.position);
        corners.push_back(destination);
        return true;
    }
    void AddCommand(std::int32_t, const InputCommand& command) override {
        commands.push_back(command);
        if (onCommand) onCommand(command);
    }

    BotUnitView& Add(std::uint16_t id, engine::Vector3 position) {
        actors.push_back(BotUnitView{id, LogicUnitTeam::Team2, position, 100, true});
        return actors.back();
    }
    std::vector<InputCommand> Take() {
        std::vector<InputCommand> out;
        out.swap(commands);
        return out;
    }
};

/// Draws from a script; once it runs out, every draw is `fallback`.
class ScriptedDice : public bots::BotDice {
public:
    std::deque<float> values;
    float fallback = 0.99f;
    float Value() override { return Next(); }
    float Range(float min, float max) override {
        const float r = Next();
        return min + (max - min) * r;
    }
    std::int32_t Range(std::int32_t min, std::int32_t) override {
        return min + static_cast<std::int32_t>(Next());
    }

private:
    float Next() {
        if (values.empty()) return fallback;
        const float v = values.front();
        values.pop_front();
        return v;
    }
};

/// A controller of type C on its own node, with a fake world and scripted dice.
template <class C>
struct Bot {
    C* controller = nullptr;
    FakeWorld* world = nullptr;
    ScriptedDice* dice = nullptr;
    engine::Node* node = nullptr;

    Bot() {
        node = engine::Node::Create("bot");
        node->SetActive(false);
        controller = node->AddComponent<C>();
        auto w = std::make_unique<FakeWorld>();
        world = w.get();
        controller->SetWorld(std::move(w));
        auto d = std::make_unique<ScriptedDice>();
        dice = d.get();
        controller->SetDice(std::move(d));
    }
    /// Activates the node (the enable hook starts deciding), switches the bot on, opens the homes.
    void Start(bool homes = true) {
        node->SetActive(true);
        controller->active = true;
        if (homes) controller->OnHomeOpen();
        controller->OnActiveAI();
    }
};

class BotTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::SetStderrSink(false);
        engine::PlayerLoop::Reset();
        engine::Time::UseManualClock(true);
        // The scripted bots buy only what a test gives them: keep the authored purchase lists of
        // assets/ out of the resource store.
        engine::Resources::SetRoot(std::filesystem::temp_directory_path() / "fray-bots-without-assets");
    }
    void TearDown() override {
        engine::Resources::SetRoot({});
        engine::PlayerLoop::Reset();
        engine::Debug::SetStderrSink(true);
    }
    static void Frames(int count, float delta = 0.02f) {
        for (int i = 0; i < count; ++i) engine::PlayerLoop::RunFrame(delta);
    }
};

inline int Count(const std::vector<InputCommand>& commands, InputCommand::ButtonType btn,
                 InputCommand::CommandType type) {
    int n = 0;
    for (const auto& c : commands) n += (c.btn == btn && c.cmd == type) ? 1 : 0;
    return n;
}

}  // namespace botstest
