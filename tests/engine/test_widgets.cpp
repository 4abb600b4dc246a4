// Widgets: table view, edit box, progress timer fill, clipping, slider and the host seam.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Sprite.h"
#include "engine/widgets/ClippingNode.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/HostSeam.h"
#include "engine/widgets/ProgressTimer.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "scene_fixture.h"

namespace eng::test {
namespace {

// The default colour is opaque white. Both sides must be above zero, since createWithRGBA gives
// null for an empty picture.
Texture2D* solid(int w, int h, uint32_t rgba = 0xffffffffu) {
    std::vector<uint32_t> px(size_t(w * h), rgba);
    return Texture2D::createWithRGBA(px.data(), w, h, "");
}

// Sums the areas of the recorded triangles, taking vertices three at a time as half the absolute
// cross product. The corners (0,0), (30,0), (30,40) give |30 * 40 - 30 * 0| / 2 = 600, so the two
// halves of a 30 x 40 quad make 1200. Winding does not matter, but overlapping triangles are
// counted twice, so the sum equals the covered area only when the pieces do not overlap.
float triangleArea(const std::vector<RecordingRenderer::Call>& calls) {
    float a = 0;
    for (const auto& c : calls)
        for (size_t i = 0; i + 2 < c.v.size(); i += 3) {
            Vec2 p = c.v[i].pos, q = c.v[i + 1].pos, r = c.v[i + 2].pos;
            a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
        }
    return a;
}

// The box around the recorded vertices. With no vertices the start values remain and the size
// comes out negative, so call it only when something was drawn.
Rect triangleBounds(const std::vector<RecordingRenderer::Call>& calls) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& c : calls)
        for (const Vertex& v : c.v) {
            x0 = std::min(x0, v.pos.x);
            y0 = std::min(y0, v.pos.y);
            x1 = std::max(x1, v.pos.x);
            y1 = std::max(y1, v.pos.y);
        }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// For tests without a scene: the pool is drained after each one, as a frame would, so a test
// run on its own leaves nothing behind.
class Drained : public ::testing::Test {
protected:
    void TearDown() override { AutoreleasePool::instance().drain(); }
};

// ---------------------------------------------------------------- table view

class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    ssize_t numberOfCellsInTableView(TableView*) override { return count; }
    // Seven rows of 50 make a list 350 high; the view made below is 160 high, which is where the
    // offsets and row numbers in the table tests come from.
    Size tableCellSizeForIndex(TableView*, ssize_t) override { return {200, 50}; }
    // Asks the table for a used cell first and creates one only when there is none, so created
    // tells how many cells exist and reused how often one was served again.
    TableViewCell* tableCellAtIndex(TableView* t, ssize_t idx) override {
        TableViewCell* c = t->dequeueCell();
        if (c) ++reused;
        else {
            c = TableViewCell::create();
            ++created;
        }
        // A set, so asking twice for a row leaves one entry; touched is a vector and keeps order
        // and repeats.
        served.insert(idx);
        return c;
    }
    void tableCellTouched(TableView*, TableViewCell* c) override { touched.push_back(c->getIdx()); }
    ssize_t count = 7;
    int created = 0, reused = 0;
    std::set<ssize_t> served;
    std::vector<ssize_t> touched;
};

class TableViewTest : public SceneFixture {
protected:
    // Builds the table on the scene. The reload comes last, when direction, fill order, source and
    // position are settled, so the cells are laid out with their final settings. The view then
    // covers x 100..300 and y 100..260 in the world.
    void make(TableView::FillOrder order) {
        table = TableView::create(&rows, Size(200, 160));
        table->setDirection(ScrollView::Direction::Vertical);
        table->setVerticalFillOrder(order);
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        table->setPosition(Vec2(100, 100));
        scene->addChild(table);
        table->reloadData();
    }
    // World y of the row's lower edge, or -1 when the row has no cell at the moment; the expected
    // values are all 100 or more, so -1 cannot pass for one.
    float worldBottomOf(ssize_t idx) {
        TableViewCell* c = table->cellAtIndex(idx);
        return c ? c->convertToWorldSpace(Vec2(0, 0)).y : -1;
    }
    std::set<ssize_t> visibleIdx() const {
        std::set<ssize_t> s;
        for (auto* c : table->visibleCells()) s.insert(c->getIdx());
        return s;
    }
    // Press and release at one point with finger 1, so there is no movement that could turn it
    // into a drag.
    void tap(Vec2 p) {
        EventDispatcher* d = director()->getEventDispatcher();
        d->touchBegan(1, p);
        d->touchEnded(1, p);
    }
    Rows rows;
    // Null until make() has run; the helpers above use it unchecked. The rows are owned by the
    // fixture and lent to the table as both source and delegate.
    TableView* table = nullptr;
};

