// The chat popup through the town's host on the headless engine: its tabs in the room scene and
// elsewhere, what a send press queues (or refuses), the board refilled in place, the friend rows,
// the quick phrases, and the text box leaving with the popup however it closes.
#include "Protocol/Game.pb.h"
#include "screens/ChatDialogLayer.h"
#include "town_popups.h"
#include "ui/CellListCtronller.h"
#include "ui/ChatBoardLayer.h"
#include "ui/DialogHost.h"

namespace game = com::vurmelox::protocol::game;

namespace {

using screentest::TownPopupTest;

// Opens the chat popup and reads back what a player would see: the lines of the board, the
// buttons, the friend rows and the message box. The popup depends on global state that the tests
// set directly: nPlayerInPlayerTag picks its tabs, message_list holds the chat history, and
// ttLastSendChatMessageTime limits how often a line may be sent. Changing the history does not
// redraw the board, so a test has to ask the popup for that.
class ChatPopupTest : public TownPopupTest {
protected:
    void SetUp() override {
        TownPopupTest::SetUp();
        // With the last press at time 0, the first press of a test is not refused as too early.
        ttLastSendChatMessageTime = 0;
        nPlayerInPlayerTag = 5;
    }
    void TearDown() override {
        // These globals outlive the test, so they are put back before the base class takes its own
        // part down.
        ttLastSendChatMessageTime = 0;
        nPlayerInPlayerTag = 0;
        TownPopupTest::TearDown();
    }
    ChatDialogLayer* openChat() {
        runTown();
        ChatDialogLayer* chat = openPopup<ChatDialogLayer>(ChatDialogLayer::kTag);
        // A failed check here does not stop the caller, which is why the tests check the returned
        // pointer again with a fatal check.
        EXPECT_NE(chat, nullptr);
        return chat;
    }
    // The lines the board shows, top to bottom, as "name: text".
    static std::vector<std::string> boardLines(ChatBoardLayer* board) {
        std::vector<std::string> out;
        eng::TableView* table = board->GetTableView();
        // Asks the board for its cells by index instead of reading the ones on the screen, so
        // lines scrolled out of view are included.
        for (ssize_t i = 0; i < board->numberOfCellsInTableView(table); ++i) {
            eng::TableViewCell* cell = board->tableCellAtIndex(table, i);
            auto* name = dynamic_cast<eng::Label*>(cell->getChildByTag(ChatBoardLayer::kNameTag));
            auto* text = dynamic_cast<eng::Label*>(cell->getChildByTag(ChatBoardLayer::kTextTag));
            // The name label already ends in the colon and space, so joining the two gives "A:
            // world". A cell lacking either label is left out of the result.
            if (name && text) out.push_back(name->getString() + text->getString());
        }
        return out;
    }
    static std::vector<int> buttonIds(ChatDialogLayer* chat) {
        std::vector<int> ids;
        for (ButtonSprite* b : chat->GetButtons()) ids.push_back(b->nButtonID);
        return ids;
    }
    static void addLine(int channel, const std::string& name, const std::string& text) {
        // New lines go to the front and the board lists from the front, so the line added last is
        // shown at the top.
        message_list.push_front(_message_data_info{channel, name, text});
    }
    static void tapFriendRow(ChatDialogLayer* chat, int row) {
        _CellInfo* cell = chat->GetFriendList()->GetCellInfo(row);
        // Leaves only this helper when the row is missing. The test continues without the touch.
        ASSERT_NE(cell, nullptr);
        tapNode(cell->pNode);
    }
    static std::string messageShown() {
        auto* box = dynamic_cast<MessageDialogLayer*>(host()->GetMessageDialogLayer());
        // No box and a box without a label both give an empty string, which the send test takes as
        // "no message".
        return box && box->getMessageLabel() ? box->getMessageLabel()->getString() : std::string();
    }
};

TEST_F(ChatPopupTest, TabsInTheRoomSceneAndElsewhere) {
    runTown();
    addLine(1, "A", "world");
    addLine(2, "B", "system");
    addLine(4, "C", "friend");
    addLine(5, "D", "room");
    struct Case {
        int scene;
        std::vector<int> ids;
    };
    // The room tab, button 4, exists in scene 9 alone and comes last in the button order. The
    // other six are the same everywhere.
    for (const Case& c : {Case{5, {0, 1, 2, 3, 5, 6}}, Case{35, {0, 1, 2, 3, 5, 6}}, Case{9, {0, 1, 2, 3, 5, 6, 4}}}) {
        SCOPED_TRACE(c.scene);
        // Set before the popup is created, because its tabs and its kind depend on the scene.
        nPlayerInPlayerTag = c.scene;
        ChatDialogLayer* chat = ChatDialogLayer::create();
        ASSERT_NE(chat, nullptr);
        // Added to the running scene without the host, so no host will close it and the loop
        // removes it at its end.
        running()->addChild(chat, 200);
        EXPECT_EQ(chat->getTag(), 55);
        EXPECT_EQ(buttonIds(chat), c.ids);
        EXPECT_EQ(chat->GetDialogType(), c.scene == 9 ? 4 : 0);
        EXPECT_EQ(chat->GetCurrentTab(), 1);
        EXPECT_TRUE(chat->GetButton(1)->getButtonStatus());
        EXPECT_EQ(boardLines(chat->GetChatBoard()), std::vector<std::string>{"A: world"});
        // Each tab by touch: its title, its channel, its lines; the room's lines only in the room.
        struct Tab {
            int id;
            const char* title;
            int channel;
            const char* line;
        };
        // Tab and channel numbers differ: tab 3 reads channel 4 and tab 4 reads channel 5. The
        // world tab comes last on purpose for the step after the loop, where an unknown tab must
        // keep channel 1.
        for (const Tab& t : {Tab{2, "系统", 2, "B: system"}, Tab{3, "好友", 4, "C: friend"}, Tab{4, "房间", 5, "D: room"},
                             Tab{1, "世界", 1, "A: world"}}) {
            SCOPED_TRACE(t.id);
            ButtonSprite* b = chat->GetButton(t.id);
            if (c.scene != 9 && t.id == 4) {
                EXPECT_EQ(b, nullptr);
                continue;
            }
            ASSERT_NE(b, nullptr);
            tapNode(b);
            EXPECT_EQ(chat->GetCurrentTab(), t.id);
            EXPECT_EQ(chat->GetChannel(), t.channel);
            EXPECT_EQ(chat->GetTitle()->getString(), t.title);
            EXPECT_EQ(boardLines(chat->GetChatBoard()), std::vector<std::string>{t.line});
            // Compares all the buttons, so exactly the touched tab is lit and the one before it
            // has gone out.
            for (ButtonSprite* other : chat->GetButtons()) EXPECT_EQ(other->getButtonStatus(), other == b);
        }
        // A tab that does not exist: no title, the channel kept, an empty board.
        chat->ShowChatInfo(7);
        EXPECT_EQ(chat->GetTitle()->getString(), "");
        EXPECT_EQ(chat->GetChannel(), 1);
        EXPECT_TRUE(boardLines(chat->GetChatBoard()).empty());
        chat->removeFromParent();
    }
}

// One popup lives through all the cases, so the time of the last press and the chosen friend carry
// over from case to case and the order of the table matters. A press 3 seconds after the one
// before is refused, while 4 seconds is enough. A press that sends nothing because of a forbidden
// word still counts: the one 2 seconds after it is refused.
TEST_F(ChatPopupTest, SendPressesQueueTheLineOrAreRefused) {
    setFriend(3, 777, "Pal", 1);
    ChatDialogLayer* chat = openChat();
    ASSERT_NE(chat, nullptr);
    // 40000 is above 32767, so it would come back as -25536 if it passed through a signed 16-bit
    // number on its way into the request.
    CBattleRoom.nRoomID = 40000;
    eng::EditBox* box = chat->GetInputBox();
    ASSERT_NE(box, nullptr);
    sent();  // the town's own requests
    struct Case {
        const char* why;
        int seconds;  // since the previous press
        const char* text;
        int tab;
        bool pickFriend;
        bool sends;
        int channel;
        uint64_t target;
        // Being refused differs from sending nothing: a refused press shows the message and keeps
        // the text, while an empty text, the system tab or a forbidden word gives no message and
        // leaves the box empty.
        bool refused;  // "SentTooFrequently", the text kept
    };
    const Case cases[] = {
        {"first press", 100, "hello", 1, false, true, 1, 0, false},
        {"3 s later", 3, "again", 1, false, false, 0, 0, true},
        {"4 s later", 4, "again", 1, false, true, 1, 0, false},
        {"empty text", 5, "", 1, false, false, 0, 0, false},
        {"system tab", 5, "sys", 2, false, false, 0, 0, false},
        {"forbidden word", 5, "我是管理员啊", 1, false, false, 0, 0, false},
        {"pressed within 4 s of a press that sent nothing", 2, "hi", 1, false, false, 0, 0, true},
        {"friend picked, friend tab", 5, "psst", 3, true, true, 4, 777, false},
        {"the friend stays the target", 5, "all", 1, false, true, 1, 777, false},
    };
    time_t now = 1'000'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A message left from the case before would be read as this one's, so it is removed and
        // given some frames to go.
        host()->RemoveMessageDialogLayer();
        frames(15);
        now += c.seconds;
        // The clock moves by the case's own seconds, not by the frames run, so the waiting times
        // are exact.
        setNow(now);
        // The friend is touched before the tab is pressed, and the tab press must not drop that
        // choice.
        if (c.pickFriend) tapFriendRow(chat, 0);
        tapNode(chat->GetButton(c.tab));
        box->setText(c.text);
        tapNode(chat->GetButton(ChatDialogLayer::kSend));
        const auto requests = frames_sent();
        if (c.sends) {
            ASSERT_EQ(requests.size(), 1u);
            // The packet id and room number are checked on the envelope first. The body is then
            // parsed and has to name the same room.
            EXPECT_EQ(requests[0].id, 1070u);
            EXPECT_EQ(requests[0].roomWord, 40000u);
            game::ProtocolPlayerChatMessage_1070 m;
            ASSERT_TRUE(m.ParseFromString(requests[0].body));
            EXPECT_EQ(m.strmessage(), c.text);
            EXPECT_EQ(m.nmsgtype(), c.channel);
            // Without a chosen friend both target fields are 0. Once one is chosen they keep his
            // id even for a line on the world channel, as the last case shows.
            EXPECT_EQ(m.nplayerid(), int64_t(c.target));
            EXPECT_EQ(m.nfriendplayerid(), int64_t(c.target));
            EXPECT_EQ(m.strname(), "Tester");
            EXPECT_EQ(m.nroomid(), 40000);
        } else {
            EXPECT_TRUE(requests.empty());
        }
        EXPECT_EQ(messageShown(), c.refused ? GetLanguageValue("SentTooFrequently") : "");
        EXPECT_EQ(box->getText(), c.refused ? c.text : "");
        // The popup adds nothing to the history itself.
        EXPECT_TRUE(message_list.empty());
    }
    EXPECT_EQ(chat->GetChatTarget(), 777u);
}

