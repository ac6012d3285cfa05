// The real-time clock of the network streams, kept in one file so that the lockstep boundary check
// lists it: the match clock against which a race battle's target frame is computed, and the pauses of
// the pick thread. Neither reaches the simulated state: a logic frame runs only with the commands the
// server relayed for it, whenever the clock lets it run.
#pragma once

#include <cstdint>
#include <functional>

/// A stopwatch on the monotonic clock, or on a time source that tests set.
class MatchStopwatch {
public:
    using TimeSource = std::function<double()>;

    void Start();
    void Reset();
    bool running() const { return m_running; }
    /// Seconds since Start; 0 before.
    double ElapsedSeconds() const;

    /// Replaces the clock of every stopwatch (seconds); an empty source restores the real clock.
    static void SetTimeSource(TimeSource source);
    static double Now();

private:
    bool m_running = false;
    double m_start = 0.0;
};

/// Sleeps the calling thread (the pick thread between polls).
void SleepMilliseconds(std::int32_t milliseconds);
