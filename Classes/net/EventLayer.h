#pragma once
// The invisible layer every screen scene holds (z 1, tag 0). Each frame it counts play time,
// sends the heartbeat, hands at most one received record to the dispatcher, expires a pending
// challenge, polls payments and drives the tutorial.
#include <ctime>
#include <functional>
#include <string>

#include "Protocol/Packing.h"
#include "engine/Scene.h"

struct Datagram;
struct _MessageBuffer;

class EventLayer : public eng::Layer {
public:
    static constexpr int kTag = 0;
    static constexpr int kZOrder = 1;
    static constexpr int kChallengeFrames = 900;

    EventLayer();
    static EventLayer* create();
    // Adds a new pump to the scene at z 1 with tag 0; false when it cannot be made.
    static bool AddTo(eng::Scene* scene);

    bool init() override;
    void onExit() override;
    void update(float dt) override;
    // One frame of the pump at the given wall-clock second.
    void Pump(time_t now);

    // Hands the record to the installed dispatcher; with none installed it is dropped.
    void ProcessPacket(_MessageBuffer* message);
    // The answer handlers sit above the transport, so the start-up installs them here.
    using Dispatcher = void (*)(EventLayer& layer, _MessageBuffer* message);
    static Dispatcher dispatcher;
    void ProcessUDPPacket(_MessageBuffer* message);
    void ProcessUDPClientPacket(_MessageBuffer* message);
    // Every datagram the network thread handed over, judged by its sender: control events from
    // the game server or from the seat they name, position words from the seat they name, bare
    // messages from the game server; the rest is dropped.
    void ProcessDatagrams();
    void ProcessDatagram(const Datagram& d);
    // The battle above the transport takes control events and seat positions; unset, both are
    // dropped.
    static std::function<void(const wire::ControlEvent&)> controlEventSink;
    static std::function<void(int moveState, int seat, float x, float y)> seatPositionSink;
    // The pay check (net/PayCheck.cpp): what it did, a PayCheckResult.
    int ProcessCheckPayItem();
    int GuideAction();
    void UserLoginOut() {}

    static void ShowMessageDialog(const std::string& text);  // the first host present
    static void ShowMessageDialog(const char* text);         // every one of 42, 11, 14 present
    static void RemoveWaitDialog();
    static void RemovePayWaitDialog() { RemoveWaitDialog(); }
    static void RemoveMessageDialog();

    void SetChallengeCountdown(int frames) { challengeCountdown_ = frames; }
    int GetChallengeCountdown() const { return challengeCountdown_; }

    // Seams the later screens fill: the tutorial driver; and the wall clock.
    static std::function<int()> guideAction;
    static std::function<time_t()> clock;
    static std::function<void()> antiAddictionQuery;  // the host bridge's query unless replaced
    static time_t Now();

private:
    void CountPlayTime(time_t now);
    void SendHeartBeat(time_t now);
    void ReceiveOne();
    void ExpireChallenge();

    int challengeCountdown_ = 0;
    time_t playTick_ = 0;
};
