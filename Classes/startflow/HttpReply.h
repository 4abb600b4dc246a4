#pragma once
// The update host's HTTP/1.1 replies, read from whatever pieces the socket hands over. A reply
// is kept only when it is whole and plain: status 200, a Content-Length (its name in any case),
// no content or transfer encoding, and exactly that many body bytes. Anything else is refused
// with a reason, so a failed, short or compressed download never replaces good data.
#include <cstddef>
#include <string>

class HttpReplyReader {
public:
    enum class State { Header, Body, Done, Refused };
    static constexpr size_t kMaxHeader = 16 * 1024;
    static constexpr long long kMaxBody = 256LL * 1024 * 1024;

    // Takes the next bytes of the reply. Bytes after a complete reply are ignored.
    State Feed(const char* bytes, size_t n);
    // The connection ended: a reply that is not complete by then is refused as cut.
    State Closed();

    State state() const { return state_; }
    bool done() const { return state_ == State::Done; }
    bool refused() const { return state_ == State::Refused; }
    const std::string& reason() const { return reason_; }
    int status() const { return status_; }
    long long contentLength() const { return length_; }
    const std::string& body() const { return body_; }
    size_t bodyReceived() const { return body_.size(); }

private:
    State Refuse(const std::string& why);
    State ParseHeader(const std::string& head);

    State state_ = State::Header;
    std::string header_, body_, reason_;
    int status_ = 0;
    long long length_ = -1;
};

// The request the updater sends for one file: path on the host, and the host's name.
std::string BuildUpdateRequest(const std::string& path, const std::string& host);
