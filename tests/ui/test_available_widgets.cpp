// The toolkit's widgets that no screen creates yet: seat buttons, picker items, gears, the two
// countdown bars and the second button bar, each through the running headless engine.

#include "engine/Actions.h"
#include "engine/Menu.h"
#include "ui/ButtonGearSprite.h"
#include "ui/ClockBarSprite.h"
#include "ui/ItemSprite.h"
#include "ui/RoomSelectBtnSprite.h"
#include "ui/SystemChatLayer.h"
#include "ui_fixture.h"

namespace {

using namespace eng;

// Adds frames to the cache for widgets that look them up by name. cached() gives back the frame
// held under a name, and the tests compare it with the widget's own frame by pointer, so no pixels
// need to be read.
class AvailableWidgetsTest : public uitest::UiTest {
protected:
    // A sprite frame of its own picture, put in the frame cache under name.
    void frame(const std::string& name, Color4B c) {
        // Each name gets a file of its own and so a texture of its own.
        png("frames/" + name + ".png", 20, 20, c);
        Texture2D* tex = TextureCache::getInstance()->addImage("frames/" + name + ".png");
        // Inside a helper this returns from the helper alone; the calling test goes on, already
        // marked as failed.
        ASSERT_NE(tex, nullptr);
        SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(tex, Rect(0, 0, 20, 20)), name);
    }
    static SpriteFrame* cached(const std::string& name) {
        return SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }
};

// ------------------------------------------------------------------ seat buttons

struct SeatCase {
    // Kept as an int and cast at the call, so that values such as -1 and 2, which must give no
    // button, can be tried too.
    int type;
    bool pictureThere;
    const char* shows;  // null: no button
};

TEST_F(AvailableWidgetsTest, SeatButtonsByType) {
    const SeatCase cases[] = {
        {0, true, "redseatbk.png"}, {1, true, "blueseatbk.png"}, {2, true, nullptr},
        {-1, true, nullptr},        {1, false, nullptr},
    };
    for (const SeatCase& c : cases) {
        // Each case starts with no files and empty caches. Otherwise the last case, type 1 without
        // its picture, would still find the blue picture left by an earlier one. Removing a file
        // that is not there is no error.
        std::filesystem::remove_all(root() / "redseatbk.png");
        std::filesystem::remove_all(root() / "blueseatbk.png");
        clearCaches();
        if (c.pictureThere) {
            png("redseatbk.png", 100, 60, {255, 0, 0, 255});
            png("blueseatbk.png", 100, 60, {0, 0, 255, 255});
        }
        RoomSelectBtnSprite* b = RoomSelectBtnSprite::initRoomSeatButtonType(RoomSeatType(c.type));
        // No button comes back for a type other than 0 and 1, nor for a good type whose picture is
        // missing.
        if (!c.shows) {
            EXPECT_EQ(b, nullptr) << c.type;
            continue;
        }
        ASSERT_NE(b, nullptr) << c.type;
        scene->addChild(b);
        EXPECT_EQ(shown(b), c.shows);
        EXPECT_EQ(b->GetSeatType(), c.type);
        // the seat picture once more on top, centred
        ASSERT_EQ(b->getChildrenCount(), 1u);
        auto* top = dynamic_cast<Sprite*>(b->getChildren()[0]);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(shown(top), c.shows);
        EXPECT_EQ(top->getLocalZOrder(), 1);
        // The middle of the 100x60 picture; the hero figure below is expected at the same point,
        // one z-order higher.
        EXPECT_EQ(top->getPosition(), Vec2(50, 30));

        EXPECT_FALSE(b->GetRoomLocked());
        b->SetRoomLocked(true);
        EXPECT_TRUE(b->GetRoomLocked());
        b->SetRoomLocked(false);
        EXPECT_FALSE(b->GetRoomLocked());

        // one hero figure at a time; removing it takes it off the button
        Node* hero = Node::create();
        Node* second = Node::create();
        b->SetSeatIronquil(hero);
        // The place is already taken, so this call must leave the first hero in it and the second
        // without a parent. Once the first is removed, the same node is accepted.
        b->SetSeatIronquil(second);
        EXPECT_EQ(hero->getParent(), b);
        EXPECT_EQ(hero->getPosition(), Vec2(50, 30));
        EXPECT_EQ(hero->getLocalZOrder(), 2);
        EXPECT_EQ(second->getParent(), nullptr);
        b->RemoveSeatIronquil();
        EXPECT_EQ(hero->getParent(), nullptr);
        EXPECT_EQ(b->GetSeatIronquil(), nullptr);
        b->SetSeatIronquil(second);
        EXPECT_EQ(second->getParent(), b);
        // Takes the button off the scene before the next case deletes its pictures and clears the
        // caches.
        b->removeFromParentAndCleanup(true);
    }
}

