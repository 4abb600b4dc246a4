// The friends popup: which backpack things can be given, the gating of delete, gift and challenge,
// the scroll offsets the refreshes put back, the add-friend popup and the gift toast.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/widgets/EditBox.h"
#include "net/NetGlobals.h"
#include "screens/AddNewFriendLayer.h"
#include "screens/FriendLayer.h"
#include "town_popups_fixture.h"

namespace {

using tptest::TownPopupTest;
namespace game = com::vurmelox::protocol::game;

// The fields follow the order of the brace rows the tests write: id, kind, count, status. An
// entry's place in the vector becomes its backpack slot, and that number comes back as the tag of
// a gift cell.
struct Slot {
    int id, kind, count, status;
};

// The helpers write straight into the global CPlayerData, so a test fills the friends and the
// backpack before it opens the popup, which lists what it finds there. A later change to the data
// needs one of the popup's own refresh calls before the cells are read again.
class FriendsTest : public TownPopupTest {
protected:
    // The base fixture goes first and these globals are set after it. The challenge button exists
    // only with bOpenChallenge true, and a wait of 2 seconds keeps the time-out within reach of a
    // short run of frames. Since this runs before each test, one that leaves bOpenChallenge false
    // does not affect the next test here.
    void SetUp() override {
        TownPopupTest::SetUp();
        bOpenChallenge = true;
        nWaitTimeSeconds = 2;
        nClientProductID = 0;
    }
    void TearDown() override {
        nClientProductID = 0;
        TownPopupTest::TearDown();
    }
    // Each listed slot is zeroed and then filled, starting from slot 0; slots beyond the list keep
    // what an earlier call wrote. A count of -1 stands for the number of listed slots. Any smaller
    // count given outright leaves filled slots above it, as with three slots and a count of 2,
    // where slot 2 holds a weapon that must not be listed.
    static void backpack(const std::vector<Slot>& slots, int count = -1) {
        for (size_t i = 0; i < slots.size(); ++i) {
            _PlayerProductInfo& p = CPlayerData.products[i];
            p = {};
            p.nid = slots[i].id;
            p.ntype = slots[i].kind;
            p.ncount = slots[i].count;
            p.nstatus = slots[i].status;
        }
        CPlayerData.nAttr[FriendLayer::kSlotCountAttr] = count < 0 ? int(slots.size()) : count;
    }
    // The slot is cleared before it is filled so that nothing of an earlier friend stays in it.
    // The id is 64 bits wide, and the tests use values that need more than 32.
    static void befriend(int slot, uint64_t id, const char* name, int sex = 0) {
        _PlayerFriendInfo& f = CPlayerData.friends[slot];
        f = {};
        f.nPlayerID = id;
        SetFixedText(f.strName, name);
        f.nSex = sex;
    }
    FriendLayer* openFriends() { return open<FriendLayer>(FriendLayer::kTag); }
    // Walks the cells until GetCellInfo returns null, so it depends on the list answering null
    // past its end. The tags are backpack slots and not row numbers: two rows may well give 0 and
    // 7.
    static std::vector<int> giftSlots(FriendLayer* f) {
        std::vector<int> out;
        for (int i = 0; _CellInfo* r = f->GetGiftList()->GetCellInfo(i); ++i) out.push_back(r->pNode->getTag());
        return out;
    }
    // Works as giftSlots does, with the tags being indexes into CPlayerData.friends.
    static std::vector<int> friendSlots(FriendLayer* f) {
        std::vector<int> out;
        for (int i = 0; _CellInfo* r = f->GetFriendList()->GetCellInfo(i); ++i) out.push_back(r->pNode->getTag());
        return out;
    }
    // A failed ASSERT here leaves only this helper, and the calling test runs on. The tap is a
    // real touch at the button's centre, so a layer above that claims touches, such as the waiting
    // box, keeps it from the button.
    static void press(FriendLayer* f, int id) {
        ButtonSprite* b = f->GetButton(id);
        ASSERT_NE(b, nullptr) << "button " << id;
        tap(centre(b));
    }
};

TEST_F(FriendsTest, TheGiftListLeavesOutWornThingsOtherKindsAndGoodsAndStopsAtAnUnknownThing) {
    backpack({
        {1, 1, 1, 0},      // 0 weapon
        {2, 1, 1, 1},      // 1 weapon, worn
        {0, 1, 1, 0},      // 2 empty
        {100, 3, 5, 0},    // 3 item
        {300, 3, 9, 0},    // 4 goods (item kind 4): never on the items tab
        {1100, 2, 1, 0},   // 5 skill
        {200, 4, 1, 0},    // 6 clothes
        {3, 1, 1, 0},      // 7 weapon
        {777, 1, 1, 0},    // 8 weapon no table knows: the listing ends here
        {4, 1, 1, 0},      // 9 weapon after it
        {101, 3, 1, 0},    // 10 item after the unknown weapon (another kind: still listed)
    });
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetShownTab(), FriendLayer::kWeaponsTab);
    EXPECT_TRUE(f->GetButton(FriendLayer::kWeaponsTab)->getButtonStatus());
    // Slot 1 is worn, slot 2 has id 0, slot 8 is unknown and slot 9 comes after it, so of the six
    // entries of kind 1 just 0 and 7 remain.
    EXPECT_EQ(giftSlots(f), (std::vector<int>{0, 7}));
    press(f, FriendLayer::kItemsTab);
    EXPECT_EQ(f->GetShownTab(), FriendLayer::kItemsTab);
    // Slot 4 has kind 3 in the backpack just like slot 3, so the kind alone cannot keep it off
    // this tab; its entry in the item table does.
    EXPECT_EQ(giftSlots(f), (std::vector<int>{3, 10}));
    EXPECT_TRUE(f->GetButton(FriendLayer::kItemsTab)->getButtonStatus());
    EXPECT_FALSE(f->GetButton(FriendLayer::kWeaponsTab)->getButtonStatus());
    press(f, FriendLayer::kSkillsTab);
    EXPECT_EQ(giftSlots(f), std::vector<int>{5});
    press(f, FriendLayer::kClothesTab);
    EXPECT_EQ(giftSlots(f), std::vector<int>{6});
    // Only the slots below the backpack count are read.
    backpack({{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}}, 2);
    // The refill replaced slots 0 to 2 only, so the weapon in slot 7 is still in memory along with
    // the new one in slot 2. The count of 2 is what ends the list after slot 1.
    f->ShowItemInfo(FriendLayer::kWeaponsTab);
    EXPECT_EQ(giftSlots(f), (std::vector<int>{0, 1}));
}