struct FillCase {
    TableView::FillOrder order;
    float cell0Bottom;  // world y
    float cell1Bottom;
};

class TableFill : public TableViewTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(TableFill, SevenRowsFillInOrderAndOnlyVisibleCellsExist) {
    make(GetParam().order);
    // The view shows 160 / 50 = 3.2 rows, so a fourth cell is needed for the partly visible one,
    // and rows 4 to 6 must have none.
    EXPECT_EQ(visibleIdx(), (std::set<ssize_t>{0, 1, 2, 3}));
    EXPECT_FLOAT_EQ(worldBottomOf(0), GetParam().cell0Bottom);
    EXPECT_FLOAT_EQ(worldBottomOf(1), GetParam().cell1Bottom);
    EXPECT_EQ(table->getContainer()->getContentSize(), Size(200, 350));
}

// From the top, row 0 ends at 260 - 50 = 210 and row 1 at 160. From the bottom, row 0 starts at
// the lower edge, 100, and row 1 at 150.
INSTANTIATE_TEST_SUITE_P(Orders, TableFill,
                         ::testing::Values(FillCase{TableView::FillOrder::TopDown, 210, 160},  // 0 at the top
                                           FillCase{TableView::FillOrder::BottomUp, 100, 150}));

TEST_F(TableViewTest, ScrollingToTheEndReusesCells) {
    make(TableView::FillOrder::TopDown);
    EXPECT_EQ(rows.created, 4);
    // Taken after the table is built, so reuse during make() does not count towards the scroll.
    const int reusedBefore = rows.reused;
    table->setContentOffset(Vec2(0, 0));  // the bottom of the list
    EXPECT_EQ(visibleIdx(), (std::set<ssize_t>{3, 4, 5, 6}));
    EXPECT_EQ(rows.created, 4);
    // Row 3 is visible before and after the jump and keeps its cell. Rows 0 to 2 leave and 4 to 6
    // arrive, which makes three reuses and no new cell.
    EXPECT_EQ(rows.reused - reusedBefore, 3);
    EXPECT_EQ(rows.served, (std::set<ssize_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_FLOAT_EQ(worldBottomOf(6), 100);
}

TEST_F(TableViewTest, ReportsTheTouchedCellAndIgnoresDragsAndOutsideTaps) {
    make(TableView::FillOrder::TopDown);
    // Row 2 covers y 110 to 160 in the world, so 135 is its middle.
    tap(Vec2(200, 135));  // the third row from the top
    tap(Vec2(200, 300));  // above the view
    ASSERT_EQ(rows.touched, (std::vector<ssize_t>{2}));
    EventDispatcher* d = director()->getEventDispatcher();
    // A drag that begins on the same row: the 30 pixels move the list and the release must not
    // count as a touch.
    d->touchBegan(2, Vec2(200, 135));
    d->touchMoved(2, Vec2(200, 165));
    d->touchEnded(2, Vec2(200, 165));
    EXPECT_EQ(rows.touched.size(), 1u);
    // The list starts at 160 - 350 = -190, with its first row at the top, and follows the finger
    // by 30.
    EXPECT_FLOAT_EQ(table->getContentOffset().y, -190 + 30);
    // The owner narrows the hit test: the bottom half no longer answers.
    table->hitTest = [&](const Vec2& p) { return p.y > 180 && p.y < 260; };
    // The same point reported row 2 at the start of the test; with y limited to 180..260 it is no
    // longer taken, so the count stays at one.
    tap(Vec2(200, 135));
    EXPECT_EQ(rows.touched.size(), 1u);
}

TEST_F(TableViewTest, OneFingerDragsASecondIsLeftAndAViewBackOnTheSceneStartsFree) {
    make(TableView::FillOrder::TopDown);
    EventDispatcher* d = director()->getEventDispatcher();
    d->touchBegan(1, Vec2(200, 135));
    d->touchMoved(1, Vec2(200, 165));
    d->touchBegan(2, Vec2(200, 135));  // a second finger while the first drags
    // Had the second finger been followed, its 50 pixels would show in the offset; only the first
    // finger's 30 may.
    d->touchMoved(2, Vec2(200, 185));
    d->touchEnded(2, Vec2(200, 185));
    EXPECT_FLOAT_EQ(table->getContentOffset().y, -190 + 30);
    EXPECT_TRUE(rows.touched.empty());
    // Taken off the scene mid-drag, the end never comes; back on it, a tap answers.
    RefPtr<TableView> keep(table);
    // The table goes while finger 1 is still down. The RefPtr keeps it alive without a parent, and
    // the tap below uses finger 1 again, so a drag remembered from before would swallow it.
    table->removeFromParent();
    scene->addChild(table);
    tap(Vec2(200, 200));
    EXPECT_EQ(rows.touched.size(), 1u);
}

TEST_F(TableViewTest, AListShorterThanItsViewStaysWhereItsOwnerPutItWhenDragged) {
    rows.count = 2;  // 100 high in a 160-high view
    make(TableView::FillOrder::TopDown);
    const Vec2 top = table->getContentOffset();
    // The list is 100 high, so hanging from the top of the view puts its lower edge at 160 - 100 =
    // 60.
    EXPECT_FLOAT_EQ(top.y, 60);  // the two rows at the top
    EventDispatcher* d = director()->getEventDispatcher();
    d->touchBegan(1, Vec2(200, 235));
    // The finger travels 125 pixels down in two steps, far enough to be a drag, yet the list
    // already fits and must not move, neither during the drag nor after the release.
    d->touchMoved(1, Vec2(200, 175));
    d->touchMoved(1, Vec2(200, 110));
    d->touchEnded(1, Vec2(200, 110));
    EXPECT_EQ(table->getContentOffset(), top);
    EXPECT_TRUE(rows.touched.empty());  // a drag still touches no row
    // The owner may still place it anywhere between its two ends.
    table->setContentOffset(Vec2(0, 20));
    // The ends are 0, resting on the lower edge, and 60, hanging from the top. 20 lies between
    // them and is kept as it is.
    EXPECT_FLOAT_EQ(table->getContentOffset().y, 20);
}

TEST_F(TableViewTest, OffsetsClampAndAnimate) {
    make(TableView::FillOrder::TopDown);
    // The lower limit is view height minus list height, 160 - 350 = -190. Sideways there is no
    // room, because both are 200 wide.
    EXPECT_EQ(table->minContainerOffset(), Vec2(0, -190));
    EXPECT_EQ(table->maxContainerOffset(), Vec2(0, 0));
    struct Case { float asked, got; };
    for (Case c : {Case{-500, -190}, Case{1000, 0}, Case{-50, -50}}) {
        table->setContentOffset(Vec2(0, c.asked));
        EXPECT_FLOAT_EQ(table->getContentOffset().y, c.got) << c.asked;
    }
    table->setContentOffset(Vec2(0, -190));
    // With true the offset moves over the coming frames; the call itself must leave it at -190.
    table->setContentOffset(Vec2(0, -100), true);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, -190);  // not yet
    frames(3);
    float mid = table->getContentOffset().y;
    EXPECT_GT(mid, -190);
    EXPECT_LT(mid, -100);
    frames(10);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, -100);
    // At -100 the view shows the list from 100 to 260 above its lower edge. Row 4 fills 100..150
    // and row 1 starts at 250, so row 1 shows by 10 pixels. Cells have to be refreshed while the
    // offset moves, not only when it is set directly.
    EXPECT_EQ(visibleIdx(), (std::set<ssize_t>{1, 2, 3, 4}));  // cells followed the animation
}

