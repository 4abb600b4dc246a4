// The main menu's controls through the headless engine: which buttons exist under which switches,
// what each button and bar id does, the arrow's bars and their half-second lock, the red-dot prompts,
// the player panel, the notice and the chat corner; and the help and online-players popups.
#include <cmath>

#include "battle/BattleGlobals.h"
#include "engine/Menu.h"
#include "mainmenu_fixture.h"
#include "startflow/HelperLayer.h"
#include "startflow/OnlinePlayerLayer.h"
#include "ui/CellListCtronller.h"
#include "ui/ChatBoardLayer.h"
#include "ui/EffectSprite.h"
#include "ui/MenuButtonLayer.h"

namespace {

using mmtest::MainMenuTest;

// Returns a set, so callers compare which buttons exist and not their order; a button present
// twice would not show.
std::set<int> SideIds(MainMenuExtLayer* host) {
    std::set<int> ids;
    for (ButtonSprite* b : host->GetSideButtons()) ids.insert(b->nButtonID);
    return ids;
}

// Reads the button ids from the child tags. Children with a negative tag or with the bar's own
// kTag are left out, so decoration does not end up in the set.
std::set<int> BarIds(MenuButtonLayer* bar) {
    std::set<int> ids;
    for (eng::Node* c : bar->getChildren())
        if (c->getTag() >= 0 && c->getTag() != MenuButtonLayer::kTag) ids.insert(c->getTag());
    return ids;
}

TEST_F(MainMenuTest, ButtonsPresentPerSwitch) {
    // Each switch moves one id: help gives side button 104, sharing gives bar button 10, client
    // service gives 11. Side button 108 depends on row 16 of the table and not on the share
    // switch, as the second case shows: sharing is off, the field is "1", and 108 is there.
    struct Case {
        int help;
        bool share, service;
        const char* fenxiang;  // row 16's show field, or null: no row
        std::set<int> side, bar2;
    } cases[] = {
        {1, true, true, "1", {7, 100, 101, 102, 103, 104, 108}, {8, 10, 11}},
        {0, false, false, "1", {7, 100, 101, 102, 103, 108}, {8}},
        {1, true, false, "0", {7, 100, 101, 102, 103, 104}, {8, 10}},
        {0, false, true, nullptr, {7, 100, 101, 102, 103}, {8, 11}},
    };
    for (const Case& c : cases) {
        // The trace number spells the three switches as digits: 111 for the first case, 110 for
        // the third, 1 for the last.
        SCOPED_TRACE(c.help * 100 + c.share * 10 + c.service);
        table("fenxiang.csv", std::string("nID,strUrl,nShowButton,\n") +
                                  (c.fenxiang ? std::string("16,http://x/,") + c.fenxiang + ",\n" : ""));
        ::testing::internal::CaptureStdout();
        tables()->LoadTables();
        ::testing::internal::GetCapturedStdout();
        // The switches and the reloaded table must be in place before runTown, which builds the
        // buttons from them.
        nHelpSwitch = c.help;
        bOpenShare = c.share;
        bOpenClientService = c.service;
        runTown();
        EXPECT_EQ(SideIds(host()), c.side);
        EXPECT_EQ(BarIds(host()->GetBar(1)), (std::set<int>{1, 5, 6}));
        EXPECT_EQ(BarIds(host()->GetBar(2)), c.bar2);
        // Drops this town so that the next case builds its buttons afresh.
        director()->reset();
    }
}

TEST_F(MainMenuTest, BarIdsActByTheTable) {
    runTown();
    // Pairs a bar id with the popup it must open. The ids are passed straight to ClickButtonEvent,
    // so ids such as 2 and 3, which have no button on either bar, are covered too.
    struct Case {
        int id;
        int popup;
    } popups[] = {{2, 60}, {3, 63}, {4, 47}, {5, 46}, {6, 33}, {7, 70}, {8, 54}, {11, 52}};
    for (const Case& c : popups) {
        SCOPED_TRACE(c.id);
        host()->ClickButtonEvent(c.id);
        // Compares the whole set, so a popup left over from the previous id would fail here. That
        // is why the loop closes the dialog and runs some frames before going on.
        EXPECT_EQ(openPopups(), std::set<int>{c.popup});
        host()->RemoveDialogLayer();
        frames(15);
    }
    // Ids that must neither open a popup nor leave the town. 10 is among them although bar 2 has
    // that button when sharing is on.
    for (int id : {0, 10, 12, 99}) {
        host()->ClickButtonEvent(id);
        frames(2);
        EXPECT_TRUE(openPopups().empty()) << id;
        EXPECT_EQ(loading(), nullptr) << id;
    }
    host()->ClickButtonEvent(9);
    ASSERT_NE(host()->GetVideoDialog(), nullptr);
    host()->ClickButtonEvent(9);  // once only
    EXPECT_EQ(host()->GetVideoDialog()->getParent(), host());
    // Id 1 comes last because it leaves the town for the loading screen. The map and mode are set
    // within the call itself, while the new scene is looked for a frame later.
    host()->ClickButtonEvent(1);
    EXPECT_EQ(nPlayMapID, 2001);
    EXPECT_EQ(GamePlayMode, 1);
    frames(1);
    ASSERT_NE(loading(), nullptr);
    EXPECT_EQ(loading()->GetTargetScreen(), 1);
}

TEST_F(MainMenuTest, BarButtonsTouchedReachTheHost) {
    runTown();
    // The bars start off screen, so the arrow has to bring them in before a button on them can be
    // touched. The 30 frames are half a second at 60 frames a second, enough for the slide.
    tap(centre(host()->GetArrowButton()));
    frames(30);
    MenuButtonLayer* bar1 = host()->GetBar(1);
    eng::Node* friends = bar1->getChildByTag(6);
    ASSERT_NE(friends, nullptr);
    tap(centre(friends));
    EXPECT_EQ(openPopups(), std::set<int>{33});
}

TEST_F(MainMenuTest, SideButtonsOpenTheirPopupsAndRefuseWhileOneIsUp) {
    // Has to be set before runTown, as button 104 exists only with the help switch on.
    nHelpSwitch = 1;
    // An empty layer is enough here: the test looks only at where the panel comes to rest and that
    // it goes away.
    MainMenuExtLayer::ShareLayerFactory() = [] { return eng::Layer::create(); };
    struct Case {
        int button, popup;
    } cases[] = {{7, 70}, {100, 48}, {101, 49}, {102, 50}, {103, 51}, {104, 59}};
    runTown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ButtonSprite* b = host()->GetSideButton(c.button);
        ASSERT_NE(b, nullptr);
        tap(centre(b));
        EXPECT_NE(host()->GetPopupLayer(c.popup), nullptr);
        host()->RemoveDialogLayer();
        frames(15);
    }
    // The help popup is the real one.
    host()->ShowDialogLayer(59);
    EXPECT_NE(dynamic_cast<HelperLayer*>(host()->GetPopupLayer(59)), nullptr);
    frames(20);
    // While it is up the side buttons refuse: no press, nothing else opens.
    ButtonSprite* recharge = host()->GetSideButton(7);
    tap(centre(recharge));
    frames(15);
    EXPECT_EQ(host()->GetPopupLayer(70), nullptr);
    // The scale still at its resting value shows that the refused touch left no press effect on
    // the button.
    EXPECT_NEAR(recharge->getScale(), recharge->getScaleValue(), 1e-4);
    host()->RemoveDialogLayer();
    frames(15);
    // The share button brings up the share panel from below.
    tap(centre(host()->GetSideButton(108)));
    ASSERT_NE(host()->GetShareLayer(), nullptr);
    // The panel slides in, so its final position can be checked only after some frames.
    frames(15);
    EXPECT_EQ(host()->GetShareLayer()->getPosition(), eng::Vec2(0, 0));
    host()->RemoveShareLayer();
    frames(15);
    EXPECT_EQ(host()->GetShareLayer(), nullptr);
}

