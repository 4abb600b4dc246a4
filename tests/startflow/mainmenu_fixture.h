#pragma once
// The main-menu scene on the headless engine over the packaged tables: a player of level 20 with the
// tutorial finished unless a test starts it, requests queued as though the game server were
// connected, and stand-in popups registered for every popup id of the host.
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "engine/Actions.h"
#include "net/EventLayer.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "startflow/GuideLayer.h"
#include "startflow/MainMenuExtLayer.h"
#include "startflow/MainMenuLayer.h"
#include "startflow/MenuGlobals.h"
#include "startflow/PPSprite.h"
#include "startflow_fixture.h"
#include "ui/PopupHost.h"

namespace mmtest {

// A popup that records the scale value its host hands it.
class StandInPopup : public BaseLayer, public MenuPopup {
public:
    static StandInPopup* create() { return eng::makeRef<StandInPopup>(); }
    void SetScaleValue(float s) override { scaleValue = s; }
    float scaleValue = -1;
};

// The popup ids the host opens as popups.
inline const std::vector<int>& PopupIds() {
    static const std::vector<int> ids = {16, 30, 31, 32, 33, 36, 37, 38, 46, 47, 48, 49,
                                         50, 51, 52, 53, 54, 55, 60, 63, 70};
    return ids;
}

class MainMenuTest : public sftest::StartFlowTest {
protected:
    void SetUp() override {
        StartFlowTest::SetUp();
        ::testing::internal::CaptureStdout();
        tables()->LoadTables();
        ::testing::internal::GetCapturedStdout();
        ResetMenuState();
        for (int id : PopupIds()) MainMenuExtLayer::RegisterPopup(id, [] { return StandInPopup::create(); });
    }
    void TearDown() override {
        MainMenuExtLayer::ClearPopups();
        MainMenuExtLayer::ShareLayerFactory() = nullptr;
        nConnSockfd = -1;
        ResetMessageQueues();
        ResetMenuState();
        StartFlowTest::TearDown();
    }
    static void ResetMenuState() {
        nClientPromptFlag = 0;
        nGuideTaskFinished = 1;
        isUserGuide = 1;
        bGuildTask = false;
        strSystemNotice.clear();
        message_list.clear();
        nHaveChallengeMessage = 0;
        nChallengePlayerID = 0;
        strChallengePlayerName.clear();
        CPlayerData.clear();
        CPlayerData.nPlayerID = 424242;
        CPlayerData.nHeroID = 100001;
        SetFixedText(CPlayerData.strRoleName, "Tester");
        CPlayerData.nAttr[0] = 20;
        nConnSockfd = 1000;  // requests are queued, not sent
        ResetMessageQueues();
    }
    // Runs the main menu and lets it settle one frame.
    void runTown() {
        ::testing::internal::CaptureStdout();
        director()->runWithScene(MainMenuLayer::scene());
        frames(1);
        ::testing::internal::GetCapturedStdout();
    }
    static MainMenuLayer* town() { return screen<MainMenuLayer>(); }
    static MainMenuExtLayer* host() { return screen<MainMenuExtLayer>(); }
    static GuideLayer* guide() { return screen<GuideLayer>(); }
    static PPSprite* building(const char* name) {
        for (PPSprite* b : town()->GetBuildings())
            if (std::strcmp(b->GetSpriteName(), name) == 0) return b;
        return nullptr;
    }
    static void press(eng::Vec2 p) { director()->getEventDispatcher()->touchBegan(1, p); }
    static void release(eng::Vec2 p) { director()->getEventDispatcher()->touchEnded(1, p); }
    static void move(eng::Vec2 p) { director()->getEventDispatcher()->touchMoved(1, p); }
    // The ids of the requests queued for the game server since the last call.
    static std::vector<std::pair<int, std::string>> sent() {
        std::vector<std::pair<int, std::string>> out;
        while (_MessageBuffer* m = game_send_queue_data.get()) {
            if (m->body.size() >= 12) {
                uint32_t id = 0;
                std::memcpy(&id, m->body.data(), 4);
                if (id != 100) out.emplace_back(int(id), m->body.substr(12));  // heartbeats aside
            }
            delete m;
        }
        return out;
    }
    static std::vector<int> sentIds() {
        std::vector<int> ids;
        for (auto& [id, body] : sent()) ids.push_back(id);
        return ids;
    }
    // The open popups of the host, by id.
    static std::set<int> openPopups() {
        std::set<int> open;
        for (int id : PopupIds())
            if (host()->GetPopupLayer(id)) open.insert(id);
        return open;
    }
};

}  // namespace mmtest
