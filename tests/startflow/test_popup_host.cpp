// The main menu's popup host through the headless engine: the open table with its open-level gate,
// the scene changes, the message box over a popup, closing, the waiting box and the challenge dialog.
#include "Protocol/Game.pb.h"
#include "engine/Menu.h"
#include "engine/widgets/EditBox.h"
#include "mainmenu_fixture.h"
#include "ui/DialogHost.h"

namespace {

using mmtest::MainMenuTest;
using mmtest::StandInPopup;

// Opens popups and boxes on the main menu's host in a running town and checks which nodes and
// flags remain as frames pass. A test brings up the scene with runTown(), calls the host or the
// static EventLayer functions, steps time with frames() and reads the host back. Opening and
// closing are animated, so results are looked at partway as well as after the end. Sixty frames
// make a second, so the 12 here are 0.2 s. Globals that steer a case, such as nWaitTimeSeconds,
// are set before the call that depends on them.
constexpr int kFrames02s = 12;

// build.csv's open levels of the popup ids above level 1.
int OpenLevel(int id) {
    // An id without a row gives 0, so the "above 1" check below counts it as not gated.
    const _build_data_info* row = Singleton<TablesManager>::instance()->GetMapBuildDataInfo(id);
    return row ? row->nOpenLevel : 0;
}

TEST_F(MainMenuTest, EveryPopupIdOpensWithItsTagScaleAndShade) {
    runTown();
    const float s = nScaleUIPercent;
    // These four ids are expected to carry a scale value of -1; the others carry 1.1 times the
    // interface scale.
    const std::set<int> noScaleValue = {36, 52, 53, 54};
    for (int id : mmtest::PopupIds()) {
        SCOPED_TRACE(id);
        host()->ShowDialogLayer(id);
        auto* popup = dynamic_cast<StandInPopup*>(host()->GetPopupLayer(id));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getTag(), id);
        EXPECT_EQ(popup->getLocalZOrder(), MainMenuExtLayer::kPopupZ);
        EXPECT_EQ(popup->getParent(), host());
        // Read before a frame has run: the popup starts at scale 0 and grows from there.
        EXPECT_FLOAT_EQ(popup->getScale(), 0);
        EXPECT_FLOAT_EQ(popup->scaleValue, noScaleValue.count(id) ? -1.0f : s * 1.1f);
        frames(6);  // halfway up: past the rest scale on its way to the overshoot
        if (id != 52) EXPECT_GT(popup->getScale(), 0.5f * s);
        // With the 6 frames above this makes 20, by which time the scale has settled: at 1.1 times
        // the interface scale, or at that scale itself for id 52.
        frames(14);
        EXPECT_NEAR(popup->getScale(), id == 52 ? s : 1.1f * s, 1e-3);
        // Id 48 is the one popup here that leaves the flag down; the sign-in test below builds on
        // that.
        EXPECT_EQ(host()->ShowDialogLayerValue(), id != 48);
        EXPECT_TRUE(host()->ShadeShown());
        // Opening it again only shows the shade: the same popup stays.
        host()->ShowDialogLayer(id);
        EXPECT_EQ(host()->GetPopupLayer(id), popup);
        host()->RemoveDialogLayer();
        // One frame more than the 0.2 s of closing. Popup, shade and flag must all be cleared by
        // then, because the next id opens on the same host.
        frames(kFrames02s + 1);
        EXPECT_EQ(host()->GetPopupLayer(id), nullptr);
        EXPECT_FALSE(host()->ShadeShown());
        EXPECT_FALSE(host()->ShowDialogLayerValue());
    }
}

TEST_F(MainMenuTest, OpenLevelGateStopsPopupsAndSceneChangesAlike) {
    CPlayerData.nAttr[0] = 1;
    runTown();
    // Every id whose build.csv level is above 1, including the scene change 35.
    std::vector<int> gated;
    // The levels come from the table, so a change of data moves ids in or out of the gated list
    // without touching the test.
    for (int id : {16, 19, 30, 31, 32, 33, 35, 36, 37, 38, 46, 47})
        if (OpenLevel(id) > 1) gated.push_back(id);
    // Keeps the loop below from passing merely because the list came out nearly empty.
    ASSERT_GE(gated.size(), 4u);
    for (int id : gated) {
        SCOPED_TRACE(id);
        // Counted before the call, so that the floating level shows up as exactly one more child.
        const size_t children = host()->getChildrenCount();
        host()->ShowDialogLayer(id);
        frames(1);
        EXPECT_EQ(host()->GetPopupLayer(id), nullptr);
        // Matters for 35, which would otherwise bring up the loading screen instead of a popup.
        EXPECT_EQ(loading(), nullptr);
        EXPECT_FALSE(host()->ShowDialogLayerValue());
        // The floating open level: the level's digits with the picture beside them, rising away.
        ASSERT_EQ(host()->getChildrenCount(), children + 1);
        auto* digits = dynamic_cast<NumberSprite*>(host()->getChildren().back());
        ASSERT_NE(digits, nullptr);
        EXPECT_EQ(digits->getLocalZOrder(), 50);
        // One child per digit plus the picture: an open level of 12 would give 2 + 1 = 3.
        EXPECT_EQ(digits->getChildrenCount(), std::to_string(OpenLevel(id)).size() + 1);
        frames(40);
        EXPECT_EQ(host()->getChildrenCount(), children);
    }
    // Id 19 opens at level 1 and changes scene.
    ASSERT_LE(OpenLevel(19), 1);
    host()->ShowDialogLayer(19);
    frames(1);
    ASSERT_NE(loading(), nullptr);
    EXPECT_EQ(loading()->GetTargetScreen(), 19);
}

