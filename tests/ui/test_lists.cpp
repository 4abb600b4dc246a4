// The grid list, the chat board and the button bar, driven by injected touches.
#include "ui/BaseLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/CellListCtronller.h"
#include "ui/ChatBoardLayer.h"
#include "ui/GuideStep.h"
#include "ui/MenuButtonLayer.h"
#include "ui/ScreenHooks.h"
#include "ui_fixture.h"

namespace {

using namespace eng;

// A list owner that records the ids its list reports, and may refill the list from its hook.
class Owner : public BaseLayer {
public:
    static Owner* create() { return makeRef<Owner>(); }
    // The id is recorded before the hook runs, so a hook that empties the list cannot lose it. The
    // base handler still runs last and supplies the result.
    int InterfaceFunc(int id) override {
        ids.push_back(id);
        if (onTouch) onTouch();
        return BaseLayer::InterfaceFunc(id);
    }
    std::vector<int> ids;
    std::function<void()> onTouch;
};

class ListTest : public uitest::UiTest {
protected:
    // Builds a list of three columns of 100 and rows of 90, with seven records numbered from 100.
    // Neither owner nor list is moved, so tapped points read as list coordinates. The images must
    // exist before fill() makes sprites from them.
    void SetUp() override {
        UiTest::SetUp();
        png("ui/cell.png", 90, 80);
        png("ui/hl.png", 90, 80, {0, 0, 0, 0});
        png("ui/hl_on.png", 90, 80, {255, 255, 0, 120});
        csv("sounds.csv", {"9201,list.wav,0,0,"});
        // The rows for steps 5 and 8 differ in the ninth column, 1 against 0, and the guide tests
        // expect only step 5 to advance on a list touch.
        csv("bootstrap.csv", {"5,s,6,x,5,0,0,0,1,0,0,0,0,0,m,x,", "8,s,9,x,5,0,0,0,0,0,0,0,0,0,m,x,"});
        ASSERT_EQ(tables()->LoadSoundsDataTables(), 0);
        ASSERT_EQ(tables()->LoadGuideDataDataTables(), 0);
        // A global flag, cleared here and again in TearDown so that a step left waiting by one
        // test cannot react to another test's taps.
        bGuildTask = false;
        owner = Owner::create();
        scene->addChild(owner);
        list = CellListCtronller::create(Size(300, 270));
        list->pParentLayer = owner;
        owner->addChild(list);
        list->ShowTableViewList(22, 1, 100, 90, 3);
        fill(7, 100);
    }
    void TearDown() override {
        bGuildTask = false;
        UiTest::TearDown();
    }
    // n records whose nodes are tagged base, base + 1, ..., each with a highlight button.
    void fill(int n, int base) {
        for (int i = 0; i < n; ++i) {
            Sprite* node = Sprite::create("ui/cell.png");
            node->setTag(base + i);
            ButtonSprite* hl = ButtonSprite::InitButtonFile("ui/hl.png", "ui/hl_on.png", "ui/hl.png");
            hl->setPosition(45, 40);
            node->addChild(hl, 1, CellListCtronller::kHighlightTag);
            // The list takes over this extra reference. create() leaves only an autoreleased one,
            // which goes when the pool drains, while this one keeps the node alive until
            // ClearDataList gives it back.
            node->retain();
            auto* r = new _CellInfo();
            r->nItemID = base + i;
            r->pNode = node;
            list->InsertStringMessage(r);
        }
    }
    // The index must be below GetCount(): GetCellInfo() returns null outside the range, and the
    // result is used unchecked.
    bool highlighted(int index) const {
        _CellInfo* r = list->GetCellInfo(index);
        return static_cast<ButtonSprite*>(r->pNode->getChildByTag(CellListCtronller::kHighlightTag))->getButtonStatus();
    }
    int highlights() const {
        int n = 0;
        for (int i = 0; i < list->GetCount(); ++i) n += highlighted(i);
        return n;
    }
    Owner* owner = nullptr;
    CellListCtronller* list = nullptr;
};

// Seven records at three to a row give two full rows and a third holding record 6 alone. Nodes of
// one row share a parent cell and stand at column times 100, so record 2 is at x 200.
TEST_F(ListTest, SevenRecordsInThreeColumnsMakeThreeRowsLaidOutLeftToRight) {
    EXPECT_EQ(list->numberOfCellsInTableView(list->GetTableView()), 3);
    frames(1);
    Node* r0 = list->GetCellInfo(0)->pNode;
    Node* r2 = list->GetCellInfo(2)->pNode;
    ASSERT_NE(r0->getParent(), nullptr);
    EXPECT_EQ(r0->getParent(), r2->getParent());
    EXPECT_EQ(r0->getPosition(), Vec2(0, 0));
    EXPECT_EQ(r2->getPosition(), Vec2(200, 0));
    EXPECT_EQ(r0->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(list->GetCellInfo(6)->pNode->getParent()->getChildrenCount(), 1u);
}

// The selected index starts at 0 without a touch, and clearing it gives null. The last two lookups
// probe just outside the valid range of 0 to 6.
TEST_F(ListTest, FirstRecordCountsAsSelectedUntilATouch) {
    EXPECT_EQ(list->GetSelectCell(), list->GetCellInfo(0));
    list->ClearSelctIndex();
    EXPECT_EQ(list->GetSelectCell(), nullptr);
    EXPECT_EQ(list->GetCellInfo(7), nullptr);
    EXPECT_EQ(list->GetCellInfo(-1), nullptr);
}

// Where a tap lands: the record it maps to, or -1 for none. Rows fill from the top.
class ListTouchTest : public ListTest, public ::testing::WithParamInterface<std::pair<Vec2, int>> {};

// Record 4 is lit beforehand without a touch and no case taps it, so a hit and a miss alike must
// put out a highlight they did not make.
TEST_P(ListTouchTest, MapsTouchesToRecords) {
    const auto [at, index] = GetParam();
    frames(1);
    list->GetCellInfo(4)->pNode->getChildByTag(10);  // a stale highlight from before is cleared
    static_cast<ButtonSprite*>(list->GetCellInfo(4)->pNode->getChildByTag(10))->setButtonStatus(true);
    tap(at);
    // A miss reports no id, plays no sound and leaves the selected index at its initial 0, yet the
    // old highlight still goes out.
    if (index < 0) {
        EXPECT_TRUE(owner->ids.empty());
        EXPECT_EQ(highlights(), 0);
        EXPECT_TRUE(effectsPlayed().empty());
        EXPECT_EQ(list->GetSelectIndex(), 0);
    } else {
        EXPECT_EQ(owner->ids, std::vector<int>{100 + index});
        EXPECT_EQ(owner->GetSelectID(), 100 + index);
        EXPECT_EQ(list->GetSelectIndex(), index);
        EXPECT_EQ(list->GetSelectCell(), list->GetCellInfo(index));
        EXPECT_TRUE(highlighted(index));
        EXPECT_EQ(highlights(), 1);
        EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"list.wav"});
    }
}

