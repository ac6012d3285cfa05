// The replay stream: plays recorded frame and command lists back, paced by engine time at the
// replay speed, and finishes once after the last recorded frame. Commands from controls and bots
// are ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "core/event.h"
#include "core/logic_time.h"
#include "match/engine_clock.h"
#include "match/frame_pacer.h"
#include "match/frame_stream.h"
#include "match/input_command.h"
#include "match/match_driver.h"

namespace MTLS {

template <class T>
class ReplayFrameStream : public FrameStream<T> {
public:
    using Command = typename FrameStream<T>::Command;
    using CommandFrame = typename FrameStream<T>::CommandFrame;

    /// Factor on the play speed of a replay.
    static inline float replaySpeedScale = 1.0f;
    /// The lists to play; copied by the stream when it becomes active.
    static inline std::vector<CommandFrame> repFrameList;
    static inline std::vector<Command> repCommandList;
    /// Raised once, at the first frame after the last recorded one.
    static inline Event<> onReplayFinished;

    bool replayFinished() const { return m_replayFinished; }
    double timeRemainder() const { return m_pacer.timeRemainder(); }

    void Awake() override {
        FrameStream<T>::Awake();
        {
            std::lock_guard lock(this->m_buffCmdLock);
            this->commandList = repCommandList;
            std::lock_guard frames(this->m_frameListLock);
            this->frameList = repFrameList;
        }
    }
    /// First run: loads the match.
    void Start() override { MTLS::GameManager::LoadGame(); }

protected:
    void OnGameLoadedInternal() override {
        MTLS::GameManager::StartGame();
        MTLS::GameManager::set_playSpeed(replaySpeedScale);
    }
    void AddCommandInternal(std::int32_t, const T&) override {}
    bool LoopControlEnterInternal(std::int32_t) override {
        m_pacer.Enter(EngineClock::scaledFrameTime(), MTLS::GameManager::unpacedTicksPerFrame);
        return true;
    }
    bool ExecuteFrameInternal(std::int32_t frame) override {
        if (!m_pacer.Consume()) return false;
        if (frame < 0) return true;
        if (frame >= this->frameCount()) {
            if (m_replayFinished) return false;
            m_replayFinished = true;
            onReplayFinished.Raise();  // a listener may end the replay: nothing is touched after
            return false;
        }
        CommandFrame entry;
        if (!this->ReadFrame(LogicTime::logicFrame(), entry)) return false;
        if (entry.count > 0) {
            std::vector<Command> commands;
            if (this->ReadCommands(entry, frame, commands) && !this->Deliver(commands)) return false;
        }
        this->ReportFrame(frame);
        return true;
    }

private:
    FramePacer<double> m_pacer;
    bool m_replayFinished = false;
};

}  // namespace MTLS

/// The replay stream of battles; it also switches the touch controls off.
class ReplayFrameStream : public MTLS::ReplayFrameStream<InputCommand> {
public:
    void Awake() override;
};
