// The reward popups through the town's host: each row's mark read from the base attributes, the
// request and tag each claim sends, the offers' counts, the sign-in grid's cells, and the refresh
// the claim answers call.
#include "Protocol/Game.pb.h"
#include "screens/DailyGiftLayer.h"
#include "screens/DailyPrivilegeLayer.h"
#include "screens/DailySignInLayer.h"
#include "screens/OnlineGiftLayer.h"
#include "town_popups.h"
#include "ui/CellListCtronller.h"

namespace game = com::vurmelox::protocol::game;

namespace {

using screentest::TownPopupTest;
using Mark = GiftPopupLayer::Mark;

// Rows are judged by what they show, read back from the node tree, while their input is written
// into CPlayerData.nAttr. The attributes therefore have to be set before open, or a refresh has to
// follow.
class GiftPopupsTest : public TownPopupTest {
protected:
    // Shifts an unsigned 1 so that bit 31 would be well defined too, then adds the bit to those
    // already set. It cannot clear one; a test that needs a clean value assigns the attribute
    // directly.
    static void setBit(int attr, int bit) { CPlayerData.nAttr[attr] |= int32_t(1u << bit); }
    template <class T>
    T* open(int id) {
        // The town may queue requests of its own while it starts. They are dropped before the
        // popup opens, so that request() later finds exactly one.
        runTown();
        sent();
        return openPopup<T>(id);
    }
    // The claim item on a node (a row or a cell), or null.
    static eng::MenuItem* claimItem(eng::Node* node) {
        // Looks two levels down, for a menu among the children and then an item within that menu,
        // and returns the first one found. A row that is locked or already claimed has none and
        // gives null.
        for (eng::Node* c : node->getChildren())
            if (auto* menu = dynamic_cast<eng::Menu*>(c))
                for (eng::Node* i : menu->getChildren())
                    if (auto* item = dynamic_cast<eng::MenuItem*>(i)) return item;
        return nullptr;
    }
    // What the row's right end shows: "locked", "claimed" or "claim <tag>".
    static std::string markOf(eng::Node* row) {
        // A claim item is looked for first, and its tag becomes part of the answer. Otherwise the
        // sprite at the mark's place decides, told apart by texture pointer, which works because
        // sprites made from the same picture share one texture. Checking the place keeps the row's
        // other pictures from being taken for a mark.
        const eng::Size rs = row->getContentSize();
        if (eng::MenuItem* item = claimItem(row)) {
            EXPECT_EQ(item->getPosition(), eng::Vec2(rs.width - 50, rs.height / 2));
            return "claim " + std::to_string(item->getTag());
        }
        eng::Texture2D* locked = eng::Sprite::create(GiftPopupLayer::kLockedPicture)->getTexture();
        eng::Texture2D* claimed = eng::Sprite::create(GiftPopupLayer::kClaimedPicture)->getTexture();
        for (eng::Node* c : row->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(c); s && s->getPosition() == eng::Vec2(rs.width - 50, rs.height / 2)) {
                if (s->getTexture() == locked) return "locked";
                if (s->getTexture() == claimed) return "claimed";
            }
        return "nothing";
    }
    static std::vector<std::string> marks(GiftPopupLayer* popup) {
        std::vector<std::string> out;
        CellListCtronller* list = popup->GetList();
        for (int i = 0; i < list->GetCount(); ++i) out.push_back(markOf(list->GetCellInfo(i)->pNode));
        return out;
    }
    // The one request queued since the last call: its id and its first field.
    static std::pair<uint32_t, int> request() {
        // A function that returns a value cannot use ASSERT, so a wrong number of frames is
        // reported by EXPECT and an empty queue returns a pair that equals no real request.
        const auto f = frames_sent();
        EXPECT_EQ(f.size(), 1u);
        if (f.empty()) return {0, -1};
        game::ProtocolSignIn_2100 m;  // every claim request is one int32 as field 1
        // A partial parse accepts a body even when a required field of this borrowed message type
        // is unset.
        EXPECT_TRUE(m.ParsePartialFromString(f[0].body));
        return {f[0].id, m.nsign()};
    }
};

TEST_F(GiftPopupsTest, OnlineRowsAreMarkedFromTheAttributeBits) {
    // Rows 0, 1, 3 and 4 reached; row 0 done by attribute 49 alone, row 3 claimed by attribute 35.
    for (int r : {0, 1, 3, 4}) setBit(48, 4 + r);
    // Reached is bit 4 + row of attribute 48. Claimed is either bit 4 + row of attribute 49 or bit
    // row of attribute 35. Row 3 thus reads bit 7 of 48 and bit 3 of 35. Row 5 has no bit at all
    // and stays locked.
    setBit(49, 4 + 0);
    setBit(35, 3);
    setBit(35, 2);  // claimed but not reached: still locked
    auto* gift = open<OnlineGiftLayer>(51);
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->getTag(), 51);
    TablesManager* t = tables();
    // The tag is the id of the table's record, which need not equal the row number, so the
    // expected text is built from the table.
    const std::string claim1 = "claim " + std::to_string(t->GetVecOnlineDataInfo(1)->nID);
    const std::string claim4 = "claim " + std::to_string(t->GetVecOnlineDataInfo(4)->nID);
    EXPECT_EQ(marks(gift), (std::vector<std::string>{"claimed", claim1, "locked", "claimed", claim4, "locked"}));
    for (int r = 0; r < 6; ++r) EXPECT_EQ(gift->GetList()->GetCellInfo(r)->pNode->getTag(), r);

