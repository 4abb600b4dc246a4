/*
 * Holds a descriptor, its peer address, both message texts and the transfer counters as plain
 * values, so an owner can fill the record through setters and then step it with the create,
 * connect, send and receive calls.
 */
#pragma once
// The small socket record the network threads hand to the socket table.
#include <cstdint>
#include <string>

// There is no destructor that closes: copies share the same descriptor number, and closing one
// leaves the others holding it.
class KXSocket {
public:
    KXSocket();
    void ResetData();

    void SetSocket(int fd) { fd_ = fd; }
    int GetSocket() const { return fd_; }
    void SetSocketPort(uint16_t port) { port_ = port; }
    uint16_t GetSocketPort() const { return port_; }
    void SetSocketIP(const std::string& ip) { ip_ = ip; }
    void setSocketIP(const std::string& ip) { ip_ = ip; }
    const std::string& GetSocketIP() const { return ip_; }
    void SetRecvMsg(const std::string& m) { recv_ = m; }
    const std::string& GetRecvMsg() const { return recv_; }
    // Call after ResetData, which zeroes the length set here. The sent counter is not touched, so
    // ResetData is also what restarts it.
    void SetSendMsg(const std::string& m) {
        send_ = m;
        sendLength_ = static_cast<int>(m.size());
    }
    const std::string& GetSendMsg() const { return send_; }
    void SetSocketStatus(int s) { status_ = s; }
    int GetSocketStatus() const { return status_; }
    void SetRecvLength(int n) { recvTarget_ = n; }
    int GetRecvCount() const { return recvCount_; }
    int GetSendCount() const { return sendCount_; }

    int CreateSocket();
    int Connect();
    int Accept() { return 0; }
    void Close();
    int SendMsg();  // 4 still short, 5 complete, 6 failed (closed)
    int RecvMsg();  // 2 still short, 3 complete, 6 failed (closed)

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    std::string ip_;
    int recvTarget_ = 0;
    int recvCount_ = 0;
    std::string recv_;
    std::string send_;
    int sendLength_ = 0;
    int sendCount_ = 0;
    int status_ = 1;
};
