// Decode and dispatch of one race frame packet (a race pack carrying one frame record of four input
// commands) through the hub's receive path, with the allocations each packet costs. The "fresh" form
// makes a new message object per packet, as a dispatch without the slots' message pools would; the
// pooled forms are the catalogue's own dispatch. Time per iteration is time per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/log.h"
#include "net/client_net.h"
#include "net/protocol/protocol_binding.h"
#include "net/protocol/protocol_codecs.h"

namespace {

std::atomic<std::size_t> g_allocations{0};

}  // namespace

// Counting replacement of the global allocator. GCC flags free() of a pointer from the replaced
// operator new as mismatched; both sides of the pair are ours and use malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace client::Net;

std::vector<std::uint8_t> RaceFramePacket() {
    NetStream s;
    s.Write(SeRC_RacePack::kCmd);
    s.Write(std::uint32_t{0});
    // One frame record: an 8-byte record header and four 4-byte input commands.
    const std::uint8_t record[24] = {1, 0, 16, 0, 42, 0,  0,  0,  1,  2,  3,  4,
                                     5, 6, 7,  8, 9,  10, 11, 12, 13, 14, 15, 16};
    s.Write(std::int32_t{sizeof(record)});
    s.Write(std::span<const std::uint8_t>(record));
    return std::vector<std::uint8_t>(s.array(), s.array() + s.WritePos());
}

struct Fixture {
    ClientNet hub;
    ProtocolBinding binding{hub};
    std::int64_t frames = 0;
    Fixture() {
        engine::Debug::SetStderrSink(false);
        binding.slots.onProcessRC_RacePack.Set(
            [this](const std::shared_ptr<SeRC_RacePack>& m, int, PacketSender) { frames += m->iSize; });
    }
};

/// Runs `frame` once per iteration and reports the allocations per frame, counted after a warm-up.
template <typename Frame>
void MeasureFrames(benchmark::State& state, const Fixture& f, Frame&& frame) {
    for (int i = 0; i < 16; ++i) frame();
    const std::size_t before = g_allocations.load();
    for (auto _ : state) frame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
    if (f.frames == 0) state.SkipWithError("no frame was delivered");
}

// Before the pools: the hub's receive path, a new message object per packet and its byte block.
void BM_RaceFrameFreshMessage(benchmark::State& state) {
    Fixture f;
    auto& slot = f.binding.slots.onProcessRC_RacePack;
    f.hub.SetDispatcher(NetServer::Race,
                        [&slot](std::uint32_t, NetStream& body, std::int32_t size, std::uintptr_t sender) {
                            auto message = std::make_shared<SeRC_RacePack>();
                            if (RCStream::DecodeSeRC_RacePack(body, size, *message) < 0)
                                return DispatchOutcome::kDropped;
                            slot.Invoke(message, size, sender);
                            return DispatchOutcome::kDelivered;
                        });
    const auto packet = RaceFramePacket();
    const auto n = static_cast<std::int32_t>(packet.size());
    MeasureFrames(state, f, [&] { benchmark::DoNotOptimize(f.hub.ProcessRCData(packet.data(), n, 0)); });
}
BENCHMARK(BM_RaceFrameFreshMessage);

// The catalogue's dispatch: the message object and its byte block come back from the slot's pool.
void BM_RaceFrameDecodeAndDispatch(benchmark::State& state) {
    Fixture f;
    const auto packet = RaceFramePacket();
    const auto n = static_cast<std::int32_t>(packet.size());
    MeasureFrames(state, f, [&] { benchmark::DoNotOptimize(f.hub.ProcessRCData(packet.data(), n, 0)); });
}
BENCHMARK(BM_RaceFrameDecodeAndDispatch);

// A handler that keeps every tenth message for a while (as a frame list would) still allocates only
// for the objects it holds.
void BM_RaceFrameDispatchWithKeptMessages(benchmark::State& state) {
    Fixture f;
    std::vector<std::shared_ptr<SeRC_RacePack>> kept;
    kept.reserve(4);
    std::int64_t count = 0;
    f.binding.slots.onProcessRC_RacePack.Set([&](const std::shared_ptr<SeRC_RacePack>& m, int, PacketSender) {
        f.frames += m->iSize;
        if (++count % 10 == 0) kept.push_back(m);
        if (kept.size() == 4) kept.clear();
    });
    const auto packet = RaceFramePacket();
    const auto n = static_cast<std::int32_t>(packet.size());
    MeasureFrames(state, f, [&] { benchmark::DoNotOptimize(f.hub.ProcessRCData(packet.data(), n, 0)); });
}
BENCHMARK(BM_RaceFrameDispatchWithKeptMessages);

// The whole receive path of a UDP race datagram: the library callback's entry into the hub.
void BM_RaceFrameUdpReceive(benchmark::State& state) {
    Fixture f;
    f.hub._rsCfg = {"127.0.0.1", 7000};
    f.hub.OnNetUdpConnected(1, "127.0.0.1", 7000);
    const auto packet = RaceFramePacket();
    const auto n = static_cast<std::int32_t>(packet.size());
    MeasureFrames(state, f, [&] { f.hub.OnNetUdpRecv(1, packet.data(), n); });
}
BENCHMARK(BM_RaceFrameUdpReceive);

// The wire-buffer part alone: the frame body decoded from a stream, no hub and no slot.
void BM_RaceFrameBodyDecode(benchmark::State& state) {
    auto packet = RaceFramePacket();
    SeRC_RacePack message;
    const std::size_t before = g_allocations.load();
    for (auto _ : state) {
        NetStream s;
        s.attach(packet, 8, static_cast<std::int32_t>(packet.size()),
                 static_cast<std::int32_t>(packet.size()));
        message.iSize = s.unmarshal_int();
        message.acData.clear();
        s.Read(message.acData, message.iSize);
        benchmark::DoNotOptimize(message.acData.data());
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaceFrameBodyDecode);

}  // namespace

BENCHMARK_MAIN();
