#pragma once
// The chat popup (tag 55) of the town, the world map, the room and the room list: the chat history
// by channel tab, the player's friends as private-chat targets, a box of quick phrases, and the send
// button. The host makes the text box and hands it over; the popup only reads and clears it, and
// takes it away with itself however the popup goes (its close button, the host closing every popup,
// the scene ending). New lines reach it through ShowMessageBoard.
#include <cstdint>
#include <ctime>

#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/widgets/EditBox.h"
#include "net/ScreenHosts.h"
#include "startflow/MenuPopupLayer.h"

class ChatBoardLayer;
class DialogLayer;

// When the player last pressed send, program-wide, so the four-second limit holds across popups.
extern time_t ttLastSendChatMessageTime;

class ChatDialogLayer : public MenuPopupLayer, public AnswerRefreshedPopup {
public:
    static constexpr int kTag = 55;
    enum ButtonId { kClose = 0, kTabWorld = 1, kTabSystem = 2, kTabFriend = 3, kTabRoom = 4, kSend = 5, kQuick = 6 };
    static constexpr int kRoomKind = 4;       // SetChatDialogType: the popup of the room screen
    static constexpr int kFriendSlots = 50;
    static constexpr int kRowButtonTag = 10;  // the list presses this child of a touched row
    static constexpr int kSendSeconds = 4;    // at most one send press in this many seconds
    static constexpr int kInputBoxZ = 120;    // where the hosts put the text box

    static ChatDialogLayer* create();
    // A scene with a pump (z 1, tag 0) and the popup (z 2, tag 55); no host uses it.
    static eng::Scene* scene() { return MakeScene<ChatDialogLayer>(kTag); }
    // The tab's channel: 1 world, 2 system, 4 friend, 5 room; 0 for a tab that does not exist.
    static int ChannelOfTab(int tab);

    ChatDialogLayer() = default;
    bool init() override;
    void onExit() override;

    void SetScaleValue(float s) override;
    void SetInpubBox(eng::EditBox* box) override;
    void showInputBoxEdit();
    void ShowMessageBoard() override;
    void ReloadMessage() { ShowChatInfo(m_nTab); }
    void ShowChatInfo(int tab);
    void SetChatDialogType(int kind);
    void ShowAllFriend();
    void ShowChatDialogBox();
    void HideChatDialogBox();
    void RemoveChatDialogBox();
    // A quick phrase touched in its list: into the text box, the box hidden; -1 for an unknown id.
    int InterfaceFunc(int phraseId) override;
    void ShowWaiting();

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    int GetCurrentTab() const { return m_nTab; }
    int GetChannel() const { return m_nChannel; }
    int GetDialogType() const { return m_nKind; }
    uint64_t GetChatTarget() const { return m_nTarget; }
    float GetScaleValue() const { return m_fScale; }
    ChatBoardLayer* GetChatBoard() const { return m_pBoard; }
    CellListCtronller* GetFriendList() const { return m_pList; }
    CellListCtronller* GetQuickList() const { return m_pQuickList; }
    DialogLayer* GetQuickBox() const { return m_pQuickBox; }
    eng::Label* GetTitle() const { return m_pTitle; }
    eng::EditBox* GetInputBox() const { return m_pInput.get(); }

private:
    void Send();
    void DropInputBox();

    float m_fScale = 1.0f;
    DialogLayer* m_pQuickBox = nullptr;
    CellListCtronller* m_pQuickList = nullptr;
    eng::Label* m_pTitle = nullptr;
    int m_nTab = 0;
    int m_nKind = 0;
    int m_nChannel = 1;
    // The host's box: held here too, so it lives as long as either of them needs it.
    eng::RefPtr<eng::EditBox> m_pInput;
    ChatBoardLayer* m_pBoard = nullptr;
    uint64_t m_nTarget = 0;  // the last friend selected when sending; never reset
};
