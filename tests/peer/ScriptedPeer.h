#pragma once
// A scripted stand-in for the login server and the game server, on 127.0.0.1 only. Each request
// frame is logged and answered from the script: a rule names the request id, the answer id and
// the answer's field values. Every wait inside is bounded; Stop() ends it.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "peer/PeerCodec.h"
#include "peer/RoomRelay.h"
#include "peer/SocialRelay.h"

namespace peer {

struct Rule {
    uint32_t request = 0;
    uint32_t answer = 0;
    bool followUp = false;  // sent after the request's answer, beside it (script: "+id")
    std::map<std::string, std::string> fields;
};

struct Received {
    bool login = false;  // arrived on the login port
    Frame frame;
};

class ScriptedPeer {
public:
    ScriptedPeer();
    ~ScriptedPeer();

    // Rules in the script's text form, one a line: "request answer Field=value ...", "#" comments.
    // Replaces the rule of the same request id. "request +answer ..." adds a follow-up sent to the
    // requester after the answer (replacing an earlier follow-up of that answer id). False (and
    // nothing changed) on a bad line.
    bool LoadScript(const std::string& text, std::string* error = nullptr);
    void SetRule(const Rule& r);
    static std::string DefaultScript();

    // Listens on 127.0.0.1; port 0 picks a free one. False when a port cannot be had. A datagram
    // port of -1 opens none.
    bool Start(int loginPort = 0, int gamePort = 0, int datagramPort = -1);
    void Stop();
    int loginPort() const { return loginPort_; }
    int gamePort() const { return gamePort_; }
    int datagramPort() const { return datagrams_.port(); }
    int datagramsRelayed() const { return datagramsRelayed_; }

    // Sends a room push (1013, 1030, 1032, 5009, 5014, 5016) built from the fields to every game
    // connection on the peer's next pass; false for another id.
    bool Push(uint32_t id, const std::map<std::string, std::string>& fields);

    std::vector<Received> received();
    // One line for the run's record: "request ID", and the fields of the requests worth reading.
    static std::string Describe(const Received& r);
    // Waits (bounded) until a request of that id has arrived; returns it in out.
    bool WaitFor(uint32_t id, Received& out, int timeoutMs = 3000);
    int connectionsAccepted() const { return accepted_; }

private:
    void Loop();
    std::string Answer(const Rule& rule, const Frame& request) const;
    std::string FollowUps(const Frame& request) const;  // under mutex_
    // What a game connection's request sends to every game connection: the room's relays.
    static std::string RoomAnswer(const Frame& request);

    std::mutex mutex_;
    std::map<uint32_t, Rule> rules_;
    std::map<uint32_t, std::vector<Rule>> followUps_;
    std::vector<Received> received_;
    std::vector<std::string> pushes_;
    FriendBook friends_;  // the game connections' friend slots, as the peer's syncs left them
    int loginListen_ = -1, gameListen_ = -1;
    int loginPort_ = 0, gamePort_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<int> accepted_{0};
    DatagramRelay datagrams_;
    std::atomic<int> datagramsRelayed_{0};
    std::thread thread_;
};

}  // namespace peer
