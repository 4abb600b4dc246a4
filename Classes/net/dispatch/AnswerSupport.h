#pragma once
// The shape every answer handler shares: parse the body, tell a body that is not a message at all
// from one that merely lacks fields, and read the result code so that a missing one is a failure.
#include <cstdio>
#include <string>

#include "net/MessageQueue.h"

class EventLayer;
struct _RoomPlayerInfo;
namespace com::vurmelox::protocol::game {
class ProtocolPlayGamPlayerInfo;
}

namespace dispatch {

// What an answer whose result code is absent reports: not 0, so never success.
constexpr int kNoResultCode = -1;

// False (logged; the record is dropped) when the bytes do not form the message. A body that
// parses but lacks required fields is accepted: its absent fields read as defaults.
template <class M>
bool ParseAnswer(const _MessageBuffer& record, M& message) {
    if (message.ParsePartialFromArray(record.body.data(), static_cast<int>(record.body.size()))) return true;
    std::printf("answer %d: malformed body of %zu bytes dropped\n", record.id, record.body.size());
    return false;
}

template <class M>
int ResultCode(const M& message) {
    return message.has_ackflag() ? message.ackflag() : kNoResultCode;
}

// "Wrong" (or another key) followed by "(ID:", the code and ")", on the hosts that show it.
void ShowFailureCode(const char* key, int code);

// Replaces the running scene with the loading screen on its way to the target screen.
void LoadScreen(int target);

// The fields a seat takes from the seat data of the room and of a starting battle alike: player,
// hero, position, speed, address, equipment, levels and readiness. Name and master flag differ.
void FillSeatRecord(const com::vurmelox::protocol::game::ProtocolPlayGamPlayerInfo& p, _RoomPlayerInfo& seat);

using Handler = void (*)(::EventLayer& layer, const _MessageBuffer& record);

// Every wire id the dispatcher routes; a null handler is logged and dropped.
Handler FindHandler(int id);
bool IsRoutedId(int id);

// The handlers of the login family.
void OnHeartBeatAck(::EventLayer& layer, const _MessageBuffer& record);
void OnAccountLoginAck(::EventLayer& layer, const _MessageBuffer& record);
void OnAccountRegisterAck(::EventLayer& layer, const _MessageBuffer& record);
void OnOneKeyRegisterAck(::EventLayer& layer, const _MessageBuffer& record);
void OnRoleCreatedAck(::EventLayer& layer, const _MessageBuffer& record);
void OnGameLoginAck(::EventLayer& layer, const _MessageBuffer& record);
void OnBaseAttrSync(::EventLayer& layer, const _MessageBuffer& record);
void OnMailSync(::EventLayer& layer, const _MessageBuffer& record);
void OnInventorySync(::EventLayer& layer, const _MessageBuffer& record);
void OnFriendSync(::EventLayer& layer, const _MessageBuffer& record);
void OnHeroSync(::EventLayer& layer, const _MessageBuffer& record);

// The handlers of the battle family.
void OnPlayGameAck(::EventLayer& layer, const _MessageBuffer& record);          // 1038
void OnCtrlEventAck(::EventLayer& layer, const _MessageBuffer& record);         // 1040
void OnDataStepSync(::EventLayer& layer, const _MessageBuffer& record);         // 1052
void OnPVPStartAck(::EventLayer& layer, const _MessageBuffer& record);          // 1065
void OnMonsterCtrlEventAck(::EventLayer& layer, const _MessageBuffer& record);  // 2501
void OnMonsterShowEventAck(::EventLayer& layer, const _MessageBuffer& record);  // 2511
void OnBattleReportAck(::EventLayer& layer, const _MessageBuffer& record);      // 2525
void OnGameChatAck(::EventLayer& layer, const _MessageBuffer& record);          // 2527
void OnGameStartAck(::EventLayer& layer, const _MessageBuffer& record);         // 5001

// The handlers of the room family.
void OnEnterRoomAck(::EventLayer& layer, const _MessageBuffer& record);           // 1011
void OnExitRoomAck(::EventLayer& layer, const _MessageBuffer& record);            // 1013
void OnCreateRoomAck(::EventLayer& layer, const _MessageBuffer& record);          // 1015
void OnRoomListAck(::EventLayer& layer, const _MessageBuffer& record);            // 1024
void OnRoomPlayerInfoAck(::EventLayer& layer, const _MessageBuffer& record);      // 1027
void OnRoomFiguresPacket(::EventLayer& layer, const _MessageBuffer& record);      // 1030
void OnChangeRoomTypeAck(::EventLayer& layer, const _MessageBuffer& record);      // 1032
void OnCreateMapAck(::EventLayer& layer, const _MessageBuffer& record);           // 1042
void OnSwitchRoomGameModeAck(::EventLayer& layer, const _MessageBuffer& record);  // 1069
void OnUnionWarJoinAck(::EventLayer& layer, const _MessageBuffer& record);        // 1101
void OnMatchRoomAck(::EventLayer& layer, const _MessageBuffer& record);           // 1115
void OnSeatLockAck(::EventLayer& layer, const _MessageBuffer& record);            // 1201
void OnChangeHeroAck(::EventLayer& layer, const _MessageBuffer& record);          // 2521
void OnHeroReadyAck(::EventLayer& layer, const _MessageBuffer& record);           // 2523
void OnSelectMapAck(::EventLayer& layer, const _MessageBuffer& record);           // 2530
void OnKickPlayerAck(::EventLayer& layer, const _MessageBuffer& record);          // 5009
void OnChallengeAck(::EventLayer& layer, const _MessageBuffer& record);           // 5014
void OnChallengeFightPacket(::EventLayer& layer, const _MessageBuffer& record);    // 5016
void OnQuickEnterRoomAck(::EventLayer& layer, const _MessageBuffer& record);      // 5018
void OnFindEnterRoomAck(::EventLayer& layer, const _MessageBuffer& record);       // 5020

// The handlers of the social family.
void OnFriendGiftAck(::EventLayer& layer, const _MessageBuffer& record);       // 1056
void OnChatMessageAck(::EventLayer& layer, const _MessageBuffer& record);      // 1071
void OnCreateUnionAck(::EventLayer& layer, const _MessageBuffer& record);      // 1081
void OnWaitingOnlyAck(::EventLayer& layer, const _MessageBuffer& record);      // 1083, 1105, 1107
void OnJoinUnionAck(::EventLayer& layer, const _MessageBuffer& record);        // 1085
void OnQuitUnionAck(::EventLayer& layer, const _MessageBuffer& record);        // 1087
void OnUnionJoinDealAck(::EventLayer& layer, const _MessageBuffer& record);    // 1095
void OnUnionWarRequestAck(::EventLayer& layer, const _MessageBuffer& record);  // 1097
void OnUnionWorkListAck(::EventLayer& layer, const _MessageBuffer& record);    // 1109
void OnUnionWarListAck(::EventLayer& layer, const _MessageBuffer& record);     // 1111
void OnAddNewFriendAck(::EventLayer& layer, const _MessageBuffer& record);     // 1113
void OnDeleteFriendAck(::EventLayer& layer, const _MessageBuffer& record);     // 1119
void OnMailAck(::EventLayer& layer, const _MessageBuffer& record);             // 3101, 3102
void OnDeleteMailAck(::EventLayer& layer, const _MessageBuffer& record);       // 3103
void OnBillBoardAck(::EventLayer& layer, const _MessageBuffer& record);        // 5005
void OnSystemNotice(::EventLayer& layer, const _MessageBuffer& record);        // 7004

// The handlers of the economy family.
void OnEquipItemAck(::EventLayer& layer, const _MessageBuffer& record);        // 1047
void OnTakeOffEquipAck(::EventLayer& layer, const _MessageBuffer& record);     // 1049
void OnSaleItemAck(::EventLayer& layer, const _MessageBuffer& record);         // 1051
void OnEquipHeroAck(::EventLayer& layer, const _MessageBuffer& record);        // 1067
void OnBuyProductAck(::EventLayer& layer, const _MessageBuffer& record);       // 2001
void OnRechargeAck(::EventLayer& layer, const _MessageBuffer& record);         // 2003
void OnHeroRecruitAck(::EventLayer& layer, const _MessageBuffer& record);      // 2005
void OnSignInAck(::EventLayer& layer, const _MessageBuffer& record);           // 2101
void OnWeekGiftAck(::EventLayer& layer, const _MessageBuffer& record);         // 2103
void OnActiveGiftAck(::EventLayer& layer, const _MessageBuffer& record);       // 2105
void OnExchangeProductAck(::EventLayer& layer, const _MessageBuffer& record);  // 2107
void OnSpecialOfferAck(::EventLayer& layer, const _MessageBuffer& record);     // 2111
void OnBillBoardGiftAck(::EventLayer& layer, const _MessageBuffer& record);    // 5007
void OnPayProductAck(::EventLayer& layer, const _MessageBuffer& record);       // 7001
void OnGameCodeAck(::EventLayer& layer, const _MessageBuffer& record);         // 7003

// Puts a chat line at the front of the history, the oldest going beyond its limit.
void AddChatLine(int channel, const std::string& name, const std::string& text);

}  // namespace dispatch
