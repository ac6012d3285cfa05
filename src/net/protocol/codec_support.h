// Helpers of the generated codecs for counted lists and fixed arrays. Every count that arrives from
// the wire is checked against the unread bytes before anything is allocated for it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "net/net_stream.h"

namespace client::Net::detail {

/// What a negative signed count read from the wire means: an empty list (login and gate bodies) or a
/// body that cannot be right and is dropped (race bodies and the records of the race and server
/// protocols). Encoders write a negative count as it is, with no elements, whatever the policy.
enum class CountPolicy { kNegativeIsEmpty, kNegativeFails };

/// Whether an encoder may write `count` elements of a collection holding `size`. A count of zero or
/// below travels as it is and takes no elements (the wire buffer appends nothing for n <= 0), in
/// every direction: only a count beyond the collection is refused.
inline bool CountFits(std::int64_t count, std::size_t size) {
    return count <= 0 || static_cast<std::uint64_t>(count) <= size;
}

/// Writes the first `count` elements (CountFits was checked); nothing for count <= 0.
template <typename T>
bool WriteScalarList(NetStream& s, std::int64_t count, std::span<const T> values) {
    if (count <= 0) return true;
    return s.Write(values, static_cast<std::int32_t>(count));
}

/// Reads the whole fixed array; false, taking nothing, when fewer bytes are unread.
template <typename T, std::size_t N>
bool ReadFixed(NetStream& s, std::span<T, N> values) {
    constexpr std::int64_t bytes = static_cast<std::int64_t>(N * sizeof(T));
    if (s.readSize() < bytes) return false;
    return s.ReadBuff(reinterpret_cast<std::uint8_t*>(values.data()), static_cast<std::int32_t>(bytes));
}

/// Reads `count` scalars into the list (appending, or replacing its contents). False, taking
/// nothing and leaving the list as it was, when the count cannot be right: more elements than the
/// unread bytes hold, or negative under kNegativeFails.
template <typename T, typename Count>
bool ReadScalarList(NetStream& s, Count countField, std::vector<T>& list, CountPolicy policy, bool replace) {
    const auto count = static_cast<std::int64_t>(countField);
    if (count < 0) {
        if (policy == CountPolicy::kNegativeFails) return false;
        if (replace) list.clear();
        return true;
    }
    if (count > s.readSize() / static_cast<std::int64_t>(sizeof(T))) return false;
    if (replace) list.clear();
    if (count == 0) return true;
    const std::size_t old = list.size();
    list.resize(old + static_cast<std::size_t>(count));
    const auto bytes = static_cast<std::int32_t>(count * static_cast<std::int64_t>(sizeof(T)));
    return s.ReadBuff(reinterpret_cast<std::uint8_t*>(list.data() + old), bytes);
}

/// Appends `count` records, each created fresh and filled by `decode`. A count that the unread bytes
/// cannot hold (each record takes at least `minWire` bytes) allocates nothing: the records are decoded
/// into one scratch object until the body runs out, so the failure is exactly the one that the read
/// past the end raises (or the -1 of a nested decoder).
template <typename R, typename Count, typename Decode>
bool ReadRecordList(NetStream& s, int iLen, Count countField, std::vector<R>& list, Decode decode,
                    std::int32_t minWire, CountPolicy policy) {
    const auto count = static_cast<std::int64_t>(countField);
    if (count <= 0) return count == 0 || policy == CountPolicy::kNegativeIsEmpty;
    if (count > s.readSize() / minWire) {
        for (std::int64_t i = 0; i < count; ++i) {
            R scratch;
            if (decode(s, iLen, scratch) < 0) return false;
        }
        return false;  // not reached: minWire is a true lower bound
    }
    list.reserve(list.size() + static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        list.emplace_back();
        if (decode(s, iLen, list.back()) < 0) return false;
    }
    return true;
}

}  // namespace client::Net::detail
