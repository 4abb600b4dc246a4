/*
 * Checks the plain game records: what their clear calls reset and keep, how a seat is set by
 * index, how fixed arrays take input that is too long, and what the joystick globals are reset to.
 * The clear tests first fill the whole record with a nonzero byte, so a field that clear leaves
 * alone still shows that fill.
 */
#include <gtest/gtest.h>

#include "foundation/GlobalData.h"

TEST(Records, SeatClearKeepsTheKeptFields) {
    _RoomPlayerInfo s;
    std::memset(&s, 0x5a, sizeof s);
    s.nFacing = 4;
    s.nWeaponBaseCD = 33;
    s.nOrgHonor = 12;
    s.clear();
    EXPECT_EQ(s.nPlayerID, 0u);
    EXPECT_EQ(s.nHeroID, 0);
    EXPECT_EQ(s.strPlayerName[0], 0);
    EXPECT_EQ(s.bRoomMaster, 0);
    EXPECT_EQ(s.nLastSequence, 0);
    EXPECT_FLOAT_EQ(s.fSpeed, 0.4f);
    EXPECT_EQ(s.nWins, 1);
    EXPECT_EQ(s.nLosses, 1);
    EXPECT_EQ(s.nFacing, 4);
    EXPECT_EQ(s.nWeaponBaseCD, 33u);
    EXPECT_EQ(s.nOrgHonor, 12);
}

TEST(Records, RoomClearClearsEverySeatAndKeepsThePickList) {
    _BattleRoomInfo r;
    std::memset(&r, 0x11, sizeof r);
    r.nPickItemList[3] = 400;
    r.clear();
    EXPECT_EQ(r.nRoomID, 0);
    EXPECT_EQ(r.nMonsterKilled, 0);
    EXPECT_EQ(r.nBombMode, 0);
    EXPECT_EQ(r.nRoomTail[0], 1);
    EXPECT_EQ(r.nRoomTail[1], 1);
    EXPECT_EQ(r.nPickItemList[3], 400);
    // Still the fill byte: clear leaves this field alone, and it is one byte wide, or it would
    // read 0x11111111.
    EXPECT_EQ(r.nMatchParam, 0x11);
    for (const auto& s : r.seats) {
        EXPECT_EQ(s.nPlayerID, 0u);
        EXPECT_FLOAT_EQ(s.fSpeed, 0.4f);
        EXPECT_EQ(s.nWins, 1);
        EXPECT_EQ(s.nFacing, 0);  // the seat block is zeroed before the seats are cleared
    }
}

TEST(Records, SetSeatPlayer) {
    RoomManager* rm = Singleton<RoomManager>::instance();
    EXPECT_EQ(rm, Singleton<RoomManager>::instance());
    RoomManager fresh;  // construction clears the seats
    testing::internal::CaptureStdout();
    fresh.SetSeatPlayer(8, 5);
    fresh.SetSeatPlayer(-1, 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (const auto& s : PlayerArray) EXPECT_EQ(s.nHeroID, 0);
    testing::internal::CaptureStdout();
    fresh.SetSeatPlayer(2, 11);
    fresh.SetSeatPlayer(2, 12);
    // The first call prints 1 and 2 and fills the seat; the second stops after 1 because hero 11
    // already sits there.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SetSeatPlayer  1\nSetSeatPlayer  2\nSetSeatPlayer  1\n");
    EXPECT_EQ(PlayerArray[2].nHeroID, 11);
}

TEST(Records, PlayerAttributesAndHeroData) {
    CPlayerObject p;
    p.clear();
    EXPECT_EQ(p.nProductCapacity, 100);
    int32_t values[60];
    for (int i = 0; i < 60; ++i) values[i] = i + 1;
    p.SetAttrList(values, 60);
    EXPECT_EQ(p.nAttr[50], 51);
    // Of 60 values the first 51 land, at indexes 0 to 50, and the rest are dropped.
    EXPECT_EQ(p.nAttr[51], 0);
    // An id with zero bytes survives: the block is binary.
    uint8_t ids[8] = {0x00, 0x01, 0x00, 0x00, 0xD1, 0x07, 0x00, 0x00};
    p.SetHeroData(ids, 8);
    EXPECT_EQ(p.HeroDataCount(), 2);
    // Ids are four bytes, low byte first: 00 01 00 00 is 256, and D1 07 00 00 is 7 * 256 + 209 =
    // 2001.
    EXPECT_EQ(p.HeroDataAt(0), 256);
    EXPECT_EQ(p.HeroDataAt(1), 2001);
    EXPECT_EQ(p.HeroDataAt(2), 0);
    uint8_t big[100] = {};
    p.SetHeroData(big, 100);
    // 100 bytes would be 25 ids; the block holds 20.
    EXPECT_EQ(p.HeroDataCount(), 20);
    SetFixedText(p.strRoleName, std::string(600, 'r'));
    EXPECT_EQ(std::strlen(p.strRoleName), 511u);
}

TEST(Records, StickSettingsAtLoadAreThePadWithItsRadius) {
    nJoyStickType = 0;
    nJoyStickSize = 20;
    nJoyStickRadius = nJoyStickCtrl = 7;
    ResetGlobalData();
    EXPECT_EQ(nJoyStickType, 1);
    EXPECT_EQ(nJoyStickSize, 95);
    EXPECT_EQ(nJoyStickRadius, 150);
    EXPECT_EQ(nJoyStickCtrl, 0);
    EXPECT_EQ(nJoyStickDeadRadius, 80);
}
