/*
 * Defines the program-wide state and the functions that empty it. A static object resets it before
 * main, and a later ResetGlobalData call brings back the same start values for a new run. Records
 * are emptied by zeroing their raw bytes, so they must stay plain data without strings or virtual
 * methods. RoomManager holds no data of its own and works on the shared PlayerArray.
 */
#include "foundation/GlobalData.h"

#include <cstdio>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<_RoomPlayerInfo> && std::is_standard_layout_v<_RoomPlayerInfo>);
static_assert(std::is_trivially_copyable_v<_BattleRoomInfo> && std::is_standard_layout_v<_BattleRoomInfo>);
// 8 + 4 + 4 + 24 + 4 + 4 bytes, with no padding.
static_assert(sizeof(_PlayerFriendInfo) == 48);

// A new field is wiped by default; to survive, it must be both saved before the memset and
// restored after it.
void _RoomPlayerInfo::clear() {
    // Save the kept fields, zero the record, put them back.
    int32_t keptInt[2] = {nSeatKeptInt[0], nSeatKeptInt[1]};
    uint8_t facing = nFacing, keptByte = nSeatKeptByte;
    int32_t keptInt2 = nSeatKeptInt2;
    uint32_t cd[7] = {nWeaponCD, nWeaponBaseCD, nSkillCD, nSkillExtCD, nWeaponCDCount, nSkillCDCount,
                      nSkillExtCDCount};
    int32_t orgJustice = nOrgJustice, orgHonor = nOrgHonor;
    int32_t keptInt3[2] = {nSeatKeptInt3[0], nSeatKeptInt3[1]};

    std::memset(this, 0, sizeof *this);
    nSeatKeptInt[0] = keptInt[0];
    nSeatKeptInt[1] = keptInt[1];
    nFacing = facing;
    nSeatKeptByte = keptByte;
    nSeatKeptInt2 = keptInt2;
    nWeaponCD = cd[0];
    nWeaponBaseCD = cd[1];
    nSkillCD = cd[2];
    nSkillExtCD = cd[3];
    nWeaponCDCount = cd[4];
    nSkillCDCount = cd[5];
    nSkillExtCDCount = cd[6];
    nOrgJustice = orgJustice;
    nOrgHonor = orgHonor;
    nSeatKeptInt3[0] = keptInt3[0];
    nSeatKeptInt3[1] = keptInt3[1];
    fSpeed = 0.4f;
    nWins = 1;
    nLosses = 1;
}

void _BattleRoomInfo::clear() {
    // The copy includes all eight seats, but just the fields named below return. The room id, the
    // kill and player counts and nBombMode end at zero.
    _BattleRoomInfo kept = *this;
    std::memset(this, 0, sizeof *this);
    nMatchParam = kept.nMatchParam;
    std::memcpy(nRoomKeptByte, kept.nRoomKeptByte, sizeof nRoomKeptByte);
    bRoomFlag = kept.bRoomFlag;
    nSide1HeroCount = kept.nSide1HeroCount;
    nSide0HeroCount = kept.nSide0HeroCount;
    std::memcpy(nRoomKeptByte2, kept.nRoomKeptByte2, sizeof nRoomKeptByte2);
    nRoomKeptByte3 = kept.nRoomKeptByte3;
    std::memcpy(nRoomKeptByte4, kept.nRoomKeptByte4, sizeof nRoomKeptByte4);
    std::memcpy(nPickItemList, kept.nPickItemList, sizeof nPickItemList);
    std::memcpy(nRoomKeptInt, kept.nRoomKeptInt, sizeof nRoomKeptInt);
    nRoomKeptInt2 = kept.nRoomKeptInt2;
    // The seat block was zeroed as a whole; each seat then takes its cleared values.
    for (auto& s : seats) s.clear();
    nRoomTail[0] = 1;
    nRoomTail[1] = 1;
}

void CPlayerObject::clear() {
    std::memset(this, 0, sizeof *this);
    nProductCapacity = 100;
}

// Entries past count keep their old values: a list of 10 changes nAttr[0] to nAttr[9]. A negative
// count changes nothing.
void CPlayerObject::SetAttrList(const int32_t* values, int count) {
    if (count > 51) count = 51;
    for (int i = 0; i < count; ++i) nAttr[i] = values[i];
}

// The length is clamped to 0..80, so 100 bytes are stored as 80, which is 20 ids. A length of 10
// counts as 2 ids, and the two bytes left over are stored but not read as an id. The source may be
// null when the length is zero or less.
void CPlayerObject::SetHeroData(const void* bytes, int len) {
    if (len < 0) len = 0;
    if (len > static_cast<int>(sizeof strHeroData)) len = sizeof strHeroData;
    // Wipes the tail, so a shorter list leaves no ids of the previous one behind.
    std::memset(strHeroData, 0, sizeof strHeroData);
    if (len) std::memcpy(strHeroData, bytes, static_cast<size_t>(len));
    nHeroDataLen = len;
}

