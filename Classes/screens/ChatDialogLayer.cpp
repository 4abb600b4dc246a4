/*
 * Shows the chat lines of one channel, keeps a friend list for choosing a private target, and
 * sends what stands in the host's text box. A touched tab sets m_nTab, and ShowChatInfo turns it
 * into m_nChannel while filling the board from message_list, so the channel on display is also the
 * one Send uses. The friend list is read only at the moment of sending. A touched quick phrase
 * comes back through InterfaceFunc and lands in the text box. The host has to hand over that box
 * through SetInpubBox; until then phrases and sends leave it alone.
 */
#include "screens/ChatDialogLayer.h"

#include <cstring>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Platform.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "lobby/CreateRoomLayer.h"
#include "lobby/FightChoiceLayer.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/NetGlobals.h"
#include "ui/BaseLayer.h"
#include "ui/CellListCtronller.h"
#include "ui/ChatBoardLayer.h"
#include "ui/GuideStep.h"
#include "ui/PopupHost.h"
#include "ui/WidgetSupport.h"

time_t ttLastSendChatMessageTime = 0;

namespace {

constexpr eng::Color4B kFriendInk{142, 73, 53, 255};
constexpr eng::Color4B kPhraseInk{142, 86, 49, 255};
constexpr const char* kFriendRow = "comm/chat/dialog_friend_box.png";
constexpr const char* kPhraseRow = "comm/chat/chat_bk.png";
constexpr const char* kPhraseBox = "comm/chat/chat_box.png";

// Ties a tab button to its pictures, its title and the channel it lists. Tab and channel numbers
// part after the second entry: tab 3 lists channel 4 and tab 4 lists channel 5.
struct TabInfo {
    int id;
    const char* normal;
    const char* pressed;
    const char* title;
    int channel;
};
// The order counts as well as the ids: init builds buttons from the first three entries and takes
// the opening title from entry 0, and SetChatDialogType takes the room tab from entry 3.
constexpr TabInfo kTabs[] = {
    {1, "comm/chat/dialog_word1.png", "comm/chat/dialog_word2.png", "世界", 1},
    {2, "comm/chat/dialog_system1.png", "comm/chat/dialog_system2.png", "系统", 2},
    {3, "comm/chat/dialog_friend1.png", "comm/chat/dialog_friend2.png", "好友", 4},
    {4, "comm/chat/fangjian0.png", "comm/chat/fangjian1.png", "房间", 5},
};

const TabInfo* FindTab(int tab) {
    for (const TabInfo& t : kTabs)
        if (t.id == tab) return &t;
    return nullptr;
}

eng::Size PictureSize(const char* picture) {
    // The sprite is made only to be measured and is never added to a parent; a picture that cannot
    // be loaded gives a zero size.
    eng::Sprite* probe = eng::Sprite::create(picture);
    return probe ? probe->getContentSize() : eng::Size();
}

// A list row: the row picture with a press highlight of the same size at its centre.
eng::Sprite* ListRow(const char* picture, const char* pressed, int highlightZ) {
    eng::Sprite* row = eng::Sprite::create(picture);
    if (!row) return nullptr;
    const eng::Size rs = row->getContentSize();
    if (ButtonSprite* b = ButtonSprite::InitButtonFile(picture, pressed, pressed)) {
        b->setPosition(rs.width / 2, rs.height / 2);
        row->addChild(b, highlightZ, ChatDialogLayer::kRowButtonTag);
    }
    return row;
}

void AddRowLabel(eng::Sprite* row, const std::string& text, float size, float x, const eng::Color4B& ink, int z) {
    eng::Label* l = eng::Label::createWithSystemFont(text, "", size);
    if (!l) return;
    l->setTextColor(ink);
    // Anchored at the middle of its left edge, so x is where the text starts, whatever its length,
    // and the text is centred in the row's height.
    l->setAnchorPoint({0, 0.5f});
    l->setPosition(x, row->getContentSize().height / 2);
    row->addChild(l, z);
}

// Hands a built row to a list as the record with that id; the list owns it from here.
void InsertRow(CellListCtronller* list, eng::Sprite* row, int id) {
    auto* cell = new _CellInfo();
    cell->nItemID = id;
    // This reference goes with the record: the row has no parent yet, and nothing else here would
    // keep it alive until the list shows it.
    row->retain();
    row->setTag(id);
    cell->pNode = row;
    list->InsertStringMessage(cell);
}

}  // namespace

