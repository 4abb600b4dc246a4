#include "net/NetMsgEvent.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/GlobalData.h"
#include "net/DatagramInbox.h"
#include "net/Frame.h"
#include "net/KXSocket.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/NetWake.h"

NetMsgEvent* NetMsgEvent::sharedShareEvent() {
    static NetMsgEvent* instance = [] {
        auto* e = new NetMsgEvent;
        e->init();
        return e;
    }();
    return instance;
}

void NetMsgEvent::ResetSocketReadData(socket_info* s) {
    if (!s) return;
    s->phase = socket_info::kHeader;
    std::memset(s->header, 0, sizeof s->header);
    s->headerCount = 0;
    s->messageId = s->roomWord = s->bodyLength = s->bodyPosition = 0;
    s->record.reset();
}

void NetMsgEvent::ResetWriteData(socket_info* s) {
    if (!s) return;
    s->writeLength = s->writePosition = 0;
    buffer_free1(&s->writeBuffer);
}

void NetMsgEvent::ResetSocketData(socket_info* s) {
    if (!s) return;
    ResetWriteData(s);
    s->bodyLength = s->bodyPosition = 0;
    s->record.reset();
}

void NetMsgEvent::freeSlot(socket_info& s) {
    ResetSocketReadData(&s);
    ResetWriteData(&s);
    s.readAhead.reset();
    s.aheadStart = s.aheadEnd = 0;
    s.descriptor = -1;
    s.threadOwned = s.inRead = s.inWrite = s.disconnectReported = false;
}

void NetMsgEvent::Clear() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        clearLocked();
    }
    netwake::WakeAll();
}

void NetMsgEvent::clearLocked() {
    for (auto& s : slots_) {
        if (s.descriptor < 0) continue;
        if (!s.threadOwned) {
            int expected = s.descriptor;
            nUDPSockfd.compare_exchange_strong(expected, -1);
            close(s.descriptor);
        }
        freeSlot(s);
    }
    std::memset(&serverAddr_, 0, sizeof serverAddr_);
    serverAddrSet_ = 0;
    disconnectPending_ = false;  // the queues it waited for are emptied with the table
}

in_addr_t NetMsgEvent::SetServerAddr(const std::string& ip, int port) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::memset(&serverAddr_, 0, sizeof serverAddr_);
    serverAddr_.sin_family = AF_INET;
    serverAddr_.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, ip.c_str(), &serverAddr_.sin_addr) != 1) serverAddr_.sin_addr.s_addr = INADDR_NONE;
    return serverAddr_.sin_addr.s_addr;
}

int NetMsgEvent::register_handler(KXSocket* k, bool threadOwned) {
    if (!k || k->GetSocket() < 0) return -1;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        socket_info* free = nullptr;
        for (auto& s : slots_)
            if (s.descriptor < 0) {
                free = &s;
                break;
            }
        if (!free) return -1;  // a socket that can never be read is a failed registration
        freeSlot(*free);
        free->descriptor = k->GetSocket();
        free->threadOwned = threadOwned;
        free->inRead = true;
    }
    netwake::WakeAll();  // a waiting pass polls the new socket from now on
    return 0;
}

int NetMsgEvent::unregister_handler(int fd) {
    if (fd < 0) return -1;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& s : slots_) {
            if (s.descriptor == fd) {
                freeSlot(s);
                break;
            }
        }
    }
    netwake::WakeAll();
    return 0;
}

bool NetMsgEvent::disconnectPending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return disconnectPending_;
}

socket_info* NetMsgEvent::getSocket(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    socket_info* found = nullptr;
    for (auto& s : slots_)
        if (fd >= 0 && s.descriptor == fd) found = &s;
    return found;
}

int NetMsgEvent::registeredCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (auto& s : slots_) n += s.descriptor >= 0;
    return n;
}

int NetMsgEvent::SetSocketWrite(int fd, const std::string& frameBytes) {
    if (fd < 0) return -1;
    auto* m = new _MessageBuffer{kMessageFrame, 0, 0, frameBytes};
    if (game_send_queue_data.push(m) == 0) {
        netwake::WakeAll();  // an idle thread feeds it at once
        return 0;
    }
    delete m;
    return -1;
}

