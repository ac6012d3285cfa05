#include "core/interval_updater.h"

#include "core/int_arith.h"

#include "core/logic_manager.h"
#include "core/logic_time.h"
#include "engine/exception.h"
#include "engine/field_visitor.h"

float IntervalUpdater::deltaTime() const {
    const int32_t frames = intarith::Mul(intervalFrame, LogicTime::logicTickRate);
    return LogicTime::logicDeltaTime() * static_cast<float>(frames) / static_cast<float>(FRAME_RATE);
}

std::shared_ptr<LogicCoroutine> IntervalUpdater::Start(LogicBehaviour* logicBehaviour,
                                                       std::function<bool(float)> onUpdate) {
    return LogicManager::StartLogicCoroutine(Run(std::move(onUpdate)), logicBehaviour);
}

LogicRoutine IntervalUpdater::Run(std::function<bool(float)> onUpdate) {
    // Both fixed for the life of the routine; `this` is not read after the first step.
    const int32_t interval = intervalFrame;
    const float delta = deltaTime();
    if (interval <= 0) throw engine::ArgumentException("interval frame <= 0");
    // 32-bit products wrap; a tick rate of 0 leaves no period, the remainder by 0 is taken as 0,
    // so every step calls.
    const int32_t period = intarith::Mul(interval, LogicTime::logicTickRate);
    auto phase = [period] {
        return intarith::Mod(intarith::Mul(LogicTime::logicFrame(), FRAME_RATE), period);
    };
    const int32_t start = phase();
    bool keepGoing = true;
    for (;;) {
        if (!keepGoing) co_return;
        if (phase() == start) keepGoing = onUpdate(delta);
        co_yield nullptr;
    }
}

void IntervalUpdater::VisitFields(engine::FieldVisitor& v) {
    v.Field("intervalFrame", intervalFrame);
}
