#pragma once
// The economy screens on the headless engine over the packaged tables: a running scene with a pump
// and stand-in hosts (the main menu's popup host, the room screen), the screen under test, and the
// requests read back from the send queue with the message classes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Input.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "lobby/LobbyGlobals.h"
#include "net/EventLayer.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/ScreenHosts.h"
#include "support/engine_caches.h"
#include "support/file_text.h"
#include "support/packaged_tables.h"
#include "support/scratch_dir.h"
#include "support/screen_taps.h"
#include "support/sent_requests.h"
#include "ui/GuideStep.h"
#include "ui/PopupHost.h"

namespace screentest {

using Log = std::vector<std::string>;

using testsupport::Sent;

// A host that notes its waiting boxes and closings: the main menu's (42) or a room's (9, 19).
template <class View>
class StandInHost : public eng::Layer, public View, public PopupHost {
public:
    static StandInHost* create(Log* log, int tag) {
        auto* h = eng::makeRef<StandInHost>();
        h->log_ = log;
        h->name_ = "host" + std::to_string(tag);
        return h;
    }
    void MessageDialog(const std::string& t) override { note("MessageDialog " + t); }
    void ShowWaitingDialog() override { note("ShowWaitingDialog"); }
    void RemoveDialogLayer() override { note("RemoveDialogLayer"); }

private:
    void note(const std::string& s) { log_->push_back(name_ + ": " + s); }
    Log* log_ = nullptr;
    std::string name_;
};
using MenuHost = StandInHost<PopupHostView>;
using RoomHost = StandInHost<RoomHostView>;

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::StartHeadlessEngine());
        testsupport::UsePackagedRoot();
        testsupport::LoadTablesOnce();
        d()->reset();
        d()->setWinSize({1136, 640});
        ResetGlobalData();
        ResetLobbyGlobals();
        ResetMessageQueues();
        CPlayerData.clear();
        CBattleRoom.clear();
        // A town fixture run before in the same program leaves the start flow's tutorial hook on
        // the pump, which ends any waiting step on a scene without the tutorial layer.
        EventLayer::guideAction = nullptr;
        nConnSockfd = 1000;  // requests are queued as while connected
    }
    void TearDown() override {
        d()->reset();
        nConnSockfd = -1;
        ResetMessageQueues();
        testsupport::ClearEngineCaches();
        if (overlaid_) {
            testsupport::UsePackagedRoot();
            ReloadTables();
        }
    }
    static eng::Director* d() { return eng::Director::getInstance(); }
    static void frames(int n) { d()->stepFrames(n); }
    static TablesManager* tables() { return Singleton<TablesManager>::instance(); }

    // A running scene with a pump and stand-in hosts under the tags (42, 9, 19).
    eng::Scene* Stage(const std::vector<int>& hostTags) {
        d()->reset();
        d()->setWinSize({1136, 640});
        eng::Scene* s = eng::Scene::create();
        EventLayer::AddTo(s);
        for (int tag : hostTags) {
            eng::Node* h = tag == kTagMainMenuHost ? static_cast<eng::Node*>(MenuHost::create(&log, tag))
                                                   : static_cast<eng::Node*>(RoomHost::create(&log, tag));
            s->addChild(h, 1, tag);
        }
        d()->runWithScene(s);
        return s;
    }
    static std::vector<Sent> Drain() { return testsupport::DrainSent(); }
    static std::vector<uint32_t> Ids(const std::vector<Sent>& s) { return testsupport::SentIds(s); }
    static eng::Vec2 Centre(const eng::Node* n) { return testsupport::NodeCentre(n); }
    static void TapAt(eng::Vec2 p) { testsupport::TapAt(p); }
    static void Tap(const eng::Node* n) { TapAt(Centre(n)); }

    // A table of the given text searched before the packaged one; the tables are reloaded now and
    // again from the packaged root when the test ends.
    void Overlay(const std::string& name, const std::string& text) {
        const std::filesystem::path dir = scratch_.path() / "o";
        testsupport::WriteText(dir / "data/csv" / name, text);
        auto* fu = eng::FileUtils::getInstance();
        fu->setSearchPaths({dir.string() + "/", "iphoneHD"});
        overlaid_ = true;
        ReloadTables();
    }
    static void ReloadTables() {
        ::testing::internal::CaptureStdout();
        tables()->LoadTables();
        ::testing::internal::GetCapturedStdout();
    }

    // The tutorial waiting on that step of the loaded steps, whose next is step + 1 and whose done
    // mark is cleared; its record, or null when the steps hold none.
    static _guide_info* WaitOnStep(int step) {
        _guide_info* record = tables()->GetMapGuideInfo(step);
        if (record) record->nDone = 0;
        nGuideTaskID = step;
        nNextGuideTaskID = step + 1;
        nPrevGuideTaskID = 0;
        bGuildTask = true;
        return record;
    }

    Log log;

private:
    testsupport::ScratchDir scratch_{"tb_screens"};
    bool overlaid_ = false;
};

}  // namespace screentest