// With the list 270 high, y 225 is in the top row, 135 in the middle and 45 in the bottom one. The
// index is row times 3 plus column, so (250, 135) gives 1 * 3 + 2 = 5. The last two points would
// be 7 and 8, past the final record 6.
INSTANTIATE_TEST_SUITE_P(Points, ListTouchTest,
                         ::testing::Values(std::pair{Vec2(50, 225), 0}, std::pair{Vec2(150, 225), 1},
                                           std::pair{Vec2(250, 135), 5}, std::pair{Vec2(50, 45), 6},
                                           std::pair{Vec2(150, 45), -1}, std::pair{Vec2(250, 45), -1}));

// Reports go through pParentLayer, not the node tree: the owner is still the list's parent node
// here but hears nothing. Selection and highlight do not depend on it.
TEST_F(ListTest, AListWithoutOwnerStillSelects) {
    list->pParentLayer = nullptr;
    frames(1);
    tap(Vec2(150, 135));
    EXPECT_TRUE(owner->ids.empty());
    EXPECT_EQ(list->GetSelectIndex(), 4);
    EXPECT_TRUE(highlighted(4));
}

// A waiting tutorial step advances only when it waits for a list row.
class ListGuideTest : public ListTest, public ::testing::WithParamInterface<std::tuple<int, bool, bool>> {};