TEST_F(FriendsTest, FriendRowsSkipEmptySlotsAndShowNameAndSex) {
    befriend(0, 5001, "Alpha", 0);
    befriend(3, 5004, "Delta", 1);
    befriend(49, 5050, "Last", 2);
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    // The gaps between the used slots show that a row's tag is the friend's slot: rows 0, 1 and 2
    // carry 0, 3 and 49.
    EXPECT_EQ(friendSlots(f), (std::vector<int>{0, 3, 49}));
    // Takes the row number, not the friend slot. Buttons are left out of the count, so what
    // remains is the sex icon.
    auto sprites = [&](int i) {
        int n = 0;
        for (eng::Node* c : f->GetFriendList()->GetCellInfo(i)->pNode->getChildren())
            if (dynamic_cast<eng::Sprite*>(c) && !dynamic_cast<ButtonSprite*>(c)) ++n;
        return n;
    };
    EXPECT_EQ(sprites(0), 1);
    EXPECT_EQ(sprites(1), 1);
    EXPECT_EQ(sprites(2), 0);  // neither boy nor girl: no icon
}

// Delete, gift and challenge each need their selection; a product id left from an earlier press or
// a recharge is never what the gift sends.
TEST_F(FriendsTest, DeleteGiftAndChallengeSendOnlyWithTheirSelection) {
    // One row per press, with everything that press may change: the requests queued, the global
    // product id and the waiting box. The id becomes 4 only in the cases that touch a gift cell,
    // even when no friend is there to receive the gift; in the others the stale 42 stays and is
    // not sent.
    struct Case {
        const char* name;
        bool friends;     // a friend in slot 2 (the list's first row counts as selected)
        bool touchCell;   // the second gift cell touched
        int button;
        std::vector<int> requests;
        int productAfter;  // nClientProductID after the press (stale value 42 before)
        int waiting;       // -1 none, else the waiting box's type
    };
    const Case cases[] = {
        {"delete with a friend", true, false, FriendLayer::kDeleteId, {1118}, 42, 0},
        {"delete without friends", false, false, FriendLayer::kDeleteId, {}, 42, -1},
        {"gift with both", true, true, FriendLayer::kGiftId, {1055}, 4, 0},
        {"gift without a touched cell", true, false, FriendLayer::kGiftId, {}, 42, -1},
        {"gift without friends", false, true, FriendLayer::kGiftId, {}, 4, -1},
        {"challenge with a friend", true, false, FriendLayer::kChallengeId, {5013}, 42, 1},
        {"challenge without friends", false, false, FriendLayer::kChallengeId, {}, 42, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty director, so no popup, waiting box or selection of the
        // case before is left. The window size is set again before the popup is opened.
        director()->reset();
        director()->setWinSize({1136, 640});
        // befriend writes slot 2 alone and nothing else removes it, so without this the cases with
        // no friends would still find Bravo from the case before.
        std::memset(CPlayerData.friends, 0, sizeof CPlayerData.friends);
        // The id lies above 32 bits. If it were cut anywhere on the way to the request, 7 would
        // arrive instead and the checks below would fail.
        if (c.friends) befriend(2, 0x100000007ull, "Bravo");
        backpack({{1, 1, 1, 0}, {2, 1, 1, 1}, {3, 1, 1, 0}, {100, 3, 1, 0}, {4, 1, 1, 0}});
        nClientProductID = 42;
        FriendLayer* f = openFriends();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(giftSlots(f), (std::vector<int>{0, 2, 4}));
        // Row 2 of the weapons is backpack slot 4, because slot 1 is worn and slot 3 is an item.
        // Row and slot differ here, so sending the row number would show up as 2.
        if (c.touchCell) tapRecord(f->GetGiftList(), 2);  // slot 4
        // Drops whatever opening the popup and touching the cell have queued, so that the ids
        // compared below come from the button alone.
        sent();
        press(f, c.button);
        // The queue is taken once and kept, since taking it empties it; the typed checks below
        // read the same copy.
        const auto queued = sent();
        std::vector<int> ids;
        for (auto& [id, body] : queued) ids.push_back(id);
        EXPECT_EQ(ids, c.requests);
        EXPECT_EQ(nClientProductID, c.productAfter);
        EXPECT_EQ(host()->IsWaiting(), c.waiting >= 0);
        if (c.button == FriendLayer::kGiftId && !c.requests.empty()) {
            const auto gift = sentAs<game::ProtocolPlayerFriendGiftPacket_1055>(1055, queued);
            ASSERT_EQ(gift.size(), 1u);
            EXPECT_EQ(gift[0].nselectindex(), 4);
            EXPECT_EQ(gift[0].nplayerid(), 0x100000007ll);
        }
        if (c.button == FriendLayer::kDeleteId && !c.requests.empty()) {
            const auto del = sentAs<game::ProtocolDeleteFriendRequest_1118>(1118, queued);
            ASSERT_EQ(del.size(), 1u);
            EXPECT_EQ(del[0].nplayerid(), 0x100000007ll);
        }
        if (c.button == FriendLayer::kChallengeId && !c.requests.empty()) {
            const auto ch = sentAs<game::ProtocolPlayerChallengePacketReq_5013>(5013, queued);
            ASSERT_EQ(ch.size(), 1u);
            EXPECT_EQ(ch[0].nbechallengeplayer(), 0x100000007ll);
            EXPECT_EQ(ch[0].nchallengeplayer(), 424242);
        }
        if (c.waiting == 1) {
            // The challenge's wait is for another player: its time-out says so.
            frames(2 * 60 + 2);
            EXPECT_EQ(shownMessage(), GetLanguageValue("TheOtherDidNotRespond"));
        }
    }
}

TEST_F(FriendsTest, AGiftCellChosenOnAnotherTabIsNotGivenFromThisOne) {
    befriend(0, 9001, "Echo");
    backpack({{1, 1, 1, 0}, {3, 1, 1, 0}, {100, 3, 1, 0}, {101, 3, 1, 0}});
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    // Row 1 is tapped on both tabs but means a different thing on each: slot 1 among the weapons
    // and slot 3 among the items. A selection kept as a bare row number across the tab change
    // would give away an item nobody chose.
    tapRecord(f->GetGiftList(), 1);  // weapon slot 1
    // The detail proves that the touch was taken, so the empty queue after the tab change is due
    // to the change and not to a missed tap.
    ASSERT_NE(f->GetDetailDialog(), nullptr);
    press(f, FriendLayer::kItemsTab);
    sent();
    press(f, FriendLayer::kGiftId);
    EXPECT_TRUE(sent().empty());
    tapRecord(f->GetGiftList(), 1);  // item slot 3
    press(f, FriendLayer::kGiftId);
    const auto gift = sentAs<game::ProtocolPlayerFriendGiftPacket_1055>(1055, sent());
    ASSERT_EQ(gift.size(), 1u);
    EXPECT_EQ(gift[0].nselectindex(), 3);
    EXPECT_EQ(nClientProductID, 3);
}

TEST_F(FriendsTest, TheChallengeButtonIsThereOnlyWithOpenChallenge) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        director()->reset();
        director()->setWinSize({1136, 640});
        // The flag is set before the popup opens, as the test looks at the buttons the popup has
        // right after opening.
        bOpenChallenge = on;
        FriendLayer* f = openFriends();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetButton(FriendLayer::kChallengeId) != nullptr, on);
        EXPECT_NE(f->GetButton(FriendLayer::kGiftId), nullptr);
        EXPECT_EQ(f->GetButton(FriendLayer::kAddFriendId), nullptr);  // no button carries 8
    }
}

