/*
 * Turns match records into flat bytes and back for the NetUtil templates. Each Write or Read walks
 * a cursor through the buffer, and the small helpers take that cursor by reference, so the order
 * of calls alone fixes where a field lies. Nothing here checks bounds while moving: CheckRange,
 * and CheckWritable before a Write, must have passed first.
 */
#include "match/net_util.h"

#include <bit>
#include <cstring>
#include <string>

#include "engine/exception.h"

namespace netutil_detail {

namespace {

void PutInt(std::uint8_t*& out, std::int32_t value) {
    // Going through unsigned makes the shifts plain bit moves for negative values too; 258 comes
    // out as 02 01 00 00.
    const auto u = static_cast<std::uint32_t>(value);
    out[0] = static_cast<std::uint8_t>(u);
    out[1] = static_cast<std::uint8_t>(u >> 8);
    out[2] = static_cast<std::uint8_t>(u >> 16);
    out[3] = static_cast<std::uint8_t>(u >> 24);
    out += 4;
}

void PutFloat(std::uint8_t*& out, float value) {
    PutInt(out, std::bit_cast<std::int32_t>(value));
}

void PutVector(std::uint8_t*& out, const engine::Vector3& v) {
    PutFloat(out, v.x);
    PutFloat(out, v.y);
    PutFloat(out, v.z);
}

std::int32_t GetInt(const std::uint8_t*& in) {
    // Each byte is widened before its shift, since a promoted int would take a top byte of 0x80 or
    // more into its sign bit.
    const std::uint32_t u = static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
                            (static_cast<std::uint32_t>(in[2]) << 16) |
                            (static_cast<std::uint32_t>(in[3]) << 24);
    in += 4;
    return static_cast<std::int32_t>(u);
}

float GetFloat(const std::uint8_t*& in) {
    return std::bit_cast<float>(GetInt(in));
}

engine::Vector3 GetVector(const std::uint8_t*& in) {
    const float x = GetFloat(in);
    const float y = GetFloat(in);
    const float z = GetFloat(in);
    return {x, y, z};
}

}  // namespace

void CheckRange(std::size_t size, std::int32_t offset, std::int32_t need, const char* what) {
    // The sign test has to come first: offset -4 cast to size_t and added to a need of 44 would
    // wrap to 40 and seem to fit.
    if (offset < 0 || static_cast<std::size_t>(offset) + static_cast<std::size_t>(need) > size)
        throw engine::ArgumentException(std::string(what) + ": " + std::to_string(need) +
                                        " bytes at offset " + std::to_string(offset) + " do not fit in " +
                                        std::to_string(size));
}

void CheckWritable(const PlayerData& data) {
    // An absent list passes, and so does a longer one, whose ids past the layout are not written.
    if (data.equipmentsAvailable && data.equipmentsAvailable->size() < PlayerData::kEquipmentCount)
        throw engine::ArgumentException(
            "PlayerData.equipmentsAvailable holds " + std::to_string(data.equipmentsAvailable->size()) +
            " ids; the layout holds " + std::to_string(PlayerData::kEquipmentCount));
}

void Write(const PlayerData& data, std::uint8_t* out) {
    PutInt(out, data.actorId);
    PutInt(out, data.team);
    PutInt(out, data.actorSkinIndex);
    PutInt(out, data.actorFeatureIndex);
    PutInt(out, data.actorPosIndex);
    PutInt(out, data.talent0ID);
    PutInt(out, data.talent1ID);
    PutInt(out, data.talent2ID);
    PutInt(out, data.talent3ID);
    PutInt(out, data.talent4ID);
    PutInt(out, data.equipmentsFilled ? 1 : 0);
    // An absent list is written as zeros, so Read gives back a present list of zeros and the
    // difference is lost.
    for (int i = 0; i < PlayerData::kEquipmentCount; ++i)
        PutInt(out, data.equipmentsAvailable ? (*data.equipmentsAvailable)[static_cast<std::size_t>(i)] : 0);
}

// Must take the fields in exactly the order Write puts them; a swap would shift values between
// fields without any error.
void Read(const std::uint8_t* in, PlayerData& out) {
    out.actorId = GetInt(in);
    out.team = GetInt(in);
    out.actorSkinIndex = GetInt(in);
    out.actorFeatureIndex = GetInt(in);
    out.actorPosIndex = GetInt(in);
    out.talent0ID = GetInt(in);
    out.talent1ID = GetInt(in);
    out.talent2ID = GetInt(in);
    out.talent3ID = GetInt(in);
    out.talent4ID = GetInt(in);
    out.equipmentsFilled = GetInt(in) != 0;
    out.equipmentsAvailable.emplace(static_cast<std::size_t>(PlayerData::kEquipmentCount));
    for (auto& equipment : *out.equipmentsAvailable) equipment = GetInt(in);
}

// 4 + 12 + 4 + 4 + 12 + 4 + 4 = 44 bytes, which ByteArraySize must match.
void Write(const UnitReportData& data, std::uint8_t* out) {
    PutInt(out, data.id);
    PutVector(out, data.pos);
    PutInt(out, data.hp);
    PutFloat(out, data.rot);
    PutVector(out, data.velocity);
    PutInt(out, data.stateIndex);
    PutFloat(out, data.stateTime);
}

void Read(const std::uint8_t* in, UnitReportData& out) {
    out.id = GetInt(in);
    out.pos = GetVector(in);
    out.hp = GetInt(in);
    out.rot = GetFloat(in);
    out.velocity = GetVector(in);
    out.stateIndex = GetInt(in);
    out.stateTime = GetFloat(in);
}

}  // namespace netutil_detail
