#pragma once
// HTTP POST through libcurl, the payment gateway report, and the spare one-shot socket classes.
#include <cstddef>
#include <string>

struct PostReply {
    size_t used = 0;
    size_t capacity = 8192;
    char* destination = nullptr;
};

// Keeps a chunk only when it fits whole below the capacity; no NUL is added.
size_t FuncCallBack(void* data, size_t size, size_t count, void* context);
size_t writehtml(void* data, size_t size, size_t count, void* context);

// Posts the body to the URL; the reply (at most 8,191 bytes) goes to reply when it is given.
// -1 without a handle, else 0.
int curl_post_data(const std::string& body, const std::string& url, char* reply);

// The gateway body: the five pairs with no separator between them.
std::string VipPayBody(const std::string& receipt, const std::string& productCode, int orderId, int serverId,
                       int packageId);
// Reports a purchase to strPayGatewayUrl + "/gateway/vippay"; 0 when the transfer succeeded.
int vip_pay_request(int payId, const std::string& receipt, int orderId, int serverId, int packageId);

class ClientSocket {
public:
    int tcp_socket_create();
    int tcp_connect(const char* ip, int port);
    int tcp_send(const void* bytes, int length);
    int tcp_send(const std::string& text) { return tcp_send(text.data(), static_cast<int>(text.size())); }
    int tcp_recv(char* buffer, int size);  // a 4-byte length (native order), then that many bytes at most
    int tcp_recv(std::string&) { return 0; }
    int tcp_close();
    int process_packet(const void* request, int length, char* reply, int replySize, const char* ip, int port);
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
};

class SocketManager {
public:
    void Run() {}
    int init() { return 0; }
};
