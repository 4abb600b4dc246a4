// The leaderboard popup: the board text's cut into rows, the rank colours, when opening asks for
// the boards, the claim gate and the tabs.
#include <gtest/gtest.h>

#include "engine/Platform.h"
#include "net/NetGlobals.h"
#include "screens/HeroLeaderLayer.h"
#include "screens/LeaderBoardText.h"
#include "town_popups_fixture.h"

namespace {

using tptest::TownPopupTest;
namespace game = com::vurmelox::protocol::game;

TEST(BoardText, LinesAreRanksAndFieldsOneThreeAndFourAreShown) {
    // A missing field becomes an empty string and does not drop the row: "A,B" gives A and two
    // empty texts, as fields 3 and 4 are not there. The second field and anything after the fourth
    // are ignored, so "A,B,C,D,E" reads the same as "A,B,C,D".
    struct Case {
        const char* text;
        std::vector<std::vector<std::string>> rows;  // field 1, 3, 4 of each row
    };
    const Case cases[] = {
        {"A,B,C,D\nE,F,G,H", {{"A", "C", "D"}, {"E", "G", "H"}}},
        {"A,B,C,D\n\nE,F,G,H", {{"A", "C", "D"}}},  // an empty line ends the board
        {"A,B,C,D\n", {{"A", "C", "D"}}},
        {"A", {{"A", "", ""}}},
        {"A,B,C,D,E", {{"A", "C", "D"}}},
        {"A,B", {{"A", "", ""}}},
        {"A,,C", {{"A", "C", ""}}},
        {",B,C,D", {{"", "C", "D"}}},
        {"", {}},
        {"\nA,B,C,D", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<BoardRow> rows = ParseBoardText(c.text);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            // The rank is the line's position counted from 1; nothing in the text gives it.
            EXPECT_EQ(rows[i].nRank, int(i) + 1);
            EXPECT_EQ((std::vector<std::string>{rows[i].strField1, rows[i].strField3, rows[i].strField4}), c.rows[i]);
        }
    }
}

class LeaderboardTest : public TownPopupTest {
protected:
    // The board texts, the login day and the time zone are globals that outlive a test. Left as
    // they are, they would fill the next popup or change whether it asks for the boards.
    void TearDown() override {
        strLilianBoard.clear();
        strZhanjiBoard.clear();
        nLoginDay = 0;
        nSystemTimeZone = 0;
        TownPopupTest::TearDown();
    }
    HeroLeaderLayer* openBoards() { return open<HeroLeaderLayer>(HeroLeaderLayer::kTag); }
    // Row i as the list shows it: scrolled into view first, as a row's labels come with its showing.
    static eng::Node* shownRow(HeroLeaderLayer* b, int i) {
        eng::TableView* table = b->GetList()->GetTableView();
        table->setContentOffset(eng::Vec2(0, -table->offsetFromIndex(i).y), false);
        _CellInfo* r = b->GetList()->GetCellInfo(i);
        return r ? r->pNode : nullptr;
    }
    static std::vector<std::string> texts(eng::Node* row) {
        std::vector<std::string> out;
        for (eng::Node* c : row->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(c)) out.push_back(l->getString());
        return out;
    }
    // The texts of each row's labels, left to right.
    static std::vector<std::vector<std::string>> rows(HeroLeaderLayer* b) {
        // Scrolls through the list from the first row to the last and leaves it there, so anything
        // that depends on the scroll position has to be read beforehand.
        std::vector<std::vector<std::string>> out;
        for (int i = 0; i < b->GetList()->GetCount(); ++i) out.push_back(texts(shownRow(b, i)));
        return out;
    }
    // The rank is the first label of a row, so the first one found gives the colour. Like rows, it
    // scrolls the list.
    static eng::Color3B rankColour(HeroLeaderLayer* b, int i) {
        for (eng::Node* c : shownRow(b, i)->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(c)) return l->getColor();
        return {};
    }
};

TEST_F(LeaderboardTest, TwelveRanksRunRedBlueBlueGreenToTenThenPaleYellow) {
    std::string text;
    // Every line ends in a newline, including the last, and that adds no thirteenth row.
    for (int i = 1; i <= 12; ++i) text += "P" + std::to_string(i) + ",x," + std::to_string(i) + ",9\n";
    strZhanjiBoard = text;
    HeroLeaderLayer* b = openBoards();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->GetList()->GetCount(), 12);
    const eng::Color3B red{252, 27, 33}, blue{15, 204, 245}, green{97, 190, 114}, pale{248, 250, 179};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // The index is one less than the rank: 0 is red, 1 and 2 are blue, 3 to 9 are green, and
        // 10 and 11 are pale. Rank 10 is therefore still green and rank 11 is the first pale one.
        const eng::Color3B want = i == 0 ? red : i < 3 ? blue : i < 10 ? green : pale;
        EXPECT_EQ(rankColour(b, i), want);
        EXPECT_EQ(b->GetList()->GetCellInfo(i)->pNode->getTag(), i + 1);
    }
    EXPECT_EQ(rows(b)[11], (std::vector<std::string>{"12", "P12", "12", "9"}));
}