// ------------------------------------------------------------------ picker items

struct ItemCase {
    const char* normal;
    const char* focus;
    bool focused;
    // For the last two cases the missing normal frame decides: with no frame to start from, no
    // item is made, even though the focus frame exists.
    const char* shows;  // the cached frame shown; null: no item
};

TEST_F(AvailableWidgetsTest, ItemShowsItsFocusFrameWhileSelected) {
    frame("item_n", {100, 100, 100, 255});
    frame("item_f", {250, 250, 0, 255});
    // 5 + 40 = 45 characters, well over the 31 that are kept. The string must outlive the table
    // below, which holds only a pointer to its text.
    const std::string longName = "item_" + std::string(40, 'x');
    const ItemCase cases[] = {
        {"item_n", "item_f", true, "item_f"},
        {"item_n", "item_f", false, "item_n"},
        {"item_n", "no_such_frame", true, "item_n"},  // a missing frame changes nothing
        {"item_n", longName.c_str(), true, "item_n"},  // cut to 31 characters: not the cached name
        {"no_such_frame", "item_f", true, nullptr},
        {nullptr, "item_f", true, nullptr},
    };
    for (const ItemCase& c : cases) {
        ItemSprite* item = ItemSprite::InitItemSprite(7, c.normal, c.focus);
        if (!c.shows) {
            // Prints the focus name because the normal one is null in one of these cases.
            EXPECT_EQ(item, nullptr) << c.focus;
            continue;
        }
        ASSERT_NE(item, nullptr);
        scene->addChild(item);
        EXPECT_EQ(item->GetItemID(), 7);
        // A name of 31 characters or fewer passes through substr whole, so one check serves both
        // the short and the long names.
        EXPECT_EQ(std::string(item->strFocusFrame), std::string(c.focus).substr(0, 31));
        // focus on, then as the case says
        item->SetItemSelectFoucs(true);
        // Having been switched on first, a case with focused false tests the way back to the
        // normal frame and not merely the untouched start.
        item->SetItemSelectFoucs(c.focused);
        EXPECT_EQ(item->getSpriteFrame(), cached(c.shows)) << c.focus << " " << c.focused;
        // Whatever the focus name was, switching off must end at the normal frame, also when
        // switching on had changed nothing.
        item->SetItemSelectFoucs(false);
        EXPECT_EQ(item->getSpriteFrame(), cached("item_n"));
    }
}

// ------------------------------------------------------------------ gears

struct GearCase {
    std::vector<std::string> made;  // frames put in the cache
    // The list runs past the last frame so that the return to the first one is seen as well.
    std::vector<std::string> cycle;  // frames shown, one each 0.1 s from the start; empty: no gear
};

TEST_F(AvailableWidgetsTest, GearLoopsOverItsFramesATenthOfASecondEach) {
    const GearCase cases[] = {
        {{"g1", "g2", "g3"}, {"g1", "g2", "g3", "g1", "g2"}},
        {{"g1", "g3"}, {"g1", "g3", "g1", "g3"}},  // a frame missing from the cache is left out
        {{"g1"}, {"g1", "g1", "g1"}},
        {{"g2", "g3"}, {}},
    };
    for (const GearCase& c : cases) {
        clearCaches();
        // Derives a different red from the digit that ends the name: '1' is 49, so g1 gets 40 * 2
        // = 80, g2 gets 120 and g3 gets 160.
        for (const std::string& f : c.made) frame(f, {uint8_t(40 * (f.back() - 47)), 0, 0, 255});
        // The same three names are asked for each time and just the cache differs. A missing g2
        // shortens the loop, while a missing g1 means no gear at all.
        ButtonGearSprite* gear = ButtonGearSprite::InitGearSprite("g1", "g2", "g3");
        if (c.cycle.empty()) {
            EXPECT_EQ(gear, nullptr);
            continue;
        }
        ASSERT_NE(gear, nullptr);
        scene->addChild(gear);
        frames(3);
        EXPECT_EQ(gear->getSpriteFrame(), cached("g1")) << "still until it is set going";
        gear->DoAction();
        frames(1);  // the first frame steps the action in
        for (size_t i = 0; i < c.cycle.size(); ++i) {
            EXPECT_EQ(gear->getSpriteFrame(), cached(c.cycle[i])) << c.made.size() << " frames, step " << i;
            // Six frames at 60 a second. The check comes before the wait, so step i is looked at i
            // tenths of a second after the first one.
            frames(6);  // 0.1 s
        }
        gear->removeFromParentAndCleanup(true);
    }
}