TEST_F(TableViewTest, ReloadPicksUpANewCountAndShortListsStayAtTheTop) {
    make(TableView::FillOrder::TopDown);
    // A changed count has no effect promised until reloadData. The shorter list also needs a new
    // offset: kept at -190, two rows would lie below the view.
    rows.count = 2;
    table->reloadData();
    EXPECT_EQ(visibleIdx(), (std::set<ssize_t>{0, 1}));
    EXPECT_FLOAT_EQ(worldBottomOf(0), 210);  // still hanging from the top edge
    rows.count = 0;
    table->reloadData();
    EXPECT_TRUE(table->visibleCells().empty());
}

TEST_F(TableViewTest, DrawingIsClippedToTheView) {
    make(TableView::FillOrder::TopDown);
    // Much larger than the view, so its uncut edges would lie far outside. The bounds are taken
    // from vertex positions, so the cut has to show in the recorded geometry itself.
    LayerColor* big = LayerColor::create(Color4B{255, 0, 0, 255}, 1000, 1000);
    table->getContainer()->addChild(big);
    RecordingRenderer r;
    scene->visit(r, Affine{});
    Rect b = triangleBounds(r.calls);
    EXPECT_NEAR(b.getMinX(), 100, 0.01);
    EXPECT_NEAR(b.getMinY(), 100, 0.01);
    EXPECT_NEAR(b.getMaxX(), 300, 0.01);
    EXPECT_NEAR(b.getMaxY(), 260, 0.01);
}

