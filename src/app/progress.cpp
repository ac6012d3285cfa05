/*
 * Counts stop signals for a run loop to poll and prints throttled status lines. The handler and
 * Interrupted share one atomic counter, which is not reset here, so an interrupt stays visible
 * once it has arrived.
 */
#include "app/progress.h"

#include <atomic>
#include <csignal>
#include <cstdio>

namespace app {
namespace {

std::atomic<int> g_interrupts{0};

extern "C" void OnInterrupt(int signal) {
    // fetch_add returns the count before this signal: 0 the first time, so the handler just
    // returns. SIGINT and SIGTERM share the count, so one of each also ends the process.
    if (g_interrupts.fetch_add(1) >= 1) {
        // The run did not stop at the first request: leave now, as the user asked twice.
        std::signal(signal, SIG_DFL);
        // The default action must be restored before this, or the raised signal would come back to
        // this handler.
        std::raise(signal);
    }
}

}  // namespace

void CatchInterrupts() {
    static const bool installed = [] {
        std::signal(SIGINT, OnInterrupt);
        std::signal(SIGTERM, OnInterrupt);
        return true;
    }();
    (void)installed;
}

bool Interrupted() {
    return g_interrupts.load() != 0;
}

Progress::Progress(std::string label, std::int64_t total)
    : m_label(std::move(label)), m_total(total), m_last(std::chrono::steady_clock::now()) {}

void Progress::Update(std::int64_t done, const std::string& detail) {
    const auto now = std::chrono::steady_clock::now();
    // m_last starts at construction, so a run shorter than a second prints nothing.
    if (now - m_last < std::chrono::seconds(1)) return;
    m_last = now;
    // Also keeps the percentage from dividing by zero; 150 of 300 prints 50%.
    if (m_total > 0)
        std::fprintf(stderr, "fray: %s %lld of %lld (%.0f%%)%s%s\n", m_label.c_str(),
                     static_cast<long long>(done), static_cast<long long>(m_total),
                     100.0 * static_cast<double>(done) / static_cast<double>(m_total),
                     detail.empty() ? "" : ", ", detail.c_str());
    else
        std::fprintf(stderr, "fray: %s %lld%s%s\n", m_label.c_str(), static_cast<long long>(done),
                     detail.empty() ? "" : ", ", detail.c_str());
}

}  // namespace app