ChatDialogLayer* ChatDialogLayer::create() { return eng::makeRef<ChatDialogLayer>(); }

int ChatDialogLayer::ChannelOfTab(int tab) {
    const TabInfo* t = FindTab(tab);
    return t ? t->channel : 0;
}

bool ChatDialogLayer::init() {
    if (!MenuPopupLayer::init()) return false;
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    setTag(kTag);
    ui::addPicture(this, "comm/chat/dialog.png", false, Centre({0, 0}), 0);
    AddButton("closeBtn.png", kClose, {342, 220}, 10);
    // The tabs stand 79 apart, at x -267, -188 and -109; the room tab, added only for the room
    // kind, continues the line at -30.
    for (int i = 0; i < 3; ++i) AddButton(kTabs[i].normal, kTabs[i].pressed, kTabs[i].id, {-267.0f + 79 * i, 160}, 10);
    AddButton("comm/chat/dialog_send.png", kSend, {256, -214}, 10);
    AddButton("comm/chat/chat_quick_btn.png", kQuick, {170, -214}, 100);
    // In the room the fourth tab is added here already, without waiting for the host to name the
    // kind.
    if (nPlayerInPlayerTag == kTagRoom) SetChatDialogType(kRoomKind);
    m_nTab = kTabWorld;
    if (ButtonSprite* world = GetButton(kTabWorld)) world->setButtonStatus(true);

    if ((m_pTitle = eng::Label::createWithSystemFont(kTabs[0].title, "", 22, eng::Size(60, 30), eng::TextHAlign::Center,
                                                     eng::TextVAlign::Center))) {
        m_pTitle->setPosition(m_origin + Centre({-290, -214}));
        addChild(m_pTitle, 5);
    }
    // The friend row's picture sets the cell size, with 5 added to the height as a gap between
    // rows.
    const eng::Size row = PictureSize(kFriendRow);
    if ((m_pList = CellListCtronller::create(eng::Size(194, 360)))) {
        m_pList->ShowTableViewList(0, 1, row.width, row.height + 5, 1);
        m_pList->setAnchorPoint({0, 0});
        m_pList->setPosition(Centre({129, -168}));
        addChild(m_pList, 5);
    }
    if ((m_pBoard = ChatBoardLayer::create(eng::Size(378, 280)))) {
        m_pBoard->SetMaxCellCount(14);
        m_pBoard->setAnchorPoint({0, 0});
        m_pBoard->setPosition(Centre({-297, -148}));
        addChild(m_pBoard, 10);
    }
    // Both fills come last because each returns at once while its list or board is still null.
    ShowAllFriend();
    ShowChatInfo(m_nTab);
    scheduleUpdate();
    return true;
}

void ChatDialogLayer::SetChatDialogType(int kind) {
    m_nKind = kind;
    // The check for an existing button lets init and a host both set the room kind without a
    // second tab. Setting another kind later does not take the tab away.
    if (kind == kRoomKind && !GetButton(kTabRoom)) AddButton(kTabs[3].normal, kTabs[3].pressed, kTabRoom, {-30, 160}, 10);
}

void ChatDialogLayer::SetScaleValue(float s) {
    // Kept because the phrase list is made only when first opened and takes its cell scale from
    // here. A value set after that does not reach the list through this method.
    m_fScale = s;
    MenuPopupLayer::SetScaleValue(s);
}