// ---------------------------------------------------------------- edit box

struct LengthCase {
    // Zero means no limit, as the "hello world" case shows.
    int max;
    std::vector<std::string> typed;
    std::string expected;
};

class EditLength : public SceneFixture, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(EditLength, MaxLengthCountsCharacters) {
    EditBox* box = EditBox::create(Size(200, 40));
    box->setMaxLength(GetParam().max);
    // The pieces go in one after another, so the limit applies to the text as a whole. With a
    // limit of 2, "a" leaves room for one character: "中b" is then taken in part, and only "中"
    // stays.
    for (const auto& s : GetParam().typed) box->insertText(s);
    EXPECT_EQ(box->getText(), GetParam().expected);
    // Counts characters, not bytes: four Chinese characters are 12 bytes in UTF-8 and still fit a
    // limit of 4. The 1000 is just a roomy bound for the unlimited case.
    EXPECT_LE(EditBox::utf8Length(box->getText()), GetParam().max > 0 ? size_t(GetParam().max) : 1000u);
}

// In the last two cases the invalid bytes must vanish without using up room. "\xe4\xb8" is the
// start of a three-byte character without its end; if it counted, "xy" would not fit into 2.
INSTANTIATE_TEST_SUITE_P(Table, EditLength,
                         ::testing::Values(LengthCase{3, {"abcdef"}, "abc"},
                                           LengthCase{4, {"中文字符测试"}, "中文字符"},
                                           LengthCase{2, {"a", "中b"}, "a中"},
                                           LengthCase{0, {"hello", " world"}, "hello world"},
                                           LengthCase{3, {"a\xff\xfe", "b"}, "ab"},        // broken bytes dropped
                                           LengthCase{2, {"\xe4\xb8", "xy"}, "xy"}));     // cut sequence dropped

