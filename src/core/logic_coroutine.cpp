#include "core/logic_coroutine.h"

#include "core/int_arith.h"
#include "core/logic_behaviour.h"
#include "core/logic_time.h"

bool LogicRoutine::Advance() {
    if (!m_handle || m_handle.done()) return false;
    m_handle.resume();
    if (m_handle.done()) {
        // The routine's locals are gone: a waitable it yielded must not be read again.
        m_handle.promise().current = nullptr;
        m_handle.promise().awaited.reset();
    }
    if (m_handle.promise().error) {
        auto error = std::exchange(m_handle.promise().error, nullptr);
        std::rethrow_exception(error);
    }
    return !m_handle.done();
}

LogicCoroutine::LogicCoroutine(LogicRoutine routine, LogicBehaviour* owner, std::string name)
    : method(std::move(routine)), behaviour(owner), m_name(std::move(name)) {
    if (m_name.empty()) m_name = "LogicCoroutine";
}

LogicBehaviour* LogicCoroutine::owner() const {
    return behaviour.get();
}

bool LogicCoroutine::MoveNext() {
    const LogicYield* wait = method.current();
    if (wait != nullptr && !wait->finished()) return true;
    // Set from the routine's own result: a Stop made during the routine's own step is replaced.
    // A routine that throws has ended: it reads finished at once and the pass drops it.
    try {
        m_finished = !method.Advance();
    } catch (...) {
        m_finished = true;
        throw;
    }
    return !finished();
}

void WaitForLogicFrame::Set(int32_t frames) {
    end = intarith::Add(LogicTime::logicFrame(), frames);
}
bool WaitForLogicFrame::finished() const {
    return LogicTime::logicFrame() >= end;
}

void WaitForLogicTime::Set(float seconds) {
    end = LogicTime::logicTime() + seconds;
}
bool WaitForLogicTime::finished() const {
    return LogicTime::logicTime() >= end;
}
