// The web-page popups and the share panels: which page each opens and where, what the share hands
// the host activity with and without the share table's address, and the panel's touch band.
#include <gtest/gtest.h>

#include "engine/widgets/HostSeam.h"
#include "foundation/HostBridge.h"
#include "screens/GameShareLayer.h"
#include "screens/ShareLayer.h"
#include "screens/WebPageLayers.h"
#include "support/recording_activity.h"
#include "town_popups_fixture.h"

namespace {

using tptest::TownPopupTest;

// Records every argument of a share.
class ShareRecorder : public testsupport::RecordingActivity {
public:
    void SendShareMessage(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                          const std::string& e, int n) override {
        // The number joins the five strings as text, so one list holds the whole call and a case
        // can compare it in a single step: a last argument of 1 is stored as "1".
        shares.push_back({a, b, c, d, e, std::to_string(n)});
    }
    std::vector<std::vector<std::string>> shares;
};

// Runs the town with a recording host activity. Pages are read back from the shared widget host's
// records, shares from the activity's own list.
class WebAndShareTest : public TownPopupTest {
protected:
    void SetUp() override {
        // The base goes first: it brings up the engine, the tables and the popups. The widget host
        // outlives a test, so its records are emptied before pages() is used.
        TownPopupTest::SetUp();
        SetHostActivity(&activity);
        eng::defaultWidgetHost()->records.clear();
    }
    void TearDown() override {
        // The activity is a member of the fixture, so the global pointer to it must be dropped
        // before the fixture is destroyed.
        SetHostActivity(nullptr);
        eng::defaultWidgetHost()->records.clear();
        TownPopupTest::TearDown();
    }
    // Returns copies in the order they were recorded, so a result stays usable after the records
    // change. Closings have the kind "web-close" and are left out.
    static std::vector<eng::RecordingWidgetHost::Record> pages() {
        std::vector<eng::RecordingWidgetHost::Record> out;
        for (auto& r : eng::defaultWidgetHost()->records)
            if (r.kind == "web") out.push_back(r);
        return out;
    }
    // The share panel slid in from the town's side button, settled.
    ShareLayer* slideShareIn() {
        // A running town is reused; one is started only when no host layer is found.
        if (!host()) runTown();
        host()->ShowShareLayer();
        frames(20);
        return dynamic_cast<ShareLayer*>(host()->GetShareLayer());
    }
    ShareRecorder activity;
};

TEST_F(WebAndShareTest, CustomerServiceShowsItsAddressBelowAStripForTheCloseButton) {
    // The service button of the second bar opens it.
    runTown();
    host()->ClickButtonEvent(11);
    frames(kSettleFrames);
    auto* service = dynamic_cast<ClientServiceLayer*>(host()->GetPopupLayer(ClientServiceLayer::kTag));
    ASSERT_NE(service, nullptr);
    const auto shown = pages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, tables()->GetGameKeyValue("ClientSerivce"));
    EXPECT_FALSE(shown[0].text.empty());
    const float s = nScaleUIPercent;
    EXPECT_FLOAT_EQ(shown[0].frame.origin.x, 0);
    EXPECT_FLOAT_EQ(shown[0].frame.origin.y, 0);
    EXPECT_FLOAT_EQ(shown[0].frame.size.width, 1136);
    // The page keeps the full width and gives up 85 * s of the 640 height; with s = 1 it would be
    // 555 high.
    EXPECT_FLOAT_EQ(shown[0].frame.size.height, 640 - 85 * s);
    EXPECT_TRUE(service->GetWebView()->getScalesPageToFit());
    // An address other than the page's own must be accepted too, so links inside the page can be
    // followed.
    EXPECT_TRUE(service->onWebViewShouldStartLoading(service->GetWebView(), "http://elsewhere/"));
    tap(centre(button(service->GetButtons(), 0)));
    frames(kSettleFrames);
    EXPECT_TRUE(openPopups().empty());
    // The page goes with the popup.
    EXPECT_EQ(eng::defaultWidgetHost()->records.back().kind, "web-close");
}

TEST_F(WebAndShareTest, TheBulletinShowsTheNoticeAddressInItsFrameAndClosesTheHostsPageToo) {
    auto* notice = open<NoticeLayer>(NoticeLayer::kTag);
    ASSERT_NE(notice, nullptr);
    bool bulletinShown = false;
    // Picks the page by address and exact size instead of expecting a single record, so other
    // pages may be recorded beside it.
    for (auto& p : pages())
        if (p.text == tables()->GetGameKeyValue("notice") && p.frame.size.width == 586 && p.frame.size.height == 394) {
            bulletinShown = true;
            // Centred across the 1136 x 640 screen and 20 off the middle in height: x = 568 - 586
            // / 2 = 275, y = 320 - 20 - 394 / 2 = 103.
            EXPECT_FLOAT_EQ(p.frame.origin.x, 568 - 293);
            EXPECT_FLOAT_EQ(p.frame.origin.y, 320 - 20 - 197);
        }
    EXPECT_TRUE(bulletinShown);
    EXPECT_FALSE(notice->GetWebView()->getScalesPageToFit());
    // Emptied here so that the front entry below is the first call made by closing, not one left
    // from opening.
    activity.calls.clear();
    tap(centre(button(notice->GetButtons(), 0)));
    frames(kSettleFrames);
    EXPECT_TRUE(openPopups().empty());
    ASSERT_FALSE(activity.calls.empty());
    EXPECT_EQ(activity.calls.front(), "removeWebView");
    // Its own scene holds a pump, for the loading screen's target 36.
    eng::Scene* s = NoticeLayer::scene();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->getChildByTag(0), nullptr);
    EXPECT_NE(s->getChildByTag(NoticeLayer::kTag), nullptr);
}

