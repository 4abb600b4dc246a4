/*
 * Builds the server selection scene from a small download.csv and drives it with touches. The
 * table is written first, TablesManager then loads it, and only after that is the scene created,
 * because its entries come from the loaded rows. Results are read from the node tree, found by
 * tags, and from the globals nPlayerInPlayerTag and nSelectLoginServerID.
 */
#include "FoundationFixture.h"
#include "engine/Director.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "foundation/TablesManager.h"
#include "startflow/NetowrkSelectLayer.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"

using FirstSceneTest = FoundationTest;

TEST_F(FirstSceneTest, NetworkSelectionShowsOneEntryPerLoginServer) {
    // The first title's four bytes are not valid UTF-8, and the label is expected to hold six
    // other bytes, so the text is converted between table and label.
    writeTable("download.csv", "1,1,h1,1,\xB1\xBE\xB5\xD8,http://a/,\n2,2,h2,2,b,http://b/,\n");
    TablesManager* tm = Singleton<TablesManager>::instance();
    tm->init();
    eng::Scene* scene = NetowrkSelectLayer::scene();
    ASSERT_NE(scene, nullptr);
    eng::Node* layer = scene->getChildByTag(7);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(nPlayerInPlayerTag, 7);
    for (int i = 0; i < 2; ++i) {
        eng::Node* entry = layer->getChildByTag(NetowrkSelectLayer::kEntryTagBase + i);
        ASSERT_NE(entry, nullptr) << i;
        auto* title = dynamic_cast<eng::Label*>(entry->getChildByTag(NetowrkSelectLayer::kTitleTag));
        ASSERT_NE(title, nullptr) << i;
        EXPECT_EQ(title->getString(), i == 0 ? "1  \xE6\x9C\xAC\xE5\x9C\xB0" : "2  b");
    }
    // Two rows give two entries and no third.
    EXPECT_EQ(layer->getChildByTag(NetowrkSelectLayer::kEntryTagBase + 2), nullptr);
    eng::Director::getInstance()->reset();
}

// A touch that begins and ends on one entry picks it and asks the loading screen for the update;
// one that ends elsewhere, or misses the entries, changes nothing.
TEST_F(FirstSceneTest, TappingAnEntryPicksItAndAsksForTheUpdateScreen) {
    // The second row starts with 2 and 7; the expected pick of 2 shows that the number is not
    // taken from the second column.
    writeTable("download.csv", "1,1,h1,1,a,http://a/,\n2,7,h2,2,b,http://b/,\n");
    Singleton<TablesManager>::instance()->init();
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // GL points inside each entry's bar, and one between the bars.
    const eng::Vec2 first(win.width / 2, win.height / 2 + 10), second(win.width / 2, win.height / 2 - 60);
    const eng::Vec2 gap(win.width / 2, win.height / 2 - 10);
    struct Case {
        const char* name;
        eng::Vec2 down, up;
        int selected;  // -1: no scene change
    } cases[] = {
        {"first entry", first, first, 1},
        {"second entry", second, second, 2},
        {"slid to the other entry", first, second, -1},
        {"between the entries", gap, gap, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Director* d = eng::Director::getInstance();
        // Every case starts afresh: a new scene, and -1 as the mark for nothing picked.
        d->reset();
        nSelectLoginServerID = -1;
        d->runWithScene(NetowrkSelectLayer::scene());
        eng::Scene* shown = d->getRunningScene();
        d->getEventDispatcher()->touchBegan(0, c.down);
        d->getEventDispatcher()->touchEnded(0, c.up);
        // A requested scene change takes effect with the next frame, so one is stepped before
        // looking at the running scene.
        d->stepFrames(1);
        EXPECT_EQ(nSelectLoginServerID, c.selected);
        if (c.selected < 0) {
            EXPECT_EQ(d->getRunningScene(), shown);
            continue;
        }
        auto* loading = dynamic_cast<TransitionLoadingLayer*>(
            d->getRunningScene()->getChildByTag(TransitionLoadingLayer::kLayerTag));
        ASSERT_NE(loading, nullptr);
        EXPECT_EQ(loading->GetTargetScreen(), kScreenUpdate);
    }
    eng::Director::getInstance()->reset();
}