// ------------------------------------------------------------------ countdown bars

struct ClockCase {
    const char* kind;
    const char* background;
    const char* front;
    ProgressTimer::Type type;
};

TEST_F(AvailableWidgetsTest, CountdownBarsStartEmptyAndBlinkOnce) {
    const ClockCase cases[] = {
        {"bar", "process_bk.png", "process_value.png", ProgressTimer::Type::Bar},
        {"clock", "clock.png", "clock_front.png", ProgressTimer::Type::Radial},
    };
    // The return type is spelled out because the two branches return pointers to different
    // classes; the shared base lets one set of checks serve both kinds.
    auto make = [](const ClockCase& c) -> ClockBarSprite* {
        if (std::string(c.kind) == "bar") return ProcessBarSprite::initClockType(30);
        return RoundProcessSprite::InitProcessSprite(30);
    };
    for (const ClockCase& c : cases) {
        clearCaches();
        // The pictures are then added one at a time, giving three stages: nothing there and no
        // bar, the background alone and a bar without a timer, both and a full bar.
        std::filesystem::remove_all(root() / c.background);
        std::filesystem::remove_all(root() / c.front);
        EXPECT_EQ(make(c), nullptr) << c.kind << ": no background";

        png(c.background, 120, 40);
        ClockBarSprite* bare = make(c);
        ASSERT_NE(bare, nullptr) << c.kind;
        EXPECT_EQ(bare->GetTimer(), nullptr) << c.kind << ": no front picture, no timer";
        EXPECT_EQ(bare->getChildrenCount(), 0u);

        png(c.front, 100, 30, {0, 200, 0, 255});
        ClockBarSprite* bar = make(c);
        ASSERT_NE(bar, nullptr);
        scene->addChild(bar);
        ProgressTimer* timer = bar->GetTimer();
        ASSERT_NE(timer, nullptr) << c.kind;
        EXPECT_EQ(timer->getParent(), bar);
        EXPECT_EQ(timer->getType(), c.type);
        EXPECT_EQ(timer->getPercentage(), 0);
        // The centre of the 120x40 background, not of the smaller front picture.
        EXPECT_EQ(timer->getPosition(), Vec2(60, 20));
        EXPECT_EQ(shown(timer->getSprite()), c.front);
        EXPECT_EQ(bar->GetSeconds(), 30);

        // the blink hides the bar now and then over 15 s and leaves it shown
        bar->doFlashAction();
        int hiddenFrames = 0;
        // Steps one frame at a time, 900 in all, since a longer step could miss a short hidden
        // spell.
        for (int i = 0; i < 15 * 60; ++i) {
            frames(1);
            if (!bar->isVisible()) ++hiddenFrames;
        }
        // Two spare frames let the action finish, so that the checks below see its end state and
        // not its last step.
        frames(2);
        // The limits are wide on purpose: hidden for more than 155 frames and fewer than 745, so
        // the bar is clearly seen both on and off.
        EXPECT_GT(hiddenFrames, 31 * 5) << c.kind;
        EXPECT_LT(hiddenFrames, 15 * 60 - 31 * 5) << c.kind;
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->getActionByTag(ClockBarSprite::kBlinkTag), nullptr) << c.kind << ": blinks once";

        EXPECT_FALSE(bar->IsTimeUp());
        // Called directly, so the test need not wait out the 30 seconds.
        bar->TimeUp(nullptr);
        EXPECT_TRUE(bar->IsTimeUp());
    }
}