// The tap hits record 0 in each case, so only the guide state varies. An advance moves the next id
// to current and the current id to previous, and drops the waiting flag; otherwise all three stay
// as they were.
TEST_P(ListGuideTest, AdvancesAWaitingListStep) {
    const auto [step, waiting, advances] = GetParam();
    nGuideTaskID = step;
    nNextGuideTaskID = step + 1;
    nPrevGuideTaskID = 0;
    bGuildTask = waiting;
    frames(1);
    tap(Vec2(50, 225));
    EXPECT_EQ(nGuideTaskID, advances ? step + 1 : step);
    EXPECT_EQ(nPrevGuideTaskID, advances ? step : 0);
    EXPECT_EQ(bGuildTask, waiting && !advances);
}

// Step 5 is tried with and without the waiting flag, 8 has a row that does not answer to lists,
// and 42 has no row in the loaded table.
INSTANTIATE_TEST_SUITE_P(Steps, ListGuideTest,
                         ::testing::Values(std::tuple{5, true, true}, std::tuple{5, false, false},
                                           std::tuple{8, true, false}, std::tuple{42, true, false}));

// The hook runs while the list is still handling the touch and drops the very record being
// reported. The list must therefore fetch the record again by index before lighting it: index 1 is
// id 101 when touched and 501 afterwards. The refill itself causes no second report.
TEST_F(ListTest, OwnerThatRefillsTheListInsideItsHookIsSafe) {
    owner->onTouch = [this] {
        list->ClearDataList();
        fill(2, 500);
    };
    frames(1);
    tap(Vec2(150, 225));
    EXPECT_EQ(owner->ids, std::vector<int>{101});
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_TRUE(highlighted(1));  // the record now at the touched place
    frames(2);
}

TEST_F(ListTest, ColumnWidthBelowOnePointHitsNoColumn) {
    list->SetTableViewListArgs(22, 1, 0.5f, 90, 3);
    list->SetBackpackCount(22, 1);
    frames(1);
    tap(Vec2(0.2f, 225));
    EXPECT_TRUE(owner->ids.empty());
}

// The slots end at x 240. At 270 the division gives column 3, and 0 * 3 + 3 would pick record 3
// from the next row, so the column has to be checked before an index is made. At 170 the column is
// 2, hence id 102.
TEST_F(ListTest, TouchBesideTheLastColumnPicksNothingFromTheNextRow) {
    list->SetTableViewListArgs(22, 1, 80, 90, 3);  // three slots of 80 in a row 300 wide
    list->SetBackpackCount(22, 1);
    frames(1);
    tap(Vec2(270, 225));
    EXPECT_TRUE(owner->ids.empty());
    EXPECT_EQ(highlights(), 0);
    tap(Vec2(170, 225));
    EXPECT_EQ(owner->ids, std::vector<int>{102});
}

// A scale of 1.5 turns the 300 by 270 box into 450 by 405, so (400, 300) moves inside while x 460
// stays outside.
TEST_F(ListTest, HitBoxGrowsWithTheCellSizeScale) {
    TableView* t = list->GetTableView();
    EXPECT_FALSE(t->isTouchInside(Vec2(400, 300)));
    list->SetCellSizeScale(1.5f);
    EXPECT_TRUE(t->isTouchInside(Vec2(400, 300)));
    EXPECT_FALSE(t->isTouchInside(Vec2(460, 300)));
}

// The RefPtr adds a reference of its own so that the node can be inspected after the list lets go.
// A final count of 1 means it is the sole holder, so the reference taken in fill() was returned.
TEST_F(ListTest, ClearingReleasesTheNodes) {
    RefPtr<Node> kept(list->GetCellInfo(0)->pNode);
    const unsigned before = kept->getReferenceCount();
    list->ClearDataList();
    frames(1);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_LT(kept->getReferenceCount(), before);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
}

