// The dispatcher the pump hands its records to: local events by their own record kind, wire
// frames by id.
#include <cstdio>
#include <map>

#include "net/dispatch/AnswerSupport.h"
#include "net/dispatch/PacketDispatcher.h"
#include "engine/Director.h"
#include "engine/widgets/HostSeam.h"
#include "foundation/TablesManager.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/NetGlobals.h"
#include "net/NetMsgEvent.h"
#include "net/NetThreads.h"
#include "net/ScreenHosts.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"

namespace dispatch {

namespace {

// Routes each record the pump delivers to the code that answers it. ProcessPacket splits by record
// kind: local events go to the switch in OnLocalEvent, wire frames to a handler found in an id
// table. The table is built once, on the first lookup, and only read afterwards. FindHandler
// returns null both for an unknown id and for a listed one without a handler, and IsRoutedId tells
// the two apart for the log line. The pump reaches this code once InstallDispatcher has stored
// ProcessPacket in EventLayer::dispatcher.
const std::map<int, Handler>& Routes() {
    // Every answer id the game servers send. Handlers of families not built yet stay null.
    static const std::map<int, Handler> table = [] {
        std::map<int, Handler> t;
        // Seeds the known ids with null so that one without a handler is still recognised as
        // known. The assignments below fill every seeded id, and operator[] also adds 101 and
        // 50003, which are not in this list. A null is left only if one of those assignments is
        // taken out.
        for (int id : {1002, 1004, 1011, 1013, 1015, 1024, 1027, 1030, 1032, 1038, 1040, 1042, 1043, 1044, 1045,
                       1047, 1049, 1051, 1052, 1054, 1056, 1065, 1067, 1069, 1071, 1077, 1081, 1083, 1085, 1087,
                       1095, 1097, 1101, 1105, 1107, 1109, 1111, 1113, 1115, 1119, 1201, 2001, 2003, 2005, 2101,
                       2103, 2105, 2107, 2111, 2501, 2511, 2521, 2523, 2525, 2527, 2530, 3101, 3102, 3103, 5001,
                       5005, 5007, 5009, 5014, 5016, 5018, 5020, 7001, 7003, 7004, 50001, 50009})
            t[id] = nullptr;
        t[101] = OnHeartBeatAck;
        t[50003] = OnAccountLoginAck;
        t[50001] = OnAccountRegisterAck;
        t[50009] = OnOneKeyRegisterAck;
        t[1002] = OnRoleCreatedAck;
        t[1004] = OnGameLoginAck;
        t[1043] = OnBaseAttrSync;
        t[1044] = OnMailSync;
        t[1045] = OnInventorySync;
        t[1054] = OnFriendSync;
        t[1077] = OnHeroSync;
        t[1038] = OnPlayGameAck;
        t[1040] = OnCtrlEventAck;
        t[1052] = OnDataStepSync;
        t[1065] = OnPVPStartAck;
        t[2501] = OnMonsterCtrlEventAck;
        t[2511] = OnMonsterShowEventAck;
        t[2525] = OnBattleReportAck;
        t[2527] = OnGameChatAck;
        t[5001] = OnGameStartAck;
        t[1011] = OnEnterRoomAck;
        t[1013] = OnExitRoomAck;
        t[1015] = OnCreateRoomAck;
        t[1024] = OnRoomListAck;
        t[1027] = OnRoomPlayerInfoAck;
        t[1030] = OnRoomFiguresPacket;
        t[1032] = OnChangeRoomTypeAck;
        t[1042] = OnCreateMapAck;
        t[1069] = OnSwitchRoomGameModeAck;
        t[1101] = OnUnionWarJoinAck;
        t[1115] = OnMatchRoomAck;
        t[1201] = OnSeatLockAck;
        t[2521] = OnChangeHeroAck;
        t[2523] = OnHeroReadyAck;
        t[2530] = OnSelectMapAck;
        t[5009] = OnKickPlayerAck;
        t[5014] = OnChallengeAck;
        t[5016] = OnChallengeFightPacket;
        t[5018] = OnQuickEnterRoomAck;
        t[5020] = OnFindEnterRoomAck;
        t[1056] = OnFriendGiftAck;
        t[1071] = OnChatMessageAck;
        t[1081] = OnCreateUnionAck;
        // The assignment chains, so all three ids share one handler.
        t[1083] = t[1105] = t[1107] = OnWaitingOnlyAck;
        t[1085] = OnJoinUnionAck;
        t[1087] = OnQuitUnionAck;
        t[1095] = OnUnionJoinDealAck;
        t[1097] = OnUnionWarRequestAck;
        t[1109] = OnUnionWorkListAck;
        t[1111] = OnUnionWarListAck;
        t[1113] = OnAddNewFriendAck;
        t[1119] = OnDeleteFriendAck;
        t[3101] = t[3102] = OnMailAck;
        t[3103] = OnDeleteMailAck;
        t[5005] = OnBillBoardAck;
        t[7004] = OnSystemNotice;
        t[1047] = OnEquipItemAck;
        t[1049] = OnTakeOffEquipAck;
        t[1051] = OnSaleItemAck;
        t[1067] = OnEquipHeroAck;
        t[2001] = OnBuyProductAck;
        t[2003] = OnRechargeAck;
        t[2005] = OnHeroRecruitAck;
        t[2101] = OnSignInAck;
        t[2103] = OnWeekGiftAck;
        t[2105] = OnActiveGiftAck;
        t[2107] = OnExchangeProductAck;
        t[2111] = OnSpecialOfferAck;
        t[5007] = OnBillBoardGiftAck;
        t[7001] = OnPayProductAck;
        t[7003] = OnGameCodeAck;
        return t;
    }();
    return table;
}

void OnLocalEvent(const _MessageBuffer& m) {
    // May be null when another screen is up; the network state below is still changed without it.
    auto* loginScreen = FindScreenHost<LoginScreenHost>(kTagLogin);
    switch (m.id) {
        case kLocalLoginAccepted:
            // The network threads close their own sockets; wait for them before emptying the table.
            StopNetworkThreads(3000);
            NetMsgEvent::sharedShareEvent()->Clear();
            // The threads have closed these sockets themselves, so only the numbers are forgotten;
            // closing them again could hit a descriptor the system has since reused.
            nConnLoginSockfd = -1;
            nConnSockfd = -1;
            nLoginScuess = 1;
            if (loginScreen) {
                loginScreen->RemoveUserRegisterDialog();
                loginScreen->RemoveWaitingDialog();
                loginScreen->RemoveRegister();
                loginScreen->RemoveUserRegisterLayer();
                loginScreen->ShowUserSelectServerDialog();
            }
            break;
        case kLocalLoginRefused:
            eng::messageBox(m.body, "");
            if (loginScreen) {
                loginScreen->RemoveWaitingDialog();
                loginScreen->ShowUserLoginDialogLayer();
            }
            break;
        case kLocalRegisterResult:
            // 0 shows the text and brings the register form back; 1 and 2 show the text only and
            // leave the screen as it is.
            if (m.param == 0) {
                eng::messageBox(m.body, "");
                if (loginScreen) {
                    loginScreen->RemoveRegister();
                    loginScreen->RemoveWaitingDialog();
                    loginScreen->RemoveUserRegisterLayer();
                    loginScreen->ShowUserRegisterDialog();
                }
            } else if (m.param == 1 || m.param == 2) {
                eng::messageBox(m.body, "");
            }
            break;
        // Needs no login screen: a fresh game connection goes straight on to the player login.
        case kLocalGameConnected: Singleton<MessageCommand>::instance()->ProcessPlayerLoginPacket(); break;
        case kLocalGameDisconnected:
            // OnGameLoginAck raises this flag again after the next accepted login, so it must fall
            // as soon as the connection is gone.
            bGameLoggedIn = false;
            EventLayer::ShowMessageDialog(GetLanguageValue("HasBeenDisconnected"));
            LoadScreen(kScreenNetworkSelect);
            break;
        // This and the two events below each send the login screen on with its own request;
        // without that screen nothing follows the connect here.
        case kLocalLoginConnected:
            if (loginScreen) loginScreen->ConnectGameServer();
            break;
        case kLocalRegisterConnected:
            if (loginScreen) loginScreen->ConnectGameServerRegister();
            break;
        case kLocalOneKeyConnected:
            if (loginScreen) loginScreen->ConnectServerOneKeyRegister();
            break;
        default: break;  // includes 0, what the login thread raises for an unknown connect type
    }
}

}  // namespace

Handler FindHandler(int id) {
    auto it = Routes().find(id);
    return it == Routes().end() ? nullptr : it->second;
}

bool IsRoutedId(int id) { return Routes().count(id) != 0; }

// A null scene leaves the current one running, so a caller cannot assume the screen has changed.
void LoadScreen(int target) {
    if (eng::Scene* next = TransitionLoadingLayer::scene(target)) eng::Director::getInstance()->replaceScene(next);
}

// The code goes behind the translated text, so 7 adds "(ID:7)".
void ShowFailureCode(const char* key, int code) {
    std::string text = GetLanguageValue(key) + "(ID:" + std::to_string(code) + ")";
    EventLayer::ShowMessageDialog(text.c_str());
}

// The record is not freed here, so that stays with the caller.
void ProcessPacket(::EventLayer& layer, _MessageBuffer* message) {
    if (!message) return;
    if (message->kind == kMessageLocalEvent) {
        OnLocalEvent(*message);
        return;
    }
    // Any other record kind is dropped without a log line.
    if (message->kind != kMessageFrame) return;
    // A wire frame under a local-event id has no handler here: a server cannot raise them.
    if (Handler h = FindHandler(message->id)) {
        h(layer, *message);
    } else if (IsRoutedId(message->id)) {
        std::printf("answer %d: no handler yet, dropped\n", message->id);
    } else if (message->id != 0) {
        // Id 0 is skipped silently; other unknown ids are logged and dropped.
        std::printf("message %d: unknown id, dropped\n", message->id);
    }
}

// Replaces whatever dispatcher was set before, so it belongs in the start-up, before the pump has
// records to hand over.
void InstallDispatcher() { ::EventLayer::dispatcher = &ProcessPacket; }

}  // namespace dispatch
