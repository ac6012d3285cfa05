/*
 * Smooths ping samples with a ring of the last `pool` values and a running total, so each new
 * sample costs the same however many are held. The state is static and unlocked, so calls must not
 * overlap between threads.
 */
#include "match/buffer_calcu.h"

#include "core/int_arith.h"
#include "net/client_net.h"

namespace {

// Built on first use, so a source can be set even during static initialisation.
std::function<float()>& PingSource() {
    static std::function<float()> source;
    return source;
}

}  // namespace

float BufferCalcu::GetPing() {
    if (PingSource()) return PingSource()();
    return client::Net::GNet::Net().PingTime();
}

float BufferCalcu::BufferTime(std::int32_t Frame) {
    if (Frame % 10 == 0) return AvePing(Frame);
    return s_returnPing;
}

float BufferCalcu::AvePing(std::int32_t) {
    const std::int32_t p = intarith::FloatToInt(GetPing());
    if (s_number < pool) {
        if (s_number == 0) s_startingCorrect = static_cast<float>(p) / 1000.0f;
        s_pings[static_cast<std::size_t>(s_number)] = p;
        ++s_number;
        s_total = intarith::Add(s_total, p);
        s_returnPing = static_cast<float>(intarith::Div(s_total, s_number));
    } else {
        // The oldest sample must leave the total before its slot is overwritten. With a total of
        // 3000, a new 130 and an old 100, the total is 3030 and the average 101, which the last
        // step raises to 130.
        s_total = intarith::Sub(intarith::Add(s_total, p), s_pings[static_cast<std::size_t>(s_flag)]);
        s_returnPing = static_cast<float>(intarith::Div(s_total, pool));
        s_pings[static_cast<std::size_t>(s_flag)] = p;
        s_flag = (s_flag + 1) % pool;
    }
    if (static_cast<float>(p) > s_returnPing) s_returnPing = static_cast<float>(p);
    return s_returnPing;
}

void BufferCalcu::SetPingSource(std::function<float()> source) {
    PingSource() = std::move(source);
}

void BufferCalcu::Reset() {
    s_pings.fill(0);
    s_total = s_number = s_flag = 0;
    s_returnPing = s_startingCorrect = 0.0f;
}
