#include <gtest/gtest.h>

#include "foundation/GlobalData.h"
#include "foundation/HostBridge.h"

namespace {
class RecordingActivity : public HostActivity {
public:
    std::vector<std::string> calls;
    std::string userId = "12345";
    void SetServerID(const std::string& a, const std::string& b, int n) override {
        calls.push_back("SetServerID " + a + " " + b + " " + std::to_string(n));
    }
    void SendShareMessage(const std::string& a, const std::string&, const std::string&, const std::string&,
                          const std::string& e, int n) override {
        calls.push_back("SendShareMessage " + a + " " + e + " " + std::to_string(n));
    }
    void DoLogin() override { calls.push_back("DoLogin"); }
    int GetLoginResultCode() override { return 1; }
    std::string GetPlayerUserID() override { return userId; }
    void DoPayAction(const std::string& a, const std::string& b, const std::string& c, int n) override {
        calls.push_back("DoPayAction " + a + " " + b + " " + c + " " + std::to_string(n));
    }
    void SetGamePlayerInfo(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                           const std::string& e) override {
        calls.push_back("SetGamePlayerInfo " + a + " " + b + " " + c + " " + d + " " + e);
    }
    void SubmitGamePlayerData() override { calls.push_back("SubmitGamePlayerData"); }
    void ExitGame() override { calls.push_back("ExitGame"); }
    void openURL(const std::string& t) override { calls.push_back("openURL " + t); }
    void JumpOpenURL(const std::string& u) override { calls.push_back("JumpOpenURL " + u); }
    void removeWebView() override { calls.push_back("removeWebView"); }
    void StartPlayerLocationInfo() override { calls.push_back("StartPlayerLocationInfo"); }
    void GetPlayerLocationInfo() override { calls.push_back("GetPlayerLocationInfo"); }
};

class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobalData(); SetHostActivity(&activity); }
    void TearDown() override { SetHostActivity(nullptr); ResetGlobalData(); }
    RecordingActivity activity;
};
}  // namespace

TEST_F(HostBridgeTest, FacadeReachesTheActivityWithItsArguments) {
    char url[] = "http://n/";
    ShowAndroidWebView(url, 10, 20, 300, 400);
    char code[] = "P1", order[] = "O9";
    BuyProductRequest(code, order, 600, nullptr, nullptr);
    SetPlayerServerID(3, "Pelq_1", "77");
    doWXShareAction("t", "d", "x", "y", "u", 1);
    PlayerLogin();
    ExitMyGame();
    RemoveNotice();
    std::vector<std::string> want = {"openURL http://n/,10,20,300,400", "DoPayAction P1 P1 O9 600",
                                     "SetServerID Pelq_1 77 3", "SendShareMessage t u 1", "DoLogin",
                                     "ExitGame", "removeWebView"};
    EXPECT_EQ(activity.calls, want);
    EXPECT_EQ(GetLoginResult(), 1);
    EXPECT_EQ(nLoginResultCode, 1);
}

TEST_F(HostBridgeTest, OpenIdIsPrefixedAndCut) {
    GetPlayerLoginOpenID();
    EXPECT_EQ(strOpenID, "Pelq_12345");
    activity.userId = std::string(200, '9');
    GetPlayerLoginOpenID();
    EXPECT_EQ(strOpenID.size(), 127u);
}

TEST_F(HostBridgeTest, WithoutAnActivityEveryCallDoesNothing) {
    SetHostActivity(nullptr);
    nLoginResultCode = 5;
    PlayerLogin();
    EXPECT_EQ(GetLoginResult(), 5);
    GetPlayerLoginOpenID();
    EXPECT_EQ(strOpenID, "");
    char url[] = "u";
    ShowAndroidWebView(url, 1, 2, 3, 4);
    ExitMyGame();
    EXPECT_TRUE(activity.calls.empty());
}
