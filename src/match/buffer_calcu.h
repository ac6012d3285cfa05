// A moving average of the race link's ping time over the last 30 samples, sampled every tenth
// frame, for sizing an input buffer. The result is never below the latest sample.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

class BufferCalcu {
public:
    static constexpr std::int32_t pool = 30;

    /// The race link's ping time in ms as the hub reports it; -1 while the UDP link is not up.
    static float GetPing();
    /// On frames that are multiples of 10 samples (AvePing), otherwise the last result.
    static float BufferTime(std::int32_t Frame);
    /// Takes one sample of GetPing and returns the new average.
    static float AvePing(std::int32_t Frame);

    static float returnPing() { return s_returnPing; }
    /// The first sample, in seconds.
    static float startingCorrect() { return s_startingCorrect; }
    static std::int32_t number() { return s_number; }
    static std::int32_t total() { return s_total; }

    /// Where samples come from (the hub's ping time unless replaced).
    static void SetPingSource(std::function<float()> source);
    /// Forgets every sample (tests).
    static void Reset();

private:
    static inline std::array<std::int32_t, pool> s_pings{};
    static inline std::int32_t s_total = 0;
    static inline std::int32_t s_number = 0;
    static inline std::int32_t s_flag = 0;
    static inline float s_returnPing = 0.0f;
    static inline float s_startingCorrect = 0.0f;
};
