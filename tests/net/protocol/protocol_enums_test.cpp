// Command ids, the code table and enumeration values where the protocol is irregular.
#include "net/protocol/protocol_enums.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "net/protocol/protocol_catalog.h"

namespace client::Net {
namespace {

// Pins the numbers behind the protocol's enumerations, because a shifted value would still compile
// and change what goes on the wire. V turns an enumerator into its underlying integer, so it can
// stand beside a literal in a table. One test spells out chosen command ids, while the next
// derives each message's id from its place in ProtocolTypes(), so moving an entry within its
// direction fails there. The others sample the code table, single constants and the text lookup
// EnumName.
template <typename E>
constexpr auto V(E e) {
    return static_cast<std::underlying_type_t<E>>(e);
}

TEST(ProtocolEnums, CommandIdsCarryServerAndCode) {
    struct Case {
        std::uint32_t actual, expected;
    };
    // The upper sixteen bits hold the server and the lower ones the code: CMD_CR_PING is
    // 0x000E0000 with code 12, giving 0x000E000C. The BEGIN rows have code 0.
    const Case cases[] = {
        {V(SeCLCmd::CMD_CL_BEGIN), 0x00020000},          {V(SeCLCmd::CMD_CL_PLAYERLOGIN), 0x00020029},
        {V(SeLCCmd::CMD_LC_BEGIN), 0x02000000},          {V(SeLCCmd::CMD_LC_ENCRYPTKEY), 0x02000029},
        {V(SeLCCmd::CMD_LC_CLIENTVERSION), 0x02000031},  {V(SeCTCmd::CMD_CT_ENTERWAITMATCHRACE), 0x0004005E},
        {V(SeCTCmd::CMD_CT_THUMBSUPPLAYER), 0x0004002C}, {V(SeTCCmd::CMD_TC_TEAMPLAYERADD), 0x0400002E},
        {V(SeTCCmd::CMD_TC_FINDFRIENDINFO), 0x04000064}, {V(SeTCCmd::CMD_TC_PLAYERBATTLEAWARD), 0x0400004E},
        {V(SeCRCmd::CMD_CR_BEGIN), 0x000E0000},          {V(SeCRCmd::CMD_CR_PING), 0x000E000C},
        {V(SeCRCmd::CMD_CR_RACEENDRES), 0x000E002A},     {V(SeRCCmd::CMD_RC_RACEREPORTDESYN), 0x0E000014},
        {V(SeRCCmd::CMD_RC_LOGICPINGRET), 0x0E00001B},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << std::hex << c.expected;
}

TEST(ProtocolEnums, EveryMessageIdIsItsDirectionsServerAndTheCodeOfItsPlace) {
    // The k-th message of a direction has code RANDNUM_k: walk the catalogue in its order.
    struct Direction {
        const char* prefix;
        std::uint32_t server;
        int k = 0;
    };
    Direction dirs[] = {{"SeCL_", 0x00020000}, {"SeLC_", 0x02000000}, {"SeCT_", 0x00040000},
                        {"SeTC_", 0x04000000}, {"SeCR_", 0x000E0000}, {"SeRC_", 0x0E000000}};
    const int codes[] = {41, 18, 57, 49, 94, 66, 70, 1,  69, 39, 17, 42, 12, 89, 54, 65, 81,  16, 63, 71, 86,
                         6,  27, 34, 3,  20, 35, 15, 44, 46, 33, 30, 74, 88, 98, 47, 95, 100, 83, 51, 32, 78};
    for (const ProtocolType& t : ProtocolTypes()) {
        // An entry with id 0 takes no place in a direction's order, so it must not advance any k.
        if (t.cmdId == 0) continue;
        Direction* d = nullptr;
        for (Direction& c : dirs) {
            if (std::string(t.name).rfind(c.prefix, 0) == 0) d = &c;
        }
        ASSERT_NE(d, nullptr) << t.name;
        // Guards the read from codes, which has 42 entries; the assertion ends the test before an
        // index could run past them.
        ASSERT_LT(d->k, 42) << t.name;
        // For SeCR_ with k at 3 the code is 49, or 0x31, so the id must be 0x000E0031.
        EXPECT_EQ(t.cmdId, d->server | static_cast<std::uint32_t>(codes[d->k])) << t.name;
        ++d->k;
    }
    // The walk alone would not notice messages missing from the end of a direction, so the totals
    // are pinned too.
    const int perDirection[] = {1, 4, 29, 42, 13, 26};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dirs[i].k, perDirection[i]) << dirs[i].prefix;
}

TEST(ProtocolEnums, CodeTableHolds213DistinctCodes) {
    EXPECT_EQ(V(RandomNum::RANDNUM_1), 41);
    EXPECT_EQ(V(RandomNum::RANDNUM_42), 78);
    const int all[] = {
#define FRAY_CODE(k) V(RandomNum::RANDNUM_##k),
        FRAY_CODE(1) FRAY_CODE(43) FRAY_CODE(100) FRAY_CODE(150) FRAY_CODE(200) FRAY_CODE(213)
#undef FRAY_CODE
    };
    // The set drops duplicates, so equal sizes mean that the six sampled codes differ.
    std::set<int> seen(std::begin(all), std::end(all));
    EXPECT_EQ(seen.size(), std::size(all));
    for (int v : all) {
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 254);
    }
}

TEST(ProtocolEnums, IrregularValuesAreKept) {
    struct Case {
        // Brace initialisation rejects a constant that does not fit std::int32_t, so no row can
        // wrap silently.
        std::int32_t actual, expected;
    };
    const Case cases[] = {
        {V(SeShareDef::SSD_KERTOW_MAGIC), 0x51565244},
        {V(SeShareDef::SSD_EN_KEY_LEN), 4},
        {V(SeShareDef::SSD_MAX_CONFIG_LEN), 65532},
        {V(SeShareDef::SSD_PRASER_SIZE), 1048576},
        {V(SeNoticeCode::SNC_PLAYER_RECON), 6},
        {V(SeNoticeCode::SNC_AUTO_MATCH_ERROR), 300},
        {V(SeNoticeCode::SNC_TASK_COMPLETE), 350},
        {V(SeNoticeCode::SNC_CAN_NOT_FIND_BY_NAME), 367},
        {V(SeItemReason::SIR_MAIL_ATTACH), 8},
        {V(SeItemReason::SIR_RACE_GET_AWARD), 3001},
        {V(SeShopItemType::SSHPTYPE_SKIN), 1},
        {V(SeRoomJoinRetType::SLRJ_SUCCESS), 1},
        {V(SeRoomNtfCode::SLRN_ROOM_FULL), 4},
        {V(SeRaceOverType::SROT_RRESULT_WORLD_STRONGEST), 16},
        {V(SeMailFlag::SMF_GET_ATTACH), 4},
        {V(SeGetRaceHistoryType::SGRH_SELF), 1},
        {V(SeBattleAchievementType::SBTACV_SUCESS), 12},
        {V(SeReconResultType::RRT_RACE_FRAME), 4},
        {V(SeQuickEquipPos::SQEP_NUM), 18},
        {V(SeRoomPlayerCamp::SRPC_NUMS), 9},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(ProtocolEnums, NamesOfValues) {
    EXPECT_STREQ(EnumName(SeLoginReason::LFR_SESSION_ERROR), "LFR_SESSION_ERROR");
    EXPECT_STREQ(EnumName(SeTCCmd::CMD_TC_HEARTBEAT), "CMD_TC_HEARTBEAT");
    // No enumerator has the value 11. The lookup answers null then, so a caller must check before
    // using the text.
    EXPECT_EQ(EnumName(static_cast<SeLoginReason>(11)), nullptr);
}

}  // namespace
}  // namespace client::Net
