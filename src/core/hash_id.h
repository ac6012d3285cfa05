// Fixed string identifiers: 11 base-62 characters, least significant digit first. Message classes
// carry one (GameEventID) so that authored data can name them independently of the class name.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

class HashID {
public:
    /// Records `id` in the set of known identifiers.
    explicit HashID(std::string id);
    virtual ~HashID() = default;

    const std::string& id() const { return m_id; }

    /// A new identifier (GetNextId()).
    static std::string next() { return GetNextId(); }
    /// A new identifier not yet in the set of known identifiers; it is added to the set. The low
    /// 32 bits hash the user name, the high 32 bits are random.
    static std::string GetNextId();
    /// Hash of the operating-system user name (USER, else LOGNAME, else empty).
    static int32_t HashUserId();
    /// h = 1; h = unit + h * 65599 for each UTF-16 code unit (32-bit wrap); h ^ (h >> 16), sign-propagating.
    static int32_t HashUserId(std::u16string_view userName);
    /// Eleven base-62 digits of `value`, least significant first ("0"-"9", "a"-"z", "A"-"Z").
    static std::string Encode62(uint64_t value);

    /// Whether `id` has been declared or generated in this run.
    static bool Known(const std::string& id);
    static void Add(const std::string& id);

private:
    std::string m_id;
};

/// The identifier of a message class.
class GameEventID : public HashID {
public:
    explicit GameEventID(std::string id) : HashID(std::move(id)) {}
};
