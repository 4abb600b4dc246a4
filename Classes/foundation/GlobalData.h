#pragma once
// Program-wide game state: the local player, the current room with its eight seats, the seat table
// of RoomManager, and the scalar and text globals. Main thread only, no locks.
#include <cstdint>
#include <cstring>
#include <string>

// Copies at most cap - 1 bytes of text into a fixed text field, zero-filled, NUL kept.
template <size_t N>
void SetFixedText(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N - 1);
}

// One seat of a room. Unnamed slots keep their places for the room answers that fill them.
struct _RoomPlayerInfo {
    uint64_t nPlayerID;  // 0 = empty seat
    int32_t nSeatIndex;
    int32_t nSeatInt1;
    int32_t nStartCell;  // low 16 bits column, high 16 bits row
    int32_t nSeatInt2;
    int32_t nSeatInt3;
    int32_t nHeroID;
    int32_t nSeatKeptInt[2];
    uint8_t nFacing;
    uint8_t nMoveState;
    uint8_t bSeatLock;  // the seat is locked by the room master
    uint8_t nSeatByte[2];
    uint8_t nSeatKeptByte;
    uint8_t bRoomMaster;
    uint8_t nSeatStatus;  // ready flag
    int32_t nSeatKeptInt2;
    float fSpeed;
    char strPlayerName[64];
    int32_t nPeerPort;
    int32_t nPeerAddr;
    int32_t nItemID[4];
    int32_t nWeaponID;
    int32_t nSkillID;
    int32_t nSkillID2;
    uint32_t nWeaponCD;
    uint32_t nWeaponBaseCD;
    uint32_t nSkillCD;
    uint32_t nSkillExtCD;
    uint32_t nWeaponCDCount;
    uint32_t nSkillCDCount;
    uint32_t nSkillExtCDCount;
    int32_t nClothesItemID;
    int32_t nSex;
    int32_t nVipLevel;
    int32_t nPlayerLevel;
    int32_t nOrgLevel;
    int32_t nOrgExp;
    int32_t nOrgJustice;
    int32_t nOrgHonor;
    int32_t nScore;
    int32_t nHeroKill;
    int32_t nMonsterKill;
    int32_t nHonor;
    int32_t nJustice;
    int32_t nSeatKeptInt3[2];
    int32_t nLastSequence;
    int32_t nExp;
    int32_t nResult;  // 0 = won
    int32_t nSeatInt4;
    int32_t nUpgrade;
    int32_t nSeatInt5[2];
    int32_t nWins;
    int32_t nLosses;

    // Every field to its empty value except the kept ones; the speed 0.4, the last two ints 1.
    void clear();
};

struct _BattleRoomInfo {
    uint8_t nRoomState;
    uint8_t nMatchParam;  // room kind: 0 PVP, 1 union PVP, 2 co-op PVE, 3 boss battle, 4 union PVE
    uint8_t nRoomKeptByte[2];  // play mode, zone
    uint8_t bRoomFlag;  // room type: 0 four-seat room started by match-making, else team room
    uint8_t nSide1HeroCount;
    uint8_t nSide0HeroCount;
    uint8_t nRoomKeptByte2[5];
    uint16_t nRoomID;  // all 16 bits of the frame's room word
    int16_t nRoomShort[2];
    int16_t nRoomPvpID;
    uint8_t nRoomByte[3];
    uint8_t nRoomKeptByte3;
    char strRoomText[64];
    int32_t nRoomInt;
    int16_t nRoomShort2;
    uint8_t nRoomKeptByte4[2];
    _RoomPlayerInfo seats[8];  // 0-3 side 1, 4-7 side 0
    int32_t nPickItemList[50];
    int32_t nRoomKeptInt[2];
    int32_t nMonsterTotal;
    int32_t nMonsterKilled;
    int32_t nHeroTotal;
    int32_t nHeroKilled;
    int32_t nSide1Heroes;  // players of seats 0-3
    int32_t nSide1Killed;
    int32_t nSide0Heroes;  // players of seats 4-7
    int32_t nSide0Killed;
    int32_t nRoomInt2[3];
    int32_t nBombMode;  // room game mode: non-zero = bomb mode
    int32_t nRoomTail[2];  // 1 after clear
    int32_t nRoomKeptInt2;

    void clear();
};

struct _PlayerProductInfo {  // one inventory slot
    int32_t nid, ntype, ncount, noverlay, nexpire, nstatus, nproductid;
};

