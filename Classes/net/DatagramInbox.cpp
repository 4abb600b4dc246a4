/*
 * Sorts received datagrams by their first byte, queues them under a mutex and checks their senders
 * against known addresses. Decoding touches no shared state; the queue is emptied in one go by
 * TakeAll(), and the sender checks read the room record and server address at the time of the
 * call.
 */
#include "net/DatagramInbox.h"

#include <algorithm>

#include "Protocol/Game.pb.h"
#include "foundation/GlobalData.h"
#include "net/NetMsgEvent.h"

Datagram DecodeDatagram(const char* bytes, size_t length, const sockaddr_in& from) {
    Datagram d;
    d.address = from.sin_addr.s_addr;
    d.port = ntohs(from.sin_port);
    d.bytes.assign(bytes, std::min<size_t>(length, kMaxDatagramBytes));
    // An empty datagram stays kOther, and its missing type byte is not read.
    if (d.bytes.empty()) return d;
    const std::string body = d.bytes.substr(1);
    if (d.bytes[0] == 1) {
        com::vurmelox::protocol::game::ProtocolEchoPacket_4000 echo;
        if (echo.ParsePartialFromString(body)) d.kind = Datagram::kEcho;
    } else if (d.bytes[0] == 2) {
        com::vurmelox::protocol::game::ProtocolUserCtrlEventAck_1040 m;
        // A partial parse also accepts an empty body, leaving the field 0, so a lone type byte 2
        // stays kOther.
        if (m.ParsePartialFromString(body) && m.npostion() != 0) {
            d.kind = Datagram::kControl;
            d.event = wire::readControlEvent(m);
        }
    }
    return d;
}

DatagramInbox& DatagramInbox::Shared() {
    static DatagramInbox inbox;
    return inbox;
}

bool DatagramInbox::Push(Datagram d) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (waiting_.size() >= kCapacity) return false;
    waiting_.push_back(std::move(d));
    return true;
}

std::vector<Datagram> DatagramInbox::TakeAll() {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<Datagram> taken(std::make_move_iterator(waiting_.begin()), std::make_move_iterator(waiting_.end()));
    waiting_.clear();
    return taken;
}

void DatagramInbox::Clear() {
    std::lock_guard<std::mutex> hold(mutex_);
    waiting_.clear();
}

size_t DatagramInbox::Count() {
    std::lock_guard<std::mutex> hold(mutex_);
    return waiting_.size();
}

bool FromGameServer(const Datagram& d) {
    const sockaddr_in server = NetMsgEvent::sharedShareEvent()->GameServerDatagramAddress();
    // INADDR_NONE means no usable server address and matches nobody. Addresses compare in network
    // order, ports in host order.
    return server.sin_addr.s_addr != INADDR_NONE && d.address == server.sin_addr.s_addr &&
           d.port == ntohs(server.sin_port);
}

bool FromSeat(const Datagram& d, int seat) {
    if (seat < 0 || seat > wire::kMaxSeat) return false;
    const _RoomPlayerInfo& s = CBattleRoom.seats[seat];
    // Zero marks an unknown player, address or port, so such a seat matches no sender.
    return s.nPlayerID != 0 && s.nPeerAddr != 0 && s.nPeerPort != 0 && d.address == static_cast<uint32_t>(s.nPeerAddr) &&
           d.port == s.nPeerPort;
}
