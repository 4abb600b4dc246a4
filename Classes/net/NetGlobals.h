#pragma once
// Globals of the server connection: descriptors, run flags, the chosen servers and the counters
// that the request builders and the per-frame pump share.
#include <atomic>
#include <deque>
#include <cstdint>
#include <ctime>
#include <string>

#include "ui/ChatBoardLayer.h"  // _message_data_info, one chat line
#include "ui/GuideStep.h"  // bGuildTask lives with the guide step

// Descriptors, -1 while closed. Read and written by several threads.
extern std::atomic<int> nConnSockfd;       // game server stream
extern std::atomic<int> nConnLoginSockfd;  // login server stream
extern std::atomic<int> nUpdateSockfd;     // resource update connection
extern std::atomic<int> nUDPSockfd;        // battle datagrams

// The run flag of both network threads' loops. Clearing it wakes a thread waiting in a pass, so
// whoever ends the loop is heard at once.
class RunFlag {
public:
    explicit RunFlag(int v) : value_(v) {}
    RunFlag(const RunFlag&) = delete;
    operator int() const { return value_.load(); }
    int load() const { return value_.load(); }
    RunFlag& operator=(int v);

private:
    std::atomic<int> value_;
};
extern RunFlag isGameRunning;
extern std::atomic<bool> isGameThreadCreate, isLoginThreadCreate;
extern std::atomic<int> GameServerConnectStatus;

extern std::string strGameServer;      // host name or dotted address, at most 32 bytes used
extern int GameServerPort;             // 5000
extern std::string strGameServerName;
extern int nLoginConnectType;          // 0 login, 1 registration, 2 one-key registration
extern int GameServerID;
extern int GameServerHefuID;  // the merged-server id of the chosen entry

// Identity sent with the login requests.
extern std::string strPlatformID, strDeviceToken, strRoleName;
extern int nHeroID;    // the current hero
extern int nRoomMode;  // room play mode 1..4

// Battle reports and datagrams.
extern int nEchoSqueID;
extern int GameDelayUsec;
extern int nKXGameDelayUsec;
extern int nGameClientCtronlType;
extern int nClientRestockUsec;  // the server's item restock interval, from the login answer
extern int nUseUdpProtocol;
extern int nConnectUdpServer;
int UdpLocalPort();   // 5333 unless TB_UDP_PORT names another (tests)
int UdpServerPort();  // the game server's datagram port, 53 unless TB_UDP_SERVER_PORT names another

// The per-frame pump.
extern time_t nLastHeartBeatKXTime;
extern int nTimeCheckOrderID;  // 1..999999
extern long long ttOnlineSeconds;
extern time_t nLasbuyCheckKXTime;
extern int nHaveChallengeMessage;
extern std::string strChallengePlayerName;
extern uint64_t nChallengePlayerID;
extern int nDetectReslut[10];
extern int nHeartBeatCount;  // delay samples taken so far

// Login state the dispatcher records.
extern int nLoginScuess;
extern std::atomic<int> isLoginSuccessful;  // the channel login succeeded, not yet handled
extern int nLoginDay;
extern int nSystemTimeZone;
extern std::string strLilianBoard, strZhanjiBoard;
// The chat history, newest first, at most kChatHistoryLines lines; the login screen empties it.
constexpr int kChatHistoryLines = 15;
extern std::deque<_message_data_info> message_list;

// The payment gateway's address (a setting; no path).
extern std::string strPayGatewayUrl;

// The recharge or gift in progress as the screens see it, and the order id of the last recharge
// order. The pay check goes by the payments the orders started (net/PayCheck.h), not by these:
// the friend screen's gift and the shop's presses overwrite nClientProductID.
extern int nClientProductID;
extern std::string strServerOrderID;

// The game server's login answered 0 on the connection that is up; cleared when it goes.
extern std::atomic<bool> bGameLoggedIn;
