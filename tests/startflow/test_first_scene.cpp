/*
 * Feeds a two-row server table to the table manager and checks the network selection scene built
 * from it, down to the title of each entry.
 */
#include "foundation/FoundationFixture.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "foundation/TablesManager.h"
#include "startflow/NetowrkSelectLayer.h"

using FirstSceneTest = FoundationTest;

TEST_F(FirstSceneTest, NetworkSelectionShowsOneEntryPerLoginServer) {
    // The first name is GBK bytes while the expected title is UTF-8, so this row also covers the
    // conversion.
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
    // Index 2 is one past the last row.
    EXPECT_EQ(layer->getChildByTag(NetowrkSelectLayer::kEntryTagBase + 2), nullptr);
    eng::Director::getInstance()->reset();
}