TEST_F(FriendsTest, RefreshesComeBackAtTheOffsetsRememberedWhenTheRequestWentOut) {
    for (int i = 0; i < 20; ++i) befriend(i, 7000 + i, ("F" + std::to_string(i)).c_str());
    std::vector<Slot> slots;
    // Forty copies of one weapon all land on the weapons tab, which makes the list long enough to
    // scroll and gives the count of 40 checked after the refresh.
    for (int i = 0; i < 40; ++i) slots.push_back({1, 1, 1, 0});
    backpack(slots);
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    CellListCtronller* gifts = f->GetGiftList();
    CellListCtronller* friends = f->GetFriendList();
    // The minimum offset shows the top of the list, so both lists start scrolled down a little.
    // The distances differ, 75 and 110, so that an offset put back into the wrong list would be
    // noticed.
    const eng::Vec2 giftAt(0, gifts->GetTableView()->minContainerOffset().y + 75);
    const eng::Vec2 friendAt(0, friends->GetTableView()->minContainerOffset().y + 110);
    gifts->SetTableViewContentOffset(giftAt);
    friends->SetTableViewContentOffset(friendAt);
    // Gift sends nothing without a touched cell, and it is the sending that remembers the gift
    // list's offset.
    tapRecord(gifts, 10);
    press(f, FriendLayer::kGiftId);
    EventLayer::RemoveWaitDialog();  // as the gift's answer does; the box claims every touch
    press(f, FriendLayer::kDeleteId);
    EXPECT_EQ(sentIds(), (std::vector<int>{1055, 1118}));
    // Elsewhere meanwhile the lists scroll back; the answers put them where they were.
    gifts->SetTableViewTop();
    friends->SetTableViewTop();
    // Each answer has its own refresh: this one rebuilds the gift list, and ReFreashFriendData
    // below does the same for the friends.
    f->ReFreashData();
    EXPECT_EQ(gifts->GetListOffset(), giftAt);
    EXPECT_EQ(gifts->GetCount(), 40);
    f->ReFreashFriendData();
    EXPECT_EQ(friends->GetListOffset(), friendAt);
}