TEST_F(SceneFixture, EditBoxMasksPasswordsAndEditsThroughTheDispatcher) {
    EditBox* box = EditBox::create(Size(200, 40));
    box->setPosition(Vec2(300, 300));
    box->setPlaceHolder("密码");
    scene->addChild(box);
    EXPECT_EQ(box->displayedText(), "密码");
    std::vector<std::string> events;
    box->onEditingBegan = [&](EditBox*) { events.push_back("began"); };
    box->onTextChanged = [&](EditBox*, const std::string& t) { events.push_back("changed " + t); };
    box->onReturn = [&](EditBox*) { events.push_back("return"); };
    box->onEditingEnded = [&](EditBox*) { events.push_back("ended"); };
    box->setInputFlag(EditBox::InputFlag::Password);
    box->setMaxLength(3);
    EventDispatcher* d = director()->getEventDispatcher();
    // Text from the dispatcher belongs to the box being edited. Nobody has tapped it yet, so this
    // must neither change the text nor add an event to the list compared at the end.
    d->text("ignored");  // not editing yet
    d->touchBegan(1, Vec2(300, 300));
    d->touchEnded(1, Vec2(300, 300));
    ASSERT_TRUE(box->isEditing());
    d->text("a中");
    // Two characters are held and the limit is 3, so only the b goes in; it is still reported as
    // one change.
    d->text("bc");
    EXPECT_EQ(box->getText(), "a中b");
    // One star for each character, not for each byte: the text has three characters in five bytes.
    EXPECT_EQ(box->displayedText(), "***");
    d->key(KeyCode::Backspace, true);
    EXPECT_EQ(box->getText(), "a中");
    // Removes the whole three-byte character. Taking off one byte would leave broken UTF-8 behind.
    d->key(KeyCode::Backspace, true);
    EXPECT_EQ(box->getText(), "a");
    d->key(KeyCode::Enter, true);
    EXPECT_FALSE(box->isEditing());
    // The order is part of the check: return comes before ended, and a call that changes the text
    // gives a single report carrying the new text.
    EXPECT_EQ(events, (std::vector<std::string>{"began", "changed a中", "changed a中b", "changed a中", "changed a",
                                                "return", "ended"}));
}

TEST(EditBoxModes, NumericAndPhoneFilterTypedText) {
    // Numeric and Decimal get the same input and differ in the dot alone. The phone mode keeps
    // plus, space and brackets but drops the letter, and the single line mode joins the text
    // around the line break.
    struct Case { EditBox::InputMode mode; std::string typed, kept; };
    for (const Case& c : {Case{EditBox::InputMode::Numeric, "a1b2.3", "123"},
                          Case{EditBox::InputMode::Decimal, "a1b2.3", "12.3"},
                          Case{EditBox::InputMode::PhoneNumber, "+86 (10)x", "+86 (10)"},
                          Case{EditBox::InputMode::SingleLine, "ab\ncd", "abcd"}}) {
        EditBox* box = EditBox::create(Size(100, 30));
        // The mode is set before the text goes in, because the test covers filtering at insertion,
        // not cleaning of text already there.
        box->setInputMode(c.mode);
        box->insertText(c.typed);
        EXPECT_EQ(box->getText(), c.kept) << c.typed;
    }
    // A plain TEST has no fixture to drain the pool, so the boxes made in the loop are released
    // here.
    AutoreleasePool::instance().drain();
}

// ---------------------------------------------------------------- progress timer

struct FillAreaCase {
    const char* what;
    ProgressTimer::Type type;
    // Both are per axis. The midpoint is a fraction of the picture that stays put while a bar
    // grows; a rate of 1 lets that axis shrink with the percentage, and 0 keeps it at full size.
    Vec2 midpoint, rate;
    float percent;
    Rect bounds;  // of the drawn fill, picture 100 x 40 drawn from (0, 0)
    float area;
};

class ProgressFill : public Drained, public ::testing::WithParamInterface<FillAreaCase> {};

TEST_P(ProgressFill, PercentageMapsToTheDrawnFill) {
    const FillAreaCase fc = GetParam();
    RefPtr<ProgressTimer> p(ProgressTimer::create(Sprite::createWithTexture(solid(100, 40))));
    p->setType(fc.type);
    p->setMidpoint(fc.midpoint);
    p->setBarChangeRate(fc.rate);
    p->setPercentage(fc.percent);
    RecordingRenderer r;
    p->draw(r, Affine{});
    // Area and bounds are checked together, since a fill in the wrong place can have the right
    // area and one with gaps the right bounds.
    EXPECT_NEAR(triangleArea(r.calls), fc.area, 0.5) << fc.what;
    if (fc.area > 0) {
        Rect b = triangleBounds(r.calls);
        EXPECT_NEAR(b.getMinX(), fc.bounds.getMinX(), 0.01) << fc.what;
        EXPECT_NEAR(b.getMinY(), fc.bounds.getMinY(), 0.01) << fc.what;
        EXPECT_NEAR(b.getMaxX(), fc.bounds.getMaxX(), 0.01) << fc.what;
        EXPECT_NEAR(b.getMaxY(), fc.bounds.getMaxY(), 0.01) << fc.what;
    }
}