TEST_F(MainMenuTest, ArrowSlidesTheBarsAndIgnoresASecondTapWithinHalfASecond) {
    runTown();
    ButtonSprite* arrow = host()->GetArrowButton();
    MenuButtonLayer* bar1 = host()->GetBar(1);
    MenuButtonLayer* bar2 = host()->GetBar(2);
    const eng::Vec2 rest1 = host()->GetBarRest(1), rest2 = host()->GetBarRest(2);
    // Bar 1 waits to the right of its rest position and bar 2 below its own. The margin of 1000
    // only proves they are well out; the exact offset of 2048 is checked at the end.
    EXPECT_GT(bar1->getPositionX(), rest1.x + 1000);  // out at the start
    EXPECT_LT(bar2->getPositionY(), rest2.y - 1000);
    tap(centre(arrow));
    EXPECT_TRUE(arrow->getButtonStatus());
    frames(10);
    tap(centre(arrow));  // inside the half second: ignored
    EXPECT_TRUE(arrow->getButtonStatus());
    // With the 10 frames before, this makes 30 since the first tap, or half a second. The slide is
    // then complete and the arrow takes taps again, which the next tap relies on.
    frames(20);
    EXPECT_EQ(bar1->getPosition(), rest1);
    EXPECT_EQ(bar2->getPosition(), rest2);
    tap(centre(arrow));
    EXPECT_FALSE(arrow->getButtonStatus());
    frames(30);
    EXPECT_EQ(bar1->getPosition(), eng::Vec2(rest1.x + 2048, rest1.y));
    EXPECT_EQ(bar2->getPosition(), eng::Vec2(rest2.x, rest2.y - 2048));
}