// Two buttons of 20 leave 200 - 40 = 160 for the table. Six rows of 90 make 540, so the minimum
// offset is 160 - 540 = -380, which shows the top of the list.
TEST_F(ListTest, ScrollButtonsMoveTheListAndShortenTheTable) {
    png("ui/up.png", 40, 20);
    png("ui/down.png", 40, 20);
    auto* l = CellListCtronller::create(Size(300, 200));
    l->SetShowButton("ui/up.png", "ui/up.png", "ui/down.png", "ui/down.png");
    l->ShowTableViewList(22, 1, 100, 90, 1);
    l->setPosition(600, 100);
    scene->addChild(l, 3);
    for (int i = 0; i < 6; ++i) {
        auto* r = new _CellInfo();
        r->pNode = Sprite::create("ui/cell.png");
        r->pNode->retain();
        l->InsertStringMessage(r);
    }
    EXPECT_EQ(l->GetTableView()->getViewSize(), Size(300, 160));
    EXPECT_FLOAT_EQ(fTVScrollButtonHeight, 20);
    const Vec2 top = l->GetListOffset();
    // The list stands at (600, 100), so this point is on its centre line and within its top 20
    // points. The move of 100 is limited by the minimum offset.
    tap(Vec2(750, 100 + 200 - 5));  // the up button
    frames(20);
    EXPECT_FLOAT_EQ(l->GetListOffset().y, std::max(top.y - 100, l->GetTableView()->minContainerOffset().y));
    l->SetTableViewTop();
    tap(Vec2(750, 105));  // the down button
    frames(20);
    EXPECT_FLOAT_EQ(l->GetListOffset().y, l->GetTableView()->minContainerOffset().y + 100);
}

// --------------------------------------------------------------- chat board

class ChatTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        SetFixedText(CPlayerData.strRoleName, "我");
        board = ChatBoardLayer::create(Size(664, 200));
        scene->addChild(board);
    }
    // Gives null for a row with no cell and also for a cell without that tag, which is how filler
    // rows are told from messages. Tag 122 is the sender's name and 123 the text.
    Label* label(int row, int tag) const {
        TableViewCell* c = board->GetTableView()->cellAtIndex(row);
        return c ? static_cast<Label*>(c->getChildByTag(tag)) : nullptr;
    }
    ChatBoardLayer* board = nullptr;
};

// Padding to five rows starts only once there is a message, so an empty board still counts 0. Two
// messages leave 5 - 2 = 3 filler rows at 0 to 2 and take rows 3 and 4 in order of arrival.
TEST_F(ChatTest, FillerRowsSitBelowTheMessagesOldestFirst) {
    EXPECT_EQ(board->numberOfCellsInTableView(board->GetTableView()), 0);
    board->SetMaxCellCount(5);
    EXPECT_EQ(board->numberOfCellsInTableView(board->GetTableView()), 0);
    board->InsertStringMessage("hello", "Alice", 2);
    board->InsertStringMessage("你好", "我", 4);
    EXPECT_EQ(board->getTag(), 24);
    EXPECT_EQ(board->numberOfCellsInTableView(board->GetTableView()), 5);
    for (int row = 0; row < 3; ++row) {
        ASSERT_NE(board->GetTableView()->cellAtIndex(row), nullptr) << row;
        EXPECT_EQ(label(row, 122), nullptr) << row;
        EXPECT_EQ(board->GetTableView()->cellAtIndex(row)->getChildrenCount(), 1u);
    }
    ASSERT_NE(label(3, 122), nullptr);
    EXPECT_EQ(label(3, 122)->getString(), "Alice: ");
    EXPECT_EQ(label(3, 123)->getString(), "hello");
    EXPECT_EQ(label(4, 122)->getString(), "我: ");
    EXPECT_EQ(label(4, 123)->getString(), "你好");
    // Row 0 at the bottom.
    EXPECT_LT(board->GetTableView()->cellAtIndex(0)->getPosition().y,
              board->GetTableView()->cellAtIndex(4)->getPosition().y);
}

// No padding is set, so the row equals the order of insertion. Types 1 to 5 have a colour each, 9
// falls back to white, and the player's own name gets a different colour from other senders.
TEST_F(ChatTest, NameThenTextAndTheirColours) {
    const std::pair<int, Color3B> types[] = {{1, {0, 255, 255}},  {2, {0, 255, 0}},   {3, {255, 57, 243}},
                                             {4, {255, 120, 0}},  {5, {10, 246, 255}}, {9, {255, 255, 255}}};
    for (const auto& [type, colour] : types) board->InsertStringMessage("t", "Bob", type);
    board->InsertStringMessage("mine", "我", 1);
    for (int row = 0; row < 6; ++row) {
        Label* name = label(row, 122);
        Label* text = label(row, 123);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getColor(), types[row].second) << "type " << types[row].first;
        EXPECT_EQ(name->getColor(), (Color3B{255, 246, 0}));
        EXPECT_EQ(name->getAnchorPoint(), Vec2(0, 0));
        EXPECT_EQ(name->getPosition(), Vec2(0, 0));
        EXPECT_GT(name->getContentSize().width, 0);
        EXPECT_EQ(text->getPosition(), Vec2(name->getContentSize().width, 0));
    }
    EXPECT_EQ(label(6, 122)->getColor(), (Color3B{0, 186, 255}));
    EXPECT_EQ(board->GetTableView()->getContentOffset(), Vec2(0, 0));
    board->ClearData();
    EXPECT_EQ(board->numberOfCellsInTableView(board->GetTableView()), 0);
}