    // The claim: the tutorial's menu-item step, the waiting box, 2104 with the record's id.
    eng::MenuItem* item = claimItem(gift->GetList()->GetCellInfo(1)->pNode);
    ASSERT_NE(item, nullptr);
    // Calls the item's handler directly with the item as sender, without a touch; the handler
    // learns from it which reward is meant.
    gift->toExtensionsMainLayer(item);
    EXPECT_TRUE(host()->IsWaiting());
    EXPECT_EQ(request(), std::make_pair(2104u, t->GetVecOnlineDataInfo(1)->nID));

    // The answer's refresh rebuilds from the attributes as they are then.
    setBit(35, 1);
    auto* view = dynamic_cast<GiftPopupView*>(host()->GetPopupLayer(kPopupOnlineGift));
    ASSERT_NE(view, nullptr);
    // Row 1 changes although 0 is passed, so for this popup the argument does not name the row.
    // The new mark comes from bit 1 of attribute 35, set just before.
    view->DoActionSingIn(0);
    EXPECT_EQ(marks(gift)[1], "claimed");
}

TEST_F(GiftPopupsTest, OnlineRewardsSkipEmptyAndUnknownPairs) {
    setBit(48, 4);
    auto* gift = open<OnlineGiftLayer>(51);
    ASSERT_NE(gift, nullptr);
    const _online_award_info* record = tables()->GetVecOnlineDataInfo(0);
    ASSERT_NE(record, nullptr);
    int expected = 0;
    // Repeats the popup's rule: a pair is drawn when its id is positive, its count is not zero and
    // the item table knows the id. Each drawn pair brings one count label, so the number of labels
    // tells how many were drawn.
    for (const RewardPair& p : record->Pairs())
        if (p.nItemID > 0 && p.nCount != 0 && tables()->GetMapItemDataInfo(p.nItemID)) ++expected;
    // With no drawable pair, the comparison would hold for an empty row and counts.front() would
    // have nothing to return.
    ASSERT_GE(expected, 1);
    std::vector<std::string> counts;
    for (eng::Node* c : gift->GetList()->GetCellInfo(0)->pNode->getChildren())
        if (auto* l = dynamic_cast<eng::Label*>(c)) counts.push_back(l->getString());
    EXPECT_EQ(int(counts.size()), expected);
    EXPECT_EQ(counts.front(), "x" + std::to_string(record->Pairs()[0].nCount));
}