TEST_F(MainMenuTest, ShowingTheBarsEndsStep51AndHidingThemStep60) {
    nGuideTaskFinished = 1;  // the steps are driven by hand here
    runTown();
    // The direction matters as well as the step: 60 ends when the bars are hidden but not when
    // they are shown, and step 1 ends on neither account here.
    struct Case {
        int step, next;
        bool show;
        bool ends;
    } cases[] = {{51, 60, true, true}, {60, 70, false, true}, {60, 70, true, false}, {1, 2, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        nGuideTaskID = c.step;
        nNextGuideTaskID = c.next;
        bGuildTask = true;
        // Sets the arrow's state and calls the action directly instead of tapping, so the cases
        // can follow one another without waiting out the half-second lock.
        host()->GetArrowButton()->setButtonStatus(c.show);
        host()->ShowButtonAction();
        EXPECT_EQ(bGuildTask, !c.ends);
        // For step 51 this means the current step becomes 60, the previous one 51, and record 51
        // is marked done. A step that does not end keeps its number and its flag.
        EXPECT_EQ(nGuideTaskID, c.ends ? c.next : c.step);
        if (c.ends) {
            EXPECT_EQ(nPrevGuideTaskID, c.step);
            EXPECT_EQ(tables()->GetMapGuideInfo(c.step)->nDone, 1);
        }
    }
    // The last case does not end its step, so the global flag is still set and would carry over
    // into later tests.
    bGuildTask = false;
}

TEST_F(MainMenuTest, PromptBitsMarkTheirEntriesOnceAndADoneBitMarksNothing) {
    runTown();
    // A multiset, so that a mark added twice is counted twice and not hidden.
    auto tags = [] {
        std::multiset<int> t;
        for (const auto& e : host()->GetPromptEffects()) t.insert(e->getTag());
        return t;
    };
    // Bit n of attribute 48 asks for prompt n. Three bits are set, and the mark on the arrow makes
    // the fourth effect expected below.
    CPlayerData.nAttr[48] = (1 << 10) | (1 << 14) | (1 << 15);
    // The bits are looked at periodically and not when they change, so a full period has to pass
    // before the marks can be checked.
    frames(MainMenuExtLayer::kPromptFrames);
    EXPECT_EQ(tags(), (std::multiset<int>{10, 14, 15, MainMenuExtLayer::kArrowMarkTag}));
    // Bit 15 goes on bar 1's button 1; bar 1 has no buttons 2 and 3, so 14 and 10 sit on the host.
    for (const auto& e : host()->GetPromptEffects()) {
        if (e->getTag() == 15) EXPECT_EQ(e->getParent(), host()->GetBar(1));
        if (e->getTag() == 10 || e->getTag() == 14) EXPECT_EQ(e->getParent(), host());
    }
    frames(MainMenuExtLayer::kPromptFrames * 2);
    EXPECT_EQ(tags().size(), 4u);  // the later checks add nothing

    host()->RemovePromptEffect(14);
    // Removing a mark that is already gone must do no harm, and mark 10 must stay.
    host()->RemovePromptEffect(14);
    EXPECT_EQ(host()->CheckPromptEffect(14), 0);
    EXPECT_EQ(host()->CheckPromptEffect(10), 1);

    // Bits 1-3 one mark each; 4-9 share one mark; 0 and 11 none; a done bit hides its mark.
    CPlayerData.nAttr[48] = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4) | (1 << 7) | (1 << 0) | (1 << 11);
    // Attribute 49 holds the done bits: with bit 2 set in both attributes, prompt 2 shows no mark
    // while 1 and 3 do.
    CPlayerData.nAttr[49] = 1 << 2;
    frames(MainMenuExtLayer::kPromptFrames);
    EXPECT_EQ(host()->CheckPromptEffect(1), 1);
    EXPECT_EQ(host()->CheckPromptEffect(2), 0);
    EXPECT_EQ(host()->CheckPromptEffect(3), 1);
    // Bits 4 and 7 are both set but share the one mark, which carries tag 4 and the effect of
    // record 4.
    EXPECT_EQ(tags().count(4), 1u);
    EXPECT_EQ(host()->CheckPromptEffect(0), 0);
    EXPECT_EQ(host()->CheckPromptEffect(11), 0);
    for (const auto& e : host()->GetPromptEffects())
        if (e->getTag() == 4) EXPECT_EQ(dynamic_cast<EffectSprite*>(e.get())->nEffectID, tables()->GetMapProtmpDataInfo(4)->nEffectID);
}

