#include "net/EventLayer.h"

#include <cstdio>
#include <new>

#include "Protocol/MessageNames.h"
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/Platform.h"
#include "foundation/GlobalData.h"
#include "foundation/HostBridge.h"
#include "net/MessageCommand.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/ScreenHosts.h"
#include "Protocol/Game.pb.h"

std::function<int()> EventLayer::payPoll;
std::function<int()> EventLayer::guideAction;
std::function<time_t()> EventLayer::clock;
std::function<void()> EventLayer::antiAddictionQuery;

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
    ReceiveOne();
    ExpireChallenge();
    if (now - nLasbuyCheckKXTime > 2) {
        ProcessCheckPayItem();
        nLasbuyCheckKXTime = now;
    }
    if (isUserGuide && GuideAction() < 0) bGuildTask = false;
    UserLoginOut();
}

void EventLayer::CountPlayTime(time_t now) {
    if (nEnthralment != 1) return;
    if (playTick_ == 0) playTick_ = now;
    if (now <= playTick_) return;
    playTick_ = now;  // one second a frame at most; seconds without frames are not counted
    long long n = ++ttOnlineSeconds;
    bool due = n == 10800 || n == 12600 || n == 14400 || n == 16200 || (n > 18000 && (n - 18000) % 900 == 0);
    if (!due) return;
    if (antiAddictionQuery) antiAddictionQuery();
    else doAntiAddictionQuery();
}

void EventLayer::SendHeartBeat(time_t now) {
    if (now - nLastHeartBeatKXTime < nClientHeartBeatSeconds) return;
    nLastHeartBeatKXTime = now;
    nTimeCheckOrderID = nTimeCheckOrderID >= 999999 ? 1 : nTimeCheckOrderID + 1;
    Singleton<MessageCommand>::instance()->ProcessHeartBeatPacket(nTimeCheckOrderID);
}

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
    delete m;
}

void EventLayer::ExpireChallenge() {
    if (challengeCountdown_ > 0) --challengeCountdown_;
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
    // Peer position datagrams belong to the battle's datagram reader; nothing produces them here.
    if (message) std::printf("position datagram of %zu bytes dropped\n", message->body.size());
}

int EventLayer::ProcessCheckPayItem() { return payPoll ? payPoll() : 0; }

int EventLayer::GuideAction() { return guideAction ? guideAction() : 0; }

void EventLayer::ShowMessageDialog(const std::string& text) {
    for (int tag : {kTagMainMenuHost, kTagPveWorld, kTagRoom, kTagLogin, kTagRoleCreate, kTagArena})
        if (auto* h = FindScreenHost<ScreenMessageHost>(tag)) {
            h->MessageDialog(text);
            return;
        }
}

void EventLayer::ShowMessageDialog(const char* text) {
    std::string t = text ? text : "";
    for (int tag : {kTagMainMenuHost, kTagLogin, kTagRoleCreate})
        if (auto* h = FindScreenHost<ScreenMessageHost>(tag)) h->MessageDialog(t);
}

void EventLayer::RemoveWaitDialog() {
    for (int tag : {kTagMainMenuHost, kTagRoom, kTagPveWorld, kTagArena, kTagRoleCreate})
        if (auto* h = FindScreenHost<ScreenMessageHost>(tag)) h->RemoveWaitingDialog();
}

void EventLayer::RemoveMessageDialog() {
    for (int tag : {kTagMainMenuHost, kTagPveWorld, kTagRoom, kTagLogin, kTagRoleCreate})
        if (auto* h = FindScreenHost<ScreenMessageHost>(tag)) {
            h->RemoveMessageDialogLayer();
            return;
        }
}
