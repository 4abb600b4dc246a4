/*
 * Runs the per-frame work of the network side on the main thread. update() calls Pump(), which
 * goes through timers, datagrams, one queued record, the challenge and the payment check in a
 * fixed order. Records and datagrams are sorted by kind and passed on through static hooks
 * (dispatcher, controlEventSink, seatPositionSink), which must be installed for them to have an
 * effect. The dialog helpers at the end look up whichever screen hosts exist.
 */
#include "net/EventLayer.h"

#include <cstdio>
#include <new>

#include "Protocol/MessageNames.h"
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/Platform.h"
#include "foundation/GlobalData.h"
#include "foundation/HostBridge.h"
#include "net/DatagramInbox.h"
#include "net/MessageCommand.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/ScreenHosts.h"
#include "Protocol/Game.pb.h"

std::function<int()> EventLayer::guideAction;
std::function<time_t()> EventLayer::clock;
std::function<void()> EventLayer::antiAddictionQuery;
std::function<void(const wire::ControlEvent&)> EventLayer::controlEventSink;
std::function<void(int, int, float, float)> EventLayer::seatPositionSink;

time_t EventLayer::Now() { return clock ? clock() : eng::platform::now(); }

EventLayer::EventLayer() {
    for (int& d : nDetectReslut) d = 0;
}

EventLayer* EventLayer::create() {
    auto* e = new (std::nothrow) EventLayer;
    if (e && e->init()) {
        e->autorelease();
        return e;
    }
    delete e;
    return nullptr;
}

bool EventLayer::AddTo(eng::Scene* scene) {
    EventLayer* e = create();
    if (!scene || !e) return false;
    scene->addChild(e, kZOrder, kTag);
    return true;
}

bool EventLayer::init() {
    if (!eng::Layer::init()) return false;
    nLastHeartBeatKXTime = Now();  // each scene starts a fresh heartbeat interval
    // Zero means counting has not begun; the first counted frame only sets the starting second.
    playTick_ = 0;
    scheduleUpdate();
    return true;
}

void EventLayer::onExit() {
    eng::Director::getInstance()->purgeCachedData();
    eng::Layer::onExit();
}

void EventLayer::update(float) { Pump(Now()); }

void EventLayer::Pump(time_t now) {
    CountPlayTime(now);
    SendHeartBeat(now);
    // The datagrams first: they are the fast road, and a stream copy of the same event then finds
    // it admitted.
    ProcessDatagrams();
    ReceiveOne();
    ExpireChallenge();
    // In whole seconds this means at least 3 between two checks.
    if (now - nLasbuyCheckKXTime > 2) {
        ProcessCheckPayItem();
        nLasbuyCheckKXTime = now;
    }
    // A negative answer from the driver ends the tutorial; without a driver the answer is 0 and
    // the flag stays.
    if (isUserGuide && GuideAction() < 0) bGuildTask = false;
    UserLoginOut();
}

void EventLayer::CountPlayTime(time_t now) {
    if (nEnthralment != 1) return;
    if (playTick_ == 0) playTick_ = now;
    if (now <= playTick_) return;
    playTick_ = now;  // one second a frame at most; seconds without frames are not counted
    long long n = ++ttOnlineSeconds;
    // Exact comparison works because the counter rises by one at a time. After 18000 a query is
    // due every 900 seconds, first at 18900.
    bool due = n == 10800 || n == 12600 || n == 14400 || n == 16200 || (n > 18000 && (n - 18000) % 900 == 0);
    if (!due) return;
    if (antiAddictionQuery) antiAddictionQuery();
    else doAntiAddictionQuery();
}

void EventLayer::SendHeartBeat(time_t now) {
    if (now - nLastHeartBeatKXTime < nClientHeartBeatSeconds) return;
    nLastHeartBeatKXTime = now;
    // The number runs from 1 to 999999 and then starts again at 1.
    nTimeCheckOrderID = nTimeCheckOrderID >= 999999 ? 1 : nTimeCheckOrderID + 1;
    Singleton<MessageCommand>::instance()->ProcessHeartBeatPacket(nTimeCheckOrderID);
}

// Takes one record per call, so a backlog is worked off over several frames. The record goes back
// for reuse at the end, so handlers must not keep the pointer.
void EventLayer::ReceiveOne() {
    _MessageBuffer* m = game_recv_queue_data.get();
    if (!m) return;
    if (m->kind == kMessageFrame)
        eng::gamelog::write("recv", std::to_string(m->id) + " " + wire::MessageName(uint32_t(m->id), false));
    else if (m->kind == kMessageLocalEvent)
        eng::gamelog::write("event", std::to_string(m->id) + " " + LocalEventName(m->id));
    switch (m->kind) {
        case kMessageFrame:
        case kMessageLocalEvent: ProcessPacket(m); break;
        case kMessageServerDatagram: ProcessUDPPacket(m); break;
        case kMessagePeerDatagram: ProcessUDPClientPacket(m); break;
        default: break;
    }
    ReturnRecord(m);  // its storage serves the next frame received
}