TEST_F(MainMenuTest, NoticeNeedsMoreThanFiveBytes) {
    // The limit counts bytes, not characters: the last text has only four characters but takes 12
    // bytes in UTF-8, so it is shown, while "12345" with exactly five is not.
    struct Case {
        const char* text;
        bool shown;
    } cases[] = {{"", false}, {"12345", false}, {"123456", true}, {"停服维护", true}};
    runTown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        strSystemNotice = c.text;
        host()->ShowSystemNotice();
        eng::Label* label = host()->GetNoticeLabel();
        EXPECT_EQ(label != nullptr, c.shown);
        EXPECT_EQ(host()->getChildByTag(MainMenuExtLayer::kNoticeTag) != nullptr, c.shown);
        if (label) {
            EXPECT_EQ(label->getString(), c.text);
            // A running action on the label shows that the notice is animated and not just placed.
            EXPECT_GT(label->getNumberOfRunningActions(), 0u);
        }
    }
    // Shown, then exactly five bytes: the label goes.
    strSystemNotice = "abcdef";
    host()->ShowSystemNotice();
    ASSERT_NE(host()->GetNoticeLabel(), nullptr);
    strSystemNotice = "abcde";
    host()->ShowSystemNotice();
    EXPECT_EQ(host()->GetNoticeLabel(), nullptr);
}

TEST_F(MainMenuTest, PanelShowsTheVipBadgeAndTheThreeNumbers) {
    struct Case {
        int vip;
        // Level 7 lies above the highest picture and must also give no badge, without failing.
        const char* picture;  // null: no badge (vip2-5 have no packaged picture)
    } cases[] = {{0, nullptr}, {1, "sandbox_hero_vip1.png"}, {3, nullptr}, {6, "sandbox_hero_vip6.png"}, {7, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vip);
        CPlayerData.nAttr[1] = c.vip;
        // The labels do not follow the attribute order: 0, 1 and 2 show attributes 5, 38 and 37.
        CPlayerData.nAttr[5] = 11;
        CPlayerData.nAttr[38] = 22;
        CPlayerData.nAttr[37] = 33;
        runTown();
        eng::Sprite* badge = host()->GetVipBadge();
        ASSERT_EQ(badge != nullptr, c.picture != nullptr);
        if (badge) EXPECT_EQ(std::filesystem::path(badge->getTexture()->getPath()).filename(), c.picture);
        EXPECT_EQ(host()->GetNumberLabel(0)->getString(), "11");
        EXPECT_EQ(host()->GetNumberLabel(1)->getString(), "22");
        EXPECT_EQ(host()->GetNumberLabel(2)->getString(), "33");
        director()->reset();
    }
    // A refresh after the attributes change: the badge takes the new picture in place.
    CPlayerData.nAttr[1] = 1;
    runTown();
    eng::Sprite* badge = host()->GetVipBadge();
    CPlayerData.nAttr[1] = 6;
    CPlayerData.nAttr[5] = 99;
    host()->RefreshPlayerInfo();
    // The same sprite must survive the refresh, so a pointer taken earlier stays valid and only
    // its texture differs.
    EXPECT_EQ(host()->GetVipBadge(), badge);
    EXPECT_EQ(std::filesystem::path(badge->getTexture()->getPath()).filename(), "sandbox_hero_vip6.png");
    EXPECT_EQ(host()->GetNumberLabel(0)->getString(), "99");
    ASSERT_NE(host()->GetPortrait(), nullptr);
}

