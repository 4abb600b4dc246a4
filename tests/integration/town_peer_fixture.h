#pragma once
// The real town over a real game connection to the peer: the dispatcher installed, the game
// connection made, the screens' popups registered and the main menu running, for the tests that
// open the town's popups and check what the peer receives and answers.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Director.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "foundation/GlobalData.h"
#include "lobby/ArenaLayer.h"
#include "lobby/CreateRoomLayer.h"
#include "lobby/LobbyGlobals.h"
#include "net/EventLayer.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/NetThreads.h"
#include "net/dispatch/PacketDispatcher.h"
#include "peer/ScriptedPeer.h"
#include "screens/ScreenPopups.h"
#include "startflow/MainMenuExtLayer.h"
#include "startflow/MainMenuLayer.h"
#include "startflow/MenuGlobals.h"
#include "support/engine_caches.h"
#include "support/packaged_tables.h"
#include "support/screen_taps.h"
#include "tests/net/NetTestUtil.h"

namespace towntest {

class TownPeerTest : public ::testing::Test {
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
        ArenaLayer::ClearPopups();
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
    static void tap(const eng::Node* n) { testsupport::TapAt(testsupport::NodeCentre(n)); }
    peer::ScriptedPeer peer_;
};

}  // namespace towntest