TEST_F(FriendsTest, ADetailShowsNameCountAndDescriptionAndGoesWithTheNext) {
    backpack({{1, 1, 3, 0}, {3, 1, 1, 0}});
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    f->InterfaceFunc(0);
    DialogLayer* first = f->GetDetailDialog();
    ASSERT_NE(first, nullptr);
    std::vector<std::string> texts;
    for (eng::Node* c : first->getChildren())
        if (auto* l = dynamic_cast<eng::Label*>(c)) texts.push_back(l->getString());
    const _weapon_data_Info* w = tables()->GetMapWeaponDataInfo(1);
    EXPECT_NE(std::find(texts.begin(), texts.end(), w->strName + "  x3"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), w->strCol38), texts.end());
    // Holds a reference so that the dialog outlives its removal; without it the getParent call
    // below could read freed memory.
    eng::RefPtr<DialogLayer> keep(first);
    f->InterfaceFunc(1);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_NE(f->GetDetailDialog(), nullptr);
    f->InterfaceFunc(100);  // out of range: only the old one goes
    EXPECT_EQ(f->GetDetailDialog(), nullptr);
}

TEST_F(FriendsTest, TheGiftToastRisesAndRemovesItself) {
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    const size_t before = f->getChildrenCount();
    f->ShowSucessfull();
    ASSERT_EQ(f->getChildrenCount(), before + 1);
    eng::Node* toast = f->getChildren().back();
    EXPECT_EQ(toast->getLocalZOrder(), 50);
    const float y0 = toast->getPosition().y;
    // The toast removes itself while the frames run, and its parent and final position are read
    // after that, so the test must hold it.
    eng::RefPtr<eng::Node> keep(toast);
    frames(15);
    EXPECT_GT(toast->getPosition().y, y0);
    frames(30);
    EXPECT_EQ(toast->getParent(), nullptr);
    // Measured from the place the toast had before the first frame, the whole rise is 80 design
    // units times the screen scale. The last position stays readable after the removal.
    EXPECT_NEAR(toast->getPosition().y - y0, 80 * nScalePercent, 1e-3);
}