using PT = ProgressTimer::Type;
// From the right, 30 % of 100 starts at x = 70. With rate 1 on both axes, 50 % halves both sides:
// 50 x 20 around the centre, so 1000 and not 2000. A radial quarter sweeps clockwise from straight
// up and fills the upper right 50 x 20. 140 % is held at 100.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgressFill,
    ::testing::Values(FillAreaCase{"bar from the left", PT::Bar, {0, 0.5f}, {1, 0}, 30, Rect(0, 0, 30, 40), 1200},
                      FillAreaCase{"bar from the right", PT::Bar, {1, 0.5f}, {1, 0}, 30, Rect(70, 0, 30, 40), 1200},
                      FillAreaCase{"bar upwards", PT::Bar, {0.5f, 0}, {0, 1}, 25, Rect(0, 0, 100, 10), 1000},
                      FillAreaCase{"bar from the middle", PT::Bar, {0.5f, 0.5f}, {1, 1}, 50, Rect(25, 10, 50, 20), 1000},
                      FillAreaCase{"bar empty", PT::Bar, {0, 0.5f}, {1, 0}, 0, Rect(), 0},
                      FillAreaCase{"bar over 100 is full", PT::Bar, {0, 0.5f}, {1, 0}, 140, Rect(0, 0, 100, 40), 4000},
                      FillAreaCase{"radial quarter", PT::Radial, {0.5f, 0.5f}, {1, 1}, 25, Rect(50, 20, 50, 20), 1000},
                      FillAreaCase{"radial half", PT::Radial, {0.5f, 0.5f}, {1, 1}, 50, Rect(50, 0, 50, 40), 2000},
                      FillAreaCase{"radial full", PT::Radial, {0.5f, 0.5f}, {1, 1}, 100, Rect(0, 0, 100, 40), 4000}));

using ProgressRadial = Drained;

TEST_F(ProgressRadial, SweepStopsOnItsAngle) {
    // 10 % is 36 degrees clockwise from straight up: on a 100 x 100 picture it meets the top
    // edge 50 * tan(36) px right of the centre.
    RefPtr<ProgressTimer> p(ProgressTimer::create(Sprite::createWithTexture(solid(100, 100))));
    // No type or midpoint is set, so this also fixes the defaults: a radial sweep around the
    // centre.
    p->setPercentage(10);
    RecordingRenderer r;
    p->draw(r, Affine{});
    const float reach = 50 * std::tan(36 * 3.14159265f / 180);
    EXPECT_NEAR(triangleBounds(r.calls).getMaxX(), 50 + reach, 0.01);
    // The fill is a single right-angled triangle, 50 high and about 36.3 wide, so its area is
    // about 908.
    EXPECT_NEAR(triangleArea(r.calls), 50 * reach / 2, 0.5);
    p->setReverseDirection(true);  // counter-clockwise: the mirror image
    // Leaves only the second drawing in the recorder, so the bounds describe the mirrored fill
    // alone.
    r.calls.clear();
    p->draw(r, Affine{});
    EXPECT_NEAR(triangleBounds(r.calls).getMinX(), 50 - reach, 0.01);
}