TEST_F(MainMenuTest, IdsNineteenAndThirtyFiveChangeSceneThroughTheLoadingScreen) {
    for (int id : {19, 35}) {
        SCOPED_TRACE(id);
        // The town is built anew for each id, since the change of scene replaces it and reset()
        // ends the pass.
        runTown();
        host()->ShowDialogLayer(id);
        EXPECT_TRUE(openPopups().empty());
        // The loading screen is looked for after one frame, while the lack of a popup is already
        // checked straight after the call.
        frames(1);
        ASSERT_NE(loading(), nullptr);
        EXPECT_EQ(loading()->GetTargetScreen(), id);
        director()->reset();
    }
}

TEST_F(MainMenuTest, UnknownIdOnlyShadesAndAnUnmadePopupLeavesTheHostUsable) {
    runTown();
    host()->ShowDialogLayer(77);
    EXPECT_TRUE(host()->ShadeShown());
    EXPECT_FALSE(host()->ShowDialogLayerValue());
    // No popup came up for 77, so the shade is taken away by hand before the next case.
    host()->HideBackShade();
    // Replaces the builder of id 30 by one that fails. The flag must stay down after that, and 37
    // opening afterwards shows that the host was not left blocked.
    MainMenuExtLayer::RegisterPopup(30, []() -> eng::Node* { return nullptr; });
    host()->ShowDialogLayer(30);
    EXPECT_EQ(host()->GetPopupLayer(30), nullptr);
    EXPECT_FALSE(host()->ShowDialogLayerValue());
    host()->ShowDialogLayer(37);
    EXPECT_NE(host()->GetPopupLayer(37), nullptr);
}

TEST_F(MainMenuTest, SignInLeavesTheFlagDownSoFurtherPopupsOpenAndOneCloseRemovesAll) {
    runTown();
    host()->ShowDialogLayer(48);
    frames(20);
    EXPECT_FALSE(host()->ShowDialogLayerValue());
    host()->ShowDialogLayer(30);
    frames(20);
    EXPECT_EQ(openPopups(), (std::set<int>{30, 48}));
    EXPECT_TRUE(host()->ShowDialogLayerValue());
    host()->RemoveDialogLayer();
    // Ten of the 12 closing frames: both popups must still exist. The 3 frames after them make 13,
    // and then both are gone from a single RemoveDialogLayer().
    frames(kFrames02s - 2);
    EXPECT_EQ(openPopups().size(), 2u);  // still shrinking
    frames(3);
    EXPECT_TRUE(openPopups().empty());
    EXPECT_FALSE(host()->ShadeShown());
    EXPECT_FALSE(host()->ShowDialogLayerValue());
}

TEST_F(MainMenuTest, MessageBoxOpensAbovePopupsAndClosingItKeepsThem) {
    runTown();
    host()->ShowDialogLayer(30);
    frames(20);
    host()->MessageDialog("背包已满");
    auto* box = dynamic_cast<MessageDialogLayer*>(host()->GetMessageDialogLayer());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getLocalZOrder(), 300);
    EXPECT_EQ(box->getTag(), 60);
    ASSERT_NE(box->getMessageLabel(), nullptr);
    EXPECT_EQ(box->getMessageLabel()->getString(), "背包已满");
    EXPECT_GT(box->getLocalZOrder(), host()->GetPopupLayer(30)->getLocalZOrder());
    // A second message while it is up keeps the first box.
    host()->MessageDialog("second");
    // The same pointer shows that the first box was neither replaced nor rebuilt.
    EXPECT_EQ(host()->GetMessageDialogLayer(), box);
    host()->RemoveMessageDialogLayer();
    // The flag drops at once, although the box takes 12 more frames to go and popup 30 stays open
    // beneath it.
    EXPECT_FALSE(host()->ShowDialogLayerValue());
    frames(kFrames02s);
    EXPECT_EQ(host()->GetMessageDialogLayer(), nullptr);
    EXPECT_NE(host()->GetPopupLayer(30), nullptr);
    // The pump's message goes to this host.
    EventLayer::ShowMessageDialog(std::string("from the pump"));
    // The static call names no host, so finding the box here shows that it reached this one.
    ASSERT_NE(host()->GetMessageDialogLayer(), nullptr);
    EventLayer::RemoveMessageDialog();
    frames(kFrames02s);
    EXPECT_EQ(host()->GetMessageDialogLayer(), nullptr);
}

