#pragma once
// The login and game connection threads, the datagram socket, and the reset that stops them.
#include <string>

// Open the game / login server's stream socket into nConnSockfd / nConnLoginSockfd; 0 or -1. The
// connect is bounded and gives up early when a reset asks the threads to stop; on failure the
// descriptor global is -1.
int ConnectServer();
int ConnectLoginServer();

// The battle datagram socket, bound to any local address on UdpLocalPort(); registered with the
// socket table, which owns it. 0 or -1 (nUDPSockfd stays -1).
int ConnectUDPServer();
int ConnectUDPServerOn(const char* ip, int port);
void CloseUDPServer();

// Start the login / game connection thread; 0, or -1 when no thread can be had. While one runs
// nothing new starts (two quick taps make one connection); one that has left its loop and is
// closing is waited for (at most kRestartWaitMs) so the new connection is not lost.
int CreateLoginMessageThread();
int CreateMessageThread();
constexpr int kRestartWaitMs = 1000;
int CreateEventThread();

// Blocking whole-buffer transfers on a caller-owned descriptor; 0, or -1 on failure.
int SendMessageToServer(int fd, const char* bytes, int length);
int RecvMessageFromServer(int fd, char* buffer, int length);

// Asks both network threads to stop and waits for them, at most timeoutMs; true when they ended. A
// thread that has not ended by then is left behind and acts on nothing afterwards; both thread
// flags are clear on return, so the next start starts.
bool StopNetworkThreads(int timeoutMs);

// The host name lookup the connection threads use (dotted text, or empty when the name is
// unknown); the system's unless replaced (tests hold a lookup to show a slow resolver). Lookups are
// bounded and left behind by a reset.
using ResolveFunction = std::string (*)(const std::string& host);
void SetResolveFunction(ResolveFunction fn);

// Ends both server connections through their threads, which close their own sockets (bounded as
// StopNetworkThreads), and empties the socket table; both stream descriptors are -1 afterwards and
// the queues keep what they hold. The closes of the login flow go through here, never close().
bool CloseServerConnections(int timeoutMs = 3000);

// The login screen's reset: stops the threads, empties the socket table and the queues, and
// leaves every descriptor -1 and every thread flag and the run flag clear.
bool ResetConnectionState(int timeoutMs = 3000);
