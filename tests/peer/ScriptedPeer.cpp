#include "peer/ScriptedPeer.h"
#include "peer/PeerListen.h"
#include "peer/SocialRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "Protocol/Game.pb.h"
#include "Protocol/Login.pb.h"

namespace game = com::vurmelox::protocol::game;
namespace login = com::vurmelox::protocol::login;

namespace peer {

namespace {

using Fields = std::map<std::string, std::string>;

long long Num(const Fields& f, const char* key, long long def = 0) {
    auto it = f.find(key);
    return it == f.end() ? def : std::strtoll(it->second.c_str(), nullptr, 10);
}

std::string Text(const Fields& f, const char* key, const std::string& def = "") {
    auto it = f.find(key);
    return it == f.end() ? def : it->second;
}

bool Has(const Fields& f, const char* key) { return f.count(key) != 0; }

// Answers that may leave out their result code: "AckFlag=absent".
template <class M>
void SetAck(M& m, const Fields& f) {
    if (Text(f, "AckFlag") != "absent") m.set_ackflag(static_cast<int32_t>(Num(f, "AckFlag")));
}

// The register and login answers: a result code and the account's open id.
template <class M>
std::string OpenIdAnswer(const Fields& f, const Frame&) {
    M m;
    SetAck(m, f);
    m.set_openid(Text(f, "OpenID", "peer-open-1"));
    return m.SerializePartialAsString();
}

// The leaderboards: two board texts, rows by line feed and fields by comma.
std::string BillBoardAnswer(const Fields& f, const Frame&) {
    game::ProtocolGetGameBillBoardPacketAck_5005 m;
    m.set_npostion(static_cast<int32_t>(Num(f, "NPostion", 1)));
    m.set_strlilianboard(Text(f, "StrLilianBoard", "PeerTank,1,900,1001\nRival,2,700,1002"));
    m.set_strzhanjiboard(Text(f, "StrZhanjiBoard", "Rival,1,40,1002\nPeerTank,2,30,1001"));
    return m.SerializePartialAsString();
}

// The friend answers that carry only a result code (the gift 1056, the removal 1119).
template <class M>
std::string ResultOnlyAnswer(const Fields& f, const Frame&) {
    M m;
    SetAck(m, f);
    return m.SerializePartialAsString();
}

using Builder = std::function<std::string(const Fields&, const Frame& request)>;

const std::map<uint32_t, Builder>& Builders() {
    static const std::map<uint32_t, Builder> table = {
        {50001, OpenIdAnswer<login::ProtocolServerPlayerRegisterAck_50001>},
        {50003, OpenIdAnswer<login::ProtocolServerPlayerLoginAck_50003>},
        {50009,
         [](const Fields& f, const Frame&) {
             login::ProtocolServerOneKeyRegisterAck_50009 m;
             SetAck(m, f);
             m.set_username(Text(f, "Username", "peer-user"));
             m.set_userpass(Text(f, "Userpass", "peer-pass"));
             return m.SerializePartialAsString();
         }},
        {1004,
         [](const Fields& f, const Frame&) {
             game::ProtocolUserLoginAck_1004 m;
             SetAck(m, f);
             m.set_playerid(Num(f, "PlayerID", 1001));
             m.set_rolename(Text(f, "RoleName", "PeerTank"));
             m.set_heroid(static_cast<int32_t>(Num(f, "HeroID", 1)));
             std::stringstream attrs(Text(f, "Attr", "1,0"));
             for (std::string a; std::getline(attrs, a, ',');) m.add_attr(std::atoi(a.c_str()));
             m.set_clientctrltype(static_cast<int32_t>(Num(f, "ClientCtrlType")));
             m.set_clientrestockusec(static_cast<int32_t>(Num(f, "ClientRestockUsec")));
             m.set_logintime(static_cast<int32_t>(Num(f, "LoginTime", 1700000000)));
             m.set_logouttime(static_cast<int32_t>(Num(f, "LogOutTime", 1700000000)));
             m.set_nuseudpprotocol(static_cast<int32_t>(Num(f, "NUseUdpProtocol")));
             if (Has(f, "UpgradeURL")) m.set_upgradeurl(Text(f, "UpgradeURL"));
             if (Has(f, "IsServerFull")) m.set_isserverfull(Text(f, "IsServerFull"));
             return m.SerializePartialAsString();
         }},
        {5001,
         [](const Fields& f, const Frame& request) {
             game::ProtocolGameStartPacket_5000 start;
             start.ParsePartialFromString(request.body);
             game::ProtocolGameStartPacketAck_5001 m;
             SetAck(m, f);
             m.set_nroomid(start.nroomid());
             return m.SerializePartialAsString();
         }},
        {5005, BillBoardAnswer},
        {1056, ResultOnlyAnswer<game::ProtocolPlayerFriendGiftPacketAck_1056>},
        {1119, ResultOnlyAnswer<game::ProtocolDeleteFriendRequestAck_1119>},
        {101,
         [](const Fields& f, const Frame& request) {
             game::ProtocolPlayerHeartBeat_100 beat;
             beat.ParsePartialFromString(request.body);
             timeval now{};
             gettimeofday(&now, nullptr);
             game::ProtocolPlayerHeartBeatAck_101 m;
             SetAck(m, f);
             m.set_nplayerid(beat.nplayerid());
             m.set_norderid(beat.norderid());
             m.set_ttnowsec(beat.ttnowsec());
             m.set_ttnowusec(beat.ttnowusec());
             m.set_ttservernowsec(static_cast<int32_t>(now.tv_sec));
             m.set_ttservernowusec(static_cast<int32_t>(now.tv_usec));
             m.set_ttdelayusec(static_cast<int32_t>(Num(f, "TtDelayUsec", 2500)));
             return m.SerializePartialAsString();
         }},
    };
    return table;
}

int Listen(int port, int& chosen) { return ListenLoopback(port, chosen); }

// Writes all the bytes, each wait bounded; a connection that takes no more is given up.
void SendAll(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        pollfd w{fd, POLLOUT, 0};
        if (poll(&w, 1, 1000) <= 0) return;
        ssize_t s = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (s <= 0) return;
        done += static_cast<size_t>(s);
    }
}

}  // namespace

