#pragma once
// The pay check's surroundings for a test: the shipped tables (the recharge offers), a scratch
// writable folder for the pending-payment file with no records in it, no payment started or
// ended, and a game connection up and logged in, so that confirmations (2002) are queued; they
// are read back from the send queue.
#include <gtest/gtest.h>

#include <vector>

#include "Protocol/Game.pb.h"
#include "foundation/GlobalData.h"
#include "foundation/HostBridge.h"
#include "foundation/TablesManager.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/PayCheck.h"
#include "support/packaged_tables.h"
#include "support/scratch_dir.h"
#include "support/sent_requests.h"

namespace testsupport {

class PayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        UsePackagedRoot();
        LoadTablesOnce();
        strWritePath = scratch_.path().string() + "/";
        ResetMessageQueues();
        ResetPayments();
        ClearPayOutcome();
        for (auto records = Tables()->PayInfos(); const auto& [key, r] : records)
            Tables()->UserPayInfoDeleteOrder(r.strOrderID);
        nClientProductID = 0;
        nConnSockfd = 1000;  // requests are queued as while connected
        bGameLoggedIn = true;
    }
    void TearDown() override {
        SetHostActivity(nullptr);
        nConnSockfd = -1;
        bGameLoggedIn = false;
        ClearPayOutcome();
        ResetPayments();
        ResetMessageQueues();
        strWritePath.clear();
    }
    static TablesManager* Tables() { return Singleton<TablesManager>::instance(); }
    // The confirmations queued since the last call.
    static std::vector<com::vurmelox::protocol::game::ProtocolChongzhi_2002> Confirmations() {
        std::vector<com::vurmelox::protocol::game::ProtocolChongzhi_2002> out;
        for (const Sent& s : DrainSent())
            if (s.id == 2002) out.push_back(s.as<com::vurmelox::protocol::game::ProtocolChongzhi_2002>());
        return out;
    }

private:
    ScratchDir scratch_{"tb_pay"};
};

}  // namespace testsupport
