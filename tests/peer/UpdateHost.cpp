/*
 * Runs one background thread that accepts a connection, reads its request up to the blank line,
 * picks a reply and closes the socket before it takes the next. Start sets the folder and the
 * listening socket before the thread exists, so those need no lock. The scripted replies, the
 * request logs and the held sockets are shared with callers under mutex_, so Script may be called
 * while the host runs.
 */
#include "peer/UpdateHost.h"
#include "peer/PeerListen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace peer {

namespace {

// send may take just part of the buffer, so the loop carries on from where it stopped.
// MSG_NOSIGNAL turns a client that has hung up into a false return instead of a SIGPIPE that would
// end the process.
bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

std::string ReasonOf(int status) {
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

}  // namespace

UpdateHost::~UpdateHost() { Stop(); }

bool UpdateHost::Start(const std::string& folder, int port) {
    folder_ = folder;
    listen_ = ListenLoopback(port, port_);
    if (listen_ < 0) return false;
    running_ = true;
    thread_ = std::thread([this] { Loop(); });
    return true;
}

void UpdateHost::Stop() {
    running_ = false;
    // Joined before the socket is closed, because Loop still polls listen_ until it sees running_
    // go false.
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) close(listen_);
    listen_ = -1;
    std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : silent_) close(fd);
    silent_.clear();
}

void UpdateHost::Script(const std::string& path, const UpdateReply& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_[path] = reply;
}

std::vector<std::string> UpdateHost::requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<std::string> UpdateHost::paths() {
    std::lock_guard<std::mutex> lock(mutex_);
    return paths_;
}

void UpdateHost::Loop() {
    while (running_) {
        pollfd p{listen_, POLLIN, 0};
        // The 50 ms limit is what lets the loop notice Stop when nobody connects.
        if (poll(&p, 1, 50) <= 0) continue;
        int fd = accept(listen_, nullptr, nullptr);
        if (fd >= 0) Serve(fd);
    }
}

void UpdateHost::Serve(int fd) {
    std::string request;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline &&
           running_) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[1024];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
    }
    // "GET <path> HTTP/1.1": leading slashes collapse to one.
    std::string path;
    // For "GET /a HTTP/1.1" the second space is at 6, so two characters are taken. With no second
    // space the length is huge and substr clips it to the rest of the text.
    if (request.compare(0, 4, "GET ") == 0) path = request.substr(4, request.find(' ', 4) - 4);
    const size_t first = path.find_first_not_of('/');
    path = first == std::string::npos ? "/" : "/" + path.substr(first);
    UpdateReply reply;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        paths_.push_back(path);
        auto it = script_.find(path);
        // Copied, so that the lock is not held during the slow writes below.
        if (it != script_.end()) reply = it->second;
        if (reply.silent) {
            // The socket now belongs to silent_ and stays open until Stop closes it.
            silent_.push_back(fd);
            return;
        }
    }
    std::string body;
    if (reply.body) {
        body = *reply.body;
    } else if (path.find("..") != std::string::npos) {
        reply.status = 404;
    } else {
        std::ifstream in(folder_ + path, std::ios::binary);
        if (in) {
            std::stringstream ss;
            ss << in.rdbuf();
            body = ss.str();
        } else if (reply.status == 200) {
            reply.status = 404;
        }
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonOf(reply.status) + "\r\n";
    if (reply.length == UpdateReply::Length::Exact) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (reply.length == UpdateReply::Length::LowerCase)
        head += "content-length: " + std::to_string(body.size()) + "\r\n";
    head += reply.extraHeaders + "Connection: close\r\n\r\n";
    std::string all = head + body;
    // The cut counts the headers too, and comes after Content-Length was worked out, so the client
    // is promised more than it gets.
    if (reply.cutAfter >= 0 && static_cast<size_t>(reply.cutAfter) < all.size()) all.resize(static_cast<size_t>(reply.cutAfter));
    if (reply.pieces == 0) {
        WriteAll(fd, all.data(), all.size());
    } else {
        int one = 1;
        // Without this the system may join small writes into one segment, and the client would not
        // see separate pieces.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        for (size_t at = 0; at < all.size() && running_; at += reply.pieces) {
            if (!WriteAll(fd, all.data() + at, std::min(reply.pieces, all.size() - at))) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    close(fd);
}

}  // namespace peer