TEST_F(LeaderboardTest, OpeningAsksForTheBoardsUnlessBothAreHeldForTheLocalDay) {
    // The device at UTC+8: its day turns at 16:00 UTC.
    nSystemTimeZone = -8;
    const int64_t day = 20000;
    // The clock counts microseconds, hence the factor of 1000000. Adding the 8 hours gives 23:59
    // on local day 20000, while the next value falls at 00:01 on day 20001. In UTC both lie on day
    // 20000, so a comparison of UTC days would miss the change.
    const int64_t lastLocalMinute = (day * 86400 + 16 * 3600 - 60) * 1000000;  // 23:59 at UTC+8
    const int64_t nextLocalMorning = (day * 86400 + 16 * 3600 + 60) * 1000000;  // 00:01 at UTC+8
    struct Case {
        const char* lilian;
        const char* zhanji;
        int64_t clock;
        bool sent;
    };
    const Case cases[] = {
        {"a,b,c,d", "e,f,g,h", lastLocalMinute, false},
        {"a,b,c,d", "e,f,g,h", nextLocalMorning, true},
        {"", "e,f,g,h", lastLocalMinute, true},
        {"a,b,c,d", "", lastLocalMinute, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lilian) + "|" + c.zhanji + "|" + std::to_string(c.clock));
        director()->reset();
        director()->setWinSize({1136, 640});
        // The time is copied into the function, which may be called after the loop has moved on to
        // another case.
        eng::platform::setClock([t = c.clock] { return t; });
        // Stores the local day number, 20000, the same in every case. The second case differs from
        // the first in its clock alone, so the request there is due to the change of day.
        nLoginDay = int((lastLocalMinute / 1000000 + 8 * 3600) / 86400);
        strLilianBoard = c.lilian;
        strZhanjiBoard = c.zhanji;
        sent();
        HeroLeaderLayer* b = openBoards();
        ASSERT_NE(b, nullptr);
        const auto asked = sentAs<game::ProtocolGetGameBillBoardPacket_5004>(5004, sent());
        EXPECT_EQ(asked.size(), c.sent ? 1u : 0u);
        if (c.sent && !asked.empty()) {
            EXPECT_EQ(asked[0].nplayerid(), 424242);
        }
        // Whatever is held is shown: the record board.
        EXPECT_EQ(b->GetShownBoard(), HeroLeaderLayer::kRecordBoard);
        // The record board takes its rows from strZhanjiBoard. An empty text there gives an empty
        // list even when the other board is held.
        EXPECT_EQ(b->GetList()->GetCount(), std::string(c.zhanji).empty() ? 0 : 1);
    }
}

TEST_F(LeaderboardTest, ClaimIsRefusedLocallyWhenTheBitSaysSoElseAsksWithTheBoardsType) {
    struct Case {
        int board;
        int attr18;
        int type;  // the 5006 type sent, -1 = none and "HasAlreadyReceived" shown
    };
    // Each board has its own bit in the attribute: bit 0 for board 3, sent as type 0, and bit 1
    // for board 4, sent as type 1. With the value 1, board 4 can still be claimed and board 3 is
    // refused; with 2 it is the other way round, and 3 refuses both.
    const Case cases[] = {
        {4, 0, 1}, {4, 1, 1}, {4, 2, -1}, {4, 3, -1}, {3, 0, 0}, {3, 2, 0}, {3, 1, -1}, {3, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.board) + " attr " + std::to_string(c.attr18));
        director()->reset();
        director()->setWinSize({1136, 640});
        CPlayerData.nAttr[HeroLeaderLayer::kClaimAttr] = c.attr18;
        HeroLeaderLayer* b = openBoards();
        ASSERT_NE(b, nullptr);
        // The claim goes by the current board, so the tab is chosen first. The queue is emptied
        // after that, which leaves out the request made on opening.
        tap(centre(button(b->GetButtons(), c.board)));
        EXPECT_EQ(b->GetCurrentBoard(), c.board);
        sent();
        tap(centre(button(b->GetButtons(), HeroLeaderLayer::kClaimId)));
        const auto claims = sentAs<game::ProtocolGetBillBoardGiftPacket_5006>(5006, sent());
        if (c.type < 0) {
            EXPECT_TRUE(claims.empty());
            EXPECT_EQ(shownMessage(), GetLanguageValue("HasAlreadyReceived"));
        } else {
            ASSERT_EQ(claims.size(), 1u);
            EXPECT_EQ(claims[0].ntype(), c.type);
            EXPECT_EQ(host()->GetMessageDialogLayer(), nullptr);
        }
    }
}

