// The leave button: what each mode reports and where it goes.
#include "foundation/AppDelegate.h"
#include "hud_fixture.h"
#include "ui/ButtonSprite.h"

namespace {

// The loading screen is the start flow's; a stand-in records the screen it was asked for.
class LeaveButton : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        GetStartupHooks().loadingScene = [this](int screen) {
            loadingTargets.push_back(screen);
            return loadingScene = eng::Scene::create();
        };
    }
    void TearDown() override {
        GetStartupHooks() = {};
        HudTest::TearDown();
    }
    std::vector<int> loadingTargets;
    eng::Scene* loadingScene = nullptr;
};

TEST_F(LeaveButton, ReportsAndSceneByMode) {
    const struct {
        int mode;
        bool seated;
        std::vector<uint32_t> frames;
        int screen;
        int exitFlag;
    } cases[] = {
        {0, true, {2524}, 35, 0},
        {1, true, {2524}, 5, 0},
        {2, true, {1012}, 5, 9},
        {4, false, {}, 5, 9},  // no seat left: no exit request
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        scene = eng::Scene::create();
        director()->replaceScene(scene);
        frames(1);
        field = hudtest::FakeField::create();
        field->state.seat = 2;
        scene->addChild(field, 0, 1);
        CBattleRoom.clear();
        nExitGamePlayer = 0;
        // Every loading screen empties the frame cache; the battle loads its atlas again.
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            "data/res/resources/IronquilResourcesData.plist"));
        startHud(c.mode);
        if (!c.seated) CBattleRoom.seats[2].nPlayerID = 0;
        ResetMessageQueues();
        loadingTargets.clear();
        const eng::Vec2 at = hud->GetStopButton()->getPosition();
        input()->touchBegan(1, at);
        input()->touchEnded(1, at);
        std::vector<uint32_t> ids;
        while (_MessageBuffer* m = game_send_queue_data.get()) {
            ids.push_back(nettest::Split(m->body).id);
            delete m;
        }
        EXPECT_EQ(ids, c.frames);
        EXPECT_EQ(field->exits, 1);
        EXPECT_EQ(nExitGamePlayer, c.exitFlag);
        frames(1);
        EXPECT_EQ(loadingTargets, std::vector<int>{c.screen});
        EXPECT_EQ(director()->getRunningScene(), loadingScene);
    }
}

}  // namespace