TEST_F(FriendsTest, AddFriendAsksByNameOnlyWithANameAndNoEmptiesIt) {
    FriendLayer* f = openFriends();
    ASSERT_NE(f, nullptr);
    AddNewFriendLayer* add = AddNewFriendLayer::create();
    ASSERT_NE(add, nullptr);
    f->addChild(add, 10);
    frames(1);
    sent();
    // The name box is still empty here, so Yes must send nothing. The same button with a name in
    // the box sends 5012 just below.
    tap(centre(add->GetYesButton()));
    EXPECT_TRUE(sent().empty());
    add->GetNameBox()->setText("Foxtrot");
    tap(centre(add->GetYesButton()));
    const auto asks = sentAs<game::ProtocolPlayerAddFriendByNamePacket_5012>(5012, sent());
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].strname(), "Foxtrot");
    EXPECT_EQ(add->getParent(), f);  // it stays up
    // Touches beside its buttons are claimed while it is open.
    tap(centre(f->GetButton(FriendLayer::kItemsTab)));
    EXPECT_EQ(f->GetShownTab(), FriendLayer::kWeaponsTab);
    const eng::Vec2 no = centre(add->GetNoButton());
    // No takes the children out of the layer and closes it. From then on its touches are no longer
    // claimed, so the tap on the items tab that had no effect above now switches the tab.
    tap(no);
    EXPECT_FALSE(add->IsOpen());
    EXPECT_EQ(add->getChildrenCount(), 0u);
    tap(centre(f->GetButton(FriendLayer::kItemsTab)));
    EXPECT_EQ(f->GetShownTab(), FriendLayer::kItemsTab);
}

}  // namespace
