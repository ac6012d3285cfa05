/*
 * Turns the commands of several clients into one stream of frame records that each of them
 * receives in the same order. Poll pumps one UDP host per seat, and OnPacket validates
 * connections, notes who has loaded, queues commands and collects state reports. When all seats
 * have loaded, StartRace opens the stream, and from then on TickFrames drains the queue into the
 * frames that are due. Relay stores each record in m_history before sending it, which lets
 * Validate replay what a returning client missed. Listen has to come before Start, and Poll holds
 * the mutex while all this state changes.
 */
#include "race_server.h"

#include <algorithm>
#include <chrono>

#include "wire.h"

namespace fray::devpeer {
namespace {

// Client to race server.
constexpr std::uint32_t kRaceValidate = 0x000E0012;
constexpr std::uint32_t kRaceLoadEnd = 0x000E0039;
constexpr std::uint32_t kRaceCmd = 0x000E0031;
constexpr std::uint32_t kReportSyn = 0x000E0046;
constexpr std::uint32_t kPing = 0x000E000C;
// Race server to client.
constexpr std::uint32_t kValidateRet = 0x0E000039;
constexpr std::uint32_t kRacePack = 0x0E000001;
constexpr std::uint32_t kReconPack = 0x0E000036;
constexpr std::uint32_t kReconResult = 0x0E000059;
constexpr std::uint32_t kRobotOwner = 0x0E000011;
constexpr std::uint32_t kReportDeSyn = 0x0E000014;
constexpr std::uint32_t kPingRet = 0x0E00001B;

constexpr std::uint8_t kFrame = 0, kStart = 4, kEnd = 5, kSync = 11;
constexpr std::int32_t kReconChunk = 4096;
constexpr std::size_t kReportBytes = 5120;
// The entry count travels in the record's one-byte param, so a frame can't carry more.
constexpr std::size_t kMaxEntries = 255;
/// Frames whose reports are kept while a client has not reported them.
constexpr std::uint32_t kReportWindow = 3000;

// Builds an 8-byte header, frame (4), data size (2), param (1) and kind (1), followed by the data.
// A record without data, such as the start record, is therefore 8 bytes long.
std::vector<std::uint8_t> RecordOf(std::int32_t frame, std::uint8_t kind, std::uint8_t param,
                                   std::span<const std::uint8_t> data) {
    WireWriter w;
    w.I32(frame).U16(static_cast<std::uint16_t>(data.size())).U8(param).U8(kind).Bytes(data);
    return w.take();
}

}  // namespace

double MonotonicSeconds() {
    using namespace std::chrono;
    // The steady clock never jumps with the wall clock, which keeps frame pacing and deadlines
    // even.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

RaceServer::RaceServer(RaceServerOptions options) : m_options(std::move(options)) {
    // At least one client is forced because bot seats are shared out modulo the client count.
    // Options of 2 clients and 1 player become 2 and 2.
    m_options.clients = std::max(m_options.clients, 1);
    m_options.players = std::max(m_options.players, m_options.clients);
    m_seats.resize(static_cast<std::size_t>(m_options.clients));
    m_contexts.resize(m_seats.size());
    // The library is handed pointers to these contexts in Open, so the vector must not be resized
    // after this.
    for (std::size_t i = 0; i < m_seats.size(); ++i) m_contexts[i] = {this, static_cast<std::int32_t>(i)};
}

RaceServer::~RaceServer() {
    Stop();
    for (Seat& seat : m_seats) {
        if (seat.host != nullptr) CdllUdpDestroy(seat.host);
        seat.host = nullptr;
    }
}

bool RaceServer::Open(std::int32_t index, std::int32_t port) {
    Seat& seat = m_seats[static_cast<std::size_t>(index)];
    const CdllUdpHandlers handlers{&m_contexts[static_cast<std::size_t>(index)], &OnConnected, &OnRecv,
                                   &OnDisconnect};
    seat.host = CdllUdpCreate(&handlers);
    std::int32_t bound = -1;
    if (seat.host == nullptr || !CdllUdpListen(seat.host, m_options.ip.c_str(), port, 4, &bound))
        return false;
    // Listen passes port 0 and the port really bound is kept here. Poll reopens a dropped seat on
    // that same port, where its client looks for it.
    seat.port = bound;
    return true;
}

bool RaceServer::Listen() {
    std::lock_guard lock(m_mutex);
    for (std::int32_t i = 0; i < m_options.clients; ++i)
        if (!Open(i, 0)) return false;
    return true;
}

std::vector<std::int32_t> RaceServer::ports() const {
    std::vector<std::int32_t> out;
    for (const Seat& seat : m_seats) out.push_back(seat.port);
    return out;
}

void RaceServer::Start() {
    if (m_running.exchange(true)) return;
    m_thread = std::thread([this] {
        while (m_running) {
            Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

void RaceServer::Stop() {
    m_running = false;
    if (m_thread.joinable()) m_thread.join();
}

void RaceServer::Poll() {
    std::lock_guard lock(m_mutex);
    const double now = MonotonicSeconds();
    for (std::size_t i = 0; i < m_seats.size(); ++i) {
        Seat& seat = m_seats[i];
        if (seat.host == nullptr && seat.reopenAt >= 0.0 && now >= seat.reopenAt) {
            // Cleared before reopening, because OnPacket ignores the seat's packets as long as
            // reopenAt is not negative.
            seat.reopenAt = -1.0;
            Open(static_cast<std::int32_t>(i), seat.port);
        }
        if (seat.host != nullptr) CdllUdpUpdate(seat.host);
    }
    // Comes after the link events, so commands received in this step can go into the frames sent
    // by it.
    if (m_started) TickFrames();
}

void RaceServer::DropFor(std::int32_t index, double seconds) {
    std::lock_guard lock(m_mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= m_seats.size()) return;
    Seat& seat = m_seats[static_cast<std::size_t>(index)];
    // A seat that is already closed keeps its earlier reopening time.
    if (seat.host == nullptr) return;
    seat.reopenAt = MonotonicSeconds() + seconds;  // from now on the seat's packets are ignored
    if (seat.conn >= 1) {
        // The wait below takes about 50 ms or more with the mutex held, so no frames go out
        // meanwhile. TickFrames catches up at the next Poll.
        CdllUdpDisconnect(seat.host, seat.conn);
        // Let the disconnect reach the client before the port closes.
        for (int i = 0; i < 50; ++i) {
            CdllUdpUpdate(seat.host);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Only the link state is reset. The loaded flag stays, so a drop before the start does not
    // undo the client's load report.
    seat.live = false;
    seat.conn = -1;
    CdllUdpDestroy(seat.host);
    seat.host = nullptr;
}

void RaceServer::OnConnected(void*, std::int32_t, const char*, std::int32_t) {}

void RaceServer::OnRecv(void* user, std::int32_t id, const std::uint8_t* data, std::int32_t size) {
    auto* ctx = static_cast<HostContext*>(user);
    // Both header words must be present, since OnPacket cuts off the first 8 bytes without
    // checking.
    if (size < 8) return;
    ctx->server->OnPacket(ctx->seat, id, std::span<const std::uint8_t>(data, static_cast<std::size_t>(size)));
}

void RaceServer::OnDisconnect(void* user, std::int32_t id, std::int32_t) {
    auto* ctx = static_cast<HostContext*>(user);
    Seat& seat = ctx->server->m_seats[static_cast<std::size_t>(ctx->seat)];
    // A connection that never validated, or was replaced by a newer one, must not take down the
    // current link when it closes.
    if (id == seat.conn) {
        seat.live = false;
        seat.conn = -1;
    }
}

void RaceServer::Send(std::int32_t index, std::uint32_t cmdId, std::span<const std::uint8_t> body) {
    const Seat& seat = m_seats[static_cast<std::size_t>(index)];
    // Reaches only the validated connection. SendConn takes an explicit id because the answer to a
    // failed validation goes to a connection that holds no seat.
    if (seat.live) SendConn(index, seat.conn, cmdId, body);
}

void RaceServer::SendConn(std::int32_t index, std::int32_t id, std::uint32_t cmdId,
                          std::span<const std::uint8_t> body) {
    Seat& seat = m_seats[static_cast<std::size_t>(index)];
    if (seat.host == nullptr || id < 1) return;
    WireWriter w;
    w.U32(cmdId).U32(0).Bytes(body);
    CdllUdpSend(seat.host, id, w.bytes().data(), static_cast<std::int32_t>(w.bytes().size()));
}

void RaceServer::OnPacket(std::int32_t seat, std::int32_t id, std::span<const std::uint8_t> packet) {
    if (m_seats[static_cast<std::size_t>(seat)].reopenAt >= 0.0) return;  // dropped for a while
    WireReader head(packet);
    const std::uint32_t cmdId = head.U32();
    const std::span<const std::uint8_t> body = packet.subspan(8);
    // Handled ahead of the connection check below, as a new connection has no seat until this
    // succeeds.
    if (cmdId == kRaceValidate) {
        Validate(seat, id, body);
        return;
    }
    Seat& s = m_seats[static_cast<std::size_t>(seat)];
    if (id != s.conn) return;  // not validated
    WireReader r(body);
    switch (cmdId) {
        case kRaceLoadEnd: {
            r.I32();
            // The value is read first and ok() asked afterwards, so a truncated body does not
            // count as loaded.
            if (r.U32() >= 100 && r.ok()) s.loaded = true;
            const bool all =
                std::all_of(m_seats.begin(), m_seats.end(), [](const Seat& x) { return x.loaded; });
            // The flags stay set, so a later load report makes this true again. m_started keeps
            // the race from starting twice.
            if (all && !m_started) StartRace();
            break;
        }
        case kRaceCmd: {
            const std::uint8_t robot = r.U8();
            const std::int32_t size = r.I32();
            const auto command = r.Bytes(size);
            if (!r.ok() || size != 4) break;
            std::int32_t player = seat;
            // 255 stands for the client's own seat. With 2 clients and 5 players the bots are
            // seats 2, 3 and 4: client 0 may send for 2 and 4, client 1 for 3.
            if (robot != 255) {
                // A bot seat, and only one this client runs.
                if (robot < m_options.clients || robot >= m_options.players ||
                    robot % m_options.clients != seat)
                    break;
                player = robot;
            }
            // Commands are only queued here. TickFrames gives them their frame, in order of
            // arrival.
            m_pending.push_back({static_cast<std::uint8_t>(player), {command.begin(), command.end()}});
            break;
        }
        case kReportSyn: {
            const std::uint32_t frame = r.U32();
            r.I32();
            const std::int32_t size = r.I32();
            const auto data = r.Bytes(size);
            // The size limit keeps the padding computed in OnReport from wrapping below zero.
            if (r.ok() && static_cast<std::size_t>(size) <= kReportBytes) OnReport(seat, frame, data);
            break;
        }
        case kPing:
            SendConn(seat, id, kPingRet, {});
            break;
        default:
            break;
    }
}

void RaceServer::Validate(std::int32_t index, std::int32_t id, std::span<const std::uint8_t> body) {
    WireReader r(body);
    r.U32();
    r.U32();
    r.U32();
    const std::int32_t type = r.I32();
    const std::int32_t seatClaim = r.I32();
    const std::int32_t offset = r.I32();
    r.U32();
    Seat& seat = m_seats[static_cast<std::size_t>(index)];
    // Each seat has its own port, so the seat claimed in the body must be the one this port
    // belongs to.
    const bool ok = r.ok() && seatClaim == index;
    WireWriter ret;
    ret.U8(ok ? 1 : 0);
    SendConn(index, id, kValidateRet, ret.bytes());
    if (!ok) return;
    // The latest connection to validate takes over the seat, and packets from an earlier one are
    // ignored from here on.
    seat.conn = id;
    seat.live = true;
    if (type != 1) return;
    // Reconnect: replay the record stream from the client's byte count.
    ++m_reconnects;
    WireWriter begin;
    begin.I32(1).I32(0);
    SendConn(index, id, kReconResult, begin.bytes());
    const auto total = static_cast<std::int32_t>(m_history.size());
    // With 10000 bytes of history and an offset of 1000, the packs start at 1000, 5096 and 9192
    // and hold 4096, 4096 and 808 bytes. A negative offset replays everything, one past the end
    // nothing. Nothing is relayed during the replay, so live records follow on without a gap.
    for (std::int32_t at = std::clamp(offset, 0, total); at < total; at += kReconChunk) {
        const std::int32_t n = std::min(kReconChunk, total - at);
        WireWriter pack;
        pack.I32(at).I32(n).Bytes(std::span<const std::uint8_t>(m_history).subspan(
            static_cast<std::size_t>(at), static_cast<std::size_t>(n)));
        SendConn(index, id, kReconPack, pack.bytes());
    }
    WireWriter end;
    end.I32(2).I32(0);
    SendConn(index, id, kReconResult, end.bytes());
}

void RaceServer::Relay(const std::vector<std::uint8_t>& records) {
    // Stored whether or not a seat is live, since a client's reconnect offset counts bytes of this
    // whole stream.
    m_history.insert(m_history.end(), records.begin(), records.end());
    WireWriter pack;
    pack.I32(static_cast<std::int32_t>(records.size())).Bytes(records);
    for (std::size_t i = 0; i < m_seats.size(); ++i)
        Send(static_cast<std::int32_t>(i), kRacePack, pack.bytes());
}

void RaceServer::StartRace() {
    m_started = true;
    m_startTime = MonotonicSeconds();
    Relay(RecordOf(0, kStart, 0, {}));
    for (std::int32_t bot = m_options.clients; bot < m_options.players; ++bot) {
        WireWriter owner;
        // The split must match the modulo test for bot commands in OnPacket, or an owner's
        // commands would be dropped.
        owner.U8(static_cast<std::uint8_t>(bot));
        Send(bot % m_options.clients, kRobotOwner, owner.bytes());
    }
}

void RaceServer::TickFrames() {
    if (m_ended) return;
    const double elapsed = MonotonicSeconds() - m_startTime;
    // Derived from the total time since the start, so late polls are made up and rounding errors
    // don't add up. At 30 fps, 0.25 s gives 7.5, so frames 0 to 7 are due.
    const auto due = static_cast<std::int32_t>(elapsed * m_options.fps);
    while (m_nextFrame <= due) {
        const std::int32_t frame = m_nextFrame;
        // With endFrame 100, frame 100 is still relayed and the end record carries frame 101.
        if (m_options.endFrame >= 0 && frame > m_options.endFrame) {
            Relay(RecordOf(frame, kEnd, 0, {}));
            m_ended = true;
            return;
        }
        // What doesn't fit waits for the next frame: 300 queued commands go out as 255 and 45.
        // When several frames are due at once, the earliest takes the queue first.
        const std::size_t take = std::min(m_pending.size(), kMaxEntries);
        if (take == 0) {
            Relay(RecordOf(frame, kFrame, 0, {}));
        } else {
            WireWriter data;
            for (std::size_t i = 0; i < take; ++i) {
                // An entry is seat, length and command, which makes 6 bytes for the 4-byte
                // commands OnPacket accepts. A full frame of 255 entries is 1530 bytes, well
                // within the record's 16-bit size.
                data.U8(m_pending[i].seat).U8(static_cast<std::uint8_t>(m_pending[i].command.size()));
                data.Bytes(m_pending[i].command);
            }
            m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(take));
            Relay(RecordOf(frame, kSync, static_cast<std::uint8_t>(take), data.bytes()));
        }
        ++m_nextFrame;
    }
}

void RaceServer::OnReport(std::int32_t seat, std::uint32_t frame, std::span<const std::uint8_t> data) {
    auto& reports = m_reports[frame];
    reports[seat] = std::vector<std::uint8_t>(data.begin(), data.end());
    // A report for frame 5000 drops frames up to 1999 that are still incomplete, so a silent
    // client can't make the map grow without end.
    while (!m_reports.empty() && m_reports.begin()->first + kReportWindow < frame)
        m_reports.erase(m_reports.begin());
    if (reports.size() < m_seats.size()) return;
    bool agree = true;
    for (const auto& [s, bytes] : reports) agree = agree && bytes == reports.begin()->second;
    if (agree) {
        ++m_compared;
    } else if (m_desyncs == 0) {
        ++m_desyncs;
        WireWriter desync;
        desync.U32(frame).I32(static_cast<std::int32_t>(reports.size()));
        for (const auto& [s, bytes] : reports) {
            // The true size comes first, then the data padded to 5120 bytes, so each client takes
            // 5124 bytes. For two clients the body is 8 + 2 * 5124 = 10256 bytes, in seat order.
            desync.I32(static_cast<std::int32_t>(bytes.size()))
                .Bytes(bytes)
                .Zeros(kReportBytes - bytes.size());
        }
        for (std::size_t i = 0; i < m_seats.size(); ++i)
            Send(static_cast<std::int32_t>(i), kReportDeSyn, desync.bytes());
    }
    m_reports.erase(frame);
}

}  // namespace fray::devpeer