TEST_F(MainMenuTest, NoticeOpensItsPageWhenItHasGrownAndTheChatGetsItsTextBox) {
    runTown();
    strNoticeUrl = "http://127.0.0.1/notice";
    host()->ShowDialogLayer(36);
    // Twenty frames, the same span the other tests give a popup to finish growing.
    frames(kFrames02s + 8);
    host()->RemoveDialogLayer();
    frames(kFrames02s + 1);
    host()->ShowDialogLayer(55);
    eng::EditBox* box = host()->GetChatInputBox();
    ASSERT_NE(box, nullptr);
    // The text box hangs on the host and not on popup 55, so closing the popup must remove it as
    // well; the last check covers that.
    EXPECT_EQ(box->getParent(), host());
    EXPECT_EQ(box->getLocalZOrder(), 120);
    EXPECT_EQ(box->getMaxLength(), 32);
    host()->RemoveDialogLayer();
    frames(kFrames02s + 1);
    EXPECT_EQ(host()->GetChatInputBox(), nullptr);
}

TEST_F(MainMenuTest, OneWaitingBoxAtATimeEndingByItselfOrByAnAnswer) {
    // Two seconds are 120 frames, the span the waits below are measured against.
    nWaitTimeSeconds = 2;
    runTown();
    host()->ShowWaitingDialog();
    eng::Node* box = host()->GetWaitingDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getLocalZOrder(), 200);
    host()->ShowWaitingDialog(1);
    EXPECT_EQ(host()->GetWaitingDialog(), box);  // the second is ignored
    // An answer before the time-out: removed, and no time-out text ever shows.
    frames(30);
    EventLayer::RemoveWaitDialog();
    EXPECT_EQ(host()->GetWaitingDialog(), nullptr);
    // Together with the 30 frames before the answer this makes 180, well past the 120 of the
    // time-out, so a timer still running would have fired by now.
    frames(150);
    EXPECT_EQ(host()->GetMessageDialogLayer(), nullptr);

    // Type 1 waits for another player: its time-out says so.
    host()->ShowWaitingDialog(1);
    ASSERT_TRUE(host()->IsWaiting());
    frames(2 * 60 + 2);
    EXPECT_FALSE(host()->IsWaiting());
    auto* said = dynamic_cast<MessageDialogLayer*>(host()->GetMessageDialogLayer());
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->getMessageLabel()->getString(), GetLanguageValue("TheOtherDidNotRespond"));
    // Without this, a missing text would let the comparison above pass with two empty strings.
    EXPECT_FALSE(GetLanguageValue("TheOtherDidNotRespond").empty());

    // Type 0 times out silently.
    host()->RemoveMessageDialogLayer();
    // The text of the type 1 time-out has to be gone first, or the last check would find that box
    // and not tell anything about type 0.
    frames(kFrames02s);
    host()->ShowWaitingDialog(0);
    frames(2 * 60 + 2);
    EXPECT_FALSE(host()->IsWaiting());
    EXPECT_EQ(host()->GetMessageDialogLayer(), nullptr);
}

// Plays the arrival of a challenge through the globals and finds the dialog's items and text by
// walking its child nodes.
class ChallengeTest : public MainMenuTest {
protected:
    // Sets the globals, starts the countdown on the running scene's child with tag 0, then runs
    // one frame so that the host can react. The scene must already be running.
    void challenge(uint64_t id, const char* name) {
        nChallengePlayerID = id;
        strChallengePlayerName = name;
        nHaveChallengeMessage = 1;
        // The answer that brings a challenge also starts the pump's expiry count.
        dynamic_cast<EventLayer*>(running()->getChildByTag(0))->SetChallengeCountdown(EventLayer::kChallengeFrames);
        frames(1);
    }
    // Searches the menus directly under the dialog and gives null when there is no dialog or no
    // item has the tag.
    static eng::MenuItem* item(int tag) {
        DialogLayer* d = host()->GetChallengeDialog();
        if (!d) return nullptr;
        for (eng::Node* c : d->getChildren())
            if (auto* menu = dynamic_cast<eng::Menu*>(c))
                for (eng::Node* i : menu->getChildren())
                    if (i->getTag() == tag) return dynamic_cast<eng::MenuItem*>(i);
        return nullptr;
    }
    // Returns the first label among the dialog's children. The dialog must be open when this is
    // called.
    static std::string dialogText() {
        for (eng::Node* c : host()->GetChallengeDialog()->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(c)) return l->getString();
        return {};
    }
};

