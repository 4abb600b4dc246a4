/*
 * Stands in for the host behind the HostActivity interface, so a test can check which host calls
 * the game made and with what arguments. Actions append the method name and arguments, joined by
 * spaces, to one shared list in call order. The two getters answer at once from a fixed code or a
 * settable id and leave no line in the list.
 */
#pragma once
// A host activity that records the calls the game makes on it, one line per call.
#include <string>
#include <vector>

#include "foundation/HostBridge.h"

namespace testsupport {

class RecordingActivity : public HostActivity {
public:
    std::vector<std::string> calls;
    std::string userId = "12345";
    void SetServerID(const std::string& a, const std::string& b, int n) override {
        calls.push_back("SetServerID " + a + " " + b + " " + std::to_string(n));
    }
    // Only the first and fifth texts and the number are recorded; the three texts between them are
    // dropped, so a test cannot check those.
    void SendShareMessage(const std::string& a, const std::string&, const std::string&, const std::string&,
                          const std::string& e, int n) override {
        calls.push_back("SendShareMessage " + a + " " + e + " " + std::to_string(n));
    }
    void DoLogin() override { calls.push_back("DoLogin"); }
    int GetLoginResultCode() override { return 1; }
    // Returns the current userId, so a test that needs another player must set it before the game
    // asks.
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

}  // namespace testsupport