TEST_F(ChatPopupTest, ARefillKeepsTheReadersPlaceAndANewLineRefills) {
    for (int i = 0; i < 15; ++i) addLine(1, "P", "line " + std::to_string(i));
    ChatDialogLayer* chat = openChat();
    ASSERT_NE(chat, nullptr);
    eng::TableView* table = chat->GetChatBoard()->GetTableView();
    // The lowest offset the table allows. It is below zero only when the lines are taller than the
    // view, so the next check makes sure there is something to scroll.
    const eng::Vec2 top = table->minContainerOffset();
    ASSERT_LT(top.y, 0) << "fifteen lines scroll";
    chat->GetChatBoard()->SetTableViewContentOffset(top);
    chat->ShowChatInfo(1);
    // A refill that started the table afresh could move the reader away from the place set above.
    EXPECT_FLOAT_EQ(table->getContentOffset().y, top.y);
    // A line on another channel changes nothing visible, but the board is refilled in place.
    addLine(4, "F", "to a friend");
    chat->ReloadMessage();
    EXPECT_FLOAT_EQ(table->getContentOffset().y, top.y);
    // The friend's line is in the history but not on channel 1, so the world board still has
    // fifteen lines.
    EXPECT_EQ(boardLines(chat->GetChatBoard()).size(), 15u);
    // A world line reaches the board through the answers' refresh.
    addLine(1, "Q", "news");
    chat->ShowMessageBoard();
    EXPECT_EQ(boardLines(chat->GetChatBoard()).front(), "Q: news");
}

