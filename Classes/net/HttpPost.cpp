/*
 * Two blocking ways to reach a server, both run on the calling thread. The curl functions make a
 * handle, post one body and clean up before they return, with a write callback that either
 * collects the reply in the caller's buffer or swallows it. ClientSocket does one exchange over a
 * raw IPv4 stream socket in a fixed order: create, connect, send, receive, close. Its steps share
 * fd_, where -1 stands for no socket.
 */
#include "net/HttpPost.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "net/NetGlobals.h"
#include "net/NetHooks.h"

// Returns n even for a chunk it does not store, because libcurl aborts a transfer whose callback
// reports fewer bytes than it was given. The strict comparison keeps the last byte free: with
// 8,000 of 8,192 used, a 191-byte chunk fits and a 192-byte one does not.
size_t FuncCallBack(void* data, size_t size, size_t count, void* context) {
    if (!data || !context) return 0;
    auto* reply = static_cast<PostReply*>(context);
    size_t n = size * count;
    if (reply->destination && reply->used + n < reply->capacity) {
        std::memcpy(reply->destination + reply->used, data, n);
        reply->used += n;
    }
    return n;
}

size_t writehtml(void*, size_t size, size_t count, void*) { return size * count; }

int curl_post_data(const std::string& body, const std::string& url, char* reply) {
    PostReply context;
    context.destination = reply;
    CURL* curl = curl_easy_init();
    if (!curl) return -1;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // Set before the copy below: libcurl then copies exactly this many bytes, where without a size
    // it would stop at the first NUL.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    if (reply) {
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &context);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, FuncCallBack);
    }
    // Verbose stays off: it would print the body, which may hold account data.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return 0;
}

std::string VipPayBody(const std::string& receipt, const std::string& productCode, int orderId, int serverId,
                       int packageId) {
    return "recipt=" + receipt + "productID=" + productCode + "orderID=" + std::to_string(orderId) +
           "ServerID=" + std::to_string(serverId) + "packageID=" + std::to_string(packageId);
}

int vip_pay_request(int payId, const std::string& receipt, int orderId, int serverId, int packageId) {
    std::string code;
    // Without a product code there is nothing to report, so a missing or failing hook ends the
    // call before a handle is made.
    if (!NetHooks().payProductCode || !NetHooks().payProductCode(payId, code)) return -1;
    CURL* curl = curl_easy_init();
    if (!curl) return -1;
    std::string body = VipPayBody(receipt, code, orderId, serverId, packageId);
    std::string url = strPayGatewayUrl + "/gateway/vippay";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writehtml);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    CURLcode r = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return r == CURLE_OK ? 0 : -1;
}

int ClientSocket::tcp_socket_create() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return -1;
    // Bounds the blocking connect, send and receives: a silent peer cannot hang the caller.
    timeval limit{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return 0;
}

int ClientSocket::tcp_connect(const char* ip, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    // A malformed address and a refused connection end alike: the descriptor is closed here, so
    // the caller has nothing to clean up.
    if (inet_pton(AF_INET, ip, &a.sin_addr) != 1 || connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        tcp_close();
        return -1;
    }
    return 0;
}

int ClientSocket::tcp_send(const void* bytes, int length) {
    if (fd_ >= 0 && length > 0) send(fd_, bytes, length, MSG_NOSIGNAL);
    return 0;
}

int ClientSocket::tcp_recv(char* buffer, int size) {
    uint32_t announced = 0;
    if (fd_ < 0 || recv(fd_, &announced, sizeof announced, MSG_WAITALL) != sizeof announced) return 0;
    // The smaller of the announced length and the buffer, with a negative size counted as 0:
    // announced 100 with size 64 reads at most 64 bytes.
    size_t want = announced < static_cast<uint32_t>(size > 0 ? size : 0) ? announced : static_cast<size_t>(size > 0 ? size : 0);
    if (want > 0) recv(fd_, buffer, want, 0);
    return 0;
}

int ClientSocket::tcp_close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return 0;
}

int ClientSocket::process_packet(const void* request, int length, char* reply, int replySize, const char* ip,
                                 int port) {
    if (tcp_socket_create() != 0) return -1;
    if (tcp_connect(ip, port) != 0) return -1;
    tcp_send(request, length);
    tcp_recv(reply, replySize);
    tcp_close();
    return 0;
}