// The board builds a new cell per row and reloads on every message: what the table view keeps
// for reuse must not grow with the session.
TEST_F(ChatTest, CellsAliveStayFlatOverAWholeSession) {
    auto settle = [] {
        Director::getInstance()->stepFrames(1);  // the pool drains at the frame's end
        return TableViewCell::aliveCount();
    };
    for (int i = 0; i < 100; ++i) board->InsertStringMessage(("early " + std::to_string(i)).c_str(), "Bob", 1);
    const int early = settle();
    const size_t visible = board->GetTableView()->visibleCells().size();
    ASSERT_GT(visible, 0u);
    for (int i = 0; i < 2000; ++i) board->InsertStringMessage(("late " + std::to_string(i)).c_str(), "Bob", 1);
    EXPECT_LE(settle(), early);
    EXPECT_LE(board->GetTableView()->queuedCellCount(), visible);
    EXPECT_EQ(board->GetTableView()->visibleCells().size(), visible);
    EXPECT_EQ(board->numberOfCellsInTableView(board->GetTableView()), 2100);
}

// --------------------------------------------------------------- button bar

using uitest::MainMenuStandIn;

struct BarCase {
    int menuType, positionType;
    float margin;
    Vec2 first, second, third;
};

class BarLayoutTest : public uitest::UiTest, public ::testing::WithParamInterface<BarCase> {
protected:
    void SetUp() override {
        UiTest::SetUp();
        png("ui/btn.png", 80, 80);
    }
};

// The first button sits half a spacing in from its starting edge, after the margin, and the others
// follow 200 apart. Across the bar they are centred at 300.
TEST_P(BarLayoutTest, PlacesButtons) {
    const BarCase c = GetParam();
    MenuButtonLayer* bar = MenuButtonLayer::create(Size(600, 600));
    bar->SetMenuType(c.menuType);
    bar->SetPostionType(c.positionType);
    bar->SetDistanceValue(200);
    bar->SetStartPostionValue(c.margin);
    // Sized once and not grown, because the bar is given the addresses of the elements.
    std::vector<_CellInfo> records(3);
    for (int i = 0; i < 3; ++i) {
        records[size_t(i)].pNode = Sprite::create("ui/btn.png");
        // No computed layout here yields (7, 7), so a button found there was left where it was.
        records[size_t(i)].pNode->setPosition(7, 7);
        bar->AddMenuButton(&records[size_t(i)], 30 + i);
    }
    EXPECT_EQ(bar->getChildByTag(30)->getPosition(), c.first);
    EXPECT_EQ(bar->getChildByTag(31)->getPosition(), c.second);
    EXPECT_EQ(bar->getChildByTag(32)->getPosition(), c.third);
}

// Menu type 1 runs down from the top, 600 - 100 = 500, and position type 1 reverses the direction.
// Type 2 runs across: from the right with margin 20 it starts at 600 - 20 - 100 = 480. Type 3
// moves nothing.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BarLayoutTest,
    ::testing::Values(BarCase{1, 0, 0, {300, 500}, {300, 300}, {300, 100}},
                      BarCase{1, 1, 0, {300, 100}, {300, 300}, {300, 500}},
                      BarCase{1, 0, 50, {300, 450}, {300, 250}, {300, 50}},
                      BarCase{2, 0, 0, {100, 300}, {300, 300}, {500, 300}},
                      BarCase{2, 1, 20, {480, 300}, {280, 300}, {80, 300}},
                      BarCase{3, 0, 0, {7, 7}, {7, 7}, {7, 7}}));