TEST_F(GiftPopupsTest, LoginDaysFirstUnclaimedIsTheOnlyClaimUnlessTodayIsTaken) {
    struct Case {
        bool takenToday;
        const char* dayFive;
    };
    for (const Case& c : {Case{false, "claim 5"}, Case{true, "locked"}}) {
        SCOPED_TRACE(c.takenToday);
        // 0x1f sets bits 0 to 4, one for each day claimed, so day 5 is the first open one.
        // Attribute 50 then decides whether it can be claimed: 0 leaves it open and 2 locks it
        // until another day.
        CPlayerData.nAttr[33] = 0x1f;  // days 0 to 4
        CPlayerData.nAttr[50] = c.takenToday ? 2 : 0;
        auto* gift = open<DailyGiftLayer>(49);
        ASSERT_NE(gift, nullptr);
        const std::vector<std::string> m = marks(gift);
        ASSERT_EQ(m.size(), 30u);
        for (int d = 0; d < 5; ++d) EXPECT_EQ(m[d], "claimed") << d;
        EXPECT_EQ(m[5], c.dayFive);
        for (int d = 6; d < 30; ++d) EXPECT_EQ(m[d], "locked") << d;
        if (!c.takenToday) {
            gift->toExtensionsMainLayer(claimItem(gift->GetList()->GetCellInfo(5)->pNode));
            // The request carries the day counted from 0, the same number as the row and the
            // item's tag.
            EXPECT_EQ(request(), std::make_pair(2102u, 5));
        }
        director()->reset();
    }
    // Nothing claimed yet: the first day carries 0.
    CPlayerData.nAttr[33] = 0;
    CPlayerData.nAttr[50] = 0;
    auto* gift = open<DailyGiftLayer>(49);
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(marks(gift)[0], "claim 0");
    // The list is scrolled so that the first open day is near the top.
    EXPECT_FLOAT_EQ(gift->GetList()->GetTableView()->getContentOffset().y,
                    gift->GetList()->GetTableView()->minContainerOffset().y);
}

TEST_F(GiftPopupsTest, OffersCountOnlyItemsAndBuyByTheirId) {
    auto* offers = open<DailyPrivilegeLayer>(50);
    ASSERT_NE(offers, nullptr);
    CellListCtronller* list = offers->GetList();
    TablesManager* t = tables();
    int n = 0;
    while (t->GetVecTejiaDataInfo(n)) ++n;
    ASSERT_EQ(list->GetCount(), n);
    std::set<int> kinds;
    for (int i = 0; i < n; ++i) {
        const _tejia_product_info* offer = t->GetVecTejiaDataInfo(i);
        SCOPED_TRACE(offer->nID);
        kinds.insert(offer->nGoodsType);
        eng::Node* cell = list->GetCellInfo(i)->pNode;
        std::vector<std::string> labels;
        for (eng::Node* c : cell->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(c)) labels.push_back(l->getString());
        // Goods types 3 and 4 come in numbers and show a count before the price; types 1 and 2
        // show the price alone. The labels are compared in order, so the count has to come first.
        const bool counted = offer->nGoodsType == 3 || offer->nGoodsType == 4;
        std::vector<std::string> expected;
        if (counted) expected.push_back("x" + std::to_string(offer->nCount));
        expected.push_back(std::to_string(offer->nPrice));
        EXPECT_EQ(labels, expected);
        eng::MenuItem* buy = claimItem(cell);
        ASSERT_NE(buy, nullptr);
        EXPECT_EQ(buy->getTag(), offer->nID);
        offers->toExtensionsMainLayer(buy);
        EXPECT_EQ(request(), std::make_pair(2110u, offer->nID));
        // Takes the waiting box down again so that the next offer's purchase starts without one.
        host()->RemoveWaitingDialog();
    }
    // Makes sure the loop has met both the counted and the uncounted types; otherwise one half of
    // the rule could go untested unnoticed.
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4})) << "the shipped table has every kind";

    // The bought toast rises at the centre and goes.
    auto* view = dynamic_cast<GiftPopupView*>(host()->GetPopupLayer(kPopupPrivilege));
    ASSERT_NE(view, nullptr);
    const size_t children = offers->getChildrenCount();
    view->ShowBuySucessfull();
    ASSERT_EQ(offers->getChildrenCount(), children + 1);
    eng::Node* toast = offers->getChildren().back();
    EXPECT_EQ(toast->getLocalZOrder(), 50);
    frames(40);
    EXPECT_EQ(offers->getChildrenCount(), children);
}

