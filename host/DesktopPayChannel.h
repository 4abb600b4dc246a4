#pragma once
// The desktop's stand-in for the channel payment: each payment the game starts is answered from
// the settings on a thread of its own, after a delay, in the order the payments were started, as
// the phone's channel answers from its own thread. The answer goes through ReportPayOutcome, so
// it waits while the game has not read the previous one.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class DesktopPayChannel {
public:
    DesktopPayChannel(bool succeeds, int delayMs) : succeeds_(succeeds), delayMs_(delayMs) {}
    ~DesktopPayChannel();  // an unanswered payment is dropped; the thread ends before this returns
    DesktopPayChannel(const DesktopPayChannel&) = delete;
    DesktopPayChannel& operator=(const DesktopPayChannel&) = delete;

    void Start(const std::string& orderId);
    // The receipt a successful payment of that order reports.
    static std::string ReceiptFor(const std::string& orderId) { return "desktop-receipt-" + orderId; }

private:
    void Run();
    bool Answer(const std::string& orderId, std::unique_lock<std::mutex>& lock);

    const bool succeeds_;
    const int delayMs_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> orders_;
    bool stopping_ = false;
    std::thread thread_;
};
