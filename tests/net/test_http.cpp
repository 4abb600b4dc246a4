/*
 * Checks the client's outgoing requests: how reply chunks are stored, how the payment body is put
 * together, the two posting calls, and the raw socket exchange with its length-prefixed answer.
 * The calls that need a peer talk to a loopback server on a thread of its own, which takes one
 * connection, answers and closes. The test's thread makes the blocking call meanwhile and looks at
 * what the server was sent only after joining that thread. The posting tests share a fixture that
 * keeps proxies out of the way.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "NetTestUtil.h"
#include "net/HttpPost.h"
#include "net/NetHooks.h"

using namespace nettest;

namespace {

// A chunk is kept only if the total stays below 8192: 4000 and 4000 make 8000, and the third would
// make 12000, so it is dropped whole. The callback still returns the full chunk size, because
// libcurl takes any other count as a write error and ends the transfer.
TEST(NetHttp, ReplyChunksAreKeptWholeOrDropped) {
    struct Case {
        const char* what;
        size_t chunk, count, kept;
    } cases[] = {{"one chunk over the limit", 10000, 1, 0}, {"chunks of 4000", 4000, 3, 8000}, {"exactly 8191", 8191, 1, 8191},
                 {"exactly 8192", 8192, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Larger than the limit and filled with zeros, so the first byte that is not 'd' shows
        // where writing stopped, even if it ran past 8191.
        std::string dest(9000, '\0');
        PostReply r;
        r.destination = dest.data();
        std::string data(c.chunk, 'd');
        for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(FuncCallBack(data.data(), 1, c.chunk, &r), c.chunk);
        EXPECT_EQ(r.used, c.kept);
        EXPECT_EQ(dest.find_first_not_of('d'), c.kept);
    }
    EXPECT_EQ(FuncCallBack(nullptr, 1, 5, nullptr), 0u);
}

// Nothing separates the pairs, so an empty value puts the next key right behind the equals sign.
// The exact string pins the order and spelling of the keys.
TEST(NetHttp, GatewayBodyPairsFollowEachOther) {
    EXPECT_EQ(VipPayBody("", "P1", 42, 2, 3), "recipt=productID=P1orderID=42ServerID=2packageID=3");
    EXPECT_EQ(VipPayBody("R", "", -1, 0, 0), "recipt=RproductID=orderID=-1ServerID=0packageID=0");
}

// A one-request HTTP responder on loopback; keeps what it was sent.
struct Responder {
    int listener = -1, port = 0;
    // Written by the responder's thread; read it through Finish, which joins that thread first.
    std::string request;
    std::thread thread;
    explicit Responder(std::string reply) {
        // Listening starts before the thread does, so port is set and a client can connect as soon
        // as the constructor returns.
        listener = ListenLoopback(port);
        thread = std::thread([this, reply] {
            pollfd p{listener, POLLIN, 0};
            // The time limit lets the thread end, and Finish return, even if no client ever
            // connects.
            if (poll(&p, 1, 5000) <= 0) return;
            int c = accept(listener, nullptr, nullptr);
            // A request may come in pieces. It is whole once the bytes after the blank line reach
            // the announced length: for "a=1&b=2" that is 7, so head + 4 + 7 in total. The 16
            // skips "Content-Length: ".
            for (int i = 0; i < 200; ++i) {
                request += ReadAvailable(c, 25);
                size_t head = request.find("\r\n\r\n");
                size_t lenAt = request.find("Content-Length: ");
                if (head != std::string::npos && lenAt != std::string::npos &&
                    request.size() >= head + 4 + std::strtoul(request.c_str() + lenAt + 16, nullptr, 10))
                    break;
            }
            WriteAll(c, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(reply.size()) +
                            "\r\nConnection: close\r\n\r\n" + reply);
            close(c);
        });
    }
    // What the responder was sent, once it has answered.
    const std::string& Finish() {
        // Tests call Finish more than once and the destructor calls it again, so only the first
        // call joins.
        if (thread.joinable()) thread.join();
        return request;
    }
    ~Responder() {
        // The thread may still be using the listener, so it is joined before the close.
        Finish();
        close(listener);
    }
};

class NetHttpPost : public ::testing::Test {
protected:
    void SetUp() override {
        // libcurl takes proxies from the environment, and one set there could draw the loopback
        // posts away from the responder.
        for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(v);
    }
};

TEST_F(NetHttpPost, PostSendsTheBodyAndKeepsTheReply) {
    std::string reply;
    {
        Responder r("answer text");
        char buf[8192] = {};
        EXPECT_EQ(curl_post_data("a=1&b=2", "http://127.0.0.1:" + std::to_string(r.port) + "/post", buf), 0);
        reply = buf;
        EXPECT_NE(r.Finish().find("POST /post "), std::string::npos);
        EXPECT_NE(r.Finish().find("\r\n\r\na=1&b=2"), std::string::npos);
    }
    EXPECT_EQ(reply, "answer text");
}

TEST_F(NetHttpPost, PaymentReportGoesToTheGatewayPath) {
    // The hook knows only pay id 4, so id 5 gets no product code and the call returns -1. Hook and
    // gateway address are globals and are put back at the end.
    NetHooks().payProductCode = [](int payId, std::string& code) {
        if (payId != 4) return false;
        code = "P4";
        return true;
    };
    EXPECT_EQ(vip_pay_request(5, "rcpt", 42, 2, 3), -1);  // no recharge record
    const std::string gateway = strPayGatewayUrl;
    {
        Responder r("ok");
        strPayGatewayUrl = "http://127.0.0.1:" + std::to_string(r.port);
        EXPECT_EQ(vip_pay_request(4, "rcpt", 42, 2, 3), 0);
        EXPECT_NE(r.Finish().find("POST /gateway/vippay "), std::string::npos);
        EXPECT_NE(r.Finish().find("\r\n\r\nrecipt=rcptproductID=P4orderID=42ServerID=2packageID=3"), std::string::npos);
    }
    NetHooks().payProductCode = nullptr;
    strPayGatewayUrl = gateway;
}

TEST(NetClientSocket, ReceiveIsBoundedByTheBuffer) {
    int port = 0;
    int l = ListenLoopback(port);
    ASSERT_GE(l, 0);
    std::thread server([l] {
        pollfd p{l, POLLIN, 0};
        if (poll(&p, 1, 3000) <= 0) return;
        int c = accept(l, nullptr, nullptr);
        ReadExactly(c, 3);
        uint32_t announced = 1000;
        // The answer is a four-byte length in the machine's own byte order, then that many bytes.
        // It announces 1000 while the caller has room for 100 in a buffer of 200, so an overrun
        // would show as more than 100 'z'.
        WriteAll(c, std::string(reinterpret_cast<char*>(&announced), 4) + std::string(1000, 'z'));
        close(c);
    });
    std::string buf(200, '\0');
    ClientSocket cs;
    EXPECT_EQ(cs.process_packet("req", 3, buf.data(), 100, "127.0.0.1", port), 0);
    server.join();
    EXPECT_EQ(buf.find_first_not_of('z'), 100u);  // at most 100 bytes written
    EXPECT_EQ(cs.descriptor(), -1);
    close(l);
    // The listener is closed by now, so connecting to the same port fails.
    EXPECT_EQ(ClientSocket().process_packet("r", 1, buf.data(), 10, "127.0.0.1", port), -1);  // refused
}

}  // namespace
