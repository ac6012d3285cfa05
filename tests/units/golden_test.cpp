// The golden fight: ten player actors, five per team, steered only by input commands (their wire
// form, then the actor's ApplyCommand) for 1,800 logic ticks. Button events start injuries with
// pushes, stuns and freeze frames; a small action graph gives the hit and death states; the dead
// are reborn. The match state hash of every tick is folded into one value that every compiler and
// optimisation level must reproduce.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "actionplayer/state.h"
#include "actionplayer/state_machine.h"
#include "core/logic_time.h"
#include "match/input_command.h"
#include "physics/gp_body.h"
#include "units/button_events.h"
#include "units/injury_task.h"
#include "units/player_actor.h"
#include "units/support/unit_scene.h"

namespace {

using unittest::UnitScene;
using unittest::UnitWorld;

constexpr int kFightTicks = 1800;
constexpr int kRebirthTicks = 60;
constexpr int kSlamCooldownTicks = 90;
constexpr float kJabReach = 1.7f;
constexpr float kSlamReach = 3.0f;
// Moved last when the plug-in stopped re-placing the fixtures of an awake body turned to the angle
// it already had (the broad phase then keeps its boxes, so pairs are found in another order).
constexpr std::uint64_t kGoldenFightHash = 0x3e4246fb6f034304ull;

template <class T>
ValuePtr<T> Const(T value) {
    return std::make_shared<typename Struct<T>::Const>(value);
}

/// The script's own generator (xorshift32): the fight must not depend on any engine generator.
class ScriptRandom {
public:
    explicit ScriptRandom(std::uint32_t seed) : m_state(seed) {}
    std::uint32_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

private:
    std::uint32_t m_state;
};

/// FNV-1a over the eight bytes of each value, lowest first.
std::uint64_t Fold(std::uint64_t hash, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        hash ^= (value >> (8 * i)) & 0xFFu;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

float DistanceSquared(const Actor& a, const Actor& b) {
    const engine::Vector3 d = b.Physics_Position() - a.Physics_Position();
    return d.x * d.x + d.z * d.z;
}

/// One of eight stick directions towards (dx, dz): each axis -1, 0 or 1 by the larger component,
/// diagonals scaled into the unit circle, so the wire form carries it exactly.
engine::Vector2 StickTowards(float dx, float dz) {
    const float ax = dx < 0.0f ? -dx : dx;
    const float az = dz < 0.0f ? -dz : dz;
    const float sx = dx < 0.0f ? -1.0f : 1.0f;
    const float sz = dz < 0.0f ? -1.0f : 1.0f;
    if (ax > 2.0f * az) return {sx, 0.0f};
    if (az > 2.0f * ax) return {0.0f, sz};
    return {0.7f * sx, 0.7f * sz};
}

class GoldenFight : public UnitScene {
protected:
    void SetUp() override {
        std::vector<UnitWorld::StateSpec> states;
        states.push_back({"Idle", 30, true, {}});
        states.push_back({"Hit", 12, false, {}});
        states.push_back({"Die", 30, true, {}});
        machine = UnitWorld::Machine(std::move(states));

        jab = std::make_shared<InjuryTask>();
        jab->damage = Const<std::int32_t>(45);
        jab->injuryType = Const<InjuryType>(InjuryType::Stand);
        jab->pushForce = Const<engine::Vector3>({0.0f, 0.0f, 3.0f});
        jab->freezeFrame = Const<std::int32_t>(2);
        slam = std::make_shared<InjuryTask>();
        slam->damage = Const<std::int32_t>(90);
        slam->injuryType = Const<InjuryType>(InjuryType::StandBack);
        slam->pushType = InjuryPushType::Radical;
        slam->pushForce = Const<engine::Vector3>({0.0f, 0.0f, 9.0f});
        slam->radicalPushForceCenter = Const<engine::Vector3>({0.0f, 0.0f, 0.0f});
        slam->radicalInnerRadius = Const<float>(0.5f);
        slam->radicalOuterRadius = Const<float>(kSlamReach);
        slam->stunTime = Const<float>(0.4f);
        slam->freezeFrame = Const<std::int32_t>(4);

        for (Actor* actor : units.SpawnTenFighters("PlayerFighter")) {
            auto* fighter = dynamic_cast<BasePlayerActor*>(actor);
            ASSERT_NE(fighter, nullptr);
            fighters.push_back(fighter);
            spawnPoints.push_back(fighter->Physics_Position());
            Arm(*fighter);
        }
        deathTick.assign(fighters.size(), -1);
        lastSlam.assign(fighters.size(), -kSlamCooldownTicks);
    }

    /// The action graph's states, the reactions to the buttons and the event counters.
    void Arm(BasePlayerActor& fighter) {
        fighter.State_Born = fighter.State_Idle = "Idle";
        fighter.State_Hit_Stand = fighter.State_Hit_StandBack = fighter.State_Hit_Juggle = "Hit";
        fighter.State_Die = "Die";
        ActionPlayer::Player* player = UnitWorld::Play(fighter, *machine);
        BasePlayerActor* self = &fighter;
        // What the states' entries would set in an authored graph.
        player->stateMachine()->onTransit.Add([self](ActionPlayer::State*, ActionPlayer::State* next) {
            if (next == nullptr) return;
            const std::string& name = next->stateName();
            self->IsHit = name == "Hit";
            self->IsDeadBody = name == "Die";
            self->CanControl = name == "Idle" && self->hp() > 0;
        });
        player->stateMachine()->onPause.Add([this](bool paused) { freezes += paused ? 1 : 0; });
        auto& events = fighter.dispatcher();
        events.AddEventHandler<Actor_CMD_AttackDown>(
            GameEventHandler::From(this, [this, self] { Jab(*self); }));
        events.AddEventHandler<Actor_CMD_Skill0Down>(
            GameEventHandler::From(this, [this, self] { Slam(*self); }));
        events.AddEventHandler<Actor_ReceiveDamage>(
            GameEventHandlerWithArgs::From(this, [this, self](const GameEventArgs&) {
                ++injuries;
                struck.push_back(self);
            }));
        events.AddEventHandler<Actor_Dead>(
            GameEventHandlerWithArgs::From(this, [this, self](const GameEventArgs&) {
                ++deaths;
                deathTick[static_cast<std::size_t>(self->PlayerId)] = tick;
            }));
        fighter.Born();
    }

    bool CanAct(const BasePlayerActor& fighter) const {
        return fighter.alive && fighter.hp() > 0 && fighter.CanControl && !fighter.freezingFrame();
    }

    /// A jab at every enemy within reach, in player order, facing the attack direction.
    void Jab(BasePlayerActor& fighter) {
        if (!CanAct(fighter)) return;
        fighter.GPBody->SetRotation(fighter.Cmd_AttackAngle(), true);
        for (BasePlayerActor* enemy : fighters)
            if (enemy->team() != fighter.team() && enemy->hp() > 0 &&
                DistanceSquared(fighter, *enemy) <= kJabReach * kJabReach)
                jab->Apply(&fighter, enemy, &fighter);
    }

    /// A radial slam around the fighter, at most once per cooldown.
    void Slam(BasePlayerActor& fighter) {
        const auto index = static_cast<std::size_t>(fighter.PlayerId);
        if (!CanAct(fighter) || tick - lastSlam[index] < kSlamCooldownTicks) return;
        lastSlam[index] = tick;
        for (BasePlayerActor* enemy : fighters)
            if (enemy->team() != fighter.team() && enemy->hp() > 0 &&
                DistanceSquared(fighter, *enemy) <= kSlamReach * kSlamReach)
                slam->Apply(&fighter, enemy, &fighter);
    }

    /// The command as the stream delivers it: through its four-byte wire form to the player's actor.
    static void Deliver(std::int32_t playerId, const InputCommand& command) {
        std::array<std::uint8_t, InputCommand::BYTEARRAY_LENGTH> wire{};
        InputCommand::ConvertToBytes(command, wire, 0);
        InputCommand decoded;
        InputCommand::ConvertFromBytes(wire, decoded, 0);
        Actor* actor = GameManager::GetActor(playerId);
        ASSERT_NE(actor, nullptr) << playerId;
        actor->ApplyCommand(decoded);
    }

    BasePlayerActor* NearestEnemy(const BasePlayerActor& fighter) const {
        BasePlayerActor* nearest = nullptr;
        float best = 0.0f;
        for (BasePlayerActor* enemy : fighters) {
            if (enemy->team() == fighter.team() || enemy->hp() <= 0) continue;
            const float d = DistanceSquared(fighter, *enemy);
            if (nearest == nullptr || d < best) {
                nearest = enemy;
                best = d;
            }
        }
        return nearest;
    }

    /// One frame of commands for every player, then the rebirths of the dead.
    void ScriptFrame(ScriptRandom& random) {
        using Type = InputCommand::CommandType;
        for (BasePlayerActor* fighter : fighters) {
            const std::int32_t id = fighter->PlayerId;
            const auto index = static_cast<std::size_t>(id);
            if (fighter->hp() <= 0) {
                if (deathTick[index] >= 0 && tick - deathTick[index] >= kRebirthTicks) {
                    fighter->GPBody->SetPosition(spawnPoints[index], true);
                    fighter->GPBody->SetLinearVelocity({0.0f, 0.0f, 0.0f});
                    fighter->Born();
                    ++rebirths;
                }
                continue;
            }
            const std::uint32_t roll = random.Next();
            BasePlayerActor* enemy = NearestEnemy(*fighter);
            if (enemy == nullptr) continue;
            const engine::Vector3 d = enemy->Physics_Position() - fighter->Physics_Position();
            const engine::Vector2 towards = StickTowards(d.x, d.z);
            const float distanceSq = d.x * d.x + d.z * d.z;
            if (roll % 8 == 0) {
                const engine::Vector2 side{-towards.y, towards.x};  // a sidestep
                Deliver(id, InputCommand::Move(Type::Drag, side, 0));
            } else if (distanceSq > 1.2f * 1.2f) {
                Deliver(id, InputCommand::Move(Type::Drag, towards, 0));
            } else if (fighter->key(BasePlayerActor::Button::Move).direction.sqrMagnitude() > 0.0f) {
                Deliver(id, InputCommand::Move(Type::Release, {0.0f, 0.0f}, 0));
            }
            if (fighter->key(BasePlayerActor::Button::Attack).pressed) {
                Deliver(id, InputCommand::Attack(Type::Release, towards, 0));
            } else if (distanceSq <= kJabReach * kJabReach && (roll >> 8) % 4 == 0) {
                Deliver(id, InputCommand::Attack(Type::Press, towards, 0));
            }
            if (fighter->key(BasePlayerActor::Button::Skill0).pressed) {
                Deliver(id, InputCommand::Skill(Type::Release, towards, 0));
            } else if (distanceSq <= kSlamReach * kSlamReach && (roll >> 16) % 24 == 0) {
                Deliver(id, InputCommand::Skill(Type::Press, towards, 0));
            }
        }
    }

    /// What the move state of an authored graph does: walk along the stick while in control.
    void Walk() {
        for (BasePlayerActor* fighter : fighters) {
            if (!CanAct(*fighter)) continue;
            const engine::Vector3 stick = fighter->Cmd_MoveDirection();
            fighter->GPBody->SetLinearVelocity(stick * fighter->MoveSpeed());
            if (stick.sqrMagnitude() > 0.0f) fighter->GPBody->SetRotation(fighter->Cmd_MoveAngle(), true);
        }
    }

    ActionPlayer::StateMachineData* machine = nullptr;
    std::shared_ptr<InjuryTask> jab, slam;
    std::vector<BasePlayerActor*> fighters;
    std::vector<engine::Vector3> spawnPoints;
    std::vector<int> deathTick, lastSlam;
    std::vector<BasePlayerActor*> struck;
    int tick = 0;
    int injuries = 0, pushes = 0, freezes = 0, deaths = 0, rebirths = 0;
};

TEST_F(GoldenFight, TenPlayerActorsFightByCommandsAndReproduceTheGoldenHash) {
    ScriptRandom random(20240611u);
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (tick = 0; tick < kFightTicks; ++tick) {
        ScriptFrame(random);
        Walk();
        struck.clear();
        Tick();
        // The injuries of this tick have left their pushes on the victims for the next update.
        for (const BasePlayerActor* victim : struck)
            if (!(victim->m_pushForceSQ == engine::Vector3{0.0f, 0.0f, 0.0f})) ++pushes;
        hash = Fold(hash, units.manager->GetStateHash());
    }
    EXPECT_GT(injuries, 100);
    EXPECT_GT(pushes, 0);
    EXPECT_GT(freezes, 0);
    EXPECT_GT(deaths, 0);
    EXPECT_GT(rebirths, 0);
    EXPECT_EQ(hash, kGoldenFightHash)
        << std::hex << "0x" << hash << " injuries " << std::dec << injuries << " pushes " << pushes
        << " freezes " << freezes << " deaths " << deaths;
}

}  // namespace
