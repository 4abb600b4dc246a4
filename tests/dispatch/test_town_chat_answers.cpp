// The social answers reaching the real town: a chat line on the open chat popup's tab and on the
// town's board, the quit-union answer taking the popups and the chat text box away, and the system
// notice shown only above five bytes.
#include "Protocol/Game.pb.h"
#include "net/dispatch/PacketDispatcher.h"
#include "screens/ChatDialogLayer.h"
#include "screens/town_popups.h"
#include "ui/ChatBoardLayer.h"

namespace game = com::vurmelox::protocol::game;

namespace {

// Feeds single packets straight into the running town's pump and checks the chat boards, the open
// popup and the notice label. No queue is involved: the packet is handled before answer() returns,
// and frames are stepped only where a popup needs time to close. Each test must run the town
// first, because the pump is looked up on the running scene.
class TownChatAnswers : public screentest::TownPopupTest {
protected:
    void SetUp() override {
        TownPopupTest::SetUp();
        dispatch::InstallDispatcher();
    }
    static void answer(int id, const std::string& body) {
        // The record lives on the stack and ends with this call, so it is valid only while
        // ProcessPacket runs.
        _MessageBuffer record{kMessageFrame, id, 0, body};
        auto* pump = dynamic_cast<EventLayer*>(running()->getChildByTag(EventLayer::kTag));
        ASSERT_NE(pump, nullptr);
        pump->ProcessPacket(&record);
    }
    static void chatLine(int channel, const std::string& name, const std::string& text) {
        game::ProtocolPlayerChatMessageAck_1071 m;
        m.set_nmsgtype(channel);
        m.set_strname(name);
        m.set_strmessage(text);
        answer(1071, m.SerializePartialAsString());
    }
    // The texts a board shows, top to bottom.
    static std::vector<std::string> texts(ChatBoardLayer* board) {
        std::vector<std::string> out;
        eng::TableView* table = board->GetTableView();
        // Cells are asked for by index, not taken from what is on screen, so scrolled-out lines
        // count too. Cells without a text label are skipped.
        for (ssize_t i = 0; i < board->numberOfCellsInTableView(table); ++i)
            if (auto* l = dynamic_cast<eng::Label*>(board->tableCellAtIndex(table, i)->getChildByTag(ChatBoardLayer::kTextTag)))
                out.push_back(l->getString());
        return out;
    }
};

TEST_F(TownChatAnswers, ALineReachesTheOpenTabAndTheTownBoard) {
    runTown();
    auto* chat = openPopup<ChatDialogLayer>(ChatDialogLayer::kTag);
    ASSERT_NE(chat, nullptr);
    chatLine(1, "Rival", "hello");
    chatLine(4, "Pal", "private");
    EXPECT_EQ(texts(chat->GetChatBoard()), std::vector<std::string>{"hello"}) << "the world tab";
    const std::vector<std::string> town = texts(host()->GetChatBoard());
    // The town board takes both channels and puts the newest line on top: "private" was sent
    // second and reads first.
    EXPECT_EQ(town, (std::vector<std::string>{"private", "hello"}));
}

TEST_F(TownChatAnswers, QuitUnionClosesThePopupAndTakesTheTextBox) {
    runTown();
    auto* chat = openPopup<ChatDialogLayer>(ChatDialogLayer::kTag);
    ASSERT_NE(chat, nullptr);
    // The extra reference keeps the box readable after the popup is gone. A count of 1 at the end
    // is then this reference alone, which shows that the town and the popup have let go.
    eng::RefPtr<eng::EditBox> box(chat->GetInputBox());
    ASSERT_TRUE(box);
    answer(1087, "");
    frames(20);
    EXPECT_EQ(host()->GetPopupLayer(ChatDialogLayer::kTag), nullptr);
    EXPECT_EQ(box->getParent(), nullptr);
    EXPECT_EQ(box->getReferenceCount(), 1u);
    EXPECT_EQ(host()->GetChatInputBox(), nullptr);
}

TEST_F(TownChatAnswers, TheNoticeShowsOnlyAboveFiveBytes) {
    runTown();
    struct Case {
        const char* notice;
        bool shown;
    };
    // The length counts bytes, not characters: the two Chinese characters take three bytes each in
    // UTF-8, six in all, and pass. The empty notice comes after a shown one, so the old label has
    // to disappear.
    for (const Case& c : {Case{"12345", false}, Case{"123456", true}, Case{"维护", true}, Case{"", false}}) {
        SCOPED_TRACE(c.notice);
        game::ProtocolPlayerSystemNotice_7004 m;
        m.set_strnotice(c.notice);
        answer(7004, m.SerializePartialAsString());
        // The text is stored even when it is too short to be shown.
        EXPECT_EQ(strSystemNotice, c.notice);
        eng::Label* label = host()->GetNoticeLabel();
        EXPECT_EQ(label != nullptr, c.shown);
        if (label) {
            EXPECT_EQ(label->getString(), c.notice);
        }
    }
}

}  // namespace