struct _PlayerMailInfo {
    int32_t nTime;
    char strTitle[16];
    int32_t nItemKind, nItemID, nCount, nMailKind, nStatus;
    char strContent[64];
    char strSender[16];
};

struct _PlayerFriendInfo {  // 48 bytes
    uint64_t nPlayerID;
    int32_t nLevel, nVipLevel;
    char strName[24];
    int32_t nSex, nHeroID;
};

struct CPlayerObject {
    uint64_t nPlayerID;
    char strRoleName[512];
    int32_t nHeroID;
    int32_t nLoginTime;
    int32_t nLogoutTime;
    int32_t nAttr[52];
    uint8_t nPlayerBytes[32];
    // Up to twenty little-endian int32 hero ids as the server sends them; binary, not text.
    uint8_t strHeroData[80];
    int32_t nHeroDataLen;
    int32_t nSex;
    int32_t nOwnHeroID[20];
    _PlayerProductInfo products[100];
    int32_t nProductCapacity;
    _PlayerMailInfo mails[50];
    _PlayerFriendInfo friends[50];
    int32_t nUnionID;
    int32_t nUnionStanding;
    int32_t nBattleCounter[3];

    void clear();  // every field zero, then the inventory capacity 100
    void SetAttrList(const int32_t* values, int count);  // at most 51 values, from index 0
    void SetHeroData(const void* bytes, int len);          // at most 80 bytes
    int HeroDataCount() const { return nHeroDataLen / 4; }
    int32_t HeroDataAt(int i) const;  // little-endian id i, 0 when out of range
};

// One lazily created program-wide instance; never destroyed; main thread only.
template <class T>
class Singleton {
public:
    static T* instance() {
        if (!_instance) _instance = new T;
        return _instance;
    }

private:
    static inline T* _instance = nullptr;
};

extern _RoomPlayerInfo PlayerArray[8];

class RoomManager {
public:
    RoomManager();
    ~RoomManager();
    void init() {}
    void ProcessPlayerMove() {}
    void SetSeatPlayer(int seat, int heroId);
};

extern CPlayerObject CPlayerData;
extern _BattleRoomInfo CBattleRoom;

// --- start-up and screen ---
extern std::string strWritePath;  // the writable directory, ending with "/"
extern bool isAndroidOS, isiPadDev, isIpad;
extern float nScaleUIPercent, nScalePercent, fScreenWidth, nScaleBombModeUIPercent;
extern float fTVScrollButtonHeight;

// --- where the player is ---
extern int nPlayerInPlayerTag;  // ScreenId of the running scene
extern int GamePlayMode;        // 0..6
extern int nExitGamePlayer;     // 9 after the player left a room or a battle
extern int nLoadingBackgroundIndex;  // the battle's loading background 0..4, chosen by the loading screen
extern int nGuideTaskID, nNextGuideTaskID, nPrevGuideTaskID;
extern int isUserGuide;
extern bool bPlaySound;
extern float fBackgroundMusicSoundValue, fEffectSoundValue;
extern int nJoyStickSize, nJoyStickRadius, nJoyStickType, nJoyStickCtrl;
extern unsigned nClientPromptFlag;  // the main menu's new-content markers: bits 0 mail, 1 shop, 2 skill shop, 3 tavern

// --- servers and identity ---
extern std::string strLoginServer;
extern int nLoginServerPort, nSelectLoginServerID;
extern std::string strClientPlatform, strClientVersion;
extern std::string strOpenID;
extern int nLoginResultCode;
extern int nTimeZone;

// --- switches of define.csv (defaults are the load-time values) ---
extern int nGameCodeSwitch, nChongzhiSwitch;
extern std::string strBBSUrl, strNoticeUrl;  // copied only when under 128 bytes
extern int nMatchSeconds, nMaxChatMessageCount, nPveDebug, nHelpSwitch, nGameTalkLevel;
extern bool bOpenBossWar, bOpenClientService, bOpenUnionPVE, bOpenShare, bOpenCreateMap,
    bOpenChallenge, bOpenPPVEWar;
extern int nJoyStickDeadRadius, nMaxLevelValue, nWaitTimeSeconds, nMatchTimeSeconds,
    nClientHeartBeatSeconds, nMaxBombModeBombLength, nMaxBombModeBombCount,
    nBombModeHeroDeaDeley, nGongCeVer, nEnthralment;
extern std::string strShareTitle, strShareDesc, strShareUrl;

// Back to load-time values (tests, and a new run in the same process).
void ResetGlobalData();
