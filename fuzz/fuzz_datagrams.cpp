// Random datagrams from the game server, a seat or a stranger through the receiver's decoding and
// the pump's sender check, and the admitted events through a room's event gate: nothing may
// crash, and nothing a stranger sends, nor a seat speaking for another, may reach the battle.
#include <arpa/inet.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "battle/RoomSync.h"
#include "foundation/GlobalData.h"
#include "net/DatagramInbox.h"
#include "net/EventLayer.h"
#include "net/NetGlobals.h"

namespace {
constexpr int kServerPort = 53;
constexpr int kSeatPort = 6001, kStrangerPort = 6002;
constexpr int kSeat = 2;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EventLayer* pump = [] {
        strGameServer = "127.0.0.1";
        CBattleRoom.clear();
        CBattleRoom.seats[kSeat].nPlayerID = 7;
        CBattleRoom.seats[kSeat].nPeerAddr = int32_t(htonl(INADDR_LOOPBACK));
        CBattleRoom.seats[kSeat].nPeerPort = kSeatPort;
        auto* e = EventLayer::create();
        e->retain();
        return e;
    }();
    static roomsync::EventGate gate;
    if (size < 1) return 0;
    const int from = data[0] % 3;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(from == 0 ? kServerPort : from == 1 ? kSeatPort : kStrangerPort);
    if (data[0] & 4) gate.Reset();
    const Datagram d = DecodeDatagram(reinterpret_cast<const char*>(data + 1), size - 1, a);
    if (d.bytes.size() > size_t(kMaxDatagramBytes)) std::abort();
    int reached = 0;
    EventLayer::controlEventSink = [&](const wire::ControlEvent& e) {
        ++reached;
        if (from == 2 || (from == 1 && e.word.seat != kSeat)) std::abort();
        gate.Admit(e.word.type, e.word.seat, e.eventNumber, roomsync::Path::kDatagram, kSeat);
        (void)wire::scaledForReceiver(e.word, 1.5f);
    };
    EventLayer::seatPositionSink = [&](int, int seat, float, float) {
        ++reached;
        if (from != 1 || seat != kSeat || d.bytes.size() != 4) std::abort();
    };
    pump->ProcessDatagram(d);
    if (d.kind == Datagram::kEcho && reached) std::abort();
    EventLayer::controlEventSink = nullptr;
    EventLayer::seatPositionSink = nullptr;
    return 0;
}
