// The pay check: what an ended channel payment turns into (the confirmation 2002, the waiting box,
// the payment state kept or cleared, the pending record), and the hand-over of the outcome from
// the host's thread, which runs under the thread sanitizer with the other network tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ScreenFakes.h"
#include "support/pay_fixture.h"

namespace game = com::vurmelox::protocol::game;
using nettest::RunningScene;

namespace {

class NetPayCheck : public testsupport::PayFixture {
protected:
    void SetUp() override {
        PayFixture::SetUp();
        offer_ = Tables()->GetMapChongzhiDataInfo(1);
        ASSERT_NE(offer_, nullptr);
    }
    // The order answer's part of the road: a pending record and a started payment.
    static void Ordered(int payId, const std::string& order) {
        nClientProductID = payId;
        Tables()->UserPayInfoAdd(payId, order);
        PayStarted(payId, order);
    }
    const _chongzhi_data_Info* offer_ = nullptr;
};

TEST_F(NetPayCheck, EndedPaymentsByOutcomeConnectionAndOrder) {
    struct Case {
        const char* name;
        bool ended, paid;
        int orderedPayId;  // 0: no order started a payment
        bool connected, loggedIn, giftMeanwhile;
        int result;
        bool confirmationSent, waitingRemoved, stateKept, receiptKept;
    } cases[] = {
        {"no payment ended", false, false, 1, true, true, false, kPayNoOutcome, false, false, true, false},
        {"paid", true, true, 1, true, true, false, kPayConfirmSent, true, true, false, true},
        {"paid, gift pressed meanwhile", true, true, 1, true, true, true, kPayConfirmSent, true, true, false, true},
        {"paid, no connection", true, true, 1, false, false, false, kPayHeld, false, false, true, true},
        {"paid, connected but no game login yet", true, true, 1, true, false, false, kPayHeld, false, false, true, true},
        {"refused by the channel", true, false, 1, true, true, false, kPayRefused, false, true, false, false},
        {"paid for an unknown recharge", true, true, 777, true, true, false, kPayUnknown, false, false, false, false},
        {"paid with no payment in progress", true, true, 0, true, true, false, kPayUnknown, false, false, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        RunningScene rs({kTagMainMenuHost});
        const std::string order = std::string("O-") + c.name;
        if (c.orderedPayId) Ordered(c.orderedPayId, order);
        if (c.giftMeanwhile) nClientProductID = 3;  // the friend screen's gift slot
        const int productBefore = nClientProductID;
        if (c.ended) ASSERT_TRUE(ReportPayOutcome(c.paid, c.paid ? "receipt-1" : ""));
        nConnSockfd = c.connected ? 1000 : -1;
        bGameLoggedIn = c.loggedIn;

        EXPECT_EQ(rs.pump()->ProcessCheckPayItem(), c.result) << c.name;

        const auto sent = Confirmations();
        ASSERT_EQ(sent.size(), c.confirmationSent ? 1u : 0u) << c.name;
        if (c.confirmationSent) {
            EXPECT_EQ(sent[0].nproductid(), 1) << c.name;
            EXPECT_EQ(sent[0].strproductid(), offer_->strProductID) << c.name;
            EXPECT_EQ(sent[0].nrmb(), offer_->nPrice) << c.name;
            EXPECT_EQ(sent[0].strrecipt(), "receipt-1") << c.name;
            EXPECT_EQ(sent[0].strorderid(), order) << c.name;
        }
        const bool removed = std::find(rs.log.begin(), rs.log.end(), "host42: RemoveWaitingDialog") != rs.log.end();
        EXPECT_EQ(removed, c.waitingRemoved) << c.name;
        EXPECT_EQ(isBuyComplate.load(), c.ended && c.stateKept ? 1 : 0) << c.name;
        EXPECT_EQ(nClientProductID, c.stateKept ? productBefore : 0) << c.name;
        const _pay_data_info* rec = Tables()->GetPayInfoInfo(0, order);
        if (c.orderedPayId) {
            ASSERT_NE(rec, nullptr) << c.name;
            EXPECT_EQ(rec->strPayData, c.receiptKept ? "receipt-1" : "") << c.name;
            EXPECT_EQ(rec->nPayKey == 0, c.receiptKept) << c.name;  // confirmed by the check
            if (c.receiptKept) EXPECT_EQ(rec->strPayText, offer_->strProductID) << c.name;
        }
        TearDown();
    }
}

// Held for want of a login, the payment goes once at the first check after it, and only once.
TEST_F(NetPayCheck, HeldPaymentGoesOnceAfterTheNextGameLogin) {
    RunningScene rs({kTagMainMenuHost});
    Ordered(1, "O-1");
    ASSERT_TRUE(ReportPayOutcome(true, "receipt-1"));
    bGameLoggedIn = false;
    nConnSockfd = -1;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rs.pump()->ProcessCheckPayItem(), kPayHeld);
    // The host cannot overwrite the outcome that is still unread.
    EXPECT_FALSE(ReportPayOutcome(false, "other"));
    nConnSockfd = 1000;
    EXPECT_EQ(rs.pump()->ProcessCheckPayItem(), kPayHeld);  // connected, not yet logged in
    bGameLoggedIn = true;
    EXPECT_EQ(rs.pump()->ProcessCheckPayItem(), kPayConfirmSent);
    EXPECT_EQ(rs.pump()->ProcessCheckPayItem(), kPayNoOutcome);
    const auto sent = Confirmations();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].strorderid(), "O-1");
    EXPECT_EQ(sent[0].strrecipt(), "receipt-1");
    ASSERT_EQ(PayConfirmationsSent().size(), 1u);
    EXPECT_EQ(PayConfirmationsSent()[0].orderId, "O-1");
}

