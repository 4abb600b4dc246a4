/*
 * Turns the bytes of one connection into a single checked reply body, and builds the request that
 * asks for it. Feed gathers bytes until the blank line that ends the header, has ParseHeader judge
 * that header once, then copies body bytes until the announced length is reached. The shared
 * state_ decides how the next piece is treated: it goes from Header to Body to Done, and Refuse
 * can end it early from either of the first two. Done and Refused are final, so the next reply
 * needs a fresh reader.
 */
#include "startflow/HttpReply.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// "HTTP/1.x NNN ..." -> NNN, or -1.
int StatusOf(const std::string& line) {
    if (line.compare(0, 5, "HTTP/") != 0) return -1;
    size_t sp = line.find(' ');
    // The three digits must fit behind the space. In "HTTP/1.1 200" the space is at 8 and 8 + 4
    // equals the size of 12, so a line without a reason phrase still passes.
    if (sp == std::string::npos || sp + 4 > line.size()) return -1;
    int code = 0;
    for (size_t i = sp + 1; i < sp + 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return -1;
        code = code * 10 + (line[i] - '0');
    }
    if (sp + 4 < line.size() && line[sp + 4] != ' ') return -1;
    return code;
}

}  // namespace

HttpReplyReader::State HttpReplyReader::Refuse(const std::string& why) {
    state_ = State::Refused;
    reason_ = why;
    body_.clear();
    return state_;
}

HttpReplyReader::State HttpReplyReader::ParseHeader(const std::string& head) {
    size_t at = 0;
    size_t eol = head.find("\r\n");
    status_ = StatusOf(head.substr(0, eol));
    if (status_ < 0) return Refuse("no HTTP status line");
    if (status_ != 200) return Refuse("status " + std::to_string(status_));
    at = eol + 2;
    while (at < head.size()) {
        eol = head.find("\r\n", at);
        if (eol == std::string::npos) eol = head.size();
        const std::string line = head.substr(at, eol - at);
        at = eol + 2;
        if (line.empty()) continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) return Refuse("malformed header line");
        const std::string name = Lower(Trim(line.substr(0, colon)));
        const std::string value = Trim(line.substr(colon + 1));
        if (name == "content-length") {
            // Twelve digits fit a long long with room to spare, so stoll cannot overflow and
            // throw. The limit itself, 268435456, has nine.
            if (value.empty() || value.size() > 12 || value.find_first_not_of("0123456789") != std::string::npos)
                return Refuse("bad Content-Length");
            const long long n = std::stoll(value);
            // length_ is -1 until a length has been read. A repeated equal value passes, but two
            // different ones would leave the end of the body undecided.
            if (length_ >= 0 && n != length_) return Refuse("two Content-Lengths");
            if (n > kMaxBody) return Refuse("body too large");
            length_ = n;
        } else if (name == "content-encoding" && Lower(value) != "identity") {
            return Refuse("content encoding " + value);
        } else if (name == "transfer-encoding" && Lower(value) != "identity") {
            return Refuse("transfer encoding " + value);
        }
    }
    if (length_ < 0) return Refuse("no Content-Length");
    state_ = length_ == 0 ? State::Done : State::Body;
    return state_;
}

HttpReplyReader::State HttpReplyReader::Feed(const char* bytes, size_t n) {
    if (state_ == State::Header) {
        const size_t before = header_.size();
        header_.append(bytes, n);
        // The blank line may be split between two pieces, with up to three of its four bytes
        // already stored, so the search steps back that far.
        size_t end = header_.find("\r\n\r\n", before >= 3 ? before - 3 : 0);
        if (end == std::string::npos) {
            // The 3 allows for a header of exactly 16384 bytes whose terminator has arrived except
            // for its last byte.
            if (header_.size() > kMaxHeader + 3) return Refuse("header too long");
            return state_;
        }
        if (end > kMaxHeader) return Refuse("header too long");
        // Body bytes that came along with the header are copied out before the resize cuts them
        // off.
        const std::string rest = header_.substr(end + 4);
        header_.resize(end + 2);
        if (ParseHeader(header_) != State::Body) return state_;
        bytes = rest.data();
        n = rest.size();
        const size_t take = std::min<size_t>(n, static_cast<size_t>(length_));
        body_.append(bytes, take);
        if (body_.size() == static_cast<size_t>(length_)) state_ = State::Done;
        return state_;
    }
    if (state_ == State::Body) {
        const size_t want = static_cast<size_t>(length_) - body_.size();
        body_.append(bytes, std::min(n, want));
        if (body_.size() == static_cast<size_t>(length_)) state_ = State::Done;
    }
    return state_;
}

HttpReplyReader::State HttpReplyReader::Closed() {
    if (state_ == State::Header || state_ == State::Body) return Refuse("reply cut short");
    return state_;
}

std::string BuildUpdateRequest(const std::string& path, const std::string& host) {
    char request[4096];
    int n = std::snprintf(request, sizeof request,
                          "GET %s HTTP/1.1\r\nHost: %s\r\nConnection: keep-alive\r\nCache-Control: max-age=0\r\n"
                          "Accept: */*\r\nUser-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, "
                          "like Gecko)\r\nAccept-Encoding: gzip,deflate,sdch\r\nAccept-Language: zh-CN,zh;q=0.8\r\n\r\n",
                          path.c_str(), host.c_str());
    if (n < 0 || static_cast<size_t>(n) >= sizeof request) return {};  // a request that does not fit is not sent
    return std::string(request, static_cast<size_t>(n));
}
