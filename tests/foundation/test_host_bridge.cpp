/*
 * Calls the host functions and compares what reaches a recording activity, as text and in order.
 * The activity is installed through SetHostActivity and the results come back through globals such
 * as strOpenID and nLoginResultCode, so both are reset around each test.
 */
#include <gtest/gtest.h>

#include "foundation/GlobalData.h"
#include "foundation/HostBridge.h"
#include "support/recording_activity.h"

namespace {
using testsupport::RecordingActivity;

class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobalData(); SetHostActivity(&activity); }
    // The bridge holds a pointer to the member activity, so it is cleared before the fixture goes.
    void TearDown() override { SetHostActivity(nullptr); ResetGlobalData(); }
    RecordingActivity activity;
};
}  // namespace

TEST_F(HostBridgeTest, FacadeReachesTheActivityWithItsArguments) {
    // Writable arrays, since a string literal does not convert to a plain char pointer.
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
    // The five characters of the prefix and 200 digits would make 205; 127 are kept.
    activity.userId = std::string(200, '9');
    GetPlayerLoginOpenID();
    EXPECT_EQ(strOpenID.size(), 127u);
}

TEST_F(HostBridgeTest, WithoutAnActivityEveryCallDoesNothing) {
    SetHostActivity(nullptr);
    nLoginResultCode = 5;
    PlayerLogin();
    // With nobody to ask, the stored code 5 is returned as it was.
    EXPECT_EQ(GetLoginResult(), 5);
    GetPlayerLoginOpenID();
    EXPECT_EQ(strOpenID, "");
    char url[] = "u";
    ShowAndroidWebView(url, 1, 2, 3, 4);
    ExitMyGame();
    EXPECT_TRUE(activity.calls.empty());
}