void ChatDialogLayer::SetInpubBox(eng::EditBox* box) { m_pInput = box; }

void ChatDialogLayer::showInputBoxEdit() {
    if (m_pInput) m_pInput->setVisible(true);
}

// ------------------------------------------------------------------ board and friends

void ChatDialogLayer::ShowMessageBoard() {
    // The lines are gathered again for the current tab before the board is told to redraw.
    ReloadMessage();
    if (m_pBoard) m_pBoard->ReloadMessageBoard();
}

void ChatDialogLayer::ShowChatInfo(int tab) {
    if (!m_pBoard) return;
    // The table's own offset: where the reader has scrolled to, touched or not.
    eng::TableView* table = m_pBoard->GetTableView();
    // Read before ClearData and put back at the end, so a new line or a touch does not throw the
    // reader back from where they had scrolled.
    const eng::Vec2 offset = table ? table->getContentOffset() : eng::Vec2();
    m_pBoard->ClearData();
    if (const TabInfo* t = FindTab(tab)) {
        if (m_pTitle) m_pTitle->setString(t->title);
        // Send uses this channel too. An unknown tab empties the board and the title but leaves
        // the channel at its last value.
        m_nChannel = t->channel;
        for (const _message_data_info& line : message_list)
            if (line.nType == t->channel)
                m_pBoard->InsertStringMessage(line.strText.c_str(), line.strName.c_str(), line.nType);
    } else if (m_pTitle) {
        m_pTitle->setString("");
    }
    m_pBoard->SetTableViewContentOffset(offset);
}

void ChatDialogLayer::ShowAllFriend() {
    if (!m_pList) return;
    m_pList->ClearDataList();
    for (int slot = 0; slot < kFriendSlots; ++slot) {
        const _PlayerFriendInfo& f = CPlayerData.friends[slot];
        // Empty slots make no row, so a row's place in the list is not its slot. With friends in
        // slots 0 and 3 the second row still gets id 3, and Send needs that id to find the friend.
        if (f.nPlayerID == 0) continue;
        eng::Sprite* row = ListRow(kFriendRow, "comm/friend/friend_box3.png", 2);
        if (!row) continue;
        const float h = row->getContentSize().height;
        // Any value other than 0 or 1 gives a row without a picture.
        const char* sex = f.nSex == 0 ? "comm/friend/friend_boy.png" : f.nSex == 1 ? "comm/friend/friend_girl.png" : nullptr;
        if (sex) ui::addPicture(row, sex, false, {20, h / 2}, 3);
        // The name is a fixed array that may be filled to its end without a closing zero, so its
        // length is bounded by the array size.
        AddRowLabel(row, std::string(f.strName, strnlen(f.strName, sizeof f.strName)), 22, 40, kFriendInk, 3);
        InsertRow(m_pList, row, slot);
    }
    // Nothing is chosen until the player touches a row: a message goes to nobody in particular.
    m_pList->ClearSelctIndex();
}

// ------------------------------------------------------------------ quick phrases

