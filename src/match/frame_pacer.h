// How the local and replay streams decide whether the next logic frame may run in this rendered
// frame: either by carrying a remainder of engine frame time (each tick costs one logic step), or,
// for headless runs, by a fixed number of ticks per rendered frame that never reads engine time.
#pragma once

#include <cstdint>

#include "core/logic_manager.h"
#include "core/logic_time.h"

namespace MTLS {

template <class Real>
class FramePacer {
public:
    /// Once per rendered frame, before the first Consume. `frameTime` is the engine's scaled frame
    /// time; with `unpacedTicks` > 0 it is ignored and that many ticks may run instead.
    void Enter(float frameTime, std::int32_t unpacedTicks) {
        m_loopStop = false;
        m_unpaced = unpacedTicks > 0;
        if (m_unpaced) {
            m_unpacedBudget = unpacedTicks;
        } else {
            m_timeRemainder += static_cast<Real>(frameTime);
        }
    }

    /// Whether one more tick may run now. When none may, the render interpolation is told how far
    /// the logic runs ahead of the rendered frame (the remainder, in (-step, 0]; 0 when unpaced).
    bool Consume() {
        if (m_unpaced) {
            if (m_loopStop) return false;
            if (m_unpacedBudget <= 0) {
                Compensate(0.0f);
                m_loopStop = true;
                return false;
            }
            --m_unpacedBudget;
            return true;
        }
        if (m_timeRemainder <= 0) {
            Compensate(static_cast<float>(m_timeRemainder));
            m_loopStop = true;
            return false;
        }
        if (m_loopStop) return false;
        // 0 before the first tick, so the first logic frame costs no time.
        m_timeRemainder -= static_cast<Real>(LogicTime::logicDeltaTime());
        return true;
    }

    Real timeRemainder() const { return m_timeRemainder; }
    bool loopStop() const { return m_loopStop; }

private:
    static void Compensate(float remainder) {
        if (LogicManager* manager = LogicManager::instance()) manager->SetCompensiteUpdateTime(remainder);
    }

    Real m_timeRemainder = 0;
    bool m_loopStop = false;
    bool m_unpaced = false;
    std::int32_t m_unpacedBudget = 0;
};

}  // namespace MTLS
