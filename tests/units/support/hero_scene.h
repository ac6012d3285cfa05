// Heroes of the five classes (and Lilith's two companions) in the player-actor scene: each built
// from a JSON fixture of its authored tuning, optionally with a small state machine of named
// looping states, and read through the exported accessor tables as the hero graphs read them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "actionplayer/player.h"
#include "actionplayer/state_machine_data.h"
#include "units/avril_actor.h"
#include "units/doctor_actor.h"
#include "units/lilith_actor.h"
#include "units/logan_actor.h"
#include "units/support/player_scene.h"
#include "units/violet_actor.h"
#include "variables/variable.h"

namespace herotest {

class HeroScene : public playertest::PlayerScene {
protected:
    void TearDown() override;

    /// A hero of class T of `team` at `position` (a dynamic body without gravity and its circle
    /// collider), its authored fields read from the JSON text. Woken, not yet born.
    template <class T>
    T* MakeHeroOf(const std::string& name, LogicUnitTeam team, engine::Vector3 position,
                  const std::string& fieldsJson = "{}") {
        engine::Node* node = StartHeroNode(name, team, position);
        auto* hero = node->AddComponent<T>();
        FinishHero(*hero, team, fieldsJson);
        return hero;
    }
    /// The text of tests/units/support/heroes/<name>.json.
    static std::string Fixture(const std::string& name);

    /// One hero of each class, from the class's fixture, players 0 to 4 (Doctor, Avril and Logan in
    /// team 1, Violet and Lilith in team 2), started (one tick: registered and born). The scene for a
    /// scripted fight of every skill.
    struct Roster {
        Doctor_Actor* doctor;
        Avril_Actor* avril;
        Logan_Actor* logan;
        Violet_Actor* violet;
        Lilith_Actor* lilith;
    };
    Roster MakeOneOfEach();

    /// A machine of looping states (30 frames at 30 per second each) on the unit, stepped only by
    /// the unit's own updates; the first state is the default.
    ActionPlayer::Player* AddMachine(LogicUnit& unit, const std::vector<std::string>& states);

    /// The exported accessor of `table`.`name` (the test fails when there is none).
    static std::shared_ptr<Variable<>> Accessor(const std::string& table, const std::string& name);
    template <class T>
    static T Read(IVariableTable* table, const std::string& type, const std::string& name) {
        const auto accessor = Accessor(type, name);
        auto* typed = dynamic_cast<Variable<T>*>(accessor.get());
        if (typed == nullptr) throw std::runtime_error(type + "." + name + " has another value type");
        return typed->GetValue(table);
    }

private:
    engine::Node* StartHeroNode(const std::string& name, LogicUnitTeam team, engine::Vector3 position);
    void FinishHero(BasePlayerActor& hero, LogicUnitTeam team, const std::string& fieldsJson);

    std::vector<std::unique_ptr<ActionPlayer::StateMachineData>> m_machines;
    std::vector<engine::Ref<engine::Node>> m_machineOwners;
};

}  // namespace herotest