ScriptedPeer::ScriptedPeer() { LoadScript(DefaultScript()); }

ScriptedPeer::~ScriptedPeer() { Stop(); }

std::string ScriptedPeer::DefaultScript() {
    return "# request answer fields\n"
           "50002 50003 AckFlag=0 OpenID=peer-open-1\n"
           "50000 50001 AckFlag=0 OpenID=peer-open-1\n"
           "50008 50009 AckFlag=0 Username=peer-user Userpass=peer-pass\n"
           "1003 1004 AckFlag=0 PlayerID=1001 RoleName=PeerTank HeroID=1 NUseUdpProtocol=0\n"
           "100 101 AckFlag=0 TtDelayUsec=2500\n"
           "5000 5001 AckFlag=0\n"
           "5004 5005\n"
           "1055 1056 AckFlag=0\n"
           "1118 1119 AckFlag=0\n";
}

bool ScriptedPeer::LoadScript(const std::string& text, std::string* error) {
    std::vector<Rule> parsed;
    std::istringstream in(text);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        Rule r;
        char* end = nullptr;
        r.request = static_cast<uint32_t>(std::strtoul(first.c_str(), &end, 10));
        std::string answer;
        bool ok = *end == 0 && static_cast<bool>(words >> answer);
        if (ok) {
            r.answer = static_cast<uint32_t>(std::strtoul(answer.c_str(), &end, 10));
            ok = *end == 0 && Builders().count(r.answer);
        }
        for (std::string kv; ok && words >> kv;) {
            size_t eq = kv.find('=');
            ok = eq != std::string::npos && eq > 0;
            if (ok) r.fields[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        if (!ok) {
            if (error) *error = "script line " + std::to_string(lineNo) + ": " + line;
            return false;
        }
        parsed.push_back(r);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Rule& r : parsed) rules_[r.request] = r;
    return true;
}

void ScriptedPeer::SetRule(const Rule& r) {
    std::lock_guard<std::mutex> lock(mutex_);
    rules_[r.request] = r;
}

std::string ScriptedPeer::Answer(const Rule& rule, const Frame& request) const {
    return EncodeFrame(rule.answer, 0, Builders().at(rule.answer)(rule.fields, request));
}

std::string ScriptedPeer::RoomAnswer(const Frame& request) {
    std::optional<Frame> relayed = RoomRelay(request);
    if (!relayed) relayed = ChatRelay(request);
    return relayed ? EncodeFrame(relayed->id, relayed->room, relayed->body) : std::string();
}

bool ScriptedPeer::Start(int loginPort, int gamePort, int datagramPort) {
    Stop();
    loginListen_ = Listen(loginPort, loginPort_);
    gameListen_ = Listen(gamePort, gamePort_);
    if (loginListen_ < 0 || gameListen_ < 0 || (datagramPort >= 0 && !datagrams_.Start(datagramPort))) {
        Stop();
        return false;
    }
    running_ = true;
    thread_ = std::thread(&ScriptedPeer::Loop, this);
    return true;
}

void ScriptedPeer::Stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    for (int* fd : {&loginListen_, &gameListen_})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    datagrams_.Stop();
}

