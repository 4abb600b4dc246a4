#pragma once
// The road of a paid recharge after the server's order: the payments the orders started, the pay
// check that turns the channel's outcome into the confirmation request 2002, and the
// confirmations waiting for their answer 2003.
//
// Each payment is named by its pay id and its order id kept whole. The channel ends payments in
// the order they were started, so an outcome belongs to the oldest payment started and not yet
// checked; the answer 2003 names only the pay id, so it belongs to the oldest confirmation of that
// pay id. A paid outcome whose confirmation cannot be queued (no connection, or no game login on
// it yet) stays unread and is tried again at the next check; its receipt is in the pending
// record from the first try.
#include <deque>
#include <string>

struct PayOrder {
    int payId = 0;
    std::string orderId;
};

// What one pay check did.
enum PayCheckResult {
    kPayNoOutcome = 0,   // no payment has ended
    kPayConfirmSent,     // paid: 2002 queued, the state cleared
    kPayHeld,            // paid, but 2002 cannot go yet: the state is kept
    kPayUnknown,         // paid for no known recharge: nothing sent, the state cleared
    kPayRefused,         // the channel payment failed: the state cleared
};

// A payment the order answer 7001 started with the channel.
void PayStarted(int payId, const std::string& orderId);
// The order the oldest unanswered confirmation of payId carried, taken off the list; false when
// no confirmation of that pay id is waiting.
bool TakePayConfirmation(int payId, std::string& orderId);

const std::deque<PayOrder>& PaymentsStarted();
const std::deque<PayOrder>& PayConfirmationsSent();
void ResetPayments();  // forgets both lists (a new game state; tests)