// Slots 2, 5 and 7 become rows 0, 1 and 2. A row has to carry its slot number, since the row
// number alone no longer says which friend it is.
TEST_F(ChatPopupTest, FriendRowsSkipEmptySlotsAndCarryTheirSlot) {
    setFriend(2, 1002, "Boy", 0);
    setFriend(5, 1005, "Girl", 1);
    // 0 gives the boy's picture and 1 the girl's. Any value like this 3, which is neither, must
    // give a row without a picture.
    setFriend(7, 1007, "Other", 3);
    ChatDialogLayer* chat = openChat();
    ASSERT_NE(chat, nullptr);
    CellListCtronller* list = chat->GetFriendList();
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetSelectCell(), nullptr) << "no row is chosen before a touch";
    // The rows are compared with these by pointer, which works because the engine gives one shared
    // texture for the same picture file.
    eng::Texture2D* boy = eng::Sprite::create("comm/friend/friend_boy.png")->getTexture();
    eng::Texture2D* girl = eng::Sprite::create("comm/friend/friend_girl.png")->getTexture();
    struct Row {
        int slot;
        const char* name;
        eng::Texture2D* sex;
    };
    const Row rows[] = {{2, "Boy", boy}, {5, "Girl", girl}, {7, "Other", nullptr}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        _CellInfo* cell = list->GetCellInfo(i);
        EXPECT_EQ(cell->nItemID, rows[i].slot);
        EXPECT_EQ(cell->pNode->getTag(), rows[i].slot);
        EXPECT_NE(cell->pNode->getChildByTag(ChatDialogLayer::kRowButtonTag), nullptr);
        std::string name;
        int icons = 0;
        for (eng::Node* n : cell->pNode->getChildren()) {
            if (auto* l = dynamic_cast<eng::Label*>(n)) name = l->getString();
            // The button of the row is left out, so only the picture for the sex is counted.
            if (auto* s = dynamic_cast<eng::Sprite*>(n); s && !dynamic_cast<ButtonSprite*>(n)) {
                ++icons;
                EXPECT_EQ(s->getTexture(), rows[i].sex);
            }
        }
        EXPECT_EQ(name, rows[i].name);
        EXPECT_EQ(icons, rows[i].sex ? 1 : 0);
    }
    // Sending after touching the second row targets slot 5's player.
    tapFriendRow(chat, 1);
    chat->GetInputBox()->setText("yo");
    tapNode(chat->GetButton(ChatDialogLayer::kSend));
    EXPECT_EQ(chat->GetChatTarget(), 1005u);
}

