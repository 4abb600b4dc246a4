#pragma once
// The desktop's stand-in for the phone's host activity. Channel login and payment answer from
// settings; share, web pages and location are recorded and logged, never handed to a shell or a
// browser; exit ends the main loop.
#include <memory>
#include <string>
#include <vector>

#include "foundation/HostBridge.h"
#include "host/DesktopPayChannel.h"

struct DesktopHostSettings {
    int loginResult = 1;               // 1 success; any other code is a refusal
    std::string userId = "100001";     // the channel user id a successful login gives
    bool paySucceeds = false;          // payments are refused unless set
    int payDelayMs = 500;              // how long a payment takes before its answer, 0 to 60000

    // TB_LOGIN_RESULT, TB_LOGIN_USER, TB_PAY_RESULT ("1" succeeds) and TB_PAY_DELAY_MS over the
    // defaults.
    static DesktopHostSettings FromEnvironment();
};

struct HostCall {
    std::string method;
    std::vector<std::string> args;
};

class DesktopHostActivity : public HostActivity {
public:
    explicit DesktopHostActivity(DesktopHostSettings s = {}, bool log = true) : settings_(std::move(s)), log_(log) {}

    void SetServerID(const std::string& a, const std::string& b, int n) override;
    void SendShareMessage(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                          const std::string& e, int n) override;
    void DoLogin() override;
    int GetLoginResultCode() override;
    std::string GetPlayerUserID() override;
    void DoPayAction(const std::string& a, const std::string& b, const std::string& c, int n) override;
    void SetGamePlayerInfo(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                           const std::string& e) override;
    void SubmitGamePlayerData() override;
    void ExitGame() override;
    void openURL(const std::string& text) override;
    void JumpOpenURL(const std::string& url) override;
    void removeWebView() override;
    void StartPlayerLocationInfo() override;
    void GetPlayerLocationInfo() override;

    const std::vector<HostCall>& calls() const { return calls_; }

private:
    void record(const std::string& method, std::vector<std::string> args);

    DesktopHostSettings settings_;
    bool log_;
    bool loginStarted_ = false;
    std::vector<HostCall> calls_;
    std::unique_ptr<DesktopPayChannel> pay_;  // made at the first payment; its thread answers
};