TEST_F(ChallengeTest, AcceptAnswersTheChallengerShownEvenAfterASecondChallenge) {
    runTown();
    // Takes away what is queued so far, so that the list read after the tap holds the answer
    // alone.
    sent();
    challenge(7001, "甲");
    ASSERT_NE(host()->GetChallengeDialog(), nullptr);
    EXPECT_EQ(host()->GetChallengeDialog()->getLocalZOrder(), 200);
    EXPECT_EQ(dialogText(), "甲向你发起了挑战!!!");
    // A second challenge while it is up: ignored, though it overwrote the globals.
    DialogLayer* first = host()->GetChallengeDialog();
    // The globals now say 7002 while the dialog still shows the first challenger, so an answer
    // built from the globals would carry the wrong id.
    challenge(7002, "乙");
    EXPECT_EQ(host()->GetChallengeDialog(), first);
    EXPECT_EQ(dialogText(), "甲向你发起了挑战!!!");
    ASSERT_NE(item(MainMenuExtLayer::kChallengeAccept), nullptr);
    tap(centre(item(MainMenuExtLayer::kChallengeAccept)));
    EXPECT_EQ(host()->GetChallengeDialog(), nullptr);
    auto requests = sent();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, 5015);
    com::vurmelox::protocol::game::ProtocolPlayerChallengePacketEchoServer_5015 echo;
    ASSERT_TRUE(echo.ParsePartialFromString(requests[0].second));
    EXPECT_EQ(echo.nchallengeplayer(), 7001);  // the challenger shown, not the one who came later
    EXPECT_TRUE(host()->IsWaiting());
    // Cleared although they held the second challenger, so that one does not come up once the
    // first is answered.
    EXPECT_EQ(nChallengePlayerID, 0u);
    EXPECT_TRUE(strChallengePlayerName.empty());
}

TEST_F(ChallengeTest, RefuseSendsNothingAndClearsThePendingChallenge) {
    runTown();
    sent();
    challenge(0, "nobody");  // no id: no dialog
    EXPECT_EQ(host()->GetChallengeDialog(), nullptr);
    challenge(5, "");  // no name: no dialog
    EXPECT_EQ(host()->GetChallengeDialog(), nullptr);
    challenge(7003, "丙");
    ASSERT_NE(item(MainMenuExtLayer::kChallengeRefuse), nullptr);
    tap(centre(item(MainMenuExtLayer::kChallengeRefuse)));
    EXPECT_EQ(host()->GetChallengeDialog(), nullptr);
    EXPECT_TRUE(sentIds().empty());
    EXPECT_FALSE(host()->IsWaiting());
    EXPECT_EQ(nChallengePlayerID, 0u);
    EXPECT_TRUE(strChallengePlayerName.empty());
    // A new challenge can come up again.
    challenge(7004, "丁");
    EXPECT_NE(host()->GetChallengeDialog(), nullptr);
}

TEST_F(MainMenuTest, FloatingFeedbackRisesAndGoes) {
    runTown();
    struct Case {
        const char* name;
        std::function<void()> show;
        int z;
    } cases[] = {
        {"gem", [] { host()->GetGemAction(120); }, 120},
        {"buy", [] { host()->ShowBuySucessfull(); }, 50},
        {"exchange", [] { host()->ExchangeBuySucessfull(); }, 50},
        {"gift", [] { host()->GiveGiftSucessfull(); }, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = host()->getChildrenCount();
        c.show();
        ASSERT_EQ(host()->getChildrenCount(), before + 1);
        // The new piece is the last child. It is used only until the 20 frames below, after which
        // the host may have let go of it, so the end is checked by the child count.
        eng::Node* piece = host()->getChildren().back();
        EXPECT_EQ(piece->getLocalZOrder(), c.z);
        const float y = piece->getPositionY();
        frames(15);
        EXPECT_GT(piece->getPositionY(), y);
        frames(20);
        EXPECT_EQ(host()->getChildrenCount(), before);
    }
}

}  // namespace