namespace {
long SystemReceive(int fd, void* buffer, unsigned long length, int flags) { return recv(fd, buffer, length, flags); }
NetMsgEvent::ReceiveFunction gReceive = SystemReceive;
}  // namespace

void NetMsgEvent::SetReceiveFunction(ReceiveFunction fn) { gReceive = fn ? fn : SystemReceive; }

sockaddr_in NetMsgEvent::GameServerDatagramAddress() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(UdpServerPort()));
    if (inet_pton(AF_INET, strGameServer.c_str(), &a.sin_addr) != 1) a.sin_addr.s_addr = INADDR_NONE;
    return a;
}

int NetMsgEvent::SendSocketUDPPacket(in_addr_t address, int port, const void* bytes, int length) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = htons(static_cast<uint16_t>(port));
    return static_cast<int>(
        sendto(nUDPSockfd.load(), bytes, length, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), sizeof a));
}

int NetMsgEvent::SetUdpSocketWrite(int, const std::string& datagram, int mode) {
    if (nUseUdpProtocol == 0) return 0;
    sockaddr_in server{};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!serverAddrSet_ || mode == 1) {
            serverAddrSet_ = 1;
            serverAddr_ = GameServerDatagramAddress();
        }
        server = serverAddr_;
    }
    int fd = nUDPSockfd.load();
    int r = static_cast<int>(sendto(fd, datagram.data(), datagram.size(), MSG_DONTWAIT,
                                    reinterpret_cast<sockaddr*>(&server), sizeof server));
    if (mode == 1) return r;
    for (const _RoomPlayerInfo& seat : CBattleRoom.seats) {
        if (seat.nPlayerID == 0 || seat.nPeerAddr == 0 || seat.nPeerPort == 0) continue;
        r = SendSocketUDPPacket(static_cast<in_addr_t>(seat.nPeerAddr), seat.nPeerPort, datagram.data(),
                                static_cast<int>(datagram.size()));
    }
    return r;
}

static bool FatalErrno(int e) { return e == ECONNRESET || e == ENOTCONN; }

long NetMsgEvent::receiveAhead(socket_info& s) {
    errno = 0;
    uint32_t remaining = s.bodyLength - s.bodyPosition;
    if (s.phase == socket_info::kBody && remaining >= socket_info::kReadAhead) {
        // A large body goes straight into its record.
        long n = gReceive(s.descriptor, s.record->body.writable() + s.bodyPosition, remaining, 0);
        if (n > 0) {
            s.bodyPosition += static_cast<uint32_t>(n);
            if (s.bodyPosition == s.bodyLength) s.phase = socket_info::kReady;
        }
        return n;
    }
    if (!s.readAhead || !s.readAhead.get()->soleHolder()) s.readAhead.reset(ReadBlock::Take());
    s.aheadStart = s.aheadEnd = 0;
    long n = gReceive(s.descriptor, s.readAhead.get()->bytes(), socket_info::kReadAhead, 0);
    if (n > 0) s.aheadEnd = static_cast<uint32_t>(n);
    s.shareAhead = n >= kShareFrom && ReadBlock::Live() <= kSharedBlocks;
    return n;
}

inline _MessageBuffer* NetMsgEvent::frameRecord(uint32_t id) {
    if (spareCount_ == 0) spareCount_ = TakeRecords(spare_, kBatchFrames);
    _MessageBuffer* m = spareCount_ > 0 ? spare_[--spareCount_] : new _MessageBuffer{};
    m->kind = kMessageFrame;
    m->id = static_cast<int>(id);
    return m;
}