void ScriptedPeer::Loop() {
    struct Conn {
        int fd;
        bool login;
        std::string in;
    };
    std::vector<Conn> conns;
    while (running_) {
        std::vector<pollfd> fds = {{loginListen_, POLLIN, 0}, {gameListen_, POLLIN, 0}};
        for (auto& c : conns) fds.push_back({c.fd, POLLIN, 0});
        if (datagrams_.fd() >= 0) fds.push_back({datagrams_.fd(), POLLIN, 0});
        if (poll(fds.data(), fds.size(), 20) <= 0) continue;
        if (datagrams_.fd() >= 0) {
            if (fds.back().revents) datagrams_.Serve();
            datagramsRelayed_ = datagrams_.relayed();
            fds.pop_back();  // the rest line up with the connections
        }
        for (int l = 0; l < 2; ++l)
            if (fds[l].revents & POLLIN) {
                int fd = accept4(fds[l].fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    conns.push_back({fd, l == 0, {}});
                    ++accepted_;
                }
            }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            Conn& c = conns[i - 2];
            char buf[65536];
            ssize_t n = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) {
                close(c.fd);
                c.fd = -1;
                continue;
            }
            c.in.append(buf, static_cast<size_t>(n));
            bool bad = false;
            while (auto f = TakeFrame(c.in, bad)) {
                std::string reply;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    received_.push_back({c.login, *f});
                    auto it = rules_.find(f->id);
                    if (it != rules_.end()) reply = Answer(it->second, *f);
                }
                SendAll(c.fd, reply);
                if (const std::string room = c.login ? std::string() : RoomAnswer(*f); !room.empty())
                    for (const Conn& other : conns)
                        if (!other.login && other.fd >= 0) SendAll(other.fd, room);
            }
            if (bad) {
                close(c.fd);
                c.fd = -1;
            }
        }
        std::erase_if(conns, [](const Conn& c) { return c.fd < 0; });
    }
    for (auto& c : conns) close(c.fd);
}

std::vector<Received> ScriptedPeer::received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

bool ScriptedPeer::WaitFor(uint32_t id, Received& out, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const Received& r : received_)
                if (r.frame.id == id) {
                    out = r;
                    return true;
                }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

}  // namespace peer
