// Two headless client processes play a co-op room battle against the peer on loopback, once over
// the game connection alone and once with datagrams on: at every checkpoint both clients hold the
// same master-decided state, and each applied every event of the room exactly once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Protocol/Game.pb.h"
#include "peer/ScriptedPeer.h"
#include "support/loopback_udp.h"
#include "support/scratch_dir.h"

namespace game = com::vurmelox::protocol::game;

namespace {

const std::string kClient = std::string(TB_BINARY_DIR) + "/tests/roomclient/tb_room_client";
constexpr int kRunSeconds = 60;

// A child process running the client; killed when it outlives its time.
struct Client {
    pid_t pid = -1;
    Client(const std::vector<std::string>& args) {
        pid = fork();
        if (pid == 0) {
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(kClient.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(kClient.c_str(), argv.data());
            _exit(127);
        }
    }
    // The exit status, or -1 when it had to be killed.
    int Wait(std::chrono::steady_clock::time_point deadline) {
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
};

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// A free datagram port on loopback, given back for the client to bind.
int FreeUdpPort() {
    testsupport::LoopbackUdp probe;
    return probe.port;
}

// What the two clients of one run wrote and what the peer received.
struct RoomRun {
    std::vector<std::string> lines[2];
    std::vector<peer::Received> received;
    int datagramsRelayed = 0;
    // Both clients' lines, for a failure's trace.
    std::string Both() const {
        std::string both;
        for (const auto& seat : lines)
            for (const std::string& l : seat) both += "\n  " + l;
        return both;
    }
};

// Two clients of a scenario against one peer, each ended within the run's time.
RoomRun RunRoom(const testsupport::ScratchDir& scratch, const std::string& scenario, bool datagrams) {
    peer::ScriptedPeer peer;
    // The clients take their records from the room's start answer alone: the game login they send
    // on connecting gets a result code that changes nothing (code 0 would fill the record with the
    // peer's one player and open the main menu).
    EXPECT_TRUE(peer.LoadScript("1003 1004 AckFlag=7\n"));
    EXPECT_TRUE(peer.Start(0, 0, datagrams ? 0 : -1));
    const std::string ports = std::to_string(FreeUdpPort()) + "," + std::to_string(FreeUdpPort());
    std::string out[2];
    std::vector<Client> clients;
    for (int seat = 0; seat < 2; ++seat) {
        out[seat] = (scratch.path() / (scenario + "_seat" + std::to_string(seat) + ".txt")).string();
        std::vector<std::string> args = {"--game-port", std::to_string(peer.gamePort()), "--seat", std::to_string(seat),
                                         "--out", out[seat], "--scenario", scenario};
        if (datagrams)
            args.insert(args.end(), {"--udp", "1", "--udp-ports", ports, "--peer-udp-port",
                                     std::to_string(peer.datagramPort())});
        clients.emplace_back(args);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunSeconds);
    for (int seat = 0; seat < 2; ++seat) EXPECT_EQ(clients[seat].Wait(deadline), 0) << "seat " << seat;
    RoomRun run;
    run.received = peer.received();
    run.datagramsRelayed = peer.datagramsRelayed();
    peer.Stop();
    for (int seat = 0; seat < 2; ++seat) run.lines[seat] = Lines(out[seat]);
    return run;
}

// Three checkpoints, the counts and the end, the checkpoints alike on both clients; the counts
// line of each client.
void ExpectSameCheckpoints(const RoomRun& run) {
    const auto& a = run.lines[0];
    const auto& b = run.lines[1];
    ASSERT_EQ(a.size(), 5u) << "three checkpoints, the counts and the end";
    ASSERT_EQ(b.size(), a.size());
    EXPECT_EQ(a.back(), "done");
    EXPECT_EQ(b.back(), "done");
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]) << "checkpoint " << i;
}

// A seat's "S:hp/defence[/trapped@x,y]" of a checkpoint line; empty without its hero.
std::string HeroOf(const std::string& line, int seat) {
    const std::string key = " " + std::to_string(seat) + ":";
    const size_t heroes = line.find("heroes"), end = line.find(" monsters");
    const size_t at = line.find(key, heroes);
    if (heroes == std::string::npos || at == std::string::npos || at > end) return {};
    return line.substr(at + 1, line.find(' ', at + 1) - at - 1);
}

int Received(const RoomRun& run, uint32_t id) {
    int n = 0;
    for (const peer::Received& r : run.received) n += r.frame.id == id;
    return n;
}

class RoomBattle : public ::testing::TestWithParam<bool> {
protected:
    testsupport::ScratchDir scratch_{"tb_room_battle"};
};

TEST_P(RoomBattle, BothClientsHoldTheMastersDecisionsAtEveryCheckpoint) {
    const bool datagrams = GetParam();
    const RoomRun run = RunRoom(scratch_, "steps", datagrams);
    SCOPED_TRACE("the clients wrote:" + run.Both());
    ExpectSameCheckpoints(run);
    if (HasFatalFailure()) return;
    const auto& a = run.lines[0];
    // what the script's decisions left, as both clients hold it
    EXPECT_NE(a[1].find("1:150/3"), std::string::npos) << a[1];
    EXPECT_NE(a[1].find("0:20"), std::string::npos) << "the monster shown, stepped and hurt: " << a[1];
    EXPECT_NE(a[2].find("1:90/0"), std::string::npos) << a[2];
    EXPECT_EQ(a[2].find(" monsters 0:"), std::string::npos) << "the monster removed: " << a[2];
    EXPECT_NE(a[0].substr(a[0].find("blocks")), a[2].substr(a[2].find("blocks"))) << "a block destroyed";

    const int events = Received(run, 1039);
    EXPECT_GT(events, 0);
    const std::string admitted = "admitted " + std::to_string(events) + " ";
    for (const auto& lines : run.lines) {
        const std::string& counts = lines[3];
        EXPECT_EQ(counts.rfind(admitted, 0), 0u) << "each event once: " << counts << " of " << events;
        if (datagrams) EXPECT_EQ(counts.find("datagrams 0 "), std::string::npos) << counts;
        else EXPECT_NE(counts.find("datagrams 0 "), std::string::npos) << counts;
    }
    if (datagrams) EXPECT_GT(run.datagramsRelayed, 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, RoomBattle, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DatagramsOn" : "DatagramsOff"; });

// A scenario of the room client over the game connection, its checkpoints checked alike.
class RoomBattleScenarios : public ::testing::Test {
protected:
    const RoomRun& Play(const std::string& scenario) {
        run_ = RunRoom(scratch_, scenario, false);
        SCOPED_TRACE("the clients wrote:" + run_.Both());
        ExpectSameCheckpoints(run_);
        return run_;
    }
    testsupport::ScratchDir scratch_{"tb_room_scenario"};
    RoomRun run_;
};

// The master's own monster steps: every step it sent (2500) came back (2501) and was applied on
// both clients, which hold the same monsters and hp at every checkpoint.
TEST_F(RoomBattleScenarios, MonstersTheMasterStepsMatchOnBothClients) {
    const RoomRun& run = Play("monsters");
    if (HasFatalFailure()) return;
    SCOPED_TRACE("the clients wrote:" + run.Both());
    int sent = 0;
    for (const peer::Received& r : run.received)
        if (r.frame.id == 2500) {
            game::ProtocolMonsterCtrlEvent_2500 step;
            ASSERT_TRUE(step.ParseFromString(r.frame.body));
            sent += step.eventinfo_size();
        }
    EXPECT_GT(sent, 0) << "the master decided steps";
    EXPECT_GT(Received(run, 2510), 0) << "the master asked for the monsters";
    // Which monsters stand by then depends on the heroes' shots; some must.
    const std::string& mid = run.lines[0][1];
    const size_t listed = mid.find(" monsters ");
    ASSERT_NE(listed, std::string::npos) << mid;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(mid[listed + 10]))) << "monsters on the field: " << mid;
    const std::string steps = "monster steps " + std::to_string(sent);
    for (const auto& lines : run.lines)
        EXPECT_NE(lines[3].find(steps), std::string::npos) << "every step on both: " << lines[3] << " of " << sent;
}

// Bomb mode: the master's contact rules trap seat 0 in its own bomb's flames and free it when
// its teammate touches it; both clients hold the trap where the master saw it, the rescue, and
// the brick the bomb broke.
TEST_F(RoomBattleScenarios, BombTrapAndRescueMatchOnBothClients) {
    const RoomRun& run = Play("bomb");
    if (HasFatalFailure()) return;
    SCOPED_TRACE("the clients wrote:" + run.Both());
    const auto& a = run.lines[0];
    EXPECT_EQ(a[0].find("trapped"), std::string::npos) << a[0];
    EXPECT_NE(HeroOf(a[1], 0).find("/trapped@"), std::string::npos) << "seat 0 trapped: " << a[1];
    EXPECT_EQ(HeroOf(a[1], 1).find("trapped"), std::string::npos) << a[1];
    EXPECT_EQ(a[2].find("trapped"), std::string::npos) << "rescued: " << a[2];
    EXPECT_FALSE(HeroOf(a[2], 0).empty()) << a[2];
    EXPECT_EQ(HeroOf(a[2], 0), HeroOf(a[0], 0)) << "the rescued unit lost nothing";
    EXPECT_NE(a[0].substr(a[0].find("blocks")), a[2].substr(a[2].find("blocks"))) << "the brick above the bomb broken";
}

}  // namespace