// GetParam() must not be called here, since a TEST_F has no parameter. The scale of 0.5 halves the
// default spacing to 100, so the first button is at 600 - 50 = 550.
TEST_F(BarLayoutTest, DefaultsAndTouches) {
    nScaleUIPercent = 0.5f;
    auto* host = MainMenuStandIn::create();
    scene->addChild(host);
    auto* below = uitest::Below::create();
    scene->addChild(below, -1);
    MenuButtonLayer* bar = MenuButtonLayer::create(Size(200, 600));
    EXPECT_EQ(bar->getTag(), 43);
    bar->SetParentLayer(host);
    host->addChild(bar);
    _CellInfo a, b;
    a.pNode = Sprite::create("ui/btn.png");
    b.pNode = Sprite::create("ui/btn.png");
    bar->AddMenuButton(&a, 61);
    bar->AddMenuButton(&b, 62);
    bar->AddMenuButton(nullptr, 63);
    EXPECT_EQ(a.pNode->getPosition(), Vec2(100, 550));  // spacing 200 x 0.5
    EXPECT_EQ(b.pNode->getPosition(), Vec2(100, 450));
    tap(Vec2(100, 450));
    // Pressed on button 61 and released elsewhere, this makes no click, yet the layer below does
    // not see it: its single count comes from the later tap.
    input()->touchBegan(1, Vec2(100, 550));
    input()->touchEnded(1, Vec2(190, 200));  // ends off every button
    tap(Vec2(100, 100));                     // begins off every button: goes below
    EXPECT_EQ(host->clicks, std::vector<int>{62});
    EXPECT_EQ(below->began, 1);
    png("ui/glow.png", 30, 30);
    Sprite* glow = Sprite::create("ui/glow.png");
    bar->AddEffect(glow, 61, 0);
    EXPECT_EQ(glow->getPosition(), Vec2(100, 550));
    EXPECT_EQ(glow->getLocalZOrder(), 0);
    Sprite* skipped = Sprite::create("ui/glow.png");
    // Neither the third argument of 1 here nor the unknown tag 99 below attaches a sprite, so the
    // three children are two buttons and one glow.
    bar->AddEffect(skipped, 61, 1);
    bar->AddEffect(Sprite::create("ui/glow.png"), 99, 0);
    EXPECT_EQ(skipped->getParent(), nullptr);
    EXPECT_EQ(bar->getChildrenCount(), 3u);
}

// The slots are 500 and then 300. The refused record gets no child, click target or slot, and it
// waits at 400, clear of both 80 point buttons, so a tap there could only hit that node.
TEST_F(BarLayoutTest, AButtonWhoseNodeHasAParentIsRefused) {
    auto* host = MainMenuStandIn::create();
    scene->addChild(host);
    MenuButtonLayer* bar = MenuButtonLayer::create(Size(200, 600));
    bar->SetParentLayer(host);
    host->addChild(bar);
    bar->SetDistanceValue(200);
    _CellInfo a, taken, b;
    a.pNode = Sprite::create("ui/btn.png");
    b.pNode = Sprite::create("ui/btn.png");
    taken.pNode = Sprite::create("ui/btn.png");
    taken.pNode->setPosition(100, 400);
    Node* elsewhere = Node::create();
    scene->addChild(elsewhere);
    elsewhere->addChild(taken.pNode);
    bar->AddMenuButton(&a, 61);
    testing::internal::CaptureStderr();
    bar->AddMenuButton(&taken, 62);
    const std::string said = testing::internal::GetCapturedStderr();
    bar->AddMenuButton(&b, 63);
    EXPECT_NE(said.find("button 62 already has a parent, refused"), std::string::npos) << said;
    EXPECT_EQ(taken.pNode->getParent(), elsewhere);
    EXPECT_EQ(bar->getChildByTag(62), nullptr);
    EXPECT_EQ(b.pNode->getPosition(), Vec2(100, 300));  // the refused button took no slot
    EXPECT_EQ(taken.pNode->getPosition(), Vec2(100, 400));
    tap(Vec2(100, 400));  // where the refused node is shown: not a bar button
    tap(Vec2(100, 300));
    EXPECT_EQ(host->clicks, std::vector<int>{63});
}

}  // namespace
