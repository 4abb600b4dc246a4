#pragma once
// What the room and room-list tests share: a headless engine with the packaged tables, a connected
// game socket whose queued requests are read back with the message classes, an injected wall
// clock, and taps on nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/BattleGlobals.h"
#include "engine/Director.h"
#include "engine/Input.h"
#include "foundation/GlobalData.h"
#include "lobby/LobbyGlobals.h"
#include "net/EventLayer.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/WireReader.h"
#include "startflow/TransitionLoadingLayer.h"
#include "support/engine_caches.h"
#include "support/packaged_tables.h"
#include "support/screen_taps.h"
#include "support/sent_requests.h"
#include "lobby_world.h"

namespace roomtest {

constexpr uint64_t kMe = 4242;

using testsupport::Sent;

// A popup a later screen would build: a plain layer.
class StandInPopup : public eng::Layer {
public:
    static StandInPopup* create() { return eng::makeRef<StandInPopup>(); }
};

class LobbyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lobbytest::StartLobbyWorld(kMe));
        now = 1000;
        EventLayer::clock = [this] { return now; };
        TransitionLoadingLayer::ClearScenes();
    }
    void TearDown() override {
        d()->reset();
        EventLayer::clock = nullptr;
        nConnSockfd = -1;
        ResetMessageQueues();
    }
    static eng::Director* d() { return eng::Director::getInstance(); }
    static void frames(int n) { d()->stepFrames(n); }

    // The requests queued so far, without the pump's own heartbeat.
    static std::vector<Sent> Drain() { return testsupport::DrainSent(); }
    static std::vector<uint32_t> Ids(const std::vector<Sent>& s) { return testsupport::SentIds(s); }
    static eng::Vec2 Centre(const eng::Node* n) { return testsupport::NodeCentre(n); }
    static void TapAt(const eng::Vec2& p) { testsupport::TapAt(p); }
    static void Tap(const eng::Node* n) { TapAt(Centre(n)); }
    // The loading screen's target once the running scene is one, else 0.
    static int LoadingTarget() {
        TransitionLoadingLayer* l = TransitionLoadingLayer::Find(d()->getRunningScene());
        return l ? l->GetTargetScreen() : 0;
    }

    time_t now = 0;
};

}  // namespace roomtest
