#pragma once
// What the lobby's screen tests share: a headless engine over the packaged root and tables, the
// globals reset, the send queue read back as messages, taps at a node's centre, tables replaced
// for one test (and reloaded after it), and the sounds played.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "battle/BattleGlobals.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Input.h"
#include "foundation/GlobalData.h"
#include "foundation/StaticDataLoader.h"
#include "foundation/TablesManager.h"
#include "lobby/CreateRoomLayer.h"
#include "lobby/LobbyGlobals.h"
#include "lobby/LobbyScenes.h"
#include "net/EventLayer.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/WireReader.h"
#include "startflow/MainMenuExtLayer.h"
#include "startflow/TransitionLoadingLayer.h"
#include "support/engine_caches.h"
#include "support/packaged_tables.h"
#include "support/screen_taps.h"
#include "support/sent_requests.h"
#include "lobby_world.h"
#include "ui/GuideStep.h"

namespace lobbytest {

using testsupport::Sent;

// One CSV row: the key, then `width` fields, the named columns filled and the rest "0".
inline std::string Row(int id, const std::map<int, std::string>& cols, int width) {
    std::string line = std::to_string(id) + ",";
    for (int c = 1; c <= width; ++c) {
        auto it = cols.find(c);
        line += (it == cols.end() ? std::string("0") : it->second) + ",";
    }
    return line + "\n";
}

class LobbyScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartLobbyWorld(4242));
        nScaleUIPercent = 1.0f;
        bGuildTask = false;
        TransitionLoadingLayer::ClearScenes();
        RegisterLobbyScenes();
    }
    void TearDown() override {
        d()->reset();
        CreateRoomLayer::ClearPopups();
        MainMenuExtLayer::ClearPopups();
        TransitionLoadingLayer::ClearScenes();
        nConnSockfd = -1;
        bGuildTask = false;
        ResetMessageQueues();
        for (const std::string& loader : replaced_) tables()->FindTable(loader)->Load();
        testsupport::ClearEngineCaches();
    }
    static eng::Director* d() { return eng::Director::getInstance(); }
    static TablesManager* tables() { return Singleton<TablesManager>::instance(); }
    static void frames(int n) { d()->stepFrames(n); }

    // Replaces a table's rows for this test (header line included in `text`).
    void Replace(const std::string& loader, const std::string& text) {
        TableBase* t = tables()->FindTable(loader);
        ASSERT_NE(t, nullptr) << loader;
        t->Parse(text);
        replaced_.push_back(loader);
    }

    static std::vector<Sent> Drain() { return testsupport::DrainSent(); }
    static eng::Vec2 Centre(const eng::Node* n) { return testsupport::NodeCentre(n); }
    static void TapAt(eng::Vec2 p) { testsupport::TapAt(p); }
    static void Tap(const eng::Node* n) { TapAt(Centre(n)); }

    // The sounds.csv ids played since the last call, by their file names.
    static int EffectsPlayed(const std::string& file) {
        int n = 0;
        if (auto* rec = eng::Audio::recording()) {
            for (const eng::AudioCall& c : rec->calls())
                if (c.op == "playEffect" && c.path.size() >= file.size() &&
                    c.path.compare(c.path.size() - file.size(), file.size(), file) == 0)
                    ++n;
            rec->clear();
        }
        return n;
    }

    // The loading target the running scene goes to, or 0 when it is not the loading screen.
    static int LoadingTarget() {
        eng::Scene* s = d()->getRunningScene();
        TransitionLoadingLayer* l = s ? TransitionLoadingLayer::Find(s) : nullptr;
        return l ? l->GetTargetScreen() : 0;
    }

    std::vector<std::string> replaced_;
};

}  // namespace lobbytest
