// Answers of the social family: relayed chat lines, friend requests and gifts, the mailbox results,
// the leaderboard texts, the system notice and the union results. Most only take the waiting box
// away and report; the chat line, the boards and the notice are kept for the screens to replay.
#include "Protocol/Game.pb.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "foundation/TablesManager.h"
#include "lobby/LobbyGlobals.h"  // strSystemNotice
#include "net/EventLayer.h"
#include "net/NetGlobals.h"
#include "net/ScreenHosts.h"
#include "net/dispatch/AnswerSupport.h"

namespace game = com::vurmelox::protocol::game;

namespace dispatch {

namespace {

PopupHostView* MenuHost() { return FindScreenHost<PopupHostView>(kTagMainMenuHost); }

// The host's open popup of that id, as the answers refresh it; null when closed or no host.
AnswerRefreshedPopup* OpenPopup(int id) {
    PopupHostView* host = MenuHost();
    return host ? dynamic_cast<AnswerRefreshedPopup*>(host->GetPopupLayer(id)) : nullptr;
}

void ShowKey(const char* key) { EventLayer::ShowMessageDialog(GetLanguageValue(key)); }

// A result with only a failure text: nothing on success, the composed failure otherwise.
template <class M>
void ReportFailure(const _MessageBuffer& record, const char* failureKey, const char* successKey = nullptr) {
    M ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack)) return;
    const int code = ResultCode(ack);
    if (code == 0) {
        if (successKey) ShowKey(successKey);
    } else {
        ShowFailureCode(failureKey, code);
    }
}

}  // namespace

void AddChatLine(int channel, const std::string& name, const std::string& text) {
    while (static_cast<int>(message_list.size()) >= kChatHistoryLines) message_list.pop_back();
    message_list.push_front(_message_data_info{channel, name, text});
}

void OnChatMessageAck(::EventLayer&, const _MessageBuffer& record) {
    game::ProtocolPlayerChatMessageAck_1071 ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack)) return;
    // Every line goes to the one history; the chat popup picks its tab's channel.
    AddChatLine(ack.nmsgtype(), ack.strname(), ack.strmessage());
    if (PopupHostView* host = MenuHost()) {
        host->ShowChatMessage();
        if (AnswerRefreshedPopup* chat = OpenPopup(kPopupChat)) chat->ShowMessageBoard();
    }
    for (int tag : {kTagRoom, kTagPveWorld, kTagArena})
        if (ChatBoardHost* board = FindScreenHost<ChatBoardHost>(tag)) board->ReloadChatDialog();
}

void OnFriendGiftAck(::EventLayer&, const _MessageBuffer& record) {
    game::ProtocolPlayerFriendGiftPacketAck_1056 ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack)) return;
    if (ResultCode(ack) != 0) {
        ShowKey("OperationFailed");
        return;
    }
    ShowKey("SuccessfulOperation");
    if (AnswerRefreshedPopup* friends = OpenPopup(kPopupFriends)) friends->ReFreashData();
}

void OnCreateUnionAck(::EventLayer&, const _MessageBuffer& record) {
    game::ProtocolPlayerCreateUnionAck_1081 ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack)) return;
    static const char* const keys[] = {nullptr, "UserError", "VIPLevelIsNotEnough", "NameAlreadyAxists",
                                       "OperationFailed"};
    const int code = ResultCode(ack);
    if (code >= 1 && code <= 4) ShowKey(keys[code]);
}

// Answers whose body the game does not use: only the waiting box goes.
void OnWaitingOnlyAck(::EventLayer&, const _MessageBuffer&) { EventLayer::RemoveWaitDialog(); }

void OnJoinUnionAck(::EventLayer&, const _MessageBuffer& r) {
    ReportFailure<game::ProtocolPlayerJoinUnionAck_1085>(r, "Wrong", "SuccessfulOperation");
}
void OnUnionJoinDealAck(::EventLayer&, const _MessageBuffer& r) {
    ReportFailure<game::ProtocolPlayerUnionJoinRequestDealAck_1095>(r, "Wrong", "SuccessfulOperation");
}
void OnUnionWarRequestAck(::EventLayer&, const _MessageBuffer& r) {
    ReportFailure<game::ProtocolPlayerUnionWarRequestAck_1097>(r, "Wrong", "SuccessfulOperation");
}
void OnUnionWorkListAck(::EventLayer&, const _MessageBuffer& r) {
    ReportFailure<game::ProtocolUnionWorkInfoListAck_1109>(r, "Wrong");
}
void OnUnionWarListAck(::EventLayer&, const _MessageBuffer& r) {
    ReportFailure<game::ProtocolUnionWarListAck_1111>(r, "Wrong");
}
void OnDeleteFriendAck(::EventLayer&, const _MessageBuffer& r) {
    ReportFailure<game::ProtocolDeleteFriendRequestAck_1119>(r, "Wrong", "DeleteSuccessfully");
}

void OnQuitUnionAck(::EventLayer&, const _MessageBuffer&) {
    EventLayer::RemoveWaitDialog();
    if (PopupHostView* host = MenuHost()) host->RemoveDialogLayer();
}

void OnAddNewFriendAck(::EventLayer&, const _MessageBuffer& record) {
    game::ProtocolAddNewFriendRequestAck_1113 ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack)) return;
    ShowKey(ResultCode(ack) == 0 ? "SuccessfulOperation" : "HasBeenAdded");
}

// The mail results refresh the open mail list; the records themselves come with the mail sync.
template <class M>
void MailResult(const _MessageBuffer& record) {
    M ack;
    EventLayer::RemoveWaitDialog();
    if (!ParseAnswer(record, ack)) return;
    const int code = ResultCode(ack);
    if (code != 0) {
        ShowFailureCode("OperationFailed", code);
        return;
    }
    if (MailView* mail = OpenPopupAs<MailView>(MenuHost(), kPopupMail)) mail->ShowPlayerMailData();
}

// 3101, and 3102, which answers in the open answer's layout.
void OnMailAck(::EventLayer&, const _MessageBuffer& r) { MailResult<game::ProtocolOpenMailPacketAck_3101>(r); }
void OnDeleteMailAck(::EventLayer&, const _MessageBuffer& r) {
    MailResult<game::ProtocolDeleteMailPacketAck_3103>(r);
}

void OnBillBoardAck(::EventLayer&, const _MessageBuffer& record) {
    game::ProtocolGetGameBillBoardPacketAck_5005 ack;
    if (!ParseAnswer(record, ack)) return;
    strLilianBoard = ack.strlilianboard();
    strZhanjiBoard = ack.strzhanjiboard();
    if (AnswerRefreshedPopup* board = OpenPopup(kPopupLeaderboard)) board->ShowBoardList();
}

void OnSystemNotice(::EventLayer&, const _MessageBuffer& record) {
    game::ProtocolPlayerSystemNotice_7004 ack;
    if (!ParseAnswer(record, ack)) return;
    strSystemNotice = ack.strnotice();
    if (PopupHostView* host = MenuHost()) host->ShowSystemNotice();
}

}  // namespace dispatch
