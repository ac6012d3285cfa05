// Runs a callback every `intervalFrame` thirtieths of a logic second, as a logic coroutine of the
// behaviour that owns it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/logic_coroutine.h"
#include "engine/authored.h"

class LogicBehaviour;

class IntervalUpdater : public engine::Authored {
public:
    /// The rate in which intervalFrame is counted.
    static constexpr int32_t FRAME_RATE = 30;

    /// Spacing between two calls in thirtieths of a logic second.
    int32_t intervalFrame = 6;

    /// Logic seconds between two calls: logicDeltaTime * (intervalFrame * logicTickRate) / 30.
    float deltaTime() const;

    /// Starts the interval routine owned by `logicBehaviour`. `onUpdate` receives deltaTime and
    /// returns false to stop (the routine ends one step later). The first call happens at once.
    /// Throws ArgumentException "interval frame <= 0" when intervalFrame is not positive.
    std::shared_ptr<LogicCoroutine> Start(LogicBehaviour* logicBehaviour,
                                          std::function<bool(float)> onUpdate);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    LogicRoutine Run(std::function<bool(float)> onUpdate);
};