TEST_F(LeaderboardTest, TheOtherTabSwapsRowsAndHeaderTheShownTabRebuildsNothing) {
    strZhanjiBoard = "R1,x,10,1\nR2,x,9,2";
    strLilianBoard = "E1,x,500,7";
    HeroLeaderLayer* b = openBoards();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->GetHeader(), nullptr);
    const std::string recordHeader = b->GetHeader()->getTexture()->getPath();
    EXPECT_TRUE(button(b->GetButtons(), 4)->getButtonStatus());
    // Remembers the node itself: a rebuilt list would hold a new one, even with the same texts.
    eng::Node* firstRow = b->GetList()->GetCellInfo(0)->pNode;

    // Tapping the tab already shown must also leave its button lit, or no tab would look chosen.
    tap(centre(button(b->GetButtons(), HeroLeaderLayer::kRecordBoard)));
    EXPECT_EQ(b->GetList()->GetCellInfo(0)->pNode, firstRow);  // not rebuilt
    EXPECT_TRUE(button(b->GetButtons(), 4)->getButtonStatus());

    tap(centre(button(b->GetButtons(), HeroLeaderLayer::kExperienceBoard)));
    EXPECT_EQ(b->GetShownBoard(), HeroLeaderLayer::kExperienceBoard);
    EXPECT_EQ(rows(b), (std::vector<std::vector<std::string>>{{"1", "E1", "500", "7"}}));
    EXPECT_NE(b->GetHeader()->getTexture()->getPath(), recordHeader);
    EXPECT_TRUE(button(b->GetButtons(), 3)->getButtonStatus());
    EXPECT_FALSE(button(b->GetButtons(), 4)->getButtonStatus());

    // The boards' answer goes back to the record board, whichever was shown.
    strZhanjiBoard = "N1,x,1,1";
    // Called as the answer's handler would call it, with the experience board showing and a new
    // record text already stored. The rows, the header and the lit button all have to change
    // together.
    b->ShowBoardList();
    EXPECT_EQ(b->GetShownBoard(), HeroLeaderLayer::kRecordBoard);
    EXPECT_EQ(b->GetCurrentBoard(), HeroLeaderLayer::kRecordBoard);
    EXPECT_EQ(rows(b), (std::vector<std::vector<std::string>>{{"1", "N1", "1", "1"}}));
    EXPECT_EQ(b->GetHeader()->getTexture()->getPath(), recordHeader);
    EXPECT_TRUE(button(b->GetButtons(), 4)->getButtonStatus());
}

TEST_F(LeaderboardTest, AThousandRowBoardShowsEachRowsTextsWhenScrolledTo) {
    std::string text;
    // Row index i has rank i + 1 and a third field of 1999 - i. Index 499, for example, shows 500,
    // P500, 1500 and 7.
    for (int i = 1; i <= 1000; ++i) text += "P" + std::to_string(i) + ",x," + std::to_string(2000 - i) + ",7\n";
    strZhanjiBoard = text;
    HeroLeaderLayer* b = openBoards();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->GetList()->GetCount(), 1000);
    eng::TableView* table = b->GetList()->GetTableView();
    // The first rows show at once; a row far down carries its texts once the list reaches it.
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    EXPECT_EQ(texts(b->GetList()->GetCellInfo(0)->pNode), (std::vector<std::string>{"1", "P1", "1999", "7"}));
    // The order goes far down, to the last two rows and then back near the top, so rows are
    // brought into view from both directions. All four lie beyond rank 10 and so share the pale
    // colour.
    for (int i : {499, 998, 999, 12}) {
        SCOPED_TRACE(i);
        eng::Node* row = shownRow(b, i);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(table->cellAtIndex(i), nullptr) << "scrolled into view";
        const std::string rank = std::to_string(i + 1);
        EXPECT_EQ(texts(row), (std::vector<std::string>{rank, "P" + rank, std::to_string(1999 - i), "7"}));
        EXPECT_EQ(rankColour(b, i), (eng::Color3B{248, 250, 179}));
        EXPECT_EQ(row->getTag(), i + 1);
    }
    // Scrolled away and back, a row keeps one set of labels.
    shownRow(b, 0);
    // Four labels and not eight: showing the row a second time must not add another set to those
    // it already has.
    EXPECT_EQ(texts(shownRow(b, 499)).size(), 4u);
    // The next frame draws the shown rows and the popup stays.
    frames(1);
    EXPECT_EQ(host()->GetPopupLayer(HeroLeaderLayer::kTag), b);
}

}  // namespace
