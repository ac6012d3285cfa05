// A unit's subscription to its state machine's stop notification, removed again only while the
// player still holds that machine (the machine belongs to the player and may have been replaced).
#pragma once

#include <functional>

#include "actionplayer/player.h"
#include "actionplayer/state_machine.h"

class MachineStopHook {
public:
    MachineStopHook() = default;
    MachineStopHook(const MachineStopHook&) = delete;
    MachineStopHook& operator=(const MachineStopHook&) = delete;
    ~MachineStopHook() = default;

    /// Assembles the player's machine when it has none yet and subscribes `onStop` to it.
    void Subscribe(::ActionPlayer::Player* player, std::function<void()> onStop) {
        Unsubscribe(player);
        if (player == nullptr) return;
        if (player->stateMachine() == nullptr) player->Assemble();
        ::ActionPlayer::StateMachine* machine = player->stateMachine();
        if (machine == nullptr) return;
        m_machine = machine;
        m_id =
            machine->onStateMachineStop.Add([stop = std::move(onStop)](::ActionPlayer::State*) { stop(); });
    }

    void Unsubscribe(::ActionPlayer::Player* player) {
        if (m_machine != nullptr && player != nullptr && player->stateMachine() == m_machine)
            m_machine->onStateMachineStop.Remove(m_id);
        m_machine = nullptr;
    }

private:
    ::ActionPlayer::StateMachine* m_machine = nullptr;
    ::ActionPlayer::CallbackList<::ActionPlayer::State*>::Id m_id = 0;
};
