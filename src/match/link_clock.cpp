/*
 * Measures elapsed match time in seconds and pauses threads; each stopwatch keeps its own start
 * point, while the time source and its mutex are shared by all.
 */
#include "match/link_clock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

std::mutex& SourceLock() {
    static std::mutex lock;
    return lock;
}

MatchStopwatch::TimeSource& Source() {
    static MatchStopwatch::TimeSource source;
    return source;
}

}  // namespace

void MatchStopwatch::Start() {
    m_start = Now();
    m_running = true;
}

void MatchStopwatch::Reset() {
    m_running = false;
    m_start = 0.0;
}

double MatchStopwatch::ElapsedSeconds() const {
    return m_running ? Now() - m_start : 0.0;
}

void MatchStopwatch::SetTimeSource(TimeSource source) {
    std::lock_guard lock(SourceLock());
    Source() = std::move(source);
}

double MatchStopwatch::Now() {
    {
        std::lock_guard lock(SourceLock());
        // The source is called with the lock held, so it must not call Now or SetTimeSource
        // itself: std::mutex is not recursive.
        if (Source()) return Source()();
    }
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SleepMilliseconds(std::int32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0));
}
