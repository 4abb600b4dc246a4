// Answers of the login family: heartbeat delay and the account login.

#include "Protocol/Game.pb.h"
#include "Protocol/Packing.h"
#include "engine/Platform.h"
#include "net/dispatch/AnswerSupport.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/NetGlobals.h"

namespace dispatch {

void OnHeartBeatAck(EventLayer&, const _MessageBuffer& record) {
    com::vurmelox::protocol::game::ProtocolPlayerHeartBeatAck_101 ack;
    if (!ParseAnswer(record, ack)) return;
    // A late answer to an older heartbeat is ignored.
    if (ResultCode(ack) != 0 || ack.norderid() != nTimeCheckOrderID) return;
    const int64_t now = eng::platform::nowMicros();
    const int sample = wire::halfRoundTripUsec(ack.ttnowsec(), ack.ttnowusec(), now / 1000000, now % 1000000);
    wire::addDelaySample(nDetectReslut, nHeartBeatCount, nKXGameDelayUsec, sample);
    GameDelayUsec = ack.ttdelayusec();
}

void OnAccountLoginAck(EventLayer&, const _MessageBuffer& record) {
    Singleton<MessageCommand>::instance()->ProcessUserLoginAckPacket(record.body);
}

}  // namespace dispatch
