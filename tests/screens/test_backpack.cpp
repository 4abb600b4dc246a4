// The backpack on the headless engine: the rows of each tab and the free places, the attribute
// bars, the requests each touch sends by tab, selection and room, and the tutorial steps its tabs end.
#include "Protocol/Game.pb.h"
#include "battle/units/TankNBodySprite.h"
#include "screens/BackpackLayer.h"
#include "screens/screens_fixture.h"
#include "ui/CellListCtronller.h"
#include "ui/GuideStep.h"

namespace game = com::vurmelox::protocol::game;
using namespace screentest;

namespace {

// The same id goes into the player data and, in the request cases, into seat 2 of the room, so a
// hero change can find the player's own seat.
constexpr uint64_t kMe = 777;
// Set in the room data for tests inside and outside the room alike, so a request that carries a
// room id where it should not is noticed.
constexpr int kRoom = 321;

// Goods ids of the packaged tables.
constexpr int kGun = 1, kMachineGun = 2;   // weapons
constexpr int kArmour = 200;               // clothes (item table)
constexpr int kGrenade = 100;              // a battle item, kind 1
constexpr int kExpCard = 300;              // an item of kind 4: not on the items tab
constexpr int kSkill = 1100;

// Writes one backpack place straight into the player data, so it has to run before the list that
// should show it is built. The type picks the tab: 1 is listed on tab 4, 4 on tab 3, 3 and 5 on
// tab 5, and 2 on tab 6. A status of 1 marks the goods as worn.
void Slot(int i, int id, int type, int count = 1, int status = 0) {
    CPlayerData.products[i] = {id, type, count, 0, 0, status, 0};
}

// Drives the backpack by touch and judges it by three things: the rows of its list, the requests
// taken with Drain, and the calls its hosts write to the log. A test fills CPlayerData and
// CBattleRoom first, then calls Open, then touches rows and buttons. Goods rows are tagged with
// their backpack place, hero rows with the hero id, and free rows share one tag.
class BackpackTest : public ScreenTest {
protected:
    // The base set-up runs first and the test's values go on top of it. nAttr[27] is the number of
    // places in the backpack, and hero 100001 has a packaged record, so the figure and its bars
    // can be built.
    void SetUp() override {
        ScreenTest::SetUp();
        CPlayerData.nPlayerID = kMe;
        CPlayerData.nHeroID = 100001;
        CPlayerData.nAttr[27] = 30;
        CBattleRoom.nRoomID = kRoom;
    }
    // The backpack opened over the given hosts, its list at the scale the test touches it at.
    BackpackLayer* Open(const std::vector<int>& hosts = {42}) {
        eng::Scene* s = Stage(hosts);
        bag = BackpackLayer::create();
        EXPECT_NE(bag, nullptr);
        s->addChild(bag, 2, BackpackLayer::kTag);
        bag->SetScaleValue(1.0f);
        frames(1);
        // Requests and host calls caused by opening are thrown away here, so a test sees just what
        // its own touches bring about.
        Drain();
        log.clear();
        return bag;
    }
    // Reads the tags in list order, so a comparison checks which rows exist, their order and the
    // position of the free rows at once.
    std::vector<int> RowTags() const {
        std::vector<int> tags;
        for (int i = 0; i < bag->GetList()->GetCount(); ++i) tags.push_back(bag->GetList()->GetCellInfo(i)->pNode->getTag());
        return tags;
    }
    // Touches the row of the grid holding that tag (it must be on the first screen of rows).
    void TouchRow(int tag) {
        // A frame runs before the search because the press before it may have rebuilt the list.
        frames(1);
        for (int i = 0; i < bag->GetList()->GetCount(); ++i) {
            eng::Node* row = bag->GetList()->GetCellInfo(i)->pNode;
            // Free rows share one tag, so asking for kFreeRowTag touches the first of them.
            if (row->getTag() != tag) continue;
            // A list entry without a parent is not on the screen and cannot be touched. A fatal
            // check in a helper leaves only the helper: the test goes on, and later failures may
            // follow from this one.
            ASSERT_NE(row->getParent(), nullptr) << "row " << tag << " not shown";
            Tap(row);
            return;
        }
        FAIL() << "no row " << tag;
    }
    // Tab numbers are button ids too, so Press(5) changes to the items tab in the same way as
    // Press(kSell) presses the sell button.
    void Press(int id) { Tap(bag->GetButton(id)); }
    BackpackLayer* bag = nullptr;
};

// The free rows are the size less the places filled by goods of any type, not less the rows shown.
// The mixed filling takes 7 places: with size 30 the weapons tab lists one row and 23 free ones,
// with size 150 it has 143 free ones. With size 5 the first five places are all taken, so none is
// left. The hero tab has no free rows.
TEST_F(BackpackTest, RowsAndFreePlacesByTabAndSize) {
    struct Case {
        const char* what;
        int size;
        std::function<void()> fill;
        int tab;
        std::vector<int> tags;  // goods rows; the free rows follow with tag 1000
        int freeRows;
    };
    auto mixed = [] {
        Slot(0, kGun, 1, 1, 1);  // worn: never listed, still occupies its place
        Slot(1, kMachineGun, 1);
        Slot(2, kArmour, 4);
        Slot(3, kGrenade, 3, 5);
        // Stored with the same type as the grenade in place 3, yet it is not listed: the items tab
        // also looks at the kind in the item's record.
        Slot(4, kExpCard, 3);
        Slot(5, kSkill, 2);
        Slot(6, kGrenade, 5, 2);
    };
    const Case cases[] = {
        {"size 0: nothing on any goods tab", 0, mixed, 4, {}, 0},
        {"size 0, items tab", 0, mixed, 5, {}, 0},
        {"weapons: the worn one is left out", 30, mixed, 4, {1}, 23},
        {"clothes", 30, mixed, 3, {2}, 23},
        {"items: kinds 3 and 5, not item kind 4", 30, mixed, 5, {3, 6}, 23},
        {"skills", 30, mixed, 6, {5}, 23},
        {"size 150: slots past 100 are not looked at, the free places still count from 150", 150, mixed, 4, {1}, 143},
        {"size 5 hides slot 5 and beyond", 5, mixed, 6, {}, 0},
        {"a goods id without a record ends the walk", 30,
         [] {
             // Place 2 holds a valid weapon that would be listed if the walk went on past place 1.
             // The free places do not depend on the walk: three are filled, so 30 - 3 = 27.
             Slot(0, kGun, 1);
             Slot(1, 99999, 1);
             Slot(2, kMachineGun, 1);
         },
         4, {0}, 27},
        {"an unknown item ends the items tab", 30,
         [] {
             Slot(0, kGrenade, 3);
             Slot(1, 77777, 5);
             Slot(2, kGrenade, 3);
         },
         5, {0}, 27},
        {"another kind's unknown id does not end this tab", 30,
         [] {
             // Place 1 has type 3, so the weapons tab passes over it without needing its record,
             // and the weapon in place 2 is still reached.
             Slot(0, kGun, 1);
             Slot(1, 77777, 3);
             Slot(2, kMachineGun, 1);
         },
         4, {0, 2}, 27},
        {"heroes: empty places skipped, monsters left out, an unknown id ends the walk", 30,
         [] {
             // The order carries the case: 0 is passed over, 200001 is left out, and 999 stops the
             // walk, so hero 100002 behind it is not listed although it is a hero id like the
             // others.
             const int heroes[] = {100001, 0, 200001, 100003, 999, 100002};
             for (int i = 0; i < 6; ++i) CPlayerData.nOwnHeroID[i] = heroes[i];
         },
         7, {100001, 100003}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing also wipes what SetUp wrote, so the hero and the size have to be set again
        // before the case fills its goods.
        CPlayerData.clear();
        CPlayerData.nHeroID = 100001;
        CPlayerData.nAttr[27] = c.size;
        c.fill();
        Open();
        if (c.tab != bag->GetCurrentTab()) Press(c.tab);
        std::vector<int> expected = c.tags;
        // The free rows are expected as one block behind the goods rows. A count of 0 adds
        // nothing.
        expected.insert(expected.end(), size_t(c.freeRows), BackpackLayer::kFreeRowTag);
        EXPECT_EQ(RowTags(), expected);
    }
}

TEST_F(BackpackTest, FreePlaceTouchClearsTheSelectionSoEquipAndSellSendNothing) {
    Slot(0, kMachineGun, 1);
    Open();
    TouchRow(0);
    EXPECT_EQ(bag->GetSelection(), 0);
    ASSERT_NE(bag->GetDetail(), nullptr) << "a goods row opens its detail";
    TouchRow(BackpackLayer::kFreeRowTag);
    EXPECT_EQ(bag->GetSelection(), -1);
    EXPECT_EQ(bag->GetDetail(), nullptr);
    // Both buttons act on the selection just cleared. If place 0 were still remembered, either
    // press would queue a request for it.
    Press(BackpackLayer::kEquip);
    Press(BackpackLayer::kSell);
    EXPECT_TRUE(Drain().empty());
}

// Each case starts from fresh player and room data, opens the backpack, picks its tab and row, and
// then makes one press whose requests are compared. Clothes carry the room id in the room screen
// both when put on and when taken off, while a weapon put on there carries none.
TEST_F(BackpackTest, RequestsByTabSelectionRoomAndSlot) {
    struct Case {
        const char* what;
        std::vector<int> hosts;
        // 9 stands for the room screen and 5 for a place outside it. The room id is set in both,
        // so the screen decides whether it is sent.
        int inScreen;      // nPlayerInPlayerTag
        int tab;
        int row;           // the row touched first, -1 none
        // Slot 0 is written as -1 and slot 5 as -6, and the same sum, -1 - button, turns them
        // back. Button ids are zero or more, so the two ranges do not meet.
        int button;        // a button id, or -1 - slot for an equipment slot
        std::vector<uint32_t> ids;
        // Runs after the ids have been compared, so it may index as many requests as the case
        // expects.
        std::function<void(const std::vector<Sent>&)> check;
    };
    auto equip = [](int slot, bool hasRoom, int room) {
        // Captures by copy, because the returned check is called after the arguments of this call
        // are gone.
        return [=](const std::vector<Sent>& s) {
            auto m = s[0].as<game::ProtocolPlayerEquipItemPacket_1046>();
            EXPECT_EQ(m.nbackpackindex(), slot);
            EXPECT_EQ(m.has_nroomid(), hasRoom);
            if (hasRoom) EXPECT_EQ(m.nroomid(), room);
        };
    };
    // The index is that of the equipment slot, not a backpack place. The slots give 0 to 5, and
    // the take-off button gives 6.
    auto takeOff = [](int index, bool hasRoom) {
        return [=](const std::vector<Sent>& s) {
            auto m = s[0].as<game::ProtocolPlayerTakeOffEquipItemPacket_1048>();
            EXPECT_EQ(m.nindex(), index);
            EXPECT_EQ(m.has_nroomid(), hasRoom);
            if (hasRoom) EXPECT_EQ(m.nroomid(), kRoom);
        };
    };
    auto none = [](const std::vector<Sent>&) {};
    const Case cases[] = {
        {"equip a weapon", {42}, 5, 4, 1, BackpackLayer::kEquip, {1046}, equip(1, false, 0)},
        {"equip clothes in the room carries the room id", {9}, 9, 3, 2, BackpackLayer::kEquip, {1046},
         equip(2, true, kRoom)},
        {"equip a weapon in the room carries none", {9}, 9, 4, 1, BackpackLayer::kEquip, {1046}, equip(1, false, 0)},
        {"equip with nothing selected", {42}, 5, 4, -1, BackpackLayer::kEquip, {}, none},
        {"sell the selected slot", {42}, 5, 5, 3, BackpackLayer::kSell, {1050},
         [](const std::vector<Sent>& s) { EXPECT_EQ(s[0].as<game::ProtocolPlayerSaleItemPacket_1050>().nindex(), 3); }},
        {"sell with nothing selected", {42}, 5, 4, -1, BackpackLayer::kSell, {}, none},
        {"sell on the hero tab never sends a hero id as a slot", {42}, 5, 7, 100001, BackpackLayer::kSell, {}, none},
        {"take off names index 6", {42}, 5, 4, -1, BackpackLayer::kTakeOff, {1048}, takeOff(6, false)},
        {"worn weapon slot", {42}, 5, 4, -1, -1 - 0, {1048}, takeOff(0, false)},
        {"worn clothes slot in the room carries the room id", {9}, 9, 4, -1, -1 - 1, {1048}, takeOff(1, true)},
        {"worn clothes slot outside a room", {42}, 5, 4, -1, -1 - 1, {1048}, takeOff(1, false)},
        {"third item slot", {9}, 9, 4, -1, -1 - 5, {1048}, takeOff(5, false)},
        {"hero change from the town", {42}, 5, 7, 100003, BackpackLayer::kEquip, {1066},
         [](const std::vector<Sent>& s) {
             EXPECT_EQ(s[0].as<game::ProtocolPlayerEquipHeroPacket_1066>().nheroid(), 100003);
         }},
        {"hero change in the room with the own seat found", {9}, 9, 7, 100003, BackpackLayer::kEquip, {1066, 2520},
         [](const std::vector<Sent>& s) {
             // The hero change itself is request 0. This second one tells the room, and its seat
             // number is the place in the seats array where the player's id was found.
             auto m = s[1].as<game::ProtocolCreateRoomChangeHero_2520>();
             EXPECT_EQ(m.nseatid(), 2);
             EXPECT_EQ(m.nheroid(), 100003);
             EXPECT_EQ(m.nroomid(), kRoom);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPlayerData.clear();
        CPlayerData.nPlayerID = kMe;
        CPlayerData.nHeroID = 100001;
        CPlayerData.nAttr[27] = 30;
        CPlayerData.nOwnHeroID[0] = 100001;
        CPlayerData.nOwnHeroID[1] = 100003;
        Slot(1, kMachineGun, 1);
        Slot(2, kArmour, 4);
        Slot(3, kGrenade, 3, 4);
        CBattleRoom.clear();
        CBattleRoom.nRoomID = kRoom;
        CBattleRoom.seats[2].nPlayerID = kMe;
        nPlayerInPlayerTag = c.inScreen;
        Open(c.hosts);
        if (c.tab != bag->GetCurrentTab()) Press(c.tab);
        if (c.row >= 0) TouchRow(c.row);
        // The tab and row touches come before this point, so whatever they queued or logged is not
        // counted with the press under test.
        Drain();
        log.clear();
        if (c.button >= 0)
            Press(c.button);
        else
            Tap(bag->GetSlot(-1 - c.button));
        const std::vector<Sent> sent = Drain();
        // Has to be fatal, since the check reads the requests by index. It also ends the whole
        // test, so the cases after a failing one are not run.
        ASSERT_EQ(Ids(sent), c.ids);
        c.check(sent);
        // Every request shows the waiting box of the host present, once per request.
        EXPECT_EQ(log.size(), c.ids.size());
        for (const auto& l : log) EXPECT_NE(l.find("ShowWaitingDialog"), std::string::npos) << l;
    }
}

TEST_F(BackpackTest, HeroChangeInTheRoomWithoutTheOwnSeatSendsOnlyTheHeroChange) {
    CPlayerData.nOwnHeroID[0] = 100003;
    // With somebody else in seat 2 there is no seat number to send, so the room's request 2520 is
    // left out while the hero change 1066 still goes.
    CBattleRoom.seats[2].nPlayerID = 5;  // someone else
    nPlayerInPlayerTag = 9;
    Open({9});
    Press(7);
    TouchRow(100003);
    Drain();
    Press(BackpackLayer::kEquip);
    EXPECT_EQ(Ids(Drain()), std::vector<uint32_t>{1066});
}

// The selection is a bare number whose meaning depends on the tab: a backpack place on goods tabs,
// a hero id on tab 7. Kept across a tab change, it would name the wrong thing.
TEST_F(BackpackTest, TabChangeClearsTheSelection) {
    Slot(1, kMachineGun, 1);
    Slot(2, kArmour, 4);
    Open();
    TouchRow(1);
    ASSERT_EQ(bag->GetSelection(), 1);
    Press(3);  // clothes
    EXPECT_EQ(bag->GetSelection(), -1);
    Press(BackpackLayer::kEquip);
    Press(BackpackLayer::kSell);
    EXPECT_TRUE(Drain().empty()) << "a weapon's slot never goes out from the clothes tab";
    // Pressing the tab already shown keeps the selection.
    TouchRow(2);
    Press(3);
    EXPECT_EQ(bag->GetSelection(), 2);
    // A hero selected on the hero tab does not survive into a goods tab either.
    CPlayerData.nOwnHeroID[0] = 100003;
    Press(7);
    TouchRow(100003);
    Press(4);
    Press(BackpackLayer::kSell);
    EXPECT_TRUE(Drain().empty());
}

// Bars 0 to 3 are attack, defence, hp and speed. nAttr[15] names the worn weapon and nAttr[19] the
// worn clothes. The weapon's attack is added to the hero's, 20 + 20 = 40, and the percentages are
// whole-number divisions, so the fractions are cut off.
TEST_F(BackpackTest, BarsFromTheHeroWeaponAndClothes) {
    // Packaged: hero 100001 attack 20, hp 300, speed delay 40; weapon 1 attack 20; clothes 200
    // defence 15; full bars 60, 100, 2000 and a speed delay of 100 (an empty speed bar).
    CPlayerData.nAttr[15] = kGun;
    CPlayerData.nAttr[19] = kArmour;
    Open();
    ASSERT_NE(bag->GetBar(0), nullptr);
    EXPECT_FLOAT_EQ(bag->GetBar(0)->getPercentage(), 66);  // 40 x 100 / 60 in integers
    ASSERT_NE(bag->GetBar(1), nullptr);
    EXPECT_FLOAT_EQ(bag->GetBar(1)->getPercentage(), 15);
    EXPECT_FLOAT_EQ(bag->GetBar(2)->getPercentage(), 15);  // 300 x 100 / 2000
    ASSERT_NE(bag->GetBar(3), nullptr);
    // Speed is measured down from a delay of 100, so the divisor here is 100 - 100 = 0. That case
    // has to give an empty bar instead of a division.
    EXPECT_FLOAT_EQ(bag->GetBar(3)->getPercentage(), 0);
    // Without worn clothes there is no defence bar; without a weapon the hero's attack alone.
    CPlayerData.nAttr[15] = 0;
    CPlayerData.nAttr[19] = 0;
    bag->RefreshAllData();
    // 20 x 100 / 60 is 33.3, cut to 33.
    EXPECT_FLOAT_EQ(bag->GetBar(0)->getPercentage(), 33);
    EXPECT_EQ(bag->GetBar(1), nullptr);
    // A hero without a record: no figure and no bars.
    CPlayerData.nHeroID = 424242;
    bag->RefreshHero();
    EXPECT_EQ(bag->GetHero(), nullptr);
    // All four bars go with the hero, including those that do not depend on worn goods.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bag->GetBar(i), nullptr);
    CPlayerData.nHeroID = 100003;
    bag->RefreshHero();
    EXPECT_NE(bag->GetHero(), nullptr);
    EXPECT_FLOAT_EQ(bag->GetBar(0)->getPercentage(), 40);  // 24 x 100 / 60
}

// A full value of 0 for attack or hp, or a full speed delay of 100, would make the divisor zero,
// and the bar then has to read 0. In the last row the full speed delay is 0, which is valid: (100
// - 40) x 100 / (100 - 0) = 60.
TEST_F(BackpackTest, ZeroFullBarValuesGiveEmptyBars) {
    struct Case {
        const char* row;  // hero_attr record 1: attack, defence, hp, speed delay
        float percent[4];
    };
    const Case cases[] = {
        {"1,0,0,0,100,", {0, 0, 0, 0}},
        {"1,60,100,2000,50,", {66, 15, 15, 120}},  // (100 - 40) x 100 / (100 - 50)
        {"1,0,100,0,0,", {0, 15, 0, 60}},
    };
    CPlayerData.nAttr[15] = kGun;
    CPlayerData.nAttr[19] = kArmour;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The table is replaced before Open, because the bars are worked out from it when the
        // backpack is built.
        Overlay("hero_attr.csv", std::string("nID,nMaxAttack,nMaxDefense,nMaxHp,nMaxSpeed,\n") + c.row + "\n");
        Open();
        for (int i = 0; i < 4; ++i) {
            // A zero divisor leaves the bar in place at 0 percent, unlike missing clothes, which
            // remove the defence bar.
            ASSERT_NE(bag->GetBar(i), nullptr) << i;
            // A result above 100 is held at a full bar, so the 120 of the second row is expected
            // as 100.
            EXPECT_FLOAT_EQ(bag->GetBar(i)->getPercentage(), std::min(100.0f, c.percent[i])) << i;
        }
    }
}

TEST_F(BackpackTest, GoodsTabsEndTheirTutorialSteps) {
    Overlay("bootstrap.csv",
            "nID,strCol1,nNextStepID,strCol3,nScreenID,nPosX,nPosY,nAnchor,nFinishKind,nCol9,nSaveStep,nPopupScale,"
            "nTalkID,nCol13,strMaskPicture,strCol15,\n"
            "20,t,21,,16,0,0,0,0,0,0,0,0,0,m,,\n"
            "23,t,24,,16,0,0,0,0,0,0,0,0,0,m,,\n"
            "26,t,27,,16,0,0,0,0,0,0,0,0,0,m,,\n"
            "33,t,34,,16,0,0,0,0,0,0,0,0,0,m,,\n");
    struct Case {
        int tab, step;
        bool ends;
    };
    // The first four pairs join a tab to its own step. The last two put a step on a tab that is
    // not its own, and there the touch must change nothing.
    const Case cases[] = {{4, 20, true}, {3, 23, true}, {5, 26, true}, {6, 33, true}, {4, 23, false}, {7, 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tab) + " at step " + std::to_string(c.step));
        Open();
        if (c.tab != bag->GetCurrentTab()) Press(c.tab);
        // The step begins to wait after the tab has been chosen, so the press on the tab cannot be
        // the touch that ends it.
        _guide_info* record = WaitOnStep(c.step);
        ASSERT_NE(record, nullptr);
        TapAt({5, 5});  // anywhere: the step ends when the touch ends on its tab
        // An ended step moves on to the next one of its row, which is the step plus one in this
        // table: 20 gives 21.
        EXPECT_EQ(nGuideTaskID, c.ends ? c.step + 1 : c.step);
        EXPECT_EQ(nPrevGuideTaskID, c.ends ? c.step : 0);
        EXPECT_EQ(record->nDone, c.ends ? 1 : 0);
        EXPECT_EQ(bGuildTask, !c.ends);
        // The cases whose step does not end leave the tutorial waiting, which would carry over
        // into the next case.
        bGuildTask = false;
    }
}

TEST_F(BackpackTest, CloseAsksEveryHostPresentAndEndsAButtonStep) {
    Open({42, 9});
    Press(BackpackLayer::kClose);
    // Both hosts are asked, in the order they were staged, and closing queues no request.
    EXPECT_EQ(log, (Log{"host42: RemoveDialogLayer", "host9: RemoveDialogLayer"}));
    EXPECT_TRUE(Drain().empty());
}

TEST_F(BackpackTest, SlotsShowTheWornGoodsAndTheItemCounts) {
    CPlayerData.nAttr[15] = kGun;
    CPlayerData.nAttr[19] = kArmour;
    CPlayerData.nAttr[17] = kSkill;
    // An item slot packs two numbers: the goods id in the upper 16 bits and the count in the lower
    // 16. Here that is id 100 with a count of 7.
    CPlayerData.nAttr[20] = (kGrenade << 16) | 7;
    CPlayerData.nAttr[21] = (55555 << 16) | 3;  // no record: no icon, no count
    Open();
    // A slot without a label and a label without text both read as an empty string, so the checks
    // below do not tell them apart.
    auto count = [&](int i) { return bag->GetSlot(i)->pCountLabel ? bag->GetSlot(i)->pCountLabel->getString() : std::string(); };
    auto icon = [&](int i) { return bag->GetSlot(i)->pIcon && bag->GetSlot(i)->pIcon->getTexture() ? bag->GetSlot(i)->pIcon->getTexture()->getPath() : std::string(); };
    EXPECT_NE(icon(0).find("icon_weapon_1.png"), std::string::npos) << icon(0);
    EXPECT_NE(icon(1).find("icon_item_200.png"), std::string::npos) << icon(1);
    EXPECT_NE(icon(2).find("icon_skill_1100.png"), std::string::npos) << icon(2);
    EXPECT_NE(icon(3).find("icon_item_100.png"), std::string::npos) << icon(3);
    EXPECT_EQ(count(3), "7");
    EXPECT_EQ(icon(4).find("icon_item"), std::string::npos) << "no record: the blank picture";
    EXPECT_EQ(count(4), "");
    // Taken off: the slot goes back to the blank picture.
    CPlayerData.nAttr[15] = 0;
    bag->RefreshAllData();
    EXPECT_EQ(icon(0).find("icon_weapon"), std::string::npos);
    // The label follows nAttr[5], which this test has not set yet. It changes to 12 after the
    // value is written and the data refreshed.
    EXPECT_EQ(bag->GetHeroLabel()->getString(), "0");
    CPlayerData.nAttr[5] = 12;
    bag->RefreshAllData();
    EXPECT_EQ(bag->GetHeroLabel()->getString(), "12");
}

TEST_F(BackpackTest, DetailShowsNameCountAndDescription) {
    Slot(0, kGrenade, 3, 4);
    Open();
    Press(5);
    TouchRow(0);
    DialogLayer* detail = bag->GetDetail();
    ASSERT_NE(detail, nullptr);
    const _item_data_Info* item = tables()->GetMapItemDataInfo(kGrenade);
    std::vector<std::string> texts;
    // Collects the labels in child order and skips other children, so the comparison also fails on
    // an extra label or a changed order.
    for (eng::Node* c : detail->getChildren())
        if (auto* l = dynamic_cast<eng::Label*>(c)) texts.push_back(l->getString());
    EXPECT_EQ(texts, (std::vector<std::string>{item->strName + "  x4", item->strCol62}));
    // The next touch removes it.
    TapAt({5, 5});
    EXPECT_EQ(bag->GetDetail(), nullptr);
}

}  // namespace