// Splits the bytes read ahead into the frame in progress; reads the socket once more when they run
// out and mayReceive allows (then clears it). 1 complete, 0 not yet, -1 failed.
int NetMsgEvent::step(socket_info& s, bool& mayReceive) {
    if (s.descriptor < 0) return -1;
    for (;;) {
        if (s.phase == socket_info::kReady) return 1;
        uint32_t staged = s.aheadEnd - s.aheadStart;
        if (staged == 0) {
            if (!mayReceive) return 0;
            mayReceive = false;
            long n = receiveAhead(s);
            if (n == 0) return -1;
            if (n < 0) return FatalErrno(errno) ? -1 : 0;
            continue;
        }
        const char* p = s.readAhead.get()->bytes() + s.aheadStart;
        uint32_t take = 0;
        if (s.phase == socket_info::kHeader) {
            take = std::min<uint32_t>(staged, frame::kHeaderSize - s.headerCount);
            std::memcpy(s.header + s.headerCount, p, take);
            s.aheadStart += take;
            s.headerCount += static_cast<int>(take);
            if (s.headerCount < frame::kHeaderSize) continue;
            s.messageId = frame::GetWord(s.header);
            s.bodyLength = frame::GetWord(s.header + 4);
            s.roomWord = frame::GetWord(s.header + 8);
            s.headerCount = 0;
            s.bodyPosition = 0;
            if (s.bodyLength == 0) {  // nothing to deliver: read the next header
                ResetSocketReadData(&s);
                continue;
            }
            if (s.bodyLength >= 0x80000000u) return -1;  // the stream is out of step
            if (!frame::Acceptable(s.messageId, s.bodyLength, s.roomWord)) {
                // Skipped before any allocation, so a hostile length costs no memory.
                s.phase = socket_info::kSkip;
                continue;
            }
            s.record.reset(frameRecord(s.messageId));
            if (s.aheadEnd - s.aheadStart >= s.bodyLength) {  // the whole body was read ahead
                const char* body = s.readAhead.get()->bytes() + s.aheadStart;
                if (s.shareAhead) s.record->body.share(s.readAhead.get(), body, s.bodyLength);
                else s.record->body.assign(body, s.bodyLength);
                s.aheadStart += s.bodyLength;
                s.bodyPosition = s.bodyLength;
                s.phase = socket_info::kReady;
                return 1;
            }
            s.record->body.resize(s.bodyLength);
            s.phase = socket_info::kBody;
            continue;
        }
        take = std::min<uint32_t>(staged, s.bodyLength - s.bodyPosition);
        if (s.phase == socket_info::kBody) std::memcpy(s.record->body.writable() + s.bodyPosition, p, take);
        s.aheadStart += take;
        s.bodyPosition += take;
        if (s.bodyPosition < s.bodyLength) continue;
        if (s.phase == socket_info::kSkip) {
            ResetSocketReadData(&s);
            continue;
        }
        s.phase = socket_info::kReady;
        return 1;
    }
}

int NetMsgEvent::netRead(socket_info* s) {
    if (!s) return -1;
    bool mayReceive = true;
    return step(*s, mayReceive);
}

// The completed frame's record, now the caller's; null when it is dropped. Either way the slot
// reads the next header.
_MessageBuffer* NetMsgEvent::takeComplete(socket_info& s) {
    _MessageBuffer* m = nullptr;
    if (frame::Acceptable(s.messageId, s.bodyLength, s.roomWord) && s.record && s.record->body.size() == s.bodyLength)
        m = s.record.release();
    ResetSocketReadData(&s);
    return m;
}

int NetMsgEvent::parse_packet(socket_info* s) {
    if (!s) return 1;
    if (!frame::Acceptable(s->messageId, s->bodyLength, s->roomWord) || !s->record ||
        s->record->body.size() != s->bodyLength) {
        ResetSocketReadData(s);
        return 1;
    }
    if (game_recv_queue_data.push(s->record.get()) != 0) {
        // Kept in the slot, and the socket is not read again until the frame is handed over.
        s->phase = socket_info::kReady;
        return 2;
    }
    s->record.release();  // the queue's now
    ResetSocketReadData(s);
    return 0;
}

// Makes records of up to n frames lying whole (header and body) in the bytes read ahead, from a
// frame's start on; stops at the first that is in pieces or that the rules refuse, for step to
// take. How many were made.
int NetMsgEvent::splitWhole(socket_info& s, _MessageBuffer** out, int n) {
    if (s.phase != socket_info::kHeader || s.headerCount != 0 || !s.readAhead) return 0;
    ReadBlock* block = s.readAhead.get();
    const bool share = s.shareAhead;
    const uint32_t end = s.aheadEnd;
    uint32_t start = s.aheadStart;
    int made = 0;
    while (made < n) {
        const uint32_t staged = end - start;
        if (staged < uint32_t(frame::kHeaderSize)) break;
        const char* at = block->bytes() + start;
        const auto* h = reinterpret_cast<const unsigned char*>(at);
        const uint32_t id = frame::GetWord(h), length = frame::GetWord(h + 4), roomWord = frame::GetWord(h + 8);
        if (length == 0 || length > staged - frame::kHeaderSize || !frame::Acceptable(id, length, roomWord)) break;
        _MessageBuffer* m = frameRecord(id);
        if (share) m->body.adopt(block, at + frame::kHeaderSize, length);  // the holds are counted below
        else m->body.assign(at + frame::kHeaderSize, length);
        start += frame::kHeaderSize + length;
        out[made++] = m;
    }
    s.aheadStart = start;
    if (share && made) block->hold(made);  // before any of the records leaves this function
    return made;
}

