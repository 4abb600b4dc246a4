#pragma once
// The login and game connection threads, the datagram socket, and the reset that stops them.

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

int CreateLoginMessageThread();
int CreateMessageThread();
int CreateEventThread();

// Blocking whole-buffer transfers on a caller-owned descriptor; 0, or -1 on failure.
int SendMessageToServer(int fd, const char* bytes, int length);
int RecvMessageFromServer(int fd, char* buffer, int length);

// Asks both network threads to stop and waits for them, at most timeoutMs; true when they ended.
bool StopNetworkThreads(int timeoutMs);

// The login screen's reset: stops the threads, empties the socket table and the queues, and
// leaves every descriptor -1 and every thread flag and the run flag clear.
bool ResetConnectionState(int timeoutMs = 3000);