TEST_F(SceneFixture, ProgressActionsDriveThePercentage) {
    ProgressTimer* p = ProgressTimer::create(Sprite::createWithTexture(solid(10, 10)));
    scene->addChild(p);
    p->setPercentage(20);
    p->runAction(ProgressTo::create(0.5f, 80));
    frames(15);  // a quarter of a second
    // ProgressTo starts from the current value: halfway from 20 to 80 is 50. The tolerance of 1 is
    // half a frame's step, as 60 points are spread over 30 frames.
    EXPECT_NEAR(p->getPercentage(), 50, 1.0);
    frames(30);
    EXPECT_FLOAT_EQ(p->getPercentage(), 80);
    p->runAction(ProgressFromTo::create(0.25f, 100, 0));
    // One frame of fifteen takes off about 6.7, so roughly 93 is left. Starting from the current
    // 80 would fall below 90, which shows that the given start value is used.
    frames(1);
    EXPECT_LT(p->getPercentage(), 100);
    EXPECT_GT(p->getPercentage(), 90);
    frames(30);
    EXPECT_FLOAT_EQ(p->getPercentage(), 0);
}

// ---------------------------------------------------------------- clipping

struct ClipCase {
    const char* what;
    float threshold;
    bool inverted;
    // Read only for the cases that are not inverted; the inverted ones are checked by area alone.
    float keptWidth;  // of the stencil's 40 x 40 picture, from its left edge
    float areaTotal;  // drawn area in all
};

class Clipping : public Drained, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(Clipping, ChildrenShowWhereTheStencilIs) {
    const ClipCase cc = GetParam();
    // A 4 x 4 stencil scaled to 40 x 40: its left half opaque, its right half clear.
    std::vector<uint32_t> px(16);
    // Alpha is the lowest byte, so the right half is white with zero alpha: only an alpha test,
    // not a colour test, can tell the halves apart. The rows are alike, so the result does not
    // depend on which one is drawn at the top.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) px[size_t(y * 4 + x)] = x < 2 ? 0xffffffffu : 0xffffff00u;
    Sprite* stencil = Sprite::createWithTexture(Texture2D::createWithRGBA(px.data(), 4, 4, ""));
    stencil->setScale(10);
    stencil->setPosition(Vec2(50, 50));  // covers 30..70 both ways
    RefPtr<ClippingNode> clip(ClippingNode::create(stencil));
    clip->setAlphaThreshold(cc.threshold);
    clip->setInverted(cc.inverted);
    // Larger than the stencil on all sides, so a missing clip would show as 10000 in the area.
    clip->addChild(LayerColor::create(Color4B{0, 255, 0, 255}, 100, 100));
    RecordingRenderer r;
    clip->visit(r, Affine{});
    EXPECT_NEAR(triangleArea(r.calls), cc.areaTotal, 1.0) << cc.what;
    if (!cc.inverted) {  // all of it within the stencil's picture
        Rect b = triangleBounds(r.calls);
        EXPECT_GE(b.getMinX(), 30 - 0.01f) << cc.what;
        EXPECT_LE(b.getMaxX(), 30 + cc.keptWidth + 0.01f) << cc.what;
        EXPECT_GE(b.getMinY(), 30 - 0.01f) << cc.what;
        EXPECT_LE(b.getMaxY(), 70 + 0.01f) << cc.what;
    }
}

// Below 1 the threshold picks the opaque half, 20 x 40 = 800. At 1 the alpha is ignored and the
// whole 40 x 40 counts, 1600. Inverted, the layer's 100 x 100 is drawn without that part.
INSTANTIATE_TEST_SUITE_P(Table, Clipping,
                         ::testing::Values(ClipCase{"alpha mask", 0.5f, false, 20, 800},
                                           ClipCase{"whole picture at threshold 1", 1.0f, false, 40, 1600},
                                           ClipCase{"inverted mask", 0.5f, true, 0, 10000 - 800},
                                           ClipCase{"inverted picture", 1.0f, true, 0, 10000 - 1600}));

using ClippingTurned = Drained;

