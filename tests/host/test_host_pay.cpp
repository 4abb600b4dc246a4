// The desktop's channel payment on its own thread, against the game's pay check on the main
// thread: answers after the set delay, in the order the payments were started, each waiting until
// the game has read the one before; closing the host ends the thread. scripts/test runs these under
// the thread sanitizer too.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/DesktopHostActivity.h"
#include "net/ScreenFakes.h"
#include "support/pay_fixture.h"

namespace game = com::vurmelox::protocol::game;

namespace {

using Clock = std::chrono::steady_clock;

class HostPayThread : public testsupport::PayFixture {
protected:
    static DesktopHostSettings Paying(int delayMs) {
        DesktopHostSettings s;
        s.paySucceeds = true;
        s.payDelayMs = delayMs;
        return s;
    }
    // What the order answer does: the pending record, the started payment, the channel call.
    static void Order(int payId, std::string order) {
        Tables()->UserPayInfoAdd(payId, order);
        PayStarted(payId, order);
        std::string code = Tables()->GetMapChongzhiDataInfo(payId)->strProductID;
        BuyProductRequest(code.data(), order.data(), 6, nullptr, nullptr);
    }
};

TEST_F(HostPayThread, AnswerComesFromTheHostsThreadAfterItsDelay) {
    DesktopHostActivity host(Paying(300), false);
    SetHostActivity(&host);
    const auto start = Clock::now();
    Order(1, "O-1");
    EXPECT_EQ(isBuyComplate.load(), 0);  // the call returned before the payment ended
    PayOutcome outcome;
    while (!PeekPayOutcome(outcome) && Clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.receipt, DesktopPayChannel::ReceiptFor("O-1"));
    ASSERT_EQ(host.calls().size(), 1u);
    EXPECT_EQ(host.calls()[0].args[2], "O-1");
}

TEST_F(HostPayThread, PaymentsAreAnsweredInOrderThroughThePayCheck) {
    nettest::RunningScene rs({});
    DesktopHostActivity host(Paying(0), false);
    SetHostActivity(&host);
    constexpr int kPayments = 4;
    for (int i = 0; i < kPayments; ++i) Order(1 + i % 3, "O-" + std::to_string(i));
    std::vector<game::ProtocolChongzhi_2002> sent;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (sent.size() < size_t(kPayments) && Clock::now() < deadline) {
        rs.pump()->ProcessCheckPayItem();
        for (auto& m : Confirmations()) sent.push_back(m);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(sent.size(), size_t(kPayments));
    for (int i = 0; i < kPayments; ++i) {
        const std::string order = "O-" + std::to_string(i);
        EXPECT_EQ(sent[i].nproductid(), 1 + i % 3);
        EXPECT_EQ(sent[i].strorderid(), order);
        EXPECT_EQ(sent[i].strrecipt(), DesktopPayChannel::ReceiptFor(order));
    }
}

// Closing the host does not wait for the channel: neither a payment still in its delay nor one
// waiting for the game to read the outcome before it.
TEST_F(HostPayThread, ClosingTheHostEndsItsThreadWithPaymentsUnanswered) {
    for (int delay : {60000, 0}) {
        SCOPED_TRACE(delay);
        ClearPayOutcome();
        if (delay == 0) ASSERT_TRUE(ReportPayOutcome(true, "unread"));
        const auto start = Clock::now();
        {
            DesktopHostActivity host(Paying(delay), false);
            SetHostActivity(&host);
            Order(1, "O-late");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            SetHostActivity(nullptr);
        }
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
        PayOutcome outcome;
        if (delay == 0) {
            ASSERT_TRUE(PeekPayOutcome(outcome));
            EXPECT_EQ(outcome.receipt, "unread");  // not overwritten
        } else {
            EXPECT_FALSE(PeekPayOutcome(outcome));
        }
    }
}

}  // namespace
