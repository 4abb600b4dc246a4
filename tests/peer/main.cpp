// tb_peer: the scripted login and game server on loopback, for running the game by hand.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "peer/ScriptedPeer.h"
#include "peer/UpdateHost.h"

namespace {
// A volatile sig_atomic_t is a type that a signal handler may portably write; main polls it rather
// than doing any work in the handler.
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }
}  // namespace

int main(int argc, char** argv) {
    int loginPort = 8001, gamePort = 8002;  // the packaged download.csv and server.csv
    long seconds = 24 * 3600;
    std::string script, updateDir;
    int updatePort = -1;    // -1: no update host
    int datagramPort = -1;  // -1: no datagram port
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i past the value it returns. A missing value gives "", which atoi reads as 0, so a
        // trailing "--login-port" asks for any free port.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--listen") {
            std::string addr = next();
            if (addr != "127.0.0.1") {
                std::fprintf(stderr, "tb_peer listens on 127.0.0.1 only\n");
                return 2;
            }
        } else if (a == "--login-port") {
            loginPort = std::atoi(next());
        } else if (a == "--game-port") {
            gamePort = std::atoi(next());
        } else if (a == "--script") {
            std::ifstream in(next());
            if (!in) {
                std::fprintf(stderr, "tb_peer: cannot read the script\n");
                return 2;
            }
            std::stringstream ss;
            ss << in.rdbuf();
            script = ss.str();
        } else if (a == "--datagram-port") {
            datagramPort = std::atoi(next());
        } else if (a == "--update-port") {
            updatePort = std::atoi(next());
        } else if (a == "--update-dir") {
            updateDir = next();
        } else if (a == "--seconds") {
            seconds = std::atol(next());
        } else {
            std::fprintf(stderr,
                         "usage: tb_peer --listen 127.0.0.1 [--login-port N] [--game-port N] [--script FILE] "
                         "[--seconds N] [--datagram-port N] [--update-port N --update-dir DIR]\n");
            return 2;
        }
    }
    peer::ScriptedPeer p;
    std::string error;
    // Loaded before Start, so the first request already meets the script's rules. An empty script
    // file counts as no script, and the peer keeps the rules it was built with.
    if (!script.empty() && !p.LoadScript(script, &error)) {
        std::fprintf(stderr, "tb_peer: %s\n", error.c_str());
        return 2;
    }
    // Exit status 1 means a port or the update host could not be had; 2 means bad arguments or a
    // bad script.
    if (!p.Start(loginPort, gamePort, datagramPort)) {
        std::fprintf(stderr, "tb_peer: cannot listen on the ports\n");
        return 1;
    }
    peer::UpdateHost updates;
    // The folder is checked first, so Start is not tried without one. Port 0 passes the test and
    // picks a free port.
    if (updatePort >= 0 && (updateDir.empty() || !updates.Start(updateDir, updatePort))) {
        std::fprintf(stderr, "tb_peer: cannot serve updates (give --update-dir and a free --update-port)\n");
        return 1;
    }
    // The ports are read back from the peer because a requested 0 becomes a real number only after
    // Start.
    std::printf("tb_peer listening on 127.0.0.1: login %d, game %d\n", p.loginPort(), p.gamePort());
    if (datagramPort >= 0) std::printf("tb_peer datagrams on 127.0.0.1: %d\n", p.datagramPort());
    if (updatePort >= 0) std::printf("tb_peer update host on 127.0.0.1: %d\n", updates.port());
    // Stdout is fully buffered when it goes to a pipe, so without the flush a waiting driver would
    // not see the ports.
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Counts tenths of a second: "--seconds 5" makes 50 passes, and a signal is noticed within
    // about one pass.
    for (long waited = 0; !gStop && waited < seconds * 10; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Harmless when no update host was started: there is no thread to join and no socket to close.
    updates.Stop();
    p.Stop();
    // What arrived, in order, for the driver's checks.
    for (const peer::Received& r : p.received()) std::fprintf(stderr, "%s\n", peer::ScriptedPeer::Describe(r).c_str());
    return 0;
}
