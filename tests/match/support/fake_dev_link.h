// A development link the test drives: what the stream sends is kept, what the test queues arrives at
// the next poll.
#pragma once

#include <string>
#include <vector>

#include "match/dev_link.h"
#include "match/dev_match_proto.h"

namespace matchtest {

/// A link the test drives: what the stream sends is kept, what the test queues arrives at the next poll.
class FakeLink : public DevLink {
public:
    static inline FakeLink* last = nullptr;
    std::vector<DevMessage::Message> sent;
    std::vector<std::vector<std::uint8_t>> inbox;
    std::string key;
    bool isConnected = false;
    bool stopped = false;
    bool connectOnPoll = true;

    FakeLink() { last = this; }
    ~FakeLink() override {
        if (last == this) last = nullptr;
    }
    bool Connect(const std::string&, std::int32_t, const std::string& connectKey) override {
        key = connectKey;
        return true;
    }
    /// Every message any fake link sent, kept after the links are gone (cleared by the tests).
    static inline std::vector<DevMessage::Message> allSent;

    bool Send(std::span<const std::uint8_t> packet) override {
        if (auto m = DevMessage::Read(packet)) {
            sent.push_back(*m);
            allSent.push_back(*m);
        }
        return isConnected;
    }
    void Poll() override {
        if (stopped) return;
        if (!isConnected && connectOnPoll) {
            isConnected = true;
            if (m_handlers.connected) m_handlers.connected();
        }
        auto packets = std::move(inbox);
        inbox.clear();
        for (const auto& p : packets) {
            if (stopped) break;
            m_handlers.received(p);
        }
    }
    void Stop() override { stopped = true; }
    /// The peer goes away.
    void Disconnect(std::int32_t reason) {
        if (m_handlers.disconnected) m_handlers.disconnected(reason);
    }
    bool connected() const override { return isConnected; }
    template <class Code>
    void Queue(Code code, const std::string& text) {
        inbox.push_back(DevMessage::Encode(static_cast<std::int32_t>(code), text));
    }
    template <class Code>
    std::vector<DevMessage::Message> Sent(Code code) const {
        std::vector<DevMessage::Message> out;
        for (const auto& m : sent)
            if (m.code == static_cast<std::int32_t>(code)) out.push_back(m);
        return out;
    }
};

}  // namespace matchtest
