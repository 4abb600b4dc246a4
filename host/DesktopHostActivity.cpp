/*
 * Turns the game's requests to its host into entries in a call list, and into a printed and a
 * logged line while logging is on. Environment variables can set how login and payment turn out.
 * The login answers stay empty until a login has been started, and payments go to a channel that
 * is created once and answers later from its own thread.
 */
#include "host/DesktopHostActivity.h"

#include <cstdio>
#include <cstdlib>

#include "engine/Director.h"
#include "engine/GameLog.h"

DesktopHostSettings DesktopHostSettings::FromEnvironment() {
    DesktopHostSettings s;
    if (const char* v = std::getenv("TB_LOGIN_RESULT"); v && *v) s.loginResult = std::atoi(v);
    if (const char* v = std::getenv("TB_LOGIN_USER"); v && *v) s.userId = v;
    if (const char* v = std::getenv("TB_PAY_RESULT"); v && *v) s.paySucceeds = std::string(v) == "1";
    // Text without a leading number reads as 0, which means no delay. A value out of range is
    // dropped, not clamped: 70000 leaves the default of 500.
    if (const char* v = std::getenv("TB_PAY_DELAY_MS"); v && *v) {
        const int ms = std::atoi(v);
        if (ms >= 0 && ms <= 60000) s.payDelayMs = ms;
    }
    return s;
}

// Texts from the game are printed as data: control characters are shown escaped.
static std::string printable(const std::string& s) {
    std::string out;
    // The unsigned type matters: as signed chars, bytes from 0x80 up would be negative and pass
    // the test below 0x20, so UTF-8 text would be escaped. A newline becomes \x0a and cannot start
    // a false log line.
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void DesktopHostActivity::record(const std::string& method, std::vector<std::string> args) {
    if (log_) {
        std::string line = "host: " + method + "(";
        for (size_t i = 0; i < args.size(); ++i) line += (i ? ", \"" : "\"") + printable(args[i]) + "\"";
        std::printf("%s)\n", line.c_str());
        // The first six characters, "host: ", are cut off because the run log gets that tag as its
        // own argument.
        eng::gamelog::write("host", line.substr(6) + ")");  // the run log: what the host was asked
    }
    // This comes last because it moves the arguments away, and the line above still needs them.
    calls_.push_back({method, std::move(args)});
}

// The open id is the player's login identity: it is kept for the caller's checks but never logged.
void DesktopHostActivity::SetServerID(const std::string& a, const std::string& b, int n) {
    const bool log = log_;
    // Logging is switched off only around this call, so the list gets all three arguments while
    // nothing is printed. The line built afterwards leaves out the first one.
    log_ = false;
    record("SetServerID", {a, b, std::to_string(n)});
    log_ = log;
    if (!log_) return;
    const std::string line = "SetServerID(player \"" + printable(b) + "\", server " + std::to_string(n) + ")";
    std::printf("host: %s\n", line.c_str());
    eng::gamelog::write("host", line);
}

void DesktopHostActivity::SendShareMessage(const std::string& a, const std::string& b, const std::string& c,
                                           const std::string& d, const std::string& e, int n) {
    record("SendShareMessage", {a, b, c, d, e, std::to_string(n)});
}

void DesktopHostActivity::DoLogin() {
    loginStarted_ = true;
    record("DoLogin", {});
}

int DesktopHostActivity::GetLoginResultCode() { return loginStarted_ ? settings_.loginResult : 0; }

std::string DesktopHostActivity::GetPlayerUserID() {
    // Only code 1 gives an id. Before a login, or after a refusal, the text is empty.
    return loginStarted_ && settings_.loginResult == 1 ? settings_.userId : std::string();
}

// The codes, the order id and the amount are the order's, not secrets; the receipt is never
// logged.
void DesktopHostActivity::DoPayAction(const std::string& a, const std::string& b, const std::string& c, int n) {
    record("DoPayAction", {a, b, c, std::to_string(n)});
    // Outcome and delay are handed over once, at the first payment. Later orders join the same
    // channel's queue.
    if (!pay_) pay_ = std::make_unique<DesktopPayChannel>(settings_.paySucceeds, settings_.payDelayMs);
    pay_->Start(c);
}

void DesktopHostActivity::SetGamePlayerInfo(const std::string& a, const std::string& b, const std::string& c,
                                            const std::string& d, const std::string& e) {
    record("SetGamePlayerInfo", {a, b, c, d, e});
}

void DesktopHostActivity::SubmitGamePlayerData() { record("SubmitGamePlayerData", {}); }

void DesktopHostActivity::ExitGame() {
    record("ExitGame", {});
    eng::Director::getInstance()->end();
}

void DesktopHostActivity::openURL(const std::string& text) { record("openURL", {text}); }
void DesktopHostActivity::JumpOpenURL(const std::string& url) { record("JumpOpenURL", {url}); }
void DesktopHostActivity::removeWebView() { record("removeWebView", {}); }
void DesktopHostActivity::StartPlayerLocationInfo() { record("StartPlayerLocationInfo", {}); }
void DesktopHostActivity::GetPlayerLocationInfo() { record("GetPlayerLocationInfo", {}); }
