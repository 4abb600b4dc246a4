// Two headless client processes play a co-op room battle against the peer on loopback, once over
// the game connection alone and once with datagrams on: at every checkpoint both clients hold the
// same master-decided state, and each applied every event of the room exactly once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "peer/ScriptedPeer.h"
#include "support/loopback_udp.h"
#include "support/scratch_dir.h"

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

class RoomBattle : public ::testing::TestWithParam<bool> {
protected:
    testsupport::ScratchDir scratch_{"tb_room_battle"};
};

TEST_P(RoomBattle, BothClientsHoldTheMastersDecisionsAtEveryCheckpoint) {
    const bool datagrams = GetParam();
    peer::ScriptedPeer peer;
    // The clients take their records from the room's start answer alone: the game login they send
    // on connecting gets a result code that changes nothing (code 0 would fill the record with the
    // peer's one player and open the main menu).
    ASSERT_TRUE(peer.LoadScript("1003 1004 AckFlag=7\n"));
    ASSERT_TRUE(peer.Start(0, 0, datagrams ? 0 : -1));
    const std::string ports = std::to_string(FreeUdpPort()) + "," + std::to_string(FreeUdpPort());
    std::string out[2];
    std::vector<Client> clients;
    for (int seat = 0; seat < 2; ++seat) {
        out[seat] = (scratch_.path() / ("seat" + std::to_string(seat) + ".txt")).string();
        std::vector<std::string> args = {"--game-port", std::to_string(peer.gamePort()), "--seat", std::to_string(seat),
                                         "--out", out[seat]};
        if (datagrams)
            args.insert(args.end(), {"--udp", "1", "--udp-ports", ports, "--peer-udp-port",
                                     std::to_string(peer.datagramPort())});
        clients.emplace_back(args);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunSeconds);
    for (int seat = 0; seat < 2; ++seat) EXPECT_EQ(clients[seat].Wait(deadline), 0) << "seat " << seat;
    const std::vector<peer::Received> received = peer.received();
    peer.Stop();

    const std::vector<std::string> a = Lines(out[0]), b = Lines(out[1]);
    std::string both;
    for (const auto* lines : {&a, &b})
        for (const std::string& l : *lines) both += "\n  " + l;
    SCOPED_TRACE("the clients wrote:" + both);
    ASSERT_EQ(a.size(), 5u) << "three checkpoints, the counts and the end";
    ASSERT_EQ(b.size(), a.size());
    EXPECT_EQ(a.back(), "done");
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]) << "checkpoint " << i;
    // what the script's decisions left, as both clients hold it
    EXPECT_NE(a[1].find("1:150/3"), std::string::npos) << a[1];
    EXPECT_NE(a[1].find("0:20"), std::string::npos) << "the monster shown, stepped and hurt: " << a[1];
    EXPECT_NE(a[2].find("1:90/0"), std::string::npos) << a[2];
    EXPECT_EQ(a[2].find(" monsters 0:"), std::string::npos) << "the monster removed: " << a[2];
    EXPECT_NE(a[0].substr(a[0].find("blocks")), a[2].substr(a[2].find("blocks"))) << "a block destroyed";

    int events = 0;
    for (const peer::Received& r : received) events += r.frame.id == 1039;
    EXPECT_GT(events, 0);
    const std::string admitted = "admitted " + std::to_string(events) + " ";
    for (const auto* lines : {&a, &b}) {
        const std::string& counts = (*lines)[3];
        EXPECT_EQ(counts.rfind(admitted, 0), 0u) << "each event once: " << counts << " of " << events;
        if (datagrams) EXPECT_EQ(counts.find("datagrams 0"), std::string::npos) << counts;
        else EXPECT_NE(counts.find("datagrams 0"), std::string::npos) << counts;
    }
    if (datagrams) EXPECT_GT(peer.datagramsRelayed(), 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, RoomBattle, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DatagramsOn" : "DatagramsOff"; });

}  // namespace