TEST_F(MainMenuTest, ChatCornerShowsTheHistoryAndOpensTheChat) {
    // The history is filled before the town is built, so the board has to read it at construction,
    // with no new message arriving.
    message_list.push_back({1, "甲", "你好"});
    message_list.push_back({2, "乙", "hello"});
    runTown();
    ChatBoardLayer* board = host()->GetChatBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->numberOfCellsInTableView(board->GetTableView()), 3);  // two lines padded to three rows
    message_list.clear();
    host()->ShowChatMessage();
    // The padding applies only when there is something to show: an empty history gives no rows at
    // all, not three blank ones.
    EXPECT_EQ(board->numberOfCellsInTableView(board->GetTableView()), 0);
    tap(centre(host()->GetChatBoxButton()));
    EXPECT_EQ(openPopups(), std::set<int>{55});
}

TEST_F(MainMenuTest, SmallDialogsOpenOnceAndCloseByTheirItem) {
    runTown();
    host()->ShowSystemTaskDialog();
    DialogLayer* task = host()->GetSystemTaskDialog();
    ASSERT_NE(task, nullptr);
    // A second call must keep the open dialog, hence the same pointer.
    host()->ShowSystemTaskDialog();
    EXPECT_EQ(host()->GetSystemTaskDialog(), task);
    eng::MenuItem* close = nullptr;
    // The close item sits two levels down, inside a menu among the dialog's children, and is known
    // by its tag 34.
    for (eng::Node* c : task->getChildren())
        if (auto* m = dynamic_cast<eng::Menu*>(c))
            for (eng::Node* i : m->getChildren())
                if (i->getTag() == 34) close = dynamic_cast<eng::MenuItem*>(i);
    ASSERT_NE(close, nullptr);
    // Runs the item's callback without a touch; the dialog must be gone on return, with no frame
    // in between.
    close->activate();
    EXPECT_EQ(host()->GetSystemTaskDialog(), nullptr);
    host()->ShowSystemChatDialog();
    ASSERT_NE(host()->GetSystemChatDialog(), nullptr);
}

TEST_F(MainMenuTest, TownMembersNothingCalls) {
    runTown();
    // Any nonzero value would do; it lets the reset to 0 be seen.
    nExitGamePlayer = 9;
    town()->ShowPopLayer(0);
    EXPECT_EQ(nExitGamePlayer, 0);
    EXPECT_TRUE(openPopups().empty());  // the town's own ShowDialogLayer does nothing
    EXPECT_EQ(loading(), nullptr);
    town()->panForTranslation({240, 0});  // a = 120: 100 * atan(120 / sqrt(600^2 - 120^2)) degrees
    // 120 / 587.88 is 0.2041, whose arctangent is 0.2014 radians; times 100 that gives a rotation
    // of about 20.14.
    EXPECT_NEAR(town()->getRotation(), 100 * std::atan(120.0 / std::sqrt(600.0 * 600 - 120 * 120)), 1e-4);
}

// ---------------------------------------------------------------- help and online players

