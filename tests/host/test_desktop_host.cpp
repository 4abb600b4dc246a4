#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "startflow/NetowrkSelectLayer.h"
#include "foundation/GlobalData.h"
#include "foundation/HostBridge.h"
#include "host/DesktopHostActivity.h"
#include "host/GameSetup.h"

namespace {
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobalData();
        ClearPayOutcome();
    }
    void TearDown() override {
        // The test's activity was a local of the test body and is already destroyed here, so the
        // registered pointer is cleared before anything else is reset.
        SetHostActivity(nullptr);
        eng::Director::getInstance()->reset();
        ResetGlobalData();
    }
};
}  // namespace

TEST_F(DesktopHostTest, ChannelLoginAnswersFromItsSetting) {
    // The fixed id of the settings is 100001, and the player's id gets "Pelq_" put in front of it.
    // The refused case holds the same id, which must not matter because its code is 2.
    struct Case { const char* name; DesktopHostSettings s; int code; std::string openId; } cases[] = {
        {"default: success with the fixed id", {}, 1, "Pelq_100001"},
        {"refused", {2, "100001", false}, 2, ""},
    };
    for (const auto& c : cases) {
        DesktopHostActivity host(c.s, false);
        SetHostActivity(&host);
        // Emptied in each round so that an id from the round before can't satisfy the check.
        strOpenID.clear();
        EXPECT_EQ(GetLoginResult(), 0) << c.name;  // nothing before the login starts
        PlayerLogin();
        EXPECT_EQ(GetLoginResult(), c.code) << c.name;
        if (c.code == 1) {
            GetPlayerLoginOpenID();
            EXPECT_EQ(strOpenID, c.openId) << c.name;
        }
    }
}

TEST_F(DesktopHostTest, PaymentIsRefusedUnlessSet) {
    struct Case { bool succeeds; bool success; std::string receipt; } cases[] = {{false, false, ""},
                                                                                {true, true, "desktop-receipt-O1"}};
    for (const auto& c : cases) {
        DesktopHostSettings s;
        s.paySucceeds = c.succeeds;
        s.payDelayMs = 0;
        DesktopHostActivity host(s, false);
        SetHostActivity(&host);
        ClearPayOutcome();
        char code[] = "P", order[] = "O1";
        BuyProductRequest(code, order, 6, nullptr, nullptr);
        PayOutcome outcome;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The outcome may arrive later even with a delay of 0, so it is polled for. The deadline
        // of 5 seconds turns a lost answer into a failed test instead of a hang.
        while (!PeekPayOutcome(outcome) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The flag says that the payment has ended, not that it succeeded: it is 1 for the refused
        // case too.
        ASSERT_EQ(isBuyComplate.load(), 1);
        EXPECT_EQ(outcome.success, c.success);
        EXPECT_EQ(outcome.receipt, c.receipt);
        ClearPayOutcome();
        // The activity dies at the end of this round, so it is unregistered while it still exists.
        SetHostActivity(nullptr);
    }
}

TEST_F(DesktopHostTest, SharePagesAndLocationAreRecordedAndExitEndsTheLoop) {
    DesktopHostActivity host({}, false);
    SetHostActivity(&host);
    char url[] = "http://x/$(rm -rf ~);`id`";
    ShowAndroidWebView(url, 1, 2, 3, 4);
    doWXShareAction("t", "d", "c", "e", "http://s/", 0);
    StartAndroidGetPlayerLocation();
    // Stops the test if a call is absent, because the lines below index into the list.
    ASSERT_EQ(host.calls().size(), 3u);
    EXPECT_EQ(host.calls()[0].method, "openURL");
    EXPECT_EQ(host.calls()[0].args[0], "http://x/$(rm -rf ~);`id`,1,2,3,4");  // kept as data
    EXPECT_EQ(host.calls()[1].args.back(), "0");
    EXPECT_FALSE(eng::Director::getInstance()->isEnding());
    ExitMyGame();
    EXPECT_TRUE(eng::Director::getInstance()->isEnding());
}

TEST_F(DesktopHostTest, LoggedTextsAreShownAsData) {
    DesktopHostActivity host({}, true);
    testing::internal::CaptureStdout();
    host.JumpOpenURL("a\nb\x1b[2J");
    // Control characters are written as hex escapes, newline as \x0a and escape as \x1b. One call
    // thus stays one line of the log, and its text can't steer the terminal.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "host: JumpOpenURL(\"a\\x0ab\\x1b[2J\")\n");
}

TEST_F(DesktopHostTest, HostedGameWiresTheStartFlowAndRemovesItAgain) {
    {
        // The inner block ends the game's life before the last two checks, which expect its
        // destructor to have removed both the activity and the start hooks.
        HostedGame game({}, false);
        EXPECT_EQ(GetHostActivity(), &game.activity());
        ASSERT_TRUE(GetStartupHooks().firstScene);
        eng::Scene* first = GetStartupHooks().firstScene();
        ASSERT_NE(first, nullptr);
        ASSERT_FALSE(first->getChildren().empty());
        EXPECT_NE(dynamic_cast<NetowrkSelectLayer*>(first->getChildren().front()), nullptr);
        ASSERT_TRUE(GetStartupHooks().exitRoom);
        // The return value tells the caller that no exit request went out, so it shouldn't wait
        // for a reply.
        EXPECT_EQ(GetStartupHooks().exitRoom(3, 1), -1);  // the game socket is closed: nothing sent
    }
    EXPECT_EQ(GetHostActivity(), nullptr);
    EXPECT_FALSE(GetStartupHooks().firstScene);
}

TEST_F(DesktopHostTest, ServerIdIsLoggedWithoutTheOpenId) {
    DesktopHostActivity host({}, true);
    SetHostActivity(&host);
    ::testing::internal::CaptureStdout();
    SetPlayerServerID(3, "Pelq_secret_open_id", "424242");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("SetServerID"), std::string::npos);
    EXPECT_NE(out.find("424242"), std::string::npos);
    EXPECT_NE(out.find("server 3"), std::string::npos);
    // The id is passed in the same call as the server numbers, so finding those in the output
    // shows that the line was logged and only the id left out.
    EXPECT_EQ(out.find("Pelq_secret_open_id"), std::string::npos);
}