// Delivers every frame the socket has ready: what was read ahead, then one read more when the
// socket is readable. Stops at a full receive queue, at the login connection's one answer and at a
// failure. Room for a batch of frames is reserved in the receive queue and the batch handed over
// at once; with no room left a frame waits in the slot.
void NetMsgEvent::serveRead(socket_info& s, bool readable) {
    bool mayReceive = readable;
    _MessageBuffer* batch[kBatchFrames];
    int count = 0, room = 0;
    auto handOver = [&] {
        if (room > 0) game_recv_queue_data.pushReserved(batch, count, room);
        count = room = 0;
    };
    const bool login = s.descriptor == nConnLoginSockfd.load();
    while (s.descriptor >= 0 && s.inRead) {
        if (count == room) {
            handOver();
            room = game_recv_queue_data.reserve(login ? 1 : kBatchFrames);
        }
        if (!login && room > 0) {
            count += splitWhole(s, batch + count, room - count);
            if (count == room) continue;
        }
        int r = step(s, mayReceive);
        if (r == -1) {
            handOver();
            handleReadFailure(s);
            return;
        }
        if (r == 0) break;
        if (room == 0) {
            if (parse_packet(&s) == 2) return;  // still no room: held
        } else if (_MessageBuffer* m = takeComplete(s)) {
            batch[count++] = m;  // else dropped
        }
        if (login) {  // one answer per login connection
            handOver();
            isGameRunning = 0;
            s.inRead = false;
            return;
        }
    }
    handOver();
}

int NetMsgEvent::netWrite(socket_info* s) {
    if (!s) return 1;
    if (!s->writeBuffer.data) return 2;
    errno = 0;
    ssize_t n = send(s->descriptor, s->writeBuffer.data + s->writePosition, s->writeLength - s->writePosition,
                     MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
        s->writePosition += static_cast<int>(n);
        if (s->writePosition < s->writeLength) return 0;
        s->writeLength = 0;
        return 1;
    }
    if (n == 0) {
        s->writeLength = 0;
        return -1;
    }
    if (FatalErrno(errno) || errno == EPIPE) {
        s->writeLength = 0;
        return -1;
    }
    if (errno == EFAULT) {
        s->writeLength = 0;
        return 1;
    }
    return 0;
}

void NetMsgEvent::reportDisconnect(socket_info& s) {
    if (s.disconnectReported || s.descriptor != nConnSockfd.load()) return;
    s.disconnectReported = true;
    std::printf("关闭socket netRead\n");
    // With the receive queue full the event waits and a later pass pushes it, once.
    if (!PushLocalEvent(kLocalGameDisconnected)) disconnectPending_ = true;
}

void NetMsgEvent::pushPendingDisconnect() {
    if (disconnectPending_ && PushLocalEvent(kLocalGameDisconnected)) disconnectPending_ = false;
}

void NetMsgEvent::handleReadFailure(socket_info& s) {
    isGameRunning = 0;
    s.inRead = false;
    reportDisconnect(s);
    ResetSocketReadData(&s);
}

void NetMsgEvent::handleWriteFailure(socket_info& s) {
    ResetWriteData(&s);
    isGameRunning = 0;
    std::printf("关闭socket,  netWrite 处理\n");
    int fd = s.descriptor;
    reportDisconnect(s);
    int expected = fd;
    nConnSockfd.compare_exchange_strong(expected, -1);
    if (!s.threadOwned) close(fd);
    freeSlot(s);
}