TEST_F(ChatPopupTest, QuickPhrasesFillTheBoxAndAnUnknownIdChangesNothing) {
    ChatDialogLayer* chat = openChat();
    ASSERT_NE(chat, nullptr);
    // The box of phrases is made on the first press of the quick button, not together with the
    // popup.
    EXPECT_EQ(chat->GetQuickBox(), nullptr);
    tapNode(chat->GetButton(ChatDialogLayer::kQuick));
    DialogLayer* box = chat->GetQuickBox();
    ASSERT_NE(box, nullptr);
    // Kept for later: the box must stay here after an unknown id and return here when shown again.
    const eng::Vec2 shown = box->getPosition();
    EXPECT_LT(shown.x, director()->getWinSize().width);
    TablesManager* t = tables();
    int phrases = 0;
    while (t->GetVecChatQuickWordsInfo(phrases)) ++phrases;
    // The second phrase is touched below. With the first one, a row number stuck at 0 would go
    // unnoticed.
    ASSERT_GE(phrases, 2);
    EXPECT_EQ(chat->GetQuickList()->GetCount(), phrases);

    // An id without a phrase returns -1 and must neither write into the text box nor hide the
    // list.
    EXPECT_EQ(chat->InterfaceFunc(99999), -1);
    EXPECT_EQ(chat->GetInputBox()->getText(), "");
    EXPECT_EQ(box->getPosition(), shown);

    // A touched row of the list is the phrase's id reaching the popup.
    _CellInfo* second = chat->GetQuickList()->GetCellInfo(1);
    ASSERT_NE(second, nullptr);
    tapNode(second->pNode);
    EXPECT_EQ(chat->GetInputBox()->getText(), t->GetVecChatQuickWordsInfo(1)->strText);
    // Hiding moves the box to the right edge of the window and keeps it alive, so the next press
    // shows the same object instead of building another.
    EXPECT_EQ(box->getPosition().x, director()->getWinSize().width) << "hidden out of sight";
    // Shown again, the same box comes back to its place.
    tapNode(chat->GetButton(ChatDialogLayer::kQuick));
    EXPECT_EQ(chat->GetQuickBox(), box);
    EXPECT_EQ(box->getPosition(), shown);
}

