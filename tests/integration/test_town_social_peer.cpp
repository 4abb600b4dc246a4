// The town against the peer over a real game connection: a system notice the peer pushes unasked
// scrolls on the town, and the settings popup's word arrives at the peer as its four bytes.
#include <gtest/gtest.h>

#include "Protocol/Game.pb.h"
#include "engine/Director.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "foundation/GlobalData.h"
#include "lobby/CreateRoomLayer.h"
#include "lobby/LobbyGlobals.h"
#include "net/EventLayer.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/NetThreads.h"
#include "net/dispatch/PacketDispatcher.h"
#include "peer/ScriptedPeer.h"
#include "screens/GameSettingLayer.h"
#include "screens/ScreenPopups.h"
#include "startflow/MainMenuExtLayer.h"
#include "startflow/MainMenuLayer.h"
#include "startflow/MenuGlobals.h"
#include "support/engine_caches.h"
#include "support/packaged_tables.h"
#include "tests/net/NetTestUtil.h"
#include "ui/ButtonSprite.h"

namespace game = com::vurmelox::protocol::game;

namespace {

class TownSocialPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::StartHeadlessEngine());
        testsupport::UsePackagedRoot();
        testsupport::LoadTablesOnce();
        d()->reset();
        d()->setWinSize({1136, 640});
        dispatch::InstallDispatcher();
        ASSERT_TRUE(ResetConnectionState());
        ASSERT_TRUE(peer_.Start());
        strGameServer = "127.0.0.1";
        GameServerPort = peer_.gamePort();
        CPlayerData.clear();
        CPlayerData.nPlayerID = 1001;
        CPlayerData.nAttr[0] = 20;
        nGuideTaskFinished = 1;
        isUserGuide = 1;
        strSystemNotice.clear();
        ASSERT_EQ(CreateMessageThread(), 0);
        _MessageBuffer* m = nettest::NextRecordWithin();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->id, kLocalGameConnected);
        delete m;
        RegisterScreenPopups();
        ::testing::internal::CaptureStdout();
        d()->runWithScene(MainMenuLayer::scene());
        d()->stepFrames(1);
        ::testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        d()->reset();
        EXPECT_TRUE(ResetConnectionState());
        peer_.Stop();
        MainMenuExtLayer::ClearPopups();
        CreateRoomLayer::ClearPopups();
        strSystemNotice.clear();
    }
    static eng::Director* d() { return eng::Director::getInstance(); }
    static MainMenuExtLayer* host() {
        eng::Scene* s = d()->getRunningScene();
        return s ? dynamic_cast<MainMenuExtLayer*>(s->getChildByTag(MainMenuExtLayer::kTag)) : nullptr;
    }
    // Steps frames, with short real pauses for the network thread, until done() or two seconds.
    static bool stepUntil(const std::function<bool()>& done) {
        return nettest::WaitUntil([&] {
            d()->stepFrames(1);
            return done();
        });
    }
    static void tap(const eng::Node* n) {
        const eng::Size s = n->getContentSize();
        const eng::Vec2 p = n->convertToWorldSpace({s.width / 2, s.height / 2});
        d()->getEventDispatcher()->touchBegan(1, p);
        d()->getEventDispatcher()->touchEnded(1, p);
        d()->stepFrames(1);
    }
    peer::ScriptedPeer peer_;
};

TEST_F(TownSocialPeer, APushedNoticeScrollsOnTheTown) {
    ASSERT_NE(host(), nullptr);
    ASSERT_EQ(host()->GetNoticeLabel(), nullptr);
    ASSERT_TRUE(peer_.Push(7004, {{"Notice", "今晚十点维护"}}));
    ASSERT_TRUE(stepUntil([] { return host()->GetNoticeLabel() != nullptr; }));
    EXPECT_EQ(strSystemNotice, "今晚十点维护");
    EXPECT_EQ(host()->GetNoticeLabel()->getString(), "今晚十点维护");
}

TEST_F(TownSocialPeer, TheSettingsWordArrivesAsItsBytes) {
    ASSERT_NE(host(), nullptr);
    host()->ShowDialogLayer(GameSettingLayer::kTag);
    d()->stepFrames(20);
    auto* s = dynamic_cast<GameSettingLayer*>(host()->GetPopupLayer(GameSettingLayer::kTag));
    ASSERT_NE(s, nullptr);
    s->GetMusicSlider()->setValue(0.4f);
    s->GetEffectSlider()->setValue(0.6f);
    s->GetSizeSlider()->setValue(95);
    for (int id : {GameSettingLayer::kStickPad, GameSettingLayer::kCtrlFixed, GameSettingLayer::kClose}) tap(s->GetButton(id));
    peer::Received r;
    ASSERT_TRUE(peer_.WaitFor(1210, r, 2000));
    game::ProtocolPlayerSaveConfig_1210 m;
    ASSERT_TRUE(m.ParseFromString(r.frame.body));
    const uint32_t w = static_cast<uint32_t>(m.nconfig());
    const unsigned char bytes[4] = {static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8),
                                    static_cast<unsigned char>(w >> 16), static_cast<unsigned char>(w >> 24)};
    EXPECT_EQ(bytes[0], 40);
    EXPECT_EQ(bytes[1], 60);
    EXPECT_EQ(bytes[2], 95);
    EXPECT_EQ(bytes[3], 1);
    d()->stepFrames(20);
    int words = 0;
    for (const peer::Received& got : peer_.received()) words += got.frame.id == 1210;
    EXPECT_EQ(words, 1);
}

}  // namespace
