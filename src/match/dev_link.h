// The development match path's link: one reliable, ordered UDP connection of the socket library to a
// development server. It presents the connection key first (the server accepts a peer only with the
// right key) and then carries message frames. Events arrive inside Poll, on the polling thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

class DevLink {
public:
    struct Handlers {
        std::function<void()> connected;
        std::function<void(std::span<const std::uint8_t>)> received;
        std::function<void(std::int32_t reason)> disconnected;
    };

    virtual ~DevLink() = default;
    /// Starts connecting; false when the connect cannot even start.
    virtual bool Connect(const std::string& ip, std::int32_t port, const std::string& connectKey) = 0;
    virtual bool Send(std::span<const std::uint8_t> packet) = 0;
    virtual void Poll() = 0;
    virtual void Stop() = 0;
    virtual bool connected() const = 0;

    void SetHandlers(Handlers handlers) { m_handlers = std::move(handlers); }

    using Factory = std::function<std::unique_ptr<DevLink>()>;
    /// A link on the socket library, unless a factory is set (tests).
    static std::unique_ptr<DevLink> Create();
    static void SetFactory(Factory factory);

protected:
    Handlers m_handlers;
};