void NetMsgEvent::parse_udp_packet(socket_info* s) {
    if (!s) return;
    // Everything waiting is read, so the socket does not stay ready; a burst longer than this
    // is read on the next pass.
    for (int i = 0; i < kDatagramsPerPass; ++i) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const long n = recvfrom(s->descriptor, scratch_, kMaxDatagramBytes, MSG_DONTWAIT,
                                reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n <= 0) return;
        if (from.sin_family != AF_INET) continue;
        Datagram d = DecodeDatagram(scratch_, static_cast<size_t>(n), from);
        if (d.kind != Datagram::kEcho) DatagramInbox::Shared().Push(std::move(d));
    }
}

void NetMsgEvent::feed(int fd) {
    if (fd < 0) return;
    socket_info* s = nullptr;
    for (auto& slot : slots_)
        if (slot.descriptor == fd) {
            s = &slot;
            break;
        }
    if (!s || s->inWrite || s->writeLength != 0) return;
    s->writePosition = 0;
    buffer_free1(&s->writeBuffer);
    _MessageBuffer* m = game_send_queue_data.get();
    if (!m) return;
    if (!m->body.empty() &&
        buffer_append_str_len(&s->writeBuffer, m->body.data(), static_cast<int>(m->body.size())) == 0) {
        s->writeLength = static_cast<int>(m->body.size());
        s->writePosition = 0;
        s->inWrite = true;
    }
    delete m;
}

int NetMsgEvent::event_handler(long waitNanos) {
    pollfd fds[kSlots + 1];
    int slotOf[kSlots];
    int n = 0;
    bool waitingForRoom = false;
    bool idleWriter = false;  // a stream socket the pass would load a waiting request into
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pushPendingDisconnect();
        const int login = nConnLoginSockfd.load(), game = nConnSockfd.load();
        for (int i = 0; i < kSlots; ++i) {
            socket_info& s = slots_[i];
            if (s.descriptor < 0) continue;
            if ((s.descriptor == login || s.descriptor == game) && !s.inWrite && s.writeLength == 0) idleWriter = true;
            if (s.inRead && (s.phase == socket_info::kReady || s.aheadEnd > s.aheadStart)) serveRead(s, false);
            bool held = s.phase == socket_info::kReady;  // the receive queue is still full
            waitingForRoom |= held;
            short ev = (s.inRead && !held ? POLLIN : 0) | (s.inWrite ? POLLOUT : 0);
            if (!ev) continue;
            fds[n] = pollfd{s.descriptor, ev, 0};
            slotOf[n++] = i;
        }
        waitingForRoom |= disconnectPending_;
    }
    const int wake = netwake::ThreadDescriptor();
    if (wake >= 0) fds[n] = pollfd{wake, POLLIN, 0};
    // Room in the receive queue comes with no wake, so that wait stays short.
    if (waitNanos < 0 && (waitingForRoom || wake < 0)) waitNanos = kWaitNanos;
    // A waiting request is loaded at the end of this pass without a wait first: its wake went to no
    // one when it was queued before this thread had its descriptor.
    if (idleWriter && game_send_queue_data.count() > 0) waitNanos = 0;
    timespec wait = waitNanos < 0 ? timespec{kWokenCapMs / 1000, (kWokenCapMs % 1000) * 1000000L}
                                  : timespec{waitNanos / 1000000000L, waitNanos % 1000000000L};
    int ready = ppoll(fds, n + (wake >= 0 ? 1 : 0), &wait, nullptr);
    if (ready > 0 && wake >= 0 && fds[n].revents) netwake::Drain(wake);

    std::lock_guard<std::mutex> lock(mutex_);
    for (int k = 0; ready > 0 && k < n; ++k) {
        socket_info& s = slots_[slotOf[k]];
        if (s.descriptor != fds[k].fd || !fds[k].revents) continue;  // freed or replaced meanwhile
        short rev = fds[k].revents;
        if (s.inRead && (rev & (POLLIN | POLLHUP | POLLERR))) {
            if (s.descriptor == nUDPSockfd.load()) parse_udp_packet(&s);
            else serveRead(s, true);
        }
        if (s.descriptor == fds[k].fd && s.inWrite && (rev & (POLLOUT | POLLHUP | POLLERR))) {
            int r = netWrite(&s);
            if (r == 1 || r == 2) {
                ResetWriteData(&s);
                s.inWrite = false;
            } else if (r == -1) {
                handleWriteFailure(s);
            }
        }
    }
    feed(nConnLoginSockfd.load());
    feed(nConnSockfd.load());
    return 0;
}