void EventLayer::ExpireChallenge() {
    if (challengeCountdown_ > 0) --challengeCountdown_;
    // A countdown of 1 drops to 0 above and clears the challenge in the same frame; one that was
    // never set clears it at once.
    if (challengeCountdown_ == 0 && nHaveChallengeMessage) {
        nHaveChallengeMessage = 0;
        strChallengePlayerName.clear();
        nChallengePlayerID = 0;
    }
}

EventLayer::Dispatcher EventLayer::dispatcher = nullptr;

void EventLayer::ProcessPacket(_MessageBuffer* message) {
    if (dispatcher) dispatcher(*this, message);
}

void EventLayer::ProcessUDPPacket(_MessageBuffer* message) {
    com::vurmelox::protocol::game::ProtocolPlayerUDPPacket_250 m;
    if (message && m.ParsePartialFromString(message->body) && m.ntype() == 1) nConnectUdpServer = 1;
}

void EventLayer::ProcessUDPClientPacket(_MessageBuffer* message) {
    if (!message || message->body.size() < 4 || !seatPositionSink) return;
    const auto* b = reinterpret_cast<const unsigned char*>(message->body.data());
    // Puts the word together low byte first, whatever the machine's byte order: bytes 1, 2, 0, 0
    // give 1 + 2 * 256 = 513.
    const int32_t word = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    const wire::ControlWord w = wire::unpackControlWord(word);
    seatPositionSink(w.type, w.seat, static_cast<float>(w.x), static_cast<float>(w.y));
}

void EventLayer::ProcessDatagrams() {
    // TakeAll() has released the lock by the time the first datagram is handled, so the network
    // thread can go on pushing.
    for (const Datagram& d : DatagramInbox::Shared().TakeAll()) ProcessDatagram(d);
}

void EventLayer::ProcessDatagram(const Datagram& d) {
    const bool server = FromGameServer(d);
    if (d.kind == Datagram::kControl) {
        // The seat is taken from the event itself, so a peer can only send events for the seat its
        // address is recorded under; the server may send them for any seat.
        if ((server || FromSeat(d, d.event.word.seat)) && controlEventSink) controlEventSink(d.event);
        return;
    }
    if (d.kind == Datagram::kEcho) return;
    _MessageBuffer m{server ? kMessageServerDatagram : kMessagePeerDatagram, 0, 0, d.bytes};
    if (server) {
        ProcessUDPPacket(&m);
        return;
    }
    // A position word is the seat's own: four bytes from the address recorded for the seat it names.
    if (d.bytes.size() != 4) return;
    const auto* b = reinterpret_cast<const unsigned char*>(d.bytes.data());
    // The low four bits of the last byte name the seat: 0x32 gives seat 2. FromSeat() turns down
    // numbers above the highest seat.
    if (FromSeat(d, b[3] & 15)) ProcessUDPClientPacket(&m);
}

int EventLayer::GuideAction() { return guideAction ? guideAction() : 0; }

void EventLayer::ShowMessageDialog(const std::string& text) {
    // The order is the priority: the first host found shows the text and the rest are not asked.
    for (int tag : {kTagMainMenuHost, kTagPveWorld, kTagRoom, kTagLogin, kTagRoleCreate, kTagArena})
        if (auto* h = FindScreenHost<ScreenMessageHost>(tag)) {
            h->MessageDialog(text);
            return;
        }
}

// A string literal picks this overload, not the std::string one, and so reaches several hosts.
// Null becomes an empty text.
void EventLayer::ShowMessageDialog(const char* text) {
    std::string t = text ? text : "";
    for (int tag : {kTagMainMenuHost, kTagLogin, kTagRoleCreate})
        if (auto* h = FindScreenHost<ScreenMessageHost>(tag)) h->MessageDialog(t);
}

void EventLayer::RemoveWaitDialog() {
    // Goes through the whole list without stopping, since more than one host may be showing a wait
    // dialog.
    for (int tag : {kTagMainMenuHost, kTagRoom, kTagPveWorld, kTagArena, kTagRoleCreate})
        if (auto* h = FindScreenHost<ScreenMessageHost>(tag)) h->RemoveWaitingDialog();
}

void EventLayer::RemoveMessageDialog() {
    // Same order as the std::string overload of ShowMessageDialog(), so with the same hosts
    // present it reaches the one that showed the text.
    for (int tag : {kTagMainMenuHost, kTagPveWorld, kTagRoom, kTagLogin, kTagRoleCreate})
        if (auto* h = FindScreenHost<ScreenMessageHost>(tag)) {
            h->RemoveMessageDialogLayer();
            return;
        }
}
