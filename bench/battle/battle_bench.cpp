// The main job under the stopwatch: `fray battle` on Level02 with ten bots, headless and unpaced,
// on one core, for 10 minutes of game time: a battle that ends earlier with a winner is followed by
// the next seed's battle until the game time adds up. Prints the speed as a multiple of real time
// (game seconds per second of CPU time and of wall time), the tick's profile by section and the
// peak resident memory. The players' load (the engine frames before the first
// logic tick, where the heroes are built) is a one-off like the level's load: it is timed on its own
// and left out of the speed.
//
// The machine the bench runs on may be shared: one pass's speed can swing by a third from the
// next's. The battles are played several times (--passes, 5 by default) and the speed printed is
// the median pass's, with the best and the worst beside it; every pass must give the same hash.
//
// The profile comes from a further pass over the same battles, so that the sampler's own cost stays
// out of the speed. It is sampled: a CPU-time timer (ITIMER_PROF, every 2 ms) interrupts the run and the
// handler keeps the raw return addresses of the stack; after the run each sample is named by the
// innermost frame whose symbol belongs to a section (physics, state machines, tasks, visibility,
// bots, hashing, units, modes, the rest of the logic tick, the engine's frame loop), else "other".
// Nothing is added to the simulation code.
//
// Usage: fray_battle_bench [--minutes M] [--seed N] [--passes P]
#include <cxxabi.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/battle/battle_runner.h"
#include "core/logic_time.h"