// The text box is a child of the host, not of the popup, so removing the popup does not take it
// along. Each way of closing has to detach it and drop the popup's hold on it exactly once.
TEST_F(ChatPopupTest, TheTextBoxLeavesWithThePopupAndIsLetGoOnce) {
    struct Case {
        const char* how;
        std::function<void(ChatDialogLayer*)> close;
    };
    const Case cases[] = {
        {"close button", [](ChatDialogLayer* c) { tapNode(c->GetButton(ChatDialogLayer::kClose)); }},
        {"the host closes its popups", [](ChatDialogLayer*) { host()->RemoveDialogLayer(); }},
        {"the scene changes", [](ChatDialogLayer*) { director()->replaceScene(eng::Scene::create()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ChatDialogLayer* chat = openChat();
        ASSERT_NE(chat, nullptr);
        // The test holds its own reference, so the box can still be looked at after the popup has
        // gone.
        eng::RefPtr<eng::EditBox> box(chat->GetInputBox());
        ASSERT_TRUE(box);
        EXPECT_EQ(box->getParent(), host());
        EXPECT_EQ(host()->GetChatInputBox(), box.get());
        c.close(chat);
        // Closing may take several frames, so the checks wait for it to finish.
        frames(20);
        EXPECT_EQ(box->getParent(), nullptr);
        // Only this test holds it now: nobody let it go twice, nobody kept it.
        EXPECT_EQ(box->getReferenceCount(), 1u);
        // After the scene change there may be no host left to ask.
        if (host()) {
            EXPECT_EQ(host()->GetPopupLayer(ChatDialogLayer::kTag), nullptr);
            EXPECT_EQ(host()->GetChatInputBox(), nullptr);
        }
        // Ends the scene of this case, since openChat starts the town anew for the next one.
        director()->reset();
    }
}

TEST_F(ChatPopupTest, TheRoomScreensPopupHasTheRoomTabItsOwnBoxAndClosesThroughTheRoom) {
    addLine(5, "Mate", "ready?");
    director()->runWithScene(CreateRoomLayer::scene());
    frames(1);
    auto* room = screen<CreateRoomLayer>();
    ASSERT_NE(room, nullptr);
    // The room scene sets this itself, replacing the 5 from SetUp, and the popup's room tab
    // depends on it.
    ASSERT_EQ(nPlayerInPlayerTag, 9);
    tapNode(room->GetButton(CreateRoomLayer::kChat));
    frames(20);
    // The room keeps the popup under the id of its chat button, while the popup's own tag stays
    // 55.
    auto* chat = dynamic_cast<ChatDialogLayer*>(room->Dialogs().GetPopup(CreateRoomLayer::kChat));
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->getTag(), 55);
    EXPECT_EQ(chat->GetDialogType(), ChatDialogLayer::kRoomKind);
    EXPECT_FLOAT_EQ(chat->GetScaleValue(), 1.1f * nScaleUIPercent);
    eng::RefPtr<eng::EditBox> box(chat->GetInputBox());
    ASSERT_TRUE(box);
    // In the room the text box hangs on the room layer, so it has to be taken off there when the
    // popup closes.
    EXPECT_EQ(box->getParent(), room);
    EXPECT_EQ(box->getLocalZOrder(), ChatDialogLayer::kInputBoxZ);
    tapNode(chat->GetButton(ChatDialogLayer::kTabRoom));
    EXPECT_EQ(boardLines(chat->GetChatBoard()), std::vector<std::string>{"Mate: ready?"});
    // A send press too soon is told through the room's own message box.
    ttLastSendChatMessageTime = eng::platform::now();
    box->setText("go");
    tapNode(chat->GetButton(ChatDialogLayer::kSend));
    EXPECT_TRUE(room->Dialogs().IsMessageShown());
    EXPECT_EQ(room->Dialogs().MessageText(), GetLanguageValue("SentTooFrequently"));
    room->RemoveMessageDialogLayer();
    frames(15);
    // The waiting box has to appear on the room as well. It is taken away again before the close
    // button is touched.
    chat->ShowWaiting();
    EXPECT_TRUE(room->Dialogs().IsWaiting());
    room->RemoveWaitingDialog();
    tapNode(chat->GetButton(ChatDialogLayer::kClose));
    frames(20);
    EXPECT_EQ(room->Dialogs().GetPopup(CreateRoomLayer::kChat), nullptr);
    EXPECT_EQ(box->getParent(), nullptr);
    EXPECT_EQ(box->getReferenceCount(), 1u);
    EXPECT_FALSE(room->IsPopupOpen());
}

TEST_F(ChatPopupTest, UnreachedMembersWaitingBoxRevealAndScene) {
    ChatDialogLayer* chat = openChat();
    ASSERT_NE(chat, nullptr);
    EXPECT_FALSE(host()->IsWaiting());
    chat->ShowWaiting();
    EXPECT_TRUE(host()->IsWaiting());
    // Hidden first, so that the call below has something to change.
    chat->GetInputBox()->setVisible(false);
    chat->showInputBoxEdit();
    EXPECT_TRUE(chat->GetInputBox()->isVisible());
    // This popup was created but not added to any scene, so it has no text box, and the call must
    // cope with that.
    ChatDialogLayer::create()->showInputBoxEdit();  // no box yet: nothing to show

    eng::Scene* s = ChatDialogLayer::scene();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->getChildByTag(0), nullptr);
    EXPECT_NE(dynamic_cast<EventLayer*>(s->getChildByTag(0)), nullptr);
    // The event layer lies at 1 and the popup at 2, so the popup is drawn above it.
    EXPECT_EQ(s->getChildByTag(0)->getLocalZOrder(), 1);
    auto* own = dynamic_cast<ChatDialogLayer*>(s->getChildByTag(55));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getLocalZOrder(), 2);
}

}  // namespace
