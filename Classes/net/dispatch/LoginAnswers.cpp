// Answers of the login family: heartbeat delay, the login server's account answers, the game
// server's login and role answers that fill the player record, and the record's sync pushes.

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <span>

#include "Protocol/Game.pb.h"
#include "Protocol/Login.pb.h"
#include "Protocol/Packing.h"
#include "engine/Director.h"
#include "engine/Platform.h"
#include "foundation/GlobalData.h"
#include "foundation/HostBridge.h"
#include "foundation/TablesManager.h"
#include "foundation/Utility.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/NetGlobals.h"
#include "net/NetThreads.h"
#include "net/ScreenHosts.h"
#include "net/dispatch/AnswerSupport.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"

namespace game = com::vurmelox::protocol::game;
namespace login = com::vurmelox::protocol::login;

namespace dispatch {

namespace {

// Turns login-family answers into player state and screen changes. Most handlers parse the record
// into its message, check the result code where they need one, and then write CPlayerData or the
// net globals. The role and game login answers share FillPlayerRecord, which ends by replacing the
// scene with the main menu. The sync pushes for attributes, mail, items and friends instead patch
// single slots: Changed pairs a record slot with a position in the message's value list. Screen
// lookups may come back null, and those pushes update the record either way.
constexpr int kLastBaseAttr = 50;
constexpr int kLastMail = 49;
constexpr int kLastFriend = 49;
// Index of the attribute that bounds the inventory: its value minus one is the last slot offered
// to Changed, so 30 there gives 29.
constexpr int kInventoryBoundAttr = 27;

void GoTo(int screen) {
    if (eng::Scene* next = TransitionLoadingLayer::scene(screen)) eng::Director::getInstance()->replaceScene(next);
}

void Say(const char* key) { EventLayer::ShowMessageDialog(GetLanguageValue(key)); }

// The id array is read back through HeroDataAt, so SetHeroData must come first. All 20 entries are
// overwritten, which keeps the array in step with the bytes after a login and after a hero push
// alike.
void SetOwnedHeroes(const std::string& bytes) {
    CPlayerData.SetHeroData(bytes.data(), static_cast<int>(bytes.size()));
    for (int i = 0; i < 20; ++i) CPlayerData.nOwnHeroID[i] = CPlayerData.HeroDataAt(i);
}

// Reads the id, name and nAttr[0] from CPlayerData, so FillPlayerRecord calls it only after those
// are set. atoi turns an empty or non-numeric ServerID into 0, and the lookup then runs with 0.
void TellPlatform() {
    TablesManager* tables = Singleton<TablesManager>::instance();
    const int serverId = std::atoi(tables->GetUserConfigValue("ServerID").c_str());
    const _serverInfo* server = tables->GetMapServerInfo(serverId);
    const std::string name = server ? server->strServerName : std::string();  // no entry: no name
    SetGamePlayerInfo(Int2Str64(CPlayerData.nPlayerID).c_str(), CPlayerData.strRoleName,
                      std::to_string(CPlayerData.nAttr[0]).c_str(), std::to_string(serverId).c_str(), name.c_str());
    SubmitPlayerGameData();
}

// The player record from a login or role answer, then the main menu. The two answers name their
// time fields apart, so the caller hands them in.
template <class Ack>
void FillPlayerRecord(const Ack& a, int32_t loginTime, int32_t logoutTime) {
    // Order matters from here down: the attribute list must be in place before the hero table
    // overrides two of its entries, before TellPlatform reads nAttr[0] and before nAttr[46] is
    // copied out. The scene change comes last, so the main menu starts from a complete record.
    SetFixedText(CPlayerData.strRoleName, a.rolename());
    CPlayerData.nPlayerID = static_cast<uint64_t>(a.playerid());
    CPlayerData.nHeroID = a.heroid();
    CPlayerData.nLoginTime = loginTime;
    CPlayerData.nLogoutTime = logoutTime;
    nGameClientCtronlType = a.clientctrltype();
    nClientRestockUsec = a.clientrestockusec();
    nHeroID = a.heroid();
    SetOwnedHeroes(a.herodata());
    nUseUdpProtocol = a.nuseudpprotocol();
    CPlayerData.SetAttrList(a.attr().data(), a.attr_size());
    // The table's figures replace what SetAttrList has just stored. With no entry for the hero id,
    // entries 7 and 10 stay as that call left them.
    if (_heroInfo* hero = Singleton<TablesManager>::instance()->GetHeroInfo(CPlayerData.nHeroID)) {
        CPlayerData.nAttr[7] = hero->nSpeed;   // column 9
        CPlayerData.nAttr[10] = hero->nCol8;   // column 8
    }
    TellPlatform();
    nGuideTaskID = CPlayerData.nAttr[46];
    GoTo(kScreenMainMenu);
}

// The first number of a pair is the slot to write, the second the position of its value in the
// message: a pair (3, 0) makes OnBaseAttrSync copy attrvalue(0) into nAttr[3]. The span is only a
// view of the mask, so the message must outlive the call.
template <class Sync>
std::vector<std::pair<int, int>> Changed(const Sync& m, int last) {
    return wire::changedEntries(std::span<const int32_t>(m.attrmask().data(), m.attrmask_size()), m.attrvalue_size(),
                                last);
}

}  // namespace

void OnHeartBeatAck(EventLayer&, const _MessageBuffer& record) {
    game::ProtocolPlayerHeartBeatAck_101 ack;
    if (!ParseAnswer(record, ack)) return;
    // A late answer to an older heartbeat is ignored.
    if (ResultCode(ack) != 0 || ack.norderid() != nTimeCheckOrderID) return;
    // Splits local microseconds into the second and microsecond parts the helper takes: 5,250,000
    // becomes 5 and 250,000.
    const int64_t now = eng::platform::nowMicros();
    const int sample = wire::halfRoundTripUsec(ack.ttnowsec(), ack.ttnowusec(), now / 1000000, now % 1000000);
    wire::addDelaySample(nDetectReslut, nHeartBeatCount, nKXGameDelayUsec, sample);
    GameDelayUsec = ack.ttdelayusec();
}

void OnAccountLoginAck(EventLayer&, const _MessageBuffer& record) {
    Singleton<MessageCommand>::instance()->ProcessUserLoginAckPacket(record.body);
}

void OnAccountRegisterAck(EventLayer&, const _MessageBuffer& record) {
    login::ProtocolServerPlayerRegisterAck_50001 ack;
    if (!ParseAnswer(record, ack)) return;
    auto* screen = FindScreenHost<LoginScreenHost>(kTagLogin);
    // With the login screen gone there is nothing to carry the sign-up on, so the answer is
    // dropped without a message.
    if (!screen) return;
    switch (ResultCode(ack)) {
        case 0:
            screen->SetRegisterLoginDataInfo();
            screen->RemoveRegister();
            screen->RemoveWaitingDialog();
            screen->ShowWaitingDialog();
            screen->RegisterAutoLogin();
            break;
        case 1:
            screen->RemoveWaitingDialog();
            Say("TheUsersExisted");
            break;
        case 2:
            screen->RemoveWaitingDialog();
            Say("RegistrationFailure");
            break;
        default: break;
    }
}

void OnOneKeyRegisterAck(EventLayer&, const _MessageBuffer& record) {
    login::ProtocolServerOneKeyRegisterAck_50009 ack;
    if (!ParseAnswer(record, ack)) return;
    auto* screen = FindScreenHost<LoginScreenHost>(kTagLogin);
    if (!screen) return;
    switch (ResultCode(ack)) {
        case 0: {
            TablesManager* tables = Singleton<TablesManager>::instance();
            tables->SetUserConfig("UserName", ack.username());
            tables->SetUserConfig("UserPass", ack.userpass());  // to the credential store, never the file
            screen->SetLoginLayerData();
            screen->RemoveWaitingDialog();
            screen->RegisterAutoLogin();
            break;
        }
        case 1:
            screen->RemoveWaitingDialog();
            Say("RegistrationFailure");
            break;
        default: break;
    }
}

void OnRoleCreatedAck(EventLayer&, const _MessageBuffer& record) {
    game::ProtocolUserRegisterAck_1002 ack;
    if (!ParseAnswer(record, ack)) return;
    EventLayer::RemoveWaitDialog();
    const int code = ResultCode(ack);
    if (code == 0) FillPlayerRecord(ack, ack.ttlogintime(), ack.ttlogouttime());
    else if (code == 1 && FindScreenHost<ScreenMessageHost>(kTagRoleCreate)) Say("TheUsersExisted");
}

void OnGameLoginAck(EventLayer&, const _MessageBuffer& record) {
    game::ProtocolUserLoginAck_1004 ack;
    if (!ParseAnswer(record, ack)) return;
    auto* screen = FindScreenHost<LoginScreenHost>(kTagLogin);
    switch (ResultCode(ack)) {
        case 0: {
            strLilianBoard.clear();
            strZhanjiBoard.clear();
            const long long now = static_cast<long long>(eng::platform::now());
            // The zone offset counts hours and is subtracted, so a value of -8 adds 28,800
            // seconds: 1,020,000 becomes 1,048,800, which is day 12, where an offset of 0 gives
            // day 11. The 3600LL keeps the product in 64 bits.
            nLoginDay = static_cast<int>((now - 3600LL * nSystemTimeZone) / 86400);
            ConnectUDPServer();  // battles without datagrams still work: the result is not needed
            // Comes before bGameLoggedIn is raised, so whoever sees the flag set finds the record
            // filled.
            FillPlayerRecord(ack, ack.logintime(), ack.logouttime());
            bGameLoggedIn = true;  // the pay check may confirm a payment held for this login
            break;
        }
        // Leaves the record untouched; the 1002 answer fills it once a role is created.
        case 1: GoTo(kScreenRoleCreate); break;
        case 2:
            if (screen) {
                screen->RemoveWaitingDialog();
                screen->ShowUpdateDialog(ack.upgradeurl());
            }
            CloseServerConnections();
            break;
        case 3:
            if (screen) screen->RemoveWaitingDialog();
            Say("FullServer");
            break;
        default: break;
    }
}

void OnBaseAttrSync(EventLayer&, const _MessageBuffer& record) {
    game::ProtocolPlayerBaseAttrSyncPacket_1043 m;
    if (!ParseAnswer(record, m)) return;
    for (auto [n, k] : Changed(m, kLastBaseAttr)) CPlayerData.nAttr[n] = m.attrvalue(k);
    if (nPlayerInPlayerTag == kScreenMainMenu) {
        if (auto* host = FindScreenHost<PopupHostView>(kTagMainMenuHost)) host->RefreshPlayerInfo();
    } else if (nPlayerInPlayerTag == kScreenBattle) {
        if (auto* hud = FindScreenHost<HudButtonsView>(kTagBattleHud)) hud->ShowButtonStatus();
    }
}

void OnMailSync(EventLayer&, const _MessageBuffer& record) {
    game::ProtocolPlayerMailDataSyncPacket_1044 m;
    if (!ParseAnswer(record, m)) return;
    for (auto [n, k] : Changed(m, kLastMail)) {
        const game::ProtocolPlayerMailDataInfo& v = m.attrvalue(k);
        // Built from a zeroed struct and copied whole, so nothing of the mail that held slot n
        // before survives.
        _PlayerMailInfo mail{};
        mail.nTime = v.tttime();
        SetFixedText(mail.strTitle, v.title());
        mail.nItemKind = v.nitemtype();
        mail.nItemID = v.nitemid();
        mail.nCount = v.ncount();
        mail.nMailKind = v.ntype();
        mail.nStatus = v.nstatus();
        SetFixedText(mail.strContent, v.contenttext());
        SetFixedText(mail.strSender, v.strname());
        CPlayerData.mails[n] = mail;
    }
    if (auto* host = FindScreenHost<PopupHostView>(kTagMainMenuHost))
        if (MailView* mail = host->GetMailView()) mail->ShowPlayerMailData();
    if (auto* town = FindScreenHost<TownView>(kTagTown)) town->SetClientUpdateOpenFlag();
}

void OnInventorySync(EventLayer&, const _MessageBuffer& record) {
    game::ProtocolPlayerProductDataSyncPacket_1045 m;
    if (!ParseAnswer(record, m) || ResultCode(m) != 0) return;
    // A second bound beside the one passed to Changed. With nAttr[27] at 60 and a capacity of 48,
    // 59 is passed as the last slot, yet an entry for slot 50 is skipped. The array size caps the
    // capacity, so no write lands past the end of products.
    const int slots = std::min<int>(CPlayerData.nProductCapacity, std::size(CPlayerData.products));
    for (auto [n, k] : Changed(m, CPlayerData.nAttr[kInventoryBoundAttr] - 1)) {
        if (n >= slots) continue;
        const game::ProtocolPlayerProductDataInfo& v = m.attrvalue(k);
        // Filled by position: the order must follow the member order of the struct, or values land
        // in the wrong fields.
        CPlayerData.products[n] = {v.nid(),          v.ntype(),   v.ncount(),    v.noverlaycount(),
                                   v.nexpiretime(), v.nstatus(), v.nproductid()};
    }
    // The backpack can be open from the main menu or from the room, so both hosts are asked.
    if (auto* host = FindScreenHost<PopupHostView>(kTagMainMenuHost))
        if (BackpackView* bag = host->GetBackpackView()) bag->RefreshAllData();
    if (auto* room = FindScreenHost<RoomHostView>(kTagRoom))
        if (BackpackView* bag = room->GetBackpackView()) bag->RefreshAllData();
}

void OnFriendSync(EventLayer&, const _MessageBuffer& record) {
    game::ProtocolPlayerFriendDataSyncPacket_1054 m;
    if (!ParseAnswer(record, m) || ResultCode(m) != 0) return;
    for (auto [n, k] : Changed(m, kLastFriend)) {
        const game::ProtocolPlayerFriendDataInfo& v = m.attrvalue(k);
        _PlayerFriendInfo f{};
        f.nPlayerID = static_cast<uint64_t>(v.nplayerid());
        f.nLevel = v.nlevel();
        f.nVipLevel = v.nviplevel();
        SetFixedText(f.strName, v.strplayername());
        f.nSex = v.nsex();
        f.nHeroID = v.nheroid();
        CPlayerData.friends[n] = f;
    }
    if (auto* host = FindScreenHost<PopupHostView>(kTagMainMenuHost))
        if (FriendView* friends = host->GetFriendView()) friends->ReFreashFriendData();
}

void OnHeroSync(EventLayer&, const _MessageBuffer& record) {
    game::ProtocolPlayerHeroDataSyncPacket_1077 m;
    if (!ParseAnswer(record, m)) return;
    // The push carries the hero bytes as a whole rather than a mask, so the full list is replaced.
    SetOwnedHeroes(m.herodata());
}

}  // namespace dispatch
