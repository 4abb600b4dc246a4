/*
 * Defines the connection state the network code shares with the rest of the program; clearing the
 * run flag also wakes waiting threads, and the datagram ports are looked up in the environment at
 * each call.
 */
#include "net/NetGlobals.h"

#include <cstdlib>

#include "net/NetWake.h"

std::atomic<int> nConnSockfd{-1};
std::atomic<int> nConnLoginSockfd{-1};
std::atomic<int> nUpdateSockfd{-1};
std::atomic<int> nUDPSockfd{-1};

RunFlag isGameRunning{1};

RunFlag& RunFlag::operator=(int v) {
    value_.store(v);
    // The store comes first, so a thread woken here already reads 0; in the other order it could
    // see 1 and wait again.
    if (!v) netwake::WakeAll();
    return *this;
}

std::atomic<bool> isGameThreadCreate{false}, isLoginThreadCreate{false};
std::atomic<int> GameServerConnectStatus{0};

std::string strGameServer;
int GameServerPort = 5000;
std::string strGameServerName;
int nLoginConnectType = 0;
int GameServerID = 0;
int GameServerHefuID = 0;

std::string strPlatformID, strDeviceToken, strRoleName;
int nHeroID = 0;
int nRoomMode = 1;

int nEchoSqueID = 1;
int GameDelayUsec = 0;
int nKXGameDelayUsec = 0;
int nGameClientCtronlType = 0;
int nClientRestockUsec = 0;
// While this is 0, SetUdpSocketWrite returns 0 without sending.
int nUseUdpProtocol = 0;
int nConnectUdpServer = 0;

static int PortSetting(const char* name, int def) {
    if (const char* p = std::getenv(name)) {
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        // The whole text must be a number in range: "53x" stops end at the x, an empty value
        // leaves end at p, and 70000 is too large, so each yields def; 0 is accepted.
        if (end != p && *end == 0 && v >= 0 && v <= 65535) return static_cast<int>(v);
    }
    return def;
}

int UdpLocalPort() { return PortSetting("TB_UDP_PORT", 5333); }
int UdpServerPort() { return PortSetting("TB_UDP_SERVER_PORT", 53); }

time_t nLastHeartBeatKXTime = 0;
int nTimeCheckOrderID = 0;
long long ttOnlineSeconds = 0;
time_t nLasbuyCheckKXTime = 0;
int nHaveChallengeMessage = 0;
std::string strChallengePlayerName;
uint64_t nChallengePlayerID = 0;
int nDetectReslut[10] = {};
int nHeartBeatCount = 0;

int nLoginScuess = 0;
std::atomic<int> isLoginSuccessful{0};
int nLoginDay = 0;
int nSystemTimeZone = 0;
std::string strLilianBoard, strZhanjiBoard;
std::deque<_message_data_info> message_list;

std::string strPayGatewayUrl = "http://127.0.0.1:8090";

int nClientProductID = 0;
std::string strServerOrderID;
std::atomic<bool> bGameLoggedIn{false};
