/*
 * Carries a payment from its start to its confirmation request through two first-in, first-out
 * lists. PayStarted appends to the first; ProcessCheckPayItem matches the channel's outcome to
 * that list's front and, once the request is accepted, moves the payment to the second, where
 * TakePayConfirmation finds it by pay id. An outcome that can't be confirmed yet leaves both lists
 * as they were, so a later check repeats the same steps.
 */
#include "net/PayCheck.h"

#include "engine/GameLog.h"
#include "foundation/HostBridge.h"
#include "foundation/TablesManager.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/NetGlobals.h"

namespace {

std::deque<PayOrder>& Started() {
    static std::deque<PayOrder> started;
    return started;
}

std::deque<PayOrder>& Sent() {
    static std::deque<PayOrder> sent;
    return sent;
}

void Note(const PayOrder& p, const char* what) {
    eng::gamelog::write("pay", std::to_string(p.payId) + " " + what);
}

// The outcome is read: the payment is no longer in progress and the host may report the next one.
void ClearPayState() {
    nClientProductID = 0;
    ClearPayOutcome();
}

// The pending record of the order takes the receipt and is marked confirmed. A record the file
// lost is made again, so the receipt is kept whatever happens to the request.
void KeepReceipt(const PayOrder& p, const _chongzhi_data_Info& offer, const std::string& receipt) {
    TablesManager* tables = Singleton<TablesManager>::instance();
    // A held payment comes through here on every check, so a record already holding this receipt
    // is left unwritten.
    const _pay_data_info* rec = tables->GetPayInfoInfo(0, p.orderId);
    if (rec && rec->nPayKey == 0 && rec->nPayID == p.payId && rec->strPayData == receipt) return;  // kept at an earlier try
    if (!rec) tables->UserPayInfoAdd(p.payId, p.orderId, offer.strProductID, offer.nPrice, receipt);
    tables->UserPayInfoSet(p.payId, p.orderId, offer.strProductID, offer.nPrice, receipt);
}

}  // namespace

void PayStarted(int payId, const std::string& orderId) { Started().push_back({payId, orderId}); }

bool TakePayConfirmation(int payId, std::string& orderId) {
    // Confirmations are appended at the back, so the first match is the oldest: with orders A and
    // B both sent for pay id 5, the first call yields A and the next B. Without a match orderId is
    // left untouched.
    for (auto it = Sent().begin(); it != Sent().end(); ++it) {
        if (it->payId != payId) continue;
        orderId = it->orderId;
        Sent().erase(it);
        return true;
    }
    return false;
}

const std::deque<PayOrder>& PaymentsStarted() { return Started(); }
const std::deque<PayOrder>& PayConfirmationsSent() { return Sent(); }

void ResetPayments() {
    Started().clear();
    Sent().clear();
}

int EventLayer::ProcessCheckPayItem() {
    PayOutcome outcome;
    if (!PeekPayOutcome(outcome)) return kPayNoOutcome;
    PayOrder payment;
    // A copy, because the entry is popped before its last use below; with nothing started it stays
    // at pay id 0 and an empty order id.
    if (!Started().empty()) payment = Started().front();
    if (!outcome.success) {
        RemoveWaitDialog();
        if (!Started().empty()) Started().pop_front();
        Note(payment, "refused by the channel");
        ClearPayState();
        return kPayRefused;
    }
    // With no payment started the lookup is skipped, and a paid outcome ends as kPayUnknown.
    const _chongzhi_data_Info* offer =
        Started().empty() ? nullptr : Singleton<TablesManager>::instance()->GetMapChongzhiDataInfo(payment.payId);
    if (!offer) {
        if (!Started().empty()) Started().pop_front();
        Note(payment, "paid for no known recharge");
        ClearPayState();
        return kPayUnknown;
    }
    // Kept before the request is tried, so a held payment already has its receipt on record.
    KeepReceipt(payment, *offer, outcome.receipt);
    if (!bGameLoggedIn || Singleton<MessageCommand>::instance()->ProcessPlayerPayCheckPacket(
                              payment.payId, offer->strProductID, offer->nPrice, outcome.receipt, payment.orderId) != 0) {
        Note(payment, "paid, held for the next game login");
        return kPayHeld;
    }
    // Popped only after the request was accepted; popping earlier would make a retry take the next
    // payment for this outcome.
    Started().pop_front();
    Sent().push_back(payment);
    Note(payment, "paid, confirmation queued");
    RemoveWaitDialog();
    ClearPayState();
    return kPayConfirmSent;
}