void ChatDialogLayer::ShowChatDialogBox() {
    const float s = nScaleUIPercent;
    // Built on the first call only; later calls just move the same box back into view.
    if (!m_pQuickBox) {
        const eng::Size size = PictureSize(kPhraseBox);
        if (!(m_pQuickBox = DialogLayer::create(size))) return;
        m_pQuickBox->SetTouchedValue(false);
        ui::addPicture(m_pQuickBox, kPhraseBox, false, {size.width / 2, size.height / 2}, 0);
        m_pQuickBox->setAnchorPoint({0, 0});
        addChild(m_pQuickBox, 10);
        if ((m_pQuickList = CellListCtronller::create(eng::Size(230, 340)))) {
            m_pQuickList->ShowTableViewList(0, 1, 153, 46, 1);
            m_pQuickList->SetCellSizeScale(m_fScale);
            m_pQuickList->setPosition(0, 0);
            // Makes this popup the receiver of the list's touches, which arrive in InterfaceFunc
            // with the phrase id given to the row below.
            m_pQuickList->pParentLayer = this;
            m_pQuickBox->addChild(m_pQuickList, 20);
            TablesManager* tables = Singleton<TablesManager>::instance();
            // Read by position until null, while each row carries the phrase's own nID, because
            // InterfaceFunc looks the phrase up by id.
            for (int i = 0; _chat_quick_words* w = tables->GetVecChatQuickWordsInfo(i); ++i) {
                eng::Sprite* row = ListRow(kPhraseRow, kPhraseRow, 3);
                if (!row) continue;
                AddRowLabel(row, w->strText, 25, 5, kPhraseInk, 5);
                InsertRow(m_pQuickList, row, w->nID);
            }
        }
    }
    const eng::Size box = m_pQuickBox->getContentSize();
    // The anchor is the lower left corner, so this centres the box in height and leaves 50 scaled
    // units at the right. With a 960 x 640 window, a 240 x 360 box and s = 1 it stands at 670,
    // 140.
    m_pQuickBox->setPosition(m_winSize.width - box.width * s - 50 * s, m_winSize.height / 2 - box.height / 2 * s);
}

// Moves the box past the right edge and below the window instead of removing it, so its rows are
// kept for the next opening.
void ChatDialogLayer::HideChatDialogBox() {
    if (m_pQuickBox)
        m_pQuickBox->setPosition(m_winSize.width, -m_pQuickBox->getContentSize().height * nScaleUIPercent);
}

void ChatDialogLayer::RemoveChatDialogBox() {
    // The list is a child of the box, so it is emptied while it still exists. Clearing both
    // pointers makes the next ShowChatDialogBox build them anew.
    if (m_pQuickList) m_pQuickList->ClearDataList();
    m_pQuickList = nullptr;
    if (m_pQuickBox) {
        m_pQuickBox->removeAllChildren();
        m_pQuickBox->removeFromParentAndCleanup(true);
    }
    m_pQuickBox = nullptr;
}

int ChatDialogLayer::InterfaceFunc(int phraseId) {
    const _chat_quick_words* w = Singleton<TablesManager>::instance()->GetMapChatQuickWordsInfo(phraseId);
    if (!w) return -1;
    // The phrase replaces whatever was typed; it is not sent until the send button is pressed.
    if (m_pInput) m_pInput->setText(w->strText);
    HideChatDialogBox();
    return 0;
}

// ------------------------------------------------------------------ hosts

void ChatDialogLayer::ShowWaiting() {
    // The first host found shows the waiting dialog: the main menu, then the world map, then the
    // room. With none of them in place nothing happens.
    if (auto* menu = FindScreenHost<PopupHostView>(kTagMainMenuHost)) {
        menu->ShowWaitingDialog();
        return;
    }
    if (auto* map = FindScreenHost<FightChoiceLayer>(kTagPveWorld)) {
        map->ShowWaitingDialog();
        return;
    }
    if (auto* room = FindScreenHost<CreateRoomLayer>(kTagRoom)) room->ShowWaitingDialog();
}

// The box sits on the host, not on the popup: it leaves with the popup, and is let go once, when
// the popup is.
void ChatDialogLayer::DropInputBox() {
    // The pointer is left set on purpose of the call order: the close button calls this first and
    // onExit calls it again, and the held reference keeps the box valid for the second call.
    if (m_pInput) m_pInput->removeFromParentAndCleanup(true);
}

void ChatDialogLayer::onExit() {
    RemoveChatDialogBox();
    DropInputBox();
    MenuPopupLayer::onExit();
    // ShowChatInfo and ShowMessageBoard test these pointers, so a chat line that arrives after the
    // popup has left the scene is passed over.
    m_pBoard = nullptr;
    m_pTitle = nullptr;
}

