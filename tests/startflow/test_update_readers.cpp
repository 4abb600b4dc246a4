// The updater's two readers of outside input: the digest list and the HTTP reply.
#include <gtest/gtest.h>

#include "startflow/HttpReply.h"
#include "startflow/MdValueDict.h"

namespace {

// keys lists the accepted keys in file order with repeats, while map holds one digest for each
// key. refused is the expected return value: the number of lines dropped as unusable.
struct ListCase {
    const char* what;
    std::string text;
    std::vector<std::string> keys;
    std::map<std::string, std::string> map;
    int refused;
};

// An array and not a pointer, because one key has a NUL inside it: sizeof counts the bytes behind
// it, and the case takes off just the closing terminator. Six lines go in, the first five are
// refused and csv/ok.csv remains.
constexpr char kHostile[] = "d|../x\nd|/etc/passwd\nd|res\\x.png\nd|csv/a..b\nd|csv/n\0ul\nd1|csv/ok.csv\n";

TEST(DigestList, LinesKeysAndRefusals) {
    // With the digest and the bar the lines are 1102 and 1002 characters long, so the length limit
    // lies between them. The longer line is dropped as a whole, since a shortened key would name
    // another file.
    const std::string longKey(1100, 'k');
    const std::string fitKey(1000, 'f');
    const ListCase cases[] = {
        {"plain lines", "d1|csv/a.csv\nd2|res/b.png\n", {"csv/a.csv", "res/b.png"}, {{"csv/a.csv", "d1"}, {"res/b.png", "d2"}}, 0},
        {"comment lines", ";d0|csv/x.csv\nd1|csv/a.csv\n", {"csv/a.csv"}, {{"csv/a.csv", "d1"}}, 0},
        {"no bar", "just text\nd1|csv/a.csv\n", {"csv/a.csv"}, {{"csv/a.csv", "d1"}}, 1},
        {"CR LF and a third field", "d1|csv/a.csv\r\nd2|csv/b.csv|more\n", {"csv/a.csv", "csv/b.csv"},
         {{"csv/a.csv", "d1"}, {"csv/b.csv", "d2"}}, 0},
        {"last line without newline", "d1|csv/a.csv", {"csv/a.csv"}, {{"csv/a.csv", "d1"}}, 0},
        {"duplicates keep the first digest", "d1|csv/a.csv\nd2|csv/a.csv\n", {"csv/a.csv", "csv/a.csv"},
         {{"csv/a.csv", "d1"}}, 0},
        {"blank and empty keys", "d1|csv/a.csv\n\nd2|\n\r\nd3|csv/c.csv\n", {"csv/a.csv", "csv/c.csv"},
         {{"csv/a.csv", "d1"}, {"csv/c.csv", "d3"}}, 3},
        {"traversal, absolute, backslash, NUL",
         std::string(kHostile, sizeof kHostile - 1),
         {"csv/ok.csv"}, {{"csv/ok.csv", "d1"}}, 5},
        {"over-long line left out whole", "d|" + longKey + "\nd1|csv/a.csv\n", {"csv/a.csv"}, {{"csv/a.csv", "d1"}}, 1},
        {"long line that fits", "d|" + fitKey + "\n", {fitKey}, {{fitKey, "d"}}, 0},
        {"empty text", "", {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh containers for each case, because reading adds to what a map already holds.
        DigestMap map;
        DigestKeys keys;
        // In the case with blank and empty keys, the empty line, the line d2| and the line with a
        // lone CR each count, which gives 3. Comment lines are skipped without being counted.
        EXPECT_EQ(MdValueDict::ReadDigestList(c.text, map, keys), c.refused);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(map, c.map);
    }
}

TEST(DigestList, WrittenSortedAndReadBackTheSame) {
    // The upper-case key sorts first because C (67) comes before c (99) in byte order.
    DigestMap map{{"res/z.png", "dz"}, {"csv/b.csv", "db"}, {"Csv/A.csv", "dA"}};
    const std::string text = MdValueDict::WriteDigestList(map);
    EXPECT_EQ(text, "dA|Csv/A.csv\ndb|csv/b.csv\ndz|res/z.png\n");
    DigestMap back;
    DigestKeys keys;
    // Zero refused lines shows that the writer produces nothing its own reader would drop.
    EXPECT_EQ(MdValueDict::ReadDigestList(text, back, keys), 0);
    EXPECT_EQ(back, map);
    // Reading into a filled map keeps what was there.
    DigestMap kept{{"csv/b.csv", "old"}};
    // An existing key wins over the text, by the same rule that keeps the first of two duplicate
    // lines.
    MdValueDict::ReadDigestList(text, kept, keys);
    EXPECT_EQ(kept["csv/b.csv"], "old");
}

TEST(DigestList, MissingFileAddsNothing) {
    DigestMap map;
    DigestKeys keys;
    // -1 sets a file that could not be read apart from a count of refused lines, which is 0 or
    // more.
    EXPECT_EQ(MdValueDict::LoadMapFile(map, keys, "/nonexistent/md5.csv"), -1);
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(keys.empty());
}

// closeAfter says whether the connection ends once the bytes are fed. A refused reply must show an
// empty body, even if part of it had arrived.
struct ReplyCase {
    const char* what;
    std::string reply;
    bool closeAfter;
    HttpReplyReader::State state;
    std::string body;
};

TEST(HttpReply, OnlyWholePlainRepliesAreKept) {
    using S = HttpReplyReader::State;
    // The two short bodies differ by the close alone: 2 of 4 bytes on an open connection stay in
    // state Body with ab readable, while 5 of 10 bytes followed by a close are refused and
    // dropped.
    const ReplyCase cases[] = {
        {"200 with length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, S::Done, "hello"},
        {"lower-case name", "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nhi", false, S::Done, "hi"},
        {"extra bytes ignored", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhiXX", false, S::Done, "hi"},
        {"empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, S::Done, ""},
        {"identity encoding", "HTTP/1.1 200 OK\r\nContent-Encoding: identity\r\nContent-Length: 1\r\n\r\nx", false,
         S::Done, "x"},
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nbad", false, S::Refused, ""},
        {"no length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nbody", true, S::Refused, ""},
        {"gzip", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 3\r\n\r\nzzz", false, S::Refused, ""},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n3\r\n", false,
         S::Refused, ""},
        {"cut body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", true, S::Refused, ""},
        {"cut header", "HTTP/1.1 200 OK\r\nContent-Len", true, S::Refused, ""},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", false, S::Refused, ""},
        {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\n", false, S::Refused, ""},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nx", false, S::Refused, ""},
        {"header only so far", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nab", false, S::Body, "ab"},
    };
    for (const auto& c : cases) {
        // Piece 0 feeds the reply in one go. Sizes 1 and 16 split header names, line ends and the
        // body at awkward places, and the outcome must be the same.
        for (size_t piece : {size_t(0), size_t(1), size_t(16)}) {
            SCOPED_TRACE(std::string(c.what) + " in pieces of " + std::to_string(piece));
            HttpReplyReader r;
            const size_t step = piece == 0 ? c.reply.size() : piece;
            // Feeding stops at a refusal but goes on after Done, so in single bytes the XX of the
            // extra-bytes case reaches a finished reader, which must ignore it.
            for (size_t at = 0; at < c.reply.size() && !r.refused(); at += step)
                r.Feed(c.reply.data() + at, std::min(step, c.reply.size() - at));
            if (c.closeAfter) r.Closed();
            EXPECT_EQ(r.state(), c.state) << r.reason();
            EXPECT_EQ(r.body(), c.body);
            if (c.state == S::Refused) EXPECT_FALSE(r.reason().empty());
        }
    }
}

TEST(HttpReply, OverlongHeaderIsRefused) {
    HttpReplyReader r;
    // There is no line end in these bytes, so nothing but the length limit can refuse them;
    // without it the reader would go on collecting.
    const std::string junk(HttpReplyReader::kMaxHeader + 10, 'h');
    r.Feed(junk.data(), junk.size());
    EXPECT_TRUE(r.refused());
}

TEST(HttpReply, RequestBytesAsTheHostExpectsThem) {
    // The double slash is passed on as given. The whole text is compared, so a changed header, a
    // different order or a missing blank line at the end fails.
    EXPECT_EQ(BuildUpdateRequest("//time.csv", "127.0.0.1:8081"),
              "GET //time.csv HTTP/1.1\r\nHost: 127.0.0.1:8081\r\nConnection: keep-alive\r\nCache-Control: "
              "max-age=0\r\nAccept: */*\r\nUser-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, "
              "like Gecko)\r\nAccept-Encoding: gzip,deflate,sdch\r\nAccept-Language: zh-CN,zh;q=0.8\r\n\r\n");
    // A request that would not fit the request buffer is not sent cut short.
    EXPECT_EQ(BuildUpdateRequest("/" + std::string(5000, 'p'), "h"), "");
}

}  // namespace