TEST_F(AvailableWidgetsTest, BarKeepsAValueSetByHandAndSwapsItsPictureEveryFiftiethCall) {
    png("process_bk.png", 120, 40);
    png("process_value.png", 100, 30);
    png("ab1.png", 100, 30, {255, 0, 0, 255});
    png("ab2.png", 100, 30, {0, 0, 255, 255});
    ProcessBarSprite* bar = ProcessBarSprite::initClockType(10);
    ASSERT_NE(bar, nullptr);
    scene->addChild(bar);
    ProgressTimer* timer = bar->GetTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getMidpoint(), Vec2(0, 0));
    EXPECT_EQ(timer->getBarChangeRate(), Vec2(1, 0));
    bar->SetProcessValue(40);
    // Half a second of a 10 second bar, enough for a drain still running to move the value away
    // from 40.
    frames(30);
    EXPECT_EQ(timer->getPercentage(), 40) << "the drain does not take a value set by hand back";

    // (calls so far, picture shown)
    const std::pair<int, const char*> swaps[] = {
        {1, "process_value.png"}, {49, "process_value.png"}, {50, "ab1.png"}, {51, "ab2.png"},
        {99, "ab2.png"},          {100, "ab1.png"},          {101, "ab2.png"},
    };
    // Counts the calls made by hand. The table fits only if the 30 frames run above added none of
    // their own, as a swap would otherwise come well before the 50th.
    int calls = 0;
    // The counter carries on from row to row, so the table must be in ascending order. Call 50
    // brings the first picture and call 51 the second, which then stays until call 100.
    for (const auto& [after, picture] : swaps) {
        while (calls < after) bar->update(0), ++calls;
        EXPECT_EQ(shown(timer->getSprite()), picture) << after;
    }
}

// ------------------------------------------------------------------ the second button bar

struct SystemBarCase {
    int menuType, positionType;
    // Where the first and second button must land in a bar of 600x600.
    Vec2 first, second;
};

TEST_F(AvailableWidgetsTest, SystemBarSpacesButtonsUnscaledAndPlacesMenuItems) {
    // Set to half so that a bar applying it to the spacing would show: the buttons must still
    // stand 200 apart.
    nScaleUIPercent = 0.5f;
    png("ui/btn.png", 80, 80);
    png("ui/item.png", 40, 40);
    png("ui/back.png", 600, 600);
    // Type 1 stacks the buttons in a column at x 300, from the top for position 0 (500, then 300)
    // and from the bottom for position 1 (100, then 300). Type 2 lays them in a row from the left.
    const SystemBarCase cases[] = {
        {1, 0, {300, 500}, {300, 300}},
        {1, 1, {300, 100}, {300, 300}},
        {2, 0, {100, 300}, {300, 300}},
    };
    for (const SystemBarCase& c : cases) {
        auto* host = uitest::MainMenuStandIn::create();
        scene->addChild(host);
        SystemChatLayer* bar = SystemChatLayer::create(Size(600, 600));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getTag(), MenuButtonLayer::kTag);
        // Parent, type and position are all set before the first button goes in, as the button
        // positions are read straight after AddMenuButton.
        bar->SetParentLayer(host);
        bar->SetMenuType(c.menuType);
        bar->SetPostionType(c.positionType);
        host->addChild(bar);
        _CellInfo a, b;
        a.pNode = Sprite::create("ui/btn.png");
        b.pNode = Sprite::create("ui/btn.png");
        bar->AddMenuButton(&a, 71);
        // The number serves as the button's child tag and is also what the host records when the
        // button is tapped.
        bar->AddMenuButton(&b, 72);
        EXPECT_EQ(bar->getChildByTag(71)->getPosition(), c.first) << c.menuType << c.positionType;
        EXPECT_EQ(bar->getChildByTag(72)->getPosition(), c.second) << c.menuType << c.positionType;
        tap(c.second);
        EXPECT_EQ(host->clicks, std::vector<int>{72});

        // a menu item in a menu of its own, above the background, answering its own touches
        bar->SetDialogBackground("ui/back.png", false);
        int fired = 0;
        MenuItem* item = MenuItemImage::create("ui/item.png", "ui/item.png", [&](Node*) { ++fired; });
        ASSERT_NE(item, nullptr);
        bar->AddMenuButton(item, Vec2(560, 40));
        // A null item must be accepted without harm; the tap below still has to reach the first
        // item exactly once.
        bar->AddMenuButton(static_cast<MenuItem*>(nullptr), Vec2(0, 0));
        Node* menu = item->getParent();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getParent(), bar);
        EXPECT_EQ(menu->getPosition(), Vec2(560, 40));
        EXPECT_EQ(menu->getLocalZOrder(), 1) << "the bar's running z-order: the background took 0";
        tap(Vec2(560, 40));
        EXPECT_EQ(fired, 1);
        // Still the single click from before: the item's touch went to its own callback and was
        // not reported to the host.
        EXPECT_EQ(host->clicks, std::vector<int>{72});
        // The bar goes with its host, so the next case's taps at the same points cannot land on
        // this one.
        host->removeFromParentAndCleanup(true);
    }
}

}  // namespace