// Builds the value byte by byte, so neither the alignment of the buffer nor the byte order of the
// machine matters. Bytes 2A 01 00 00 give 42 + 256 = 298.
int32_t CPlayerObject::HeroDataAt(int i) const {
    if (i < 0 || i >= HeroDataCount()) return 0;
    const uint8_t* p = strHeroData + i * 4;
    // The top byte is widened to unsigned before the shift, so that ids with the high bit set do
    // not overflow a signed int.
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

_RoomPlayerInfo PlayerArray[8];

// The memset is needed because clear() alone would carry the kept fields over; clear() then sets
// the speed and the win and loss counts, which are not zero.
static void clearPlayerArray() {
    std::memset(PlayerArray, 0, sizeof PlayerArray);
    for (auto& s : PlayerArray) s.clear();
}

// Singleton builds the manager on first use, so the first instance() call also empties
// PlayerArray. Seats filled before that call would be lost.
RoomManager::RoomManager() { clearPlayerArray(); }
RoomManager::~RoomManager() { clearPlayerArray(); }

// The first hero in a seat stays: a seat whose hero id is not 0 is left as it is. Other fields of
// the seat are not touched.
void RoomManager::SetSeatPlayer(int seat, int heroId) {
    // The cast turns a negative seat into a huge number, so one comparison rejects both -1 and 8.
    if (static_cast<unsigned>(seat) > 7) return;
    std::printf("SetSeatPlayer  1\n");
    if (PlayerArray[seat].nHeroID != 0) return;
    std::printf("SetSeatPlayer  2\n");
    PlayerArray[seat].nHeroID = heroId;
    PlayerArray[seat].nStartCell = 0;
}

CPlayerObject CPlayerData;
_BattleRoomInfo CBattleRoom;

std::string strWritePath;
bool isAndroidOS, isiPadDev, isIpad;
float nScaleUIPercent, nScalePercent, fScreenWidth, nScaleBombModeUIPercent;
float fTVScrollButtonHeight;

int nPlayerInPlayerTag, GamePlayMode, nExitGamePlayer;
int nLoadingBackgroundIndex = 0;
int nGuideTaskID, nNextGuideTaskID, nPrevGuideTaskID;
int isUserGuide;
bool bPlaySound;
float fBackgroundMusicSoundValue, fEffectSoundValue;
int nJoyStickSize, nJoyStickRadius, nJoyStickType, nJoyStickCtrl;

std::string strLoginServer;
int nLoginServerPort, nSelectLoginServerID;
std::string strClientPlatform, strClientVersion, strOpenID;
int nLoginResultCode, nTimeZone;

int nGameCodeSwitch, nChongzhiSwitch;
std::string strBBSUrl, strNoticeUrl;
unsigned nClientPromptFlag = 0;
int nMatchSeconds, nMaxChatMessageCount, nPveDebug, nHelpSwitch, nGameTalkLevel;
bool bOpenBossWar, bOpenClientService, bOpenUnionPVE, bOpenShare, bOpenCreateMap, bOpenChallenge,
    bOpenPPVEWar;
int nJoyStickDeadRadius, nMaxLevelValue, nWaitTimeSeconds, nMatchTimeSeconds, nClientHeartBeatSeconds,
    nMaxBombModeBombLength, nMaxBombModeBombCount, nBombModeHeroDeaDeley, nGongCeVer, nEnthralment;
std::string strShareTitle, strShareDesc, strShareUrl;

// The load-time values are set once here, before main.
namespace {
// Must stay below the globals it resets: objects in one source file are built in order of
// definition, and the strings have to exist before they are cleared.
struct LoadTimeValues {
    LoadTimeValues() { ResetGlobalData(); }
} loadTimeValues;
}  // namespace

void ResetGlobalData() {
    nClientPromptFlag = 0;
    // Plain zeroing rather than clear(), which would keep the kept room fields and set the
    // inventory capacity to 100.
    std::memset(&CPlayerData, 0, sizeof CPlayerData);
    std::memset(&CBattleRoom, 0, sizeof CBattleRoom);
    clearPlayerArray();
    strWritePath.clear();
    // Launch sets the first two to true but not back to false, so a second run depends on this
    // line.
    isAndroidOS = isiPadDev = isIpad = false;
    // Neutral factors until ApplyScreenScale works out the first two from the frame size.
    nScaleUIPercent = nScalePercent = nScaleBombModeUIPercent = 1.0f;
    fScreenWidth = 0.0f;
    fTVScrollButtonHeight = 0.0f;
    nPlayerInPlayerTag = GamePlayMode = nExitGamePlayer = 0;
    nGuideTaskID = nNextGuideTaskID = 1;
    nPrevGuideTaskID = 0;
    isUserGuide = 1;
    bPlaySound = true;
    fBackgroundMusicSoundValue = 0.4f;
    fEffectSoundValue = 0.6f;
    strLoginServer.clear();
    nLoginServerPort = nSelectLoginServerID = 0;
    strClientPlatform.clear();
    strClientVersion.clear();
    strOpenID.clear();
    nLoginResultCode = nTimeZone = 0;
    // The four-way pad at 95 % of the UI scale; the battle's input layer widens the radius to 155.
    nJoyStickType = 1;
    nJoyStickSize = 95;
    nJoyStickRadius = 150;
    nJoyStickCtrl = 0;
    nGameCodeSwitch = nChongzhiSwitch = 0;
    strBBSUrl.clear();
    strNoticeUrl.clear();
    nMatchSeconds = 30;
    nMaxChatMessageCount = 20;
    nPveDebug = nHelpSwitch = 0;
    nGameTalkLevel = 2;
    bOpenBossWar = bOpenClientService = bOpenUnionPVE = bOpenShare = bOpenCreateMap = bOpenChallenge =
        bOpenPPVEWar = false;
    nJoyStickDeadRadius = 80;
    nMaxLevelValue = 100;
    nWaitTimeSeconds = nMatchTimeSeconds = nClientHeartBeatSeconds = 15;
    nMaxBombModeBombLength = nMaxBombModeBombCount = 6;
    nBombModeHeroDeaDeley = 8;
    nGongCeVer = nEnthralment = 0;
    strShareTitle.clear();
    strShareDesc.clear();
    strShareUrl.clear();
}
