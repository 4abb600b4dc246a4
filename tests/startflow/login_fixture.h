#pragma once
// The login screen and role creation on the headless engine over the packaged tables: a channel
// stand-in for the host activity, requests queued on a stand-in descriptor (or sent to the
// scripted peer), and the screens reached through their tags.
#include <string>
#include <vector>

#include "Protocol/Game.pb.h"
#include "Protocol/Login.pb.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/HostSeam.h"
#include "foundation/HostBridge.h"
#include "net/EventLayer.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/NetThreads.h"
#include "startflow/CreateRoleLayer.h"
#include "startflow/LoginDialogLayer.h"
#include "startflow/NetowrkSelectLayer.h"
#include "startflow/UserLoginLayer.h"
#include "peer/ScriptedPeer.h"
#include "startflow/startflow_fixture.h"
#include "ui/ButtonSprite.h"
#include "ui/CellListCtronller.h"

namespace sftest {

// The channel behind the host activity: answers DoLogin with a scripted code and user id.
class ChannelStandIn : public HostActivity {
public:
    int code = 1;
    std::string userId = "u-77";
    int logins = 0;
    std::vector<std::string> playerInfo;
    void SetServerID(const std::string&, const std::string&, int) override {}
    void SendShareMessage(const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::string&, int) override {}
    void DoLogin() override {
        ++logins;
        started = true;
    }
    int GetLoginResultCode() override { return started ? code : 0; }
    std::string GetPlayerUserID() override { return started && code == 1 ? userId : std::string(); }
    void DoPayAction(const std::string&, const std::string&, const std::string&, int) override {}
    void SetGamePlayerInfo(const std::string& a, const std::string& b, const std::string&, const std::string&,
                           const std::string&) override {
        playerInfo.push_back(a + "|" + b);
    }
    void SubmitGamePlayerData() override {}
    void ExitGame() override {}
    void openURL(const std::string&) override {}
    void JumpOpenURL(const std::string&) override {}
    void removeWebView() override {}
    void StartPlayerLocationInfo() override {}
    void GetPlayerLocationInfo() override {}
    bool started = false;
};

class LoginTest : public StartFlowTest {
protected:
    void SetUp() override {
        StartFlowTest::SetUp();
        ::testing::internal::CaptureStdout();
        tables()->LoadTables();
        ::testing::internal::GetCapturedStdout();
        SetHostActivity(&channel);
        for (const char* key : {"ServerID", "ServerName", "ServerPort", "UserName", "UserPass"})
            tables()->SetUserConfig(key, "");
        eng::defaultWidgetHost()->records.clear();
    }
    void TearDown() override {
        ResetConnectionState(3000);
        SetHostActivity(nullptr);
        StartFlowTest::TearDown();
    }
    // Runs the login screen's scene and returns its layer.
    UserLoginLayer* StartLogin() {
        if (running()) director()->replaceScene(UserLoginLayer::scene());
        else director()->runWithScene(UserLoginLayer::scene());
        frames(1);
        return login();
    }
    static UserLoginLayer* login() {
        return running() ? dynamic_cast<UserLoginLayer*>(running()->getChildByTag(UserLoginLayer::kTag)) : nullptr;
    }
    static CreateRoleLayer* role() {
        return running() ? dynamic_cast<CreateRoleLayer*>(running()->getChildByTag(CreateRoleLayer::kTag)) : nullptr;
    }
    // Taps the start button and lets the screen poll the channel.
    void TapStart() {
        ASSERT_NE(login()->GetStartButton(), nullptr);
        tap(centre(login()->GetStartButton()));
        frames(1);
    }
    // A button of a dialog by its id, or null.
    static ButtonSprite* ButtonOf(DialogLayer* d, int id) {
        if (!d) return nullptr;
        for (ButtonSprite* b : d->GetButtons())
            if (b->nButtonID == id) return b;
        return nullptr;
    }
    static eng::EditBox* BoxOf(eng::Node* d, int tag) { return d ? dynamic_cast<eng::EditBox*>(d->getChildByTag(tag)) : nullptr; }
    // The frames queued on the send queue, as (id, body) pairs; the queue is emptied.
    static std::vector<std::pair<int, std::string>> TakeSent() {
        std::vector<std::pair<int, std::string>> out;
        while (_MessageBuffer* m = game_send_queue_data.get()) {
            const std::string& f = m->body;
            const int id = f.size() >= 4 ? int(uint8_t(f[0]) | uint8_t(f[1]) << 8 | uint8_t(f[2]) << 16 | uint8_t(f[3]) << 24) : 0;
            out.emplace_back(id, f.size() >= 12 ? f.substr(12) : std::string());
            delete m;
        }
        return out;
    }
    // Both servers of server.csv on the peer's game port, the login server on its login port.
    void PointAtPeer(int loginPort, int gamePort) {
        table("server.csv", "id,server id,name,host,port,unused,merged server id,\n1,1,本地一服,127.0.0.1," +
                                std::to_string(gamePort) + ",,0,\n2,2,本地二服,127.0.0.1," + std::to_string(gamePort) +
                                ",,1,\n");
        ::testing::internal::CaptureStdout();
        tables()->LoadTables();
        ::testing::internal::GetCapturedStdout();
        strLoginServer = "127.0.0.1";
        nLoginServerPort = loginPort;
    }
    static std::string MessageShown(ui::DialogHost& d) {
        return d.GetMessage() && d.GetMessage()->getMessageLabel() ? d.GetMessage()->getMessageLabel()->getString() : "";
    }
    ChannelStandIn channel;
};

}  // namespace sftest