// ------------------------------------------------------------------ touches

bool ChatDialogLayer::TouchBegan(eng::Touch* t) {
    // Only close and send show a press at once. Returning true claims every touch, including those
    // on no button, so that TouchEnded follows.
    PressButton(ButtonAt(convertToNodeSpace(t->getLocation()), {kClose, kSend}));
    return true;
}

void ChatDialogLayer::TouchEnded(eng::Touch* t) {
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    // The close button drops this popup's nodes: walk a copy.
    const std::vector<ButtonSprite*> buttons = m_buttons;
    for (ButtonSprite* b : buttons) {
        b->setButtonStatus(false);
        if (b->getBoundingBox().containsPoint(p)) {
            FinishGuideStep(kGuideFinishButton);
            const int id = b->nButtonID;
            if (id == kClose) {
                DropInputBox();
                // False means no host closed the popup, and then the room screen is asked to do
                // it.
                if (!ClosePopupThroughHost())
                    if (auto* room = FindScreenHost<CreateRoomLayer>(kTagRoom)) room->RemoveDialogLayer();
                // Nothing after this may run, since the remaining steps would use buttons that
                // have gone with the popup.
                return;
            }
            // Only the choice is stored here; the title, channel and lines follow in ShowChatInfo
            // after the loop.
            if (id >= kTabWorld && id <= kTabRoom) m_nTab = id;
            if (id == kSend) Send();
            if (id == kQuick) ShowChatDialogBox();
        }
        ReleaseButton(b);
    }
    ui::showAllNormal(m_buttons);
    // The line above resets the tabs as well, so the current one has to be pressed again to stay
    // marked.
    if (ButtonSprite* tab = GetButton(m_nTab)) tab->setButtonStatus(true);
    ShowChatInfo(m_nTab);
}

void ChatDialogLayer::Send() {
    // The row's id is a friend slot, turned into a player id here. With no row selected, m_nTarget
    // keeps the friend of an earlier send.
    if (m_pList)
        if (const _CellInfo* picked = m_pList->GetSelectCell())
            if (picked->nItemID >= 0 && picked->nItemID < kFriendSlots)
                m_nTarget = CPlayerData.friends[picked->nItemID].nPlayerID;
    const time_t now = eng::platform::now();
    // After a press at second 100, one at 103 is refused because 3 < 4, and one at 104 goes
    // through. A refused press keeps the typed text and does not restart the wait.
    if (now - ttLastSendChatMessageTime < kSendSeconds) {
        // The notice is shown only when the running scene holds an EventLayer; otherwise the press
        // is dropped silently.
        if (eng::Scene* s = eng::Director::getInstance()->getRunningScene())
            if (s->getChildByTag(EventLayer::kTag)) EventLayer::ShowMessageDialog(GetLanguageValue("SentTooFrequently"));
        return;
    }
    // Set before the text is checked, so a press with an empty or rejected text starts the four
    // seconds as well.
    ttLastSendChatMessageTime = now;
    if (!m_pInput) return;
    const std::string text = m_pInput->getText();
    // Nothing goes out for an empty text, on the system tab, or when the text contains a listed
    // key word.
    if (!text.empty() && m_nChannel != ChannelOfTab(kTabSystem) &&
        !Singleton<TablesManager>::instance()->FindKeyWordsInfo(text)) {
        const std::string name(CPlayerData.strRoleName, strnlen(CPlayerData.strRoleName, sizeof CPlayerData.strRoleName));
        // The private target goes in both fields the message has for it.
        Singleton<MessageCommand>::instance()->ProcessPlayerChatPacket(text, m_nChannel, m_nTarget, CBattleRoom.nRoomID,
                                                                       name, m_nTarget);
    }
    // Runs whether or not the message was sent, so a text held back by the checks above is cleared
    // too.
    m_pInput->setText("");
}
