/*
 * Answers payment orders one at a time, oldest first, on a worker thread that starts with the
 * first order. Each order waits out the delay, and its outcome is then offered until the game
 * takes it. One mutex guards the queue and the stop flag.
 */
#include "host/DesktopPayChannel.h"

#include <chrono>

#include "foundation/HostBridge.h"

namespace {
constexpr auto kRetry = std::chrono::milliseconds(10);  // while the game has not read the last answer
}

DesktopPayChannel::~DesktopPayChannel() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The lock is already released here, since the worker needs it to wake and see the flag.
    if (thread_.joinable()) thread_.join();
}

void DesktopPayChannel::Start(const std::string& orderId) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        orders_.push_back(orderId);
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
}

void DesktopPayChannel::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !orders_.empty(); });
        if (stopping_) return;
        const std::string order = orders_.front();
        if (!Answer(order, lock)) return;
        orders_.pop_front();
    }
}

// False when the channel stops first.
bool DesktopPayChannel::Answer(const std::string& orderId, std::unique_lock<std::mutex>& lock) {
    // A new order also wakes this wait, but only stopping ends it early, so the delay stays whole.
    if (wake_.wait_for(lock, std::chrono::milliseconds(delayMs_), [this] { return stopping_; })) return false;
    const std::string receipt = succeeds_ ? ReceiptFor(orderId) : std::string();
    while (!ReportPayOutcome(succeeds_, receipt))
        if (wake_.wait_for(lock, kRetry, [this] { return stopping_; })) return false;
    return true;
}
