// Answers of the login family: heartbeat delay and the account login.
#include <sys/time.h>

#include "Protocol/Game.pb.h"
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
    timeval now{};
    gettimeofday(&now, nullptr);
    long long d = static_cast<long long>(now.tv_sec) - ack.ttnowsec();
    int sample = static_cast<int>((d * 1000000 + now.tv_usec - ack.ttnowusec()) / 2);
    if (nHeartBeatCount <= 9) {
        nDetectReslut[nHeartBeatCount++] = sample;
    } else if (nKXGameDelayUsec == 0) {
        long long sum = 0;
        for (int s : nDetectReslut) sum += s;
        nKXGameDelayUsec = static_cast<int>(sum / 10);
    }
    GameDelayUsec = ack.ttdelayusec();
}

void OnAccountLoginAck(EventLayer&, const _MessageBuffer& record) {
    Singleton<MessageCommand>::instance()->ProcessUserLoginAckPacket(record.body);
}

}  // namespace dispatch