TEST_F(MainMenuTest, HelpRowsShowTheirBodyAndTheCloseAsksTheHost) {
    runTown();
    host()->ShowDialogLayer(59);
    frames(20);
    auto* help = dynamic_cast<HelperLayer*>(host()->GetPopupLayer(59));
    ASSERT_NE(help, nullptr);
    const int rows = help->GetList()->GetCount();
    // Counts the records up to the first null, so the test follows the help table as its rows come
    // and go.
    int expected = 0;
    while (tables()->GetVecHelperDataInfo(expected)) ++expected;
    EXPECT_EQ(rows, expected);
    // The second record is used below, so at least two are needed.
    ASSERT_GT(rows, 1);
    EXPECT_EQ(help->GetBody()->getString(), "");
    const _helper_data_info* second = tables()->GetVecHelperDataInfo(1);
    EXPECT_EQ(help->GetList()->GetCellInfo(1)->nItemID, second->nID);
    // Takes the record's id, not the row's index. The body is built anew from the record with
    // eight spaces in front, so a repeated call must not add the indent or the text again.
    help->InterfaceFunc(second->nID);
    EXPECT_EQ(help->GetBody()->getString(), "        " + second->strText);
    help->InterfaceFunc(second->nID);  // twice: the same again
    EXPECT_EQ(help->GetBody()->getString(), "        " + second->strText);
    help->InterfaceFunc(9999);  // no record: unchanged
    EXPECT_EQ(help->GetBody()->getString(), "        " + second->strText);
    ButtonSprite* close = help->GetButtons().front();
    ASSERT_EQ(close->nButtonID, 0);
    tap(centre(close));
    frames(15);
    EXPECT_EQ(host()->GetPopupLayer(59), nullptr);
}

TEST_F(MainMenuTest, EmptyHelpTableGivesAnEmptyList) {
    // Only the header row, so the table loads with no records. It must be reloaded before the
    // popup is opened.
    table("help.csv", "nID,strTitle,strText,\n");
    ::testing::internal::CaptureStdout();
    tables()->LoadTables();
    ::testing::internal::GetCapturedStdout();
    runTown();
    host()->ShowDialogLayer(59);
    auto* help = dynamic_cast<HelperLayer*>(host()->GetPopupLayer(59));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetList()->GetCount(), 0);
    EXPECT_EQ(help->GetBody()->getString(), "");
}

TEST_F(MainMenuTest, OnlinePlayersStartOnTabFourEmptyAndRefreshOnlyAnimates) {
    runTown();
    host()->ShowDialogLayer(69);
    frames(20);
    auto* online = dynamic_cast<OnlinePlayerLayer*>(host()->GetPopupLayer(69));
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(online->GetSelectedTab(), 4);
    EXPECT_EQ(online->GetList()->GetCount(), 0);
    ButtonSprite* refresh = online->GetButtons().at(1);
    ASSERT_EQ(refresh->nButtonID, 1);
    tap(centre(refresh));
    frames(15);
    // Refresh must leave the popup open, the tab as it was and the button back at its resting
    // scale.
    EXPECT_NE(host()->GetPopupLayer(69), nullptr);
    EXPECT_EQ(online->GetSelectedTab(), 4);
    EXPECT_NEAR(refresh->getScale(), refresh->getScaleValue(), 1e-4);
    tap(centre(online->GetButtons().at(0)));
    frames(15);
    EXPECT_EQ(host()->GetPopupLayer(69), nullptr);
}

TEST_F(MainMenuTest, PopupScenesHoldAPumpAndThePopup) {
    // The unary plus turns each lambda into a plain function pointer. Without it the two closures
    // have different types and the list's element type cannot be deduced.
    for (auto make : {+[] { return HelperLayer::scene(); }, +[] { return OnlinePlayerLayer::scene(); }}) {
        eng::Scene* s = make();
        ASSERT_NE(s, nullptr);
        EXPECT_NE(dynamic_cast<EventLayer*>(s->getChildByTag(0)), nullptr);
        EXPECT_TRUE(s->getChildByTag(59) || s->getChildByTag(69));
    }
    eng::Scene* back = MainMenuBackLayer::scene();
    ASSERT_NE(back, nullptr);
    auto* layer = dynamic_cast<MainMenuBackLayer*>(back->getChildByTag(5));
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->GetTown(), nullptr);
    layer->panForTranslation({10, -4});
    // The layer starts at the origin, so its position equals the translation.
    EXPECT_EQ(layer->getPosition(), eng::Vec2(10, -4));
}

}  // namespace