namespace {

constexpr int kDepth = 48;
constexpr std::size_t kMaxSamples = 200000;

struct Sample {
    int depth = 0;
    std::array<void*, kDepth> frames{};
};

std::vector<Sample>* g_samples = nullptr;
std::atomic<std::size_t> g_count{0};

extern "C" void OnProfileTick(int) {
    const std::size_t slot = g_count.fetch_add(1);
    if (g_samples == nullptr || slot >= g_samples->size()) return;
    Sample& s = (*g_samples)[slot];
    s.depth = backtrace(s.frames.data(), kDepth);
}

std::string Demangled(const char* symbol) {
    // "binary(mangled+0x12) [0x...]"
    const char* open = std::strchr(symbol, '(');
    const char* plus = open != nullptr ? std::strchr(open, '+') : nullptr;
    if (open == nullptr || plus == nullptr || plus == open + 1) return symbol;
    const std::string mangled(open + 1, plus);
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : mangled;
}

/// The section of one frame's symbol, or nullptr.
const char* SectionOf(const std::string& name) {
    struct Rule {
        const char* needle;
        const char* section;
    };
    static const Rule kRules[] = {
        {"StateVisitor", "hashing"},
        {"GetStateHash", "hashing"},
        {"RecordFrameReport", "hashing"},
        {"GetReportData", "hashing"},
        {"bots::", "bots"},
        {"NavMesh", "bots"},
        {"Visibility", "visibility"},
        {"Sight", "visibility"},
        {"GPWorld", "physics"},
        {"b2", "physics"},
        {"GPBody", "physics"},
        {"GPCollider", "physics"},
        {"Task", "tasks"},
        {"ActionPlayer::", "state machines"},
        {"Actor::", "units"},
        {"LogicUnit::", "units"},
        {"ControlPoint", "modes"},
        {"GameMode", "modes"},
        {"LogicTick", "logic tick, rest"},
        {"LogicManager", "logic tick, rest"},
        {"engine::Lifecycle", "engine frame loop"},
        {"engine::PlayerLoop", "engine frame loop"},
    };
    for (const Rule& rule : kRules)
        if (name.find(rule.needle) != std::string::npos) return rule.section;
    return nullptr;
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Totals {
    double cpu = 0.0;
    double wall = 0.0;
    double game = 0.0;
    double loadCpu = 0.0;
    std::int64_t frames = 0;
    std::vector<std::uint64_t> hashes;  // each battle's final state hash, in order
};

/// Plays battles from the options' seed on until their game time adds up to the options' cap.
Totals PlayBattles(battle::BattleOptions options, bool sampled) {
    Totals totals;
    const double target = options.maxMinutes * 60.0;
    while (totals.game < target - 0.5) {
        battle::BattleOptions one = options;
        one.maxMinutes = (target - totals.game) / 60.0;
        battle::BattleRunner runner(one);
        runner.Load();
        const double load0 = CpuSeconds();
        bool running = true;
        while (running && LogicTime::logicFrame() == 0) running = runner.Step();
        totals.loadCpu += CpuSeconds() - load0;
        if (sampled) {
            itimerval every{{0, 2000}, {0, 2000}};
            setitimer(ITIMER_PROF, &every, nullptr);
        }
        const double cpu0 = CpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        while (running && runner.Step()) {
        }
        totals.cpu += CpuSeconds() - cpu0;
        totals.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        if (sampled) {
            itimerval off{};
            setitimer(ITIMER_PROF, &off, nullptr);
        }
        const battle::BattleResult result = runner.Finish();
        totals.game += result.final.gameSeconds;
        totals.frames += result.frames;
        totals.hashes.push_back(result.stateHash);
        std::printf(
            "%s battle %s, seed %d, %d players: %.1f s of game time, %d frames, winner %s, hash %016llX\n",
            sampled ? "profiled" : "timed", result.level.c_str(), result.seed,
            static_cast<int>(result.players.size()), result.final.gameSeconds, result.frames,
            battle::TeamName(result.winner), static_cast<unsigned long long>(result.stateHash));
        ++options.seed;
    }
    return totals;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("FRAY_ASSETS_DIR", FRAY_ASSETS_DIR, 0);
    setenv("FRAY_LOG_QUIET", "1", 0);
    battle::BattleOptions options;
    options.maxMinutes = 10.0;
    int passes = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--minutes") == 0) options.maxMinutes = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--seed") == 0) options.seed = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--passes") == 0) passes = std::atoi(argv[i + 1]);
    }
    if (options.maxMinutes <= 0.0 || passes < 1) {
        std::fprintf(stderr, "fray_battle_bench: --minutes must be above 0 and --passes at least 1\n");
        return 2;
    }

    // The first backtrace loads the unwinder, which allocates: done here, not inside the handler,
    // which may interrupt an allocation.
    {
        void* warm[1];
        backtrace(warm, 1);
    }
    std::signal(SIGPROF, OnProfileTick);
    std::vector<Sample> samples(kMaxSamples);
    g_samples = &samples;
    // The speed comes from passes without the sampler, whose unwinding costs a few per cent; the
    // same battles are then played again under the sampler for the profile.
    std::vector<Totals> runs;
    rusage usage{};  // the peak of one battle: read after the first pass, before another can add to it
    for (int pass = 0; pass < passes; ++pass) {
        runs.push_back(PlayBattles(options, false));
        if (pass == 0) getrusage(RUSAGE_SELF, &usage);
        if (runs.back().hashes != runs.front().hashes) {
            std::fprintf(stderr, "fray_battle_bench: pass %d played other battles than pass 1\n", pass + 1);
            return 1;
        }
    }
    const Totals profiled = PlayBattles(options, true);
    std::vector<Totals> bySpeed = runs;  // same game time in each: the least CPU is the fastest
    std::sort(bySpeed.begin(), bySpeed.end(), [](const Totals& a, const Totals& b) { return a.cpu < b.cpu; });
    const Totals& timed = bySpeed[bySpeed.size() / 2];
    const double game = timed.game;
    const double cpu = timed.cpu;
    const double wall = timed.wall;
    const double loadCpu = timed.loadCpu;
    const std::int64_t frames = timed.frames;

    const std::size_t taken = std::min(g_count.load(), samples.size());
    std::map<std::string, std::size_t> sections;
    std::map<void*, const char*> known;
    for (std::size_t i = 0; i < taken; ++i) {
        const Sample& s = samples[i];
        const char* section = nullptr;
        // Frame 0 and 1 are the handler and the signal trampoline.
        for (int f = 2; f < s.depth && section == nullptr; ++f) {
            void* pc = s.frames[static_cast<std::size_t>(f)];
            auto it = known.find(pc);
            if (it == known.end()) {
                char** symbol = backtrace_symbols(&pc, 1);
                const char* named = symbol != nullptr ? SectionOf(Demangled(symbol[0])) : nullptr;
                std::free(symbol);
                it = known.emplace(pc, named).first;
            }
            section = it->second;
        }
        ++sections[section != nullptr ? section : "other"];
    }

    std::printf("%.1f s of game time in all, %lld frames\n", game, static_cast<long long>(frames));
    std::printf(
        "speed: %.0fx real time on CPU time (%.2f s), %.0fx on wall time (%.2f s), the median of %d passes\n",
        game / cpu, cpu, game / wall, wall, passes);
    std::printf("passes: best %.0fx, worst %.0fx; in order:", game / bySpeed.front().cpu,
                game / bySpeed.back().cpu);
    for (const Totals& run : runs) std::printf(" %.0fx", game / run.cpu);
    std::printf("\n");
    std::printf("players' load before the first tick (not in the speed): %.1f ms CPU\n", 1e3 * loadCpu);
    std::printf("per frame: %.1f us CPU\n", 1e6 * cpu / static_cast<double>(frames > 0 ? frames : 1));
    std::printf("profile (%zu samples of 2 ms CPU, a pass at %.0fx with the sampler):\n", taken,
                profiled.game / (profiled.cpu > 0.0 ? profiled.cpu : 1.0));
    for (const auto& [name, count] : sections)
        std::printf("  %-18s %5.1f %%\n", name.c_str(),
                    100.0 * static_cast<double>(count) / static_cast<double>(taken));
    std::printf("peak RSS: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
