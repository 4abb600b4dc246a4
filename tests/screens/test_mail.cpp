// The mailbox and the gift-code popup on the headless engine: rows, texts and attachment icons by
// mail kind, which mail the receive and delete buttons send, the town's mail prompt, and the gift
// code sent only when one is typed.
#include "Protocol/Game.pb.h"
#include "engine/widgets/EditBox.h"
#include "screens/GameCodeLayer.h"
#include "screens/MailLayer.h"
#include "screens/screens_fixture.h"
#include "startflow/MainMenuLayer.h"
#include "ui/CellListCtronller.h"

namespace game = com::vurmelox::protocol::game;
using namespace screentest;

namespace {

// The struct starts zeroed, so a test names only the fields its case depends on. With the defaults
// the result is a mail with no item, count 0 and empty texts; SetFixedText fills the two text
// fields.
_PlayerMailInfo Mail(int kind, int status, int itemKind = 0, int itemId = 0, int count = 0, const char* text = "",
                     const char* sender = "") {
    _PlayerMailInfo m{};
    m.nMailKind = kind;
    m.nStatus = status;
    m.nItemKind = itemKind;
    m.nItemID = itemId;
    m.nCount = count;
    SetFixedText(m.strContent, text);
    SetFixedText(m.strSender, sender);
    return m;
}

class MailTest : public ScreenTest {
protected:
    // Fill CPlayerData.mails before calling this, as the rows are expected as soon as it returns.
    // The town goes into the scene before the mailbox, because the prompt test expects the flag to
    // be cleared already during opening.
    MailLayer* Open(bool withTown = false) {
        eng::Scene* s = Stage({42});
        if (withTown)
            if (MainMenuLayer* town = MainMenuLayer::create()) s->addChild(town, 0, kTagTown);
        mail = MailLayer::create();
        EXPECT_NE(mail, nullptr);
        s->addChild(mail, 2, MailLayer::kTag);
        frames(1);
        // Packets and host calls made while opening are thrown away, so later checks see only what
        // the test itself causes.
        Drain();
        log.clear();
        return mail;
    }
    // Pairs each row's tag, which is the mail's index in CPlayerData.mails, with the text of its
    // label. A row without a label gives an empty string; with several labels the last one would
    // win.
    std::vector<std::pair<int, std::string>> Rows() const {
        std::vector<std::pair<int, std::string>> rows;
        CellListCtronller* list = mail->GetList();
        for (int i = 0; i < list->GetCount(); ++i) {
            eng::Node* row = list->GetCellInfo(i)->pNode;
            std::string text;
            for (eng::Node* c : row->getChildren())
                if (auto* l = dynamic_cast<eng::Label*>(c)) text = l->getString();
            rows.push_back({row->getTag(), text});
        }
        return rows;
    }
    // Finds the row by mail index, not by its position in the list. A failed ASSERT or FAIL leaves
    // only this helper, so the calling test still runs its next lines.
    void TouchRow(int tag) {
        frames(1);
        CellListCtronller* list = mail->GetList();
        for (int i = 0; i < list->GetCount(); ++i) {
            eng::Node* row = list->GetCellInfo(i)->pNode;
            if (row->getTag() != tag) continue;
            // A listed row can be without a parent, and then it is not on the stage to be tapped.
            ASSERT_NE(row->getParent(), nullptr) << "row " << tag << " not shown";
            Tap(row);
            return;
        }
        FAIL() << "no row " << tag;
    }
    // Returning at the first match ends the walk over the buttons before anything the tap changed
    // could be read. An id that matches no button fails the test.
    void Press(int id) {
        for (ButtonSprite* b : mail->GetButtons())
            if (b->nButtonID == id) return Tap(b);
        FAIL() << "no button " << id;
    }
    MailLayer* mail = nullptr;
};

TEST_F(MailTest, RowsListEveryPresentMailByKind) {
    CPlayerData.mails[0] = Mail(1, 1);
    CPlayerData.mails[3] = Mail(2, 2);
    CPlayerData.mails[7] = Mail(3, 0);  // status 0: no mail in this place
    CPlayerData.mails[8] = Mail(3, 5);
    CPlayerData.mails[49] = Mail(9, 1);  // an unknown kind: a row without text
    Open();
    // Tags keep the gaps of the mail array: the third row has tag 8, not 2, since place 7 holds no
    // mail and the places between are empty.
    const std::vector<std::pair<int, std::string>> expected = {
        {0, "好友赠送"}, {3, "系统赠送"}, {8, "系统消息"}, {49, ""}};
    EXPECT_EQ(Rows(), expected);
}

TEST_F(MailTest, TextAndIconsByKind) {
    // One id for each of the item kinds 1 to 4, in that order. The kind decides both the wording
    // and the table in which the id is looked up, so 4444 as a weapon still gets its text but no
    // icon.
    const int weapon = 1, skill = 1100, item = 100, clothes = 200;
    struct Case {
        const char* what;
        _PlayerMailInfo mail;
        std::string text;
        // An empty list means no icon labels at all. Gifts of kinds 1, 2 and 4 are made with count
        // 0 and still expect X1; only kind 3 shows the mail's own count.
        std::vector<std::string> counts;  // the icons' labels, left to right
    };
    // reward.csv award 1: items 300 x10 and 301 x50, nothing else.
    const Case cases[] = {
        {"friend gift of a weapon", Mail(1, 1, 1, weapon, 0, "", "Ann"), "Ann赠送你游戏武器1个", {"X1"}},
        {"friend gift of a skill", Mail(1, 1, 2, skill, 0, "", "Ann"), "Ann赠送你游戏技能1种", {"X1"}},
        {"friend gift of items", Mail(1, 1, 3, item, 4, "", "Bo"), "Bo赠送你游戏道具4个", {"X4"}},
        {"friend gift of clothes", Mail(1, 2, 4, clothes, 0, "", "Bo"), "Bo赠送你游戏服饰1套", {"X1"}},
        {"friend gift of an unknown weapon: text, no icon", Mail(1, 1, 1, 4444, 0, "", "Cy"), "Cy赠送你游戏武器1个", {}},
        {"system gift: gems and the award's pairs", Mail(2, 1, 0, 1, 30), "系统赠送你30个宝石", {"X10", "X50"}},
        {"system gift of a missing award", Mail(2, 1, 0, 9999, 5), "系统赠送你5个宝石", {}},
        {"system message", Mail(3, 2, 0, 0, 0, "hello there"), "hello there", {}},
        {"another kind", Mail(7, 2, 1, weapon, 0, "x", "y"), "", {}},
    };
    // Player data is cleared and the screen opened anew for each case, so no mail or icon of the
    // case before can satisfy a check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPlayerData.clear();
        CPlayerData.mails[2] = c.mail;
        CPlayerData.mails[5] = Mail(2, 1, 0, 1, 9);  // another mail shown first, its icons replaced
        Open();
        // Mail 5 leaves two icons, X10 and X50. A case that expects none, such as the system
        // message, fails if touching mail 2 does not take them away.
        TouchRow(5);
        TouchRow(2);
        EXPECT_EQ(mail->GetText()->getString(), c.text);
        std::vector<std::string> counts;
        for (eng::Sprite* icon : mail->GetIcons())
            for (eng::Node* ch : icon->getChildren())
                if (auto* l = dynamic_cast<eng::Label*>(ch)) counts.push_back(l->getString());
        EXPECT_EQ(counts, c.counts);
        // The stage is 1136 wide, so cx is 568: the first icon stands at 508 and the second at
        // 583. The row starts at a fixed offset and is not centred on the number of icons.
        const float cx = 1136 / 2.0f;
        for (size_t k = 0; k < mail->GetIcons().size(); ++k)
            EXPECT_FLOAT_EQ(mail->GetIcons()[k]->getPositionX(), cx - 60 + 75 * float(k));
    }
}