TEST_F(ClippingTurned, TheMaskTurnsWithTheStencil) {
    std::vector<uint32_t> px(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) px[size_t(y * 4 + x)] = x < 2 ? 0xffffffffu : 0xffffff00u;
    Sprite* stencil = Sprite::createWithTexture(Texture2D::createWithRGBA(px.data(), 4, 4, ""));
    stencil->setScale(10);
    stencil->setPosition(Vec2(50, 50));
    stencil->setRotation(90);  // clockwise: the opaque left half ends on top
    RefPtr<ClippingNode> clip(ClippingNode::create(stencil));
    clip->setAlphaThreshold(0.5f);
    clip->addChild(LayerColor::create(Color4B{0, 255, 0, 255}, 100, 100));
    RecordingRenderer r;
    clip->visit(r, Affine{});
    // Turning does not change the area, so this alone would pass with an unturned mask. The bounds
    // decide: the kept part is now 40 wide and 20 high at the top, where unturned it would be x
    // 30..50 and y 30..70.
    EXPECT_NEAR(triangleArea(r.calls), 800, 1.0);
    Rect b = triangleBounds(r.calls);
    EXPECT_NEAR(b.getMinX(), 30, 0.01);
    EXPECT_NEAR(b.getMaxX(), 70, 0.01);
    EXPECT_NEAR(b.getMinY(), 50, 0.01);
    EXPECT_NEAR(b.getMaxY(), 70, 0.01);
}

// ---------------------------------------------------------------- slider and host

TEST_F(SceneFixture, SliderReportsValueChangesFromTouches) {
    Sprite* track = Sprite::createWithTexture(solid(200, 20));
    Sprite* thumb = Sprite::createWithTexture(solid(20, 30));
    // The second picture may be null; the slider is still created from track and thumb.
    Slider* s = Slider::create(track, nullptr, thumb);
    ASSERT_NE(s, nullptr);
    s->setPosition(Vec2(300, 300));  // track spans x 200..400
    scene->addChild(s);
    // Set before the callback is attached, so anything this call might report stays out of the
    // list.
    s->setMaximumValue(100);
    std::vector<float> seen;
    s->onValueChanged = [&](Slider*, float v) { seen.push_back(v); };
    EventDispatcher* d = director()->getEventDispatcher();
    d->touchBegan(1, Vec2(350, 300));
    d->touchMoved(1, Vec2(450, 300));  // past the end: clamped
    d->touchEnded(1, Vec2(450, 300));
    s->setValue(100);  // unchanged: no report
    // Below the minimum: the value is held at 0, and 0 is what gets reported.
    s->setValue(-5);
    // The press at x = 350 is 150 of 200 pixels along the track, so 75 of 100. The release adds no
    // report of its own, and neither does setting 100 again.
    EXPECT_EQ(seen, (std::vector<float>{75, 100, 0}));
    EXPECT_FLOAT_EQ(s->getThumb()->getPositionX(), 0);
}

TEST_F(SceneFixture, WebPagesAndMessageBoxesGoToTheHostRecorded) {
    RecordingWidgetHost host;
    // Installed before the first call, so that the message box and the web page both reach the
    // recorder.
    setWidgetHost(&host);
    messageBox("网络连接失败", "提示");
    WebView* w = WebView::create();
    w->setContentSize(Size(300, 200));
    // Size and position come before loadURL, so that the record carries them. The frame expected
    // below has its corner at this position, not its centre.
    w->setPosition(Vec2(10, 20));
    scene->addChild(w);
    // The space, semicolon and slashes are there on purpose: the host must receive the address as
    // one unchanged string.
    w->loadURL("https://example.com/notice?a=1;rm -rf /");
    // Taking the view off the scene must tell the host as well; this gives the third record, the
    // close.
    w->removeFromParent();
    // The recorder is a local object, so it has to be taken out before the test ends, or later
    // tests would reach a destroyed host. Null brings back the default one, as the last check
    // confirms.
    setWidgetHost(nullptr);
    ASSERT_EQ(host.records.size(), 3u);
    EXPECT_EQ(host.records[0].kind, "message");
    EXPECT_EQ(host.records[0].text, "网络连接失败");
    EXPECT_EQ(host.records[0].title, "提示");
    EXPECT_EQ(host.records[1].kind, "web");
    EXPECT_EQ(host.records[1].text, "https://example.com/notice?a=1;rm -rf /");
    EXPECT_EQ(host.records[1].frame, Rect(10, 20, 300, 200));
    EXPECT_EQ(host.records[2].kind, "web-close");
    EXPECT_EQ(widgetHost(), defaultWidgetHost());
}

}  // namespace
}  // namespace eng::test
