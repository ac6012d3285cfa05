/*
 * Generates identifiers and keeps one process-wide set of those declared or generated, guarded by
 * a single mutex. A new identifier packs a clock-seeded random number above a user-name hash, is
 * written in base 62 and is drawn again until the set accepts it. Constructing a HashID feeds the
 * same set, so generation avoids only what was added before it.
 */
#include "core/hash_id.h"

#include <chrono>
#include <cstdlib>

#include "core/detail/utf16_text.h"
#include "core/logic_random.h"

namespace {

std::mutex g_idLock;
// Built on first call, so static objects in other files can register before main. Callers hold
// g_idLock while they use the reference.
std::set<std::string>& IdSet() {
    static std::set<std::string> ids;  // membership tests only
    return ids;
}

// The current local time in 100-nanosecond ticks since 0001-01-01.
int64_t LocalTicks() {
    using namespace std::chrono;
    constexpr int64_t kEpochTicks = 621355968000000000LL;  // 1970-01-01 in those ticks
    const auto now = system_clock::now();
    const int64_t utc = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100;
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    return kEpochTicks + utc + static_cast<int64_t>(local.tm_gmtoff) * 10000000LL;
}

}  // namespace

HashID::HashID(std::string id) : m_id(std::move(id)) {
    Add(m_id);
}

bool HashID::Known(const std::string& id) {
    std::lock_guard guard(g_idLock);
    return IdSet().count(id) != 0;
}

void HashID::Add(const std::string& id) {
    std::lock_guard guard(g_idLock);
    IdSet().insert(id);
}

int32_t HashID::HashUserId(std::u16string_view userName) {
    // Unsigned arithmetic keeps the wrap defined. For "a", h = 97 + 65599 = 65696, and 65696 ^ 1
    // gives 65697; an empty name gives 1.
    uint32_t h = 1;
    for (char16_t c : userName) h = static_cast<uint32_t>(c) + h * 65599u;
    const auto signedH = static_cast<int32_t>(h);
    return signedH ^ (signedH >> 16);
}

int32_t HashID::HashUserId() {
    const char* name = std::getenv("USER");
    if (name == nullptr) name = std::getenv("LOGNAME");
    return HashUserId(core_detail::Utf8ToUtf16(name != nullptr ? name : ""));
}

std::string HashID::Encode62(uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string out;
    out.reserve(11);
    // Eleven digits hold any 64-bit value, since 62^11 exceeds 2^64. Small values are padded with
    // zeros: 62 becomes "01000000000".
    for (int i = 0; i < 11; ++i) {
        out.push_back(kDigits[value % 62]);
        value /= 62;
    }
    return out;
}

std::string HashID::GetNextId() {
    // Made unsigned first: a negative hash would sign-extend in the OR below and overwrite the
    // random half.
    const auto user = static_cast<uint32_t>(HashUserId());
    LogicRandomGenerator random(static_cast<int32_t>(static_cast<uint32_t>(LocalTicks())));
    std::lock_guard guard(g_idLock);
    for (;;) {
        const uint64_t value = (static_cast<uint64_t>(random.Next()) << 32) | user;
        std::string id = Encode62(value);
        // Testing and reserving are one insert under the lock, so two threads cannot return the
        // same identifier.
        if (IdSet().insert(id).second) return id;
    }
}
