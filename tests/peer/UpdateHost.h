#pragma once
// The update host on 127.0.0.1: answers HTTP/1.1 GETs with the files of a folder ("time.csv",
// "md5.csv" and the data files under their keys), one request per connection. A path can be
// scripted to answer with another status, no or a lower-case Content-Length, extra headers, a
// reply cut after some bytes, a reply written in small pieces, or silence. Every wait is bounded.
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace peer {

struct UpdateReply {
    enum class Length { Exact, Missing, LowerCase };
    int status = 200;
    Length length = Length::Exact;
    std::string extraHeaders;         // whole lines, each ending "\r\n"
    long cutAfter = -1;               // close after this many bytes of the reply (-1: all)
    bool silent = false;              // read the request and never answer
    size_t pieces = 0;                // write the reply in pieces of this size, with pauses
    std::optional<std::string> body;  // instead of the folder's file
};

class UpdateHost {
public:
    UpdateHost() = default;
    ~UpdateHost();
    UpdateHost(const UpdateHost&) = delete;
    UpdateHost& operator=(const UpdateHost&) = delete;

    // Serves files below folder; port 0 picks a free one. False when the port cannot be had.
    bool Start(const std::string& folder, int port = 0);
    void Stop();
    int port() const { return port_; }

    // How requests for one path ("/md5.csv", "/csv/a.csv": leading slashes collapsed) are answered.
    void Script(const std::string& path, const UpdateReply& reply);
    // Every request as it arrived, and its path.
    std::vector<std::string> requests();
    std::vector<std::string> paths();

private:
    void Loop();
    void Serve(int fd);

    std::string folder_;
    int listen_ = -1, port_ = 0;
    std::atomic<bool> running_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, UpdateReply> script_;
    std::vector<std::string> requests_, paths_;
    std::vector<int> silent_;  // connections held open without an answer
};

}  // namespace peer
