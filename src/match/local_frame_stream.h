// The local stream: paced by engine time, it assigns every command added since the last executed
// frame to the next frame it executes, delivers them, and records the frames and commands it ran
// (the lists a replay is saved from). A scene with a local stream loads and starts by itself.
#pragma once

#include <cstdint>
#include <utility>

#include "match/engine_clock.h"
#include "match/frame_pacer.h"
#include "match/frame_stream.h"
#include "match/input_command.h"
#include "match/match_driver.h"

namespace MTLS {

template <class T>
class LocalFrameStream : public FrameStream<T> {
public:
    /// Seconds of engine time not yet covered by ticks.
    float timeRemainder() const { return m_pacer.timeRemainder(); }

    /// First run: loads the match.
    void Start() override { MTLS::GameManager::LoadGame(); }

protected:
    void OnGameLoadedInternal() override { MTLS::GameManager::StartGame(); }
    void AddCommandInternal(std::int32_t playerId, const T& command) override {
        this->Buffer(playerId, command);
    }
    bool LoopControlEnterInternal(std::int32_t) override {
        m_pacer.Enter(EngineClock::scaledFrameTime(), MTLS::GameManager::unpacedTicksPerFrame);
        return true;
    }
    bool ExecuteFrameInternal(std::int32_t frame) override {
        if (!m_pacer.Consume()) return false;
        auto batch = this->TakeBufferedAsFrame(frame);
        if (!this->Deliver(batch)) return false;  // the stream is gone: nothing more is touched
        this->Recycle(std::move(batch));
        this->ReportFrame(frame);
        return true;
    }

private:
    FramePacer<float> m_pacer;
};

}  // namespace MTLS

/// The local stream of battles.
class LocalFrameStream : public MTLS::LocalFrameStream<InputCommand> {};