TEST_F(MailTest, ReceiveOnlyAnUnreceivedGiftDeleteAny) {
    struct Case {
        const char* what;
        _PlayerMailInfo mail;
        int button;
        // Packet ids expected after the press, with an empty list for none. Receive needs status 1
        // and a kind from 1 to 3, so kind 4 sends nothing; delete depends on neither kind nor
        // status.
        std::vector<uint32_t> ids;
    };
    const Case cases[] = {
        {"friend gift not yet received", Mail(1, 1), MailLayer::kReceive, {3100}},
        {"system gift not yet received", Mail(2, 1), MailLayer::kReceive, {3100}},
        {"system message of status 1", Mail(3, 1), MailLayer::kReceive, {3100}},
        {"gift already received", Mail(1, 2), MailLayer::kReceive, {}},
        {"kind 4 of status 1", Mail(4, 1), MailLayer::kReceive, {}},
        {"delete an unreceived gift", Mail(1, 1), MailLayer::kDelete, {3102}},
        {"delete a received gift", Mail(2, 3), MailLayer::kDelete, {3102}},
        {"delete an unknown kind", Mail(6, 2), MailLayer::kDelete, {3102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPlayerData.clear();
        CPlayerData.mails[11] = c.mail;
        Open();
        // Pressed once with no row touched and again after the touch, so the same button is seen
        // both idle and acting.
        Press(c.button);
        EXPECT_TRUE(Drain().empty()) << "nothing before a row is touched";
        TouchRow(11);
        Press(c.button);
        const std::vector<Sent> sent = Drain();
        // This has to be an ASSERT: the lines below read sent[0] and choose the packet type by its
        // id.
        ASSERT_EQ(Ids(sent), c.ids);
        if (!sent.empty()) {
            const int nid = sent[0].id == 3100 ? sent[0].as<game::ProtocolOpenMailPacket_3100>().nid()
                                               : sent[0].as<game::ProtocolDeleteMailPacket_3102>().nid();
            // The packet names the mail by its index in the array, here 11.
            EXPECT_EQ(nid, 11);
            // The log was last cleared in Open, so this also shows that the earlier press without
            // a touched row called no host.
            EXPECT_EQ(log, Log{"host42: ShowWaitingDialog"});
        }
    }
}

TEST_F(MailTest, RebuildForgetsTheTouchedRow) {
    CPlayerData.mails[4] = Mail(1, 1);
    Open();
    TouchRow(4);
    mail->ShowPlayerMailData();  // as the mail sync does
    EXPECT_EQ(mail->GetText()->getString(), "");
    // Place 4 still holds the mail after the rebuild, so the silence comes from the forgotten
    // touch and not from a missing mail.
    Press(MailLayer::kDelete);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(MailTest, AnEmptyMailboxClearsTheTownsMailPromptOnEveryRebuild) {
    // The mail prompt is bit 0: 0xF becomes 0xE, and the other three bits must survive. It is set
    // before Open because building the empty list already clears it.
    nClientPromptFlag = 0xF;
    Open(true);
    EXPECT_EQ(nClientPromptFlag, 0xEu);
    nClientPromptFlag = 0xF;
    mail->ShowPlayerMailData();
    EXPECT_EQ(nClientPromptFlag, 0xEu);
    // With a mail listed the prompt stays.
    nClientPromptFlag = 0xF;
    // The mail has status 2, so a mail that is merely listed keeps the prompt, even when there is
    // nothing to receive.
    CPlayerData.mails[0] = Mail(3, 2);
    mail->ShowPlayerMailData();
    EXPECT_EQ(nClientPromptFlag, 0xFu);
}

TEST_F(MailTest, CloseAsksTheHost) {
    Open();
    Press(MailLayer::kClose);
    EXPECT_EQ(log, Log{"host42: RemoveDialogLayer"});
}

// The shop stand-in that holds the gift-code popup.
class StandInShop : public eng::Layer, public GameCodeParent {
public:
    static StandInShop* create() { return eng::makeRef<StandInShop>(); }
    // Takes the popup out of the tree and then drops the pointer, so a test can tell from null
    // that the popup is gone. The counter shows that it was asked just once.
    void RemoveGameCodeLayer() override {
        ++removed;
        if (popup) popup->removeFromParentAndCleanup(true);
        popup = nullptr;
    }
    GameCodeLayer* popup = nullptr;
    int removed = 0;
};

class GameCodeTest : public ScreenTest {
protected:
    // Each call builds a new stage, shop and popup, and then empties the packets and the log. The
    // popup hangs below the shop, which it asks to close it.
    void Open() {
        eng::Scene* s = Stage({42});
        shop = StandInShop::create();
        s->addChild(shop, 2, 30);
        shop->popup = GameCodeLayer::create();
        ASSERT_NE(shop->popup, nullptr);
        shop->addChild(shop->popup, 20);
        frames(1);
        Drain();
        log.clear();
    }
    void Press(int id) {
        // The return right after the tap matters for the close button: the tap removes the popup
        // that owns the list being walked.
        for (ButtonSprite* b : shop->popup->GetButtons())
            if (b->nButtonID == id) return Tap(b);
    }
    StandInShop* shop = nullptr;
};

TEST_F(GameCodeTest, SendsTheCodeOnlyWhenOneIsTyped) {
    struct Case {
        std::string typed;
        bool sent;
    };
    // Only an empty text counts as nothing typed. Three spaces are sent, and sent untrimmed, as
    // the comparison with c.typed shows.
    const Case cases[] = {{"", false}, {"   ", true}, {"GIFT-2024", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.typed + "'");
        Open();
        shop->popup->GetCodeBox()->setText(c.typed);
        Press(GameCodeLayer::kConfirm);
        const std::vector<Sent> sent = Drain();
        if (!c.sent) {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(log.empty());
        } else {
            ASSERT_EQ(Ids(sent), std::vector<uint32_t>{7002});
            EXPECT_EQ(sent[0].as<game::ProtocolPlayerGameCode_7002>().strgamecode(), c.typed);
            EXPECT_EQ(log, Log{"host42: ShowWaitingDialog"});
        }
        // The popup stays open with the code it holds.
        ASSERT_NE(shop->popup, nullptr);
        EXPECT_TRUE(shop->popup->IsShown());
        EXPECT_EQ(shop->popup->GetCodeBox()->getText(), c.typed);
    }
}

TEST_F(GameCodeTest, CodesAreCutAtThirtyTwoCharactersAndCloseAsksTheShop) {
    Open();
    // The box cuts the text when it is set, so 40 characters read back as 32 before any button is
    // pressed.
    shop->popup->GetCodeBox()->setText(std::string(40, 'A'));
    EXPECT_EQ(shop->popup->GetCodeBox()->getText(), std::string(32, 'A'));
    Press(GameCodeLayer::kClose);
    EXPECT_EQ(shop->removed, 1);
    EXPECT_EQ(shop->popup, nullptr);
    EXPECT_TRUE(Drain().empty());
}

}  // namespace