// The order id is never cut; the receipt is held within its 8,192 bytes, terminator included.
TEST_F(NetPayCheck, LongOrderIdComesBackWholeAndTheReceiptStaysWithinItsStore) {
    RunningScene rs({});
    const std::string order = "O-" + std::string(298, '9');
    ASSERT_EQ(order.size(), 300u);
    Ordered(1, order);
    ASSERT_TRUE(ReportPayOutcome(true, std::string(9000, 'r')));
    ASSERT_EQ(rs.pump()->ProcessCheckPayItem(), kPayConfirmSent);
    const auto sent = Confirmations();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].strorderid(), order);
    EXPECT_EQ(sent[0].strrecipt(), std::string(kReceiptBytes - 1, 'r'));
    EXPECT_EQ(Tables()->GetPayInfoInfo(0, order)->strPayData.size(), kReceiptBytes - 1);
}

// The host side reports from a thread of its own, each outcome once the last is read; every
// confirmation carries the receipt of its own order.
TEST_F(NetPayCheck, OutcomesFromAnotherThreadConfirmTheirOwnOrders) {
    RunningScene rs({});
    constexpr int kPayments = 5;
    for (int i = 0; i < kPayments; ++i) Ordered(1 + i % 3, "O-" + std::to_string(i));
    std::thread host([] {
        for (int i = 0; i < kPayments; ++i)
            while (!ReportPayOutcome(true, "receipt-" + std::to_string(i)))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    std::vector<game::ProtocolChongzhi_2002> sent;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sent.size() < size_t(kPayments) && std::chrono::steady_clock::now() < deadline) {
        rs.pump()->ProcessCheckPayItem();
        for (auto& m : Confirmations()) sent.push_back(m);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    host.join();
    ASSERT_EQ(sent.size(), size_t(kPayments));
    for (int i = 0; i < kPayments; ++i) {
        EXPECT_EQ(sent[i].nproductid(), 1 + i % 3);
        EXPECT_EQ(sent[i].strorderid(), "O-" + std::to_string(i));
        EXPECT_EQ(sent[i].strrecipt(), "receipt-" + std::to_string(i));
    }
}

}  // namespace