TEST_F(WebAndShareTest, SharingHandsTitleDescriptionAndTheAddressToTheHost) {
    struct Case {
        const char* name;
        const char* shareTable;  // null: the packaged table (with record 16)
        const char* title;
        int button;
        // The six values in the order ShareRecorder stores them, the number last as text.
        std::vector<std::string> args;
    };
    const std::string packaged = "https://tankbattle.example.com/share";
    const Case cases[] = {
        {"feed", nullptr, "Tanks", ShareLayer::kFeedId, {"Tanks", "Desc", "abc", "cba", packaged, "1"}},
        {"chat friend", nullptr, "Tanks", ShareLayer::kChatFriendId, {"Tanks", "Desc", "abc", "cba", packaged, "0"}},
        {"empty title", nullptr, "", ShareLayer::kChatFriendId, {"", "Desc", "abc", "cba", packaged, "0"}},
        // Last: it replaces the share table for the rest of the test.
        {"no record 16", "nID,strUrl,nShowButton,\n15,http://other/,1,\n", "Tanks", ShareLayer::kFeedId,
         {"Tanks", "Desc", "abc", "cba", "http://setting/share", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.shareTable) {
            // The table is written to the overlay, which is searched before the packaged files,
            // but it takes effect only once the tables are read again.
            table("fenxiang.csv", c.shareTable);
            reloadTables();
        }
        // Drops the previous case's town and panel, so slideShareIn starts a new town. The window
        // size is set again after the reset, as in the base set-up.
        director()->reset();
        director()->setWinSize({1136, 640});
        strShareTitle = c.title;
        strShareDesc = "Desc";
        // Set in every case, yet expected only in the last: while record 16 exists its address is
        // sent, and this one is the fallback.
        strShareUrl = "http://setting/share";
        activity.shares.clear();
        ShareLayer* share = slideShareIn();
        ASSERT_NE(share, nullptr);
        tap(centre(button(share->GetButtons(), c.button)));
        // Must stop the test on a mismatch, since the next line reads the first entry.
        ASSERT_EQ(activity.shares.size(), 1u);
        EXPECT_EQ(activity.shares[0], c.args);
    }
}

TEST_F(WebAndShareTest, OnlyATouchAboveThePanelSlidesItAway) {
    ShareLayer* share = slideShareIn();
    ASSERT_NE(share, nullptr);
    const float s = nScaleUIPercent;
    // On the panel's background, below its top: nothing.
    tap({40 * s, 100 * s});
    frames(20);
    // The same pointer is expected, so the panel must neither close nor be replaced. The two taps
    // differ only in height, 100 * s and 150 * s, which puts the panel's top edge between them.
    EXPECT_EQ(host()->GetShareLayer(), share);
    EXPECT_TRUE(activity.shares.empty());
    // Above it: the panel slides down and goes.
    tap({40 * s, 150 * s});
    frames(20);
    EXPECT_EQ(host()->GetShareLayer(), nullptr);
    EXPECT_TRUE(activity.shares.empty());
}

TEST_F(WebAndShareTest, GameShareButtonsOnlyAnimateAndItsCloseShutsIt) {
    // Nothing in the town opens 53: the host is asked for it directly.
    auto* panel = open<GameShareLayer>(GameShareLayer::kTag);
    ASSERT_NE(panel, nullptr);
    const float s = nScaleUIPercent;
    for (int id : {1, 2}) {
        ButtonSprite* b = button(panel->GetButtons(), id);
        ASSERT_NE(b, nullptr);
        EXPECT_FLOAT_EQ(b->getScaleValue(), s);
        // Press and release are sent apart, because tap does both before a frame is stepped and
        // the enlarged state could not be read.
        press(centre(b));
        frames(10);
        // Relative to the rest scale: with s = 0.5 the held button would measure 0.55. The
        // tolerance allows for rounding in the animation.
        EXPECT_NEAR(b->getScale(), 1.1f * s, 1e-4);
        release(centre(b));
        frames(10);
        EXPECT_NEAR(b->getScale(), s, 1e-4);
        // Compares the whole set, so the panel must still be open and no other popup may have
        // appeared.
        EXPECT_EQ(openPopups(), std::set<int>{GameShareLayer::kTag});
    }
    EXPECT_TRUE(activity.shares.empty());
    tap(centre(button(panel->GetButtons(), 0)));
    frames(kSettleFrames);
    EXPECT_TRUE(openPopups().empty());
}

}  // namespace