TEST_F(GiftPopupsTest, SignInCellsChecksAndTheSignedDay) {
    setBit(32, 0);
    setBit(32, 13);
    auto* signIn = open<DailySignInLayer>(48);
    ASSERT_NE(signIn, nullptr);
    EXPECT_FALSE(host()->ShowDialogLayerValue()) << "the sign-in leaves the host's flag down";
    // Collects the days whose check mark is really drawn, found by tag, and checks that each mark
    // sits on its cell. It reads the nodes and not attribute 32, since the two are meant to differ
    // after a sign-in.
    auto checked = [&] {
        std::set<int> days;
        for (int d = 0; d < 30; ++d)
            if (eng::Node* c = signIn->getChildByTag(DailySignInLayer::kCheckTag + d)) {
                EXPECT_EQ(c->getPosition(), signIn->CellPosition(d));
                days.insert(d);
            }
        return days;
    };
    EXPECT_EQ(checked(), (std::set<int>{0, 13}));
    // Cell 7 is in the second row, second column.
    const eng::Vec2 centre = signIn->CellPosition(0) + eng::Vec2(164, -138);
    // The two offsets nearly cancel: 164 - 164 + 66 is 66 to the right, and -138 + 138 - 65 is 65
    // down, both from cell 0. Cell 7 is one column and one row on, which makes six cells to a row.
    EXPECT_EQ(signIn->CellPosition(7), centre + eng::Vec2(-164 + 66, 138 - 65));
    auto* view = dynamic_cast<GiftPopupView*>(host()->GetPopupLayer(kPopupSignIn));
    ASSERT_NE(view, nullptr);
    // Draws the check for the day given, unlike the online list, where the argument plays no such
    // part. Days outside 0 to 29 add nothing.
    view->DoActionSingIn(7);
    view->DoActionSingIn(30);  // no such cell
    view->DoActionSingIn(-1);
    EXPECT_EQ(checked(), (std::set<int>{0, 7, 13}));
    EXPECT_EQ(CPlayerData.nAttr[32], (1 << 0) | (1 << 13)) << "the attribute is the server's";

    // The sign-in button: the waiting box and 2100 with 0, the day being the server's choice.
    tapButton(signIn, GiftPopupLayer::kSignInButton);
    EXPECT_TRUE(host()->IsWaiting());
    EXPECT_EQ(request(), std::make_pair(2100u, 0));
}

TEST_F(GiftPopupsTest, CloseButtonsAndScenes) {
    struct Case {
        int id;
        // Held as a function so that one loop can cover the four scene factories along with their
        // popup ids.
        std::function<eng::Scene*()> scene;
    };
    for (const Case& c : {Case{51, OnlineGiftLayer::scene}, Case{49, DailyGiftLayer::scene},
                          Case{48, DailySignInLayer::scene}, Case{50, DailyPrivilegeLayer::scene}}) {
        SCOPED_TRACE(c.id);
        runTown();
        host()->ShowDialogLayer(c.id);
        // Gives the opening time to finish before the close button is tapped; the same wait after
        // the tap lets the closing finish before the host is asked for the popup.
        frames(20);
        auto* popup = dynamic_cast<GiftPopupLayer*>(host()->GetPopupLayer(c.id));
        ASSERT_NE(popup, nullptr);
        tapButton(popup, 0);
        frames(20);
        EXPECT_EQ(host()->GetPopupLayer(c.id), nullptr);
        eng::Scene* s = c.scene();
        ASSERT_NE(s, nullptr);
        // Each popup's own scene holds an event layer under tag 0, and the popup itself under its
        // id at order 2.
        EXPECT_NE(dynamic_cast<EventLayer*>(s->getChildByTag(0)), nullptr);
        eng::Node* own = s->getChildByTag(c.id);
        ASSERT_NE(dynamic_cast<GiftPopupLayer*>(own), nullptr);
        EXPECT_EQ(own->getLocalZOrder(), 2);
        director()->reset();
    }
}

}  // namespace
