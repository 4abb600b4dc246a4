// The resource updater against the peer's update host on loopback.
#include <set>

#include "net/NetGlobals.h"
#include "peer/UpdateHost.h"
#include "startflow/ScreenId.h"
#include "startflow/StratGameLayer.h"
#include "startflow_fixture.h"

namespace {

using peer::UpdateReply;

// Each test puts files into two folders, the host's and the local data folder, then runs the
// update screen against the loopback host and compares requests, files and the layer's state
// afterwards.
class UpdaterTest : public sftest::StartFlowTest {
protected:
    void SetUp() override {
        StartFlowTest::SetUp();
        ASSERT_TRUE(host.Start(served().string()));
        // The port is known only once the host has started, and the updater finds it through this
        // global, so it is set before any screen runs.
        nUpdateHostPort = host.port();
        StratGameLayer::SetSilenceLimitMs(10000);
        // The table has to be on disk before init() reads it. Its address is the one the request
        // names in its Host line, whatever port the test host listens on.
        table("download.csv", "id,button,login host,login port,title,download address,\n"
                              "1,1,127.0.0.1,8001,t,http://127.0.0.1:8081/,\n");
        tables()->init();
    }
    void TearDown() override {
        host.Stop();
        // Port and silence limit outlive the fixture, so they are put back for the tests that
        // follow.
        nUpdateHostPort = 8081;
        StratGameLayer::SetSilenceLimitMs(10000);
        StartFlowTest::TearDown();
    }
    // The served folder lies beside the writable one, so a file can get into the data folder only
    // by being downloaded or written there by the test.
    std::filesystem::path served() const { return writable().parent_path() / "host"; }
    std::filesystem::path data() const { return writable() / "data"; }
    void serve(const std::string& rel, const std::string& text) const { write(served() / rel, text); }
    void local(const std::string& rel, const std::string& text) const { write(data() / rel, text); }

    // Runs the update screen to the end; false when it did not end within the bound.
    bool runUpdate(int maxMs = 8000) {
        director()->runWithScene(StratGameLayer::scene());
        layer = screen<StratGameLayer>();
        if (!layer) return false;
        // The scene change would otherwise free the layer, and the tests read its counts and
        // failure text after that. TearDownLayer() gives this reference back.
        layer->retain();
        // Sampled inside each frame, after the screen's update and before a scene change.
        running()->schedule([this](float) { sample(); }, 0, "probe");
        return stepUntil([this] {
            return loading() && loading()->GetTargetScreen() == kScreenLogin;
        }, maxMs);
    }
    void sample() {
        // No layer is found once the screen has changed, and sampling then does nothing.
        if (StratGameLayer* l = screen<StratGameLayer>()) {
            percents.insert(l->GetPercentLabel()->getString());
            // Counts frames in which the layer has no socket but the global still holds a number,
            // which other code could take for an open connection.
            if (l->GetSocket() < 0 && nUpdateSockfd != -1) ++staleSockets;
        }
    }
    // Loops call this before the next run overwrites the pointer. Setting it to null lets the
    // destructor call it again without a second release.
    void TearDownLayer() {
        if (layer) layer->release();
        layer = nullptr;
    }
    ~UpdaterTest() override { TearDownLayer(); }

    peer::UpdateHost host;
    StratGameLayer* layer = nullptr;
    // A set, since the same text shows for many frames; it tells which percentages appeared but
    // not in what order.
    std::set<std::string> percents;
    int staleSockets = 0;
};

TEST_F(UpdaterTest, EqualTimeFilesEndTheCheckWithoutTheDigestList) {
    serve("time.csv", "2026-12-26 build 7");
    local("time.csv", "2026-12-26 build 7");
    local("md5.csv", "d1|csv/a.csv\n");
    ASSERT_TRUE(runUpdate());
    EXPECT_FALSE(layer->IsFailed()) << layer->GetFailure();
    EXPECT_FALSE(layer->IsUpdateNeeded());
    // One request and no more: with equal time files the digest list is not asked for.
    ASSERT_EQ(host.paths(), std::vector<std::string>{"/time.csv"});
    const std::string request = host.requests().at(0);
    // 47 is the length of the first two lines: 25 bytes for the request line and 22 for Host, both
    // with their CR LF.
    EXPECT_EQ(request.substr(0, 47), "GET //time.csv HTTP/1.1\r\nHost: 127.0.0.1:8081\r\n");
    EXPECT_NE(request.find("\r\nAccept-Encoding: gzip,deflate,sdch\r\n"), std::string::npos);
    EXPECT_EQ(request.substr(request.size() - 4), "\r\n\r\n");
    // The fetched text is stored as time.txt, while the comparison reads time.csv.
    EXPECT_EQ(read(data() / "time.txt"), "2026-12-26 build 7");
    EXPECT_EQ(read(data() / "md5.csv"), "d1|csv/a.csv\n");
    EXPECT_EQ(nUpdateSockfd, -1);
}

TEST_F(UpdaterTest, OnlyTheFirst64BytesOfTheTimeFilesCount) {
    const std::string head(64, 't');
    // The first case agrees for 64 bytes and differs after them, so no update is needed. In the
    // second an added b shifts the text and byte 1 differs. A missing local file counts as empty,
    // so it equals an empty remote one but not t.
    struct Case {
        const char* what;
        std::string remote;
        bool hasLocal;
        std::string localTime;
        bool update;
    } cases[] = {{"differ after byte 64", head + "remote", true, head + "local", false},
                 {"differ inside", "b" + head, true, head, true},
                 {"missing local, empty remote", "", false, "", false},
                 {"missing local", "t", false, "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the last case left, or its time file would be compared in the cases that
        // want none.
        std::filesystem::remove_all(data());
        serve("time.csv", c.remote);
        // The empty digest list lets a needed update finish with nothing to fetch, which leaves
        // /md5.csv as the last request.
        serve("md5.csv", "");
        if (c.hasLocal) local("time.csv", c.localTime);
        ASSERT_TRUE(runUpdate());
        EXPECT_FALSE(layer->IsFailed()) << layer->GetFailure();
        EXPECT_EQ(layer->IsUpdateNeeded(), c.update);
        EXPECT_EQ(host.paths().back(), c.update ? "/md5.csv" : "/time.csv");
        TearDownLayer();
        director()->reset();
    }
}

TEST_F(UpdaterTest, ChangedFilesAreFetchedAndTheSortedListWritten) {
    serve("time.csv", "new");
    local("time.csv", "old");
    // Against the served list, csv/same.csv has an equal digest and is skipped, csv/b.csv differs,
    // and csv/a.csv and res/icon/c.png are new, which makes three changed files.
    local("md5.csv", "same|csv/same.csv\nold|csv/b.csv\nold|res/gone.png\n");
    local("res/gone.png", "stays");
    local("csv/b.csv", "old b");
    serve("md5.csv", ";digest list\nnew|csv/b.csv\nsame|csv/same.csv\nnew|res/icon/c.png\nnew|csv/a.csv\n");
    serve("csv/a.csv", "A");
    serve("csv/b.csv", "B");
    serve("res/icon/c.png", "C");
    ASSERT_TRUE(runUpdate());
    EXPECT_FALSE(layer->IsFailed()) << layer->GetFailure();
    // Files are fetched in the order of the served list, while the list written at the end is
    // sorted by key.
    EXPECT_EQ(host.paths(), (std::vector<std::string>{"/time.csv", "/md5.csv", "/csv/b.csv", "/res/icon/c.png", "/csv/a.csv"}));
    EXPECT_EQ(layer->GetChangedFileCount(), 3);
    EXPECT_EQ(layer->GetDownloadedFileCount(), 3);
    EXPECT_EQ(read(data() / "csv/a.csv"), "A");
    EXPECT_EQ(read(data() / "csv/b.csv"), "B");
    EXPECT_EQ(read(data() / "res/icon/c.png"), "C");
    EXPECT_EQ(read(data() / "res/gone.png"), "stays");  // only local: neither fetched nor listed
    EXPECT_EQ(read(data() / "md5.csv"), "new|csv/a.csv\nnew|csv/b.csv\nsame|csv/same.csv\nnew|res/icon/c.png\n");
    // The share is rounded down: 1 of 3 gives 33% and 2 of 3 gives 66%. The empty text is the
    // label before the first number.
    EXPECT_EQ(percents, (std::set<std::string>{"", "0%", "33%", "66%", "100%"}));
    EXPECT_EQ(staleSockets, 0);
    EXPECT_EQ(nUpdateSockfd, -1);
    // No partial file may remain once the download is complete.
    EXPECT_FALSE(std::filesystem::exists(data() / "csv/a.csv.part"));
}

TEST_F(UpdaterTest, KeysThatCouldLeaveTheDataFolderAreNeverFetched) {
    serve("time.csv", "new");
    serve("md5.csv", "x|../escaped.txt\nx|/tmp/abs.txt\nx|res\\win.png\n\nx|\nnew|csv/ok.csv\n");
    serve("csv/ok.csv", "ok");
    // The file really exists where the first key points on the host, so its absence on the local
    // side cannot come from a 404.
    write(served().parent_path() / "escaped.txt", "outside");
    ASSERT_TRUE(runUpdate());
    EXPECT_FALSE(layer->IsFailed()) << layer->GetFailure();
    EXPECT_EQ(host.paths(), (std::vector<std::string>{"/time.csv", "/md5.csv", "/csv/ok.csv"}));
    // Refused keys are left out of the count too; otherwise the percentage could not reach 100
    // with one file fetched.
    EXPECT_EQ(layer->GetChangedFileCount(), 1);
    EXPECT_EQ(percents.count("100%"), 1u);
    // From the data folder, ../escaped.txt would land here.
    EXPECT_FALSE(std::filesystem::exists(writable() / "escaped.txt"));
    EXPECT_EQ(read(data() / "md5.csv"), "new|csv/ok.csv\n");
}

TEST_F(UpdaterTest, HeaderAndBodyArrivingInSmallPiecesAreReadWhole) {
    serve("time.csv", "new");
    serve("md5.csv", "new|csv/a.csv\n");
    const std::string body(3000, 'z');
    serve("csv/a.csv", body);
    UpdateReply slow;
    slow.pieces = 7;
    host.Script("/time.csv", slow);
    host.Script("/csv/a.csv", slow);
    // Replies sent in pieces take longer, so the bound is raised from the default 8000 ms.
    ASSERT_TRUE(runUpdate(15000));
    EXPECT_FALSE(layer->IsFailed()) << layer->GetFailure();
    EXPECT_EQ(read(data() / "csv/a.csv"), body);
}

TEST_F(UpdaterTest, RefusedRepliesKeepTheOldFileAndList) {
    struct Case {
        const char* what;
        UpdateReply reply;
        // Tells whether the new file should be kept. The lower-case length name is the one reply
        // here that is valid, as header names ignore case.
        bool stored;
    };
    auto with = [](auto set) {
        UpdateReply r;
        set(r);
        return r;
    };
    const Case cases[] = {
        {"404", with([](UpdateReply& r) { r.status = 404; }), false},
        {"no length", with([](UpdateReply& r) { r.length = UpdateReply::Length::Missing; }), false},
        {"lower-case length name", with([](UpdateReply& r) { r.length = UpdateReply::Length::LowerCase; }), true},
        {"gzip", with([](UpdateReply& r) { r.extraHeaders = "Content-Encoding: gzip\r\n"; }), false},
        {"chunked", with([](UpdateReply& r) { r.extraHeaders = "Transfer-Encoding: chunked\r\n"; }), false},
        {"cut", with([](UpdateReply& r) { r.cutAfter = 60; }), false},
        {"silent", with([](UpdateReply& r) { r.silent = true; }), false},
    };
    // With the usual 10000 ms the silent reply would outlast the 8000 ms that runUpdate() waits.
    StratGameLayer::SetSilenceLimitMs(300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case that succeeds leaves the new file and list behind, and the next one would then
        // have nothing to fetch.
        std::filesystem::remove_all(data());
        local("csv/a.csv", "old a");
        local("md5.csv", "old|csv/a.csv\n");
        serve("time.csv", "new");
        serve("md5.csv", "new|csv/a.csv\n");
        serve("csv/a.csv", std::string(200, 'N'));
        host.Script("/csv/a.csv", c.reply);
        ASSERT_TRUE(runUpdate());
        EXPECT_EQ(layer->IsFailed(), !c.stored) << layer->GetFailure();
        EXPECT_EQ(read(data() / "csv/a.csv"), c.stored ? std::string(200, 'N') : "old a");
        // After a failure the list must keep the old digest too. With the new one written, the
        // next run would take the old file for current and never fetch it.
        EXPECT_EQ(read(data() / "md5.csv"), c.stored ? "new|csv/a.csv\n" : "old|csv/a.csv\n");
        EXPECT_EQ(nUpdateSockfd, -1);
        EXPECT_EQ(staleSockets, 0);
        TearDownLayer();
        director()->reset();
    }
}

TEST_F(UpdaterTest, UnwritableFileEndsTheUpdate) {
    serve("time.csv", "new");
    // The key that cannot be written comes first, so the request for csv/a.csv would show if the
    // updater went on after the failure.
    serve("md5.csv", "new|csv/dir\nnew|csv/a.csv\n");
    serve("csv/dir", "file over a folder");
    serve("csv/a.csv", "A");
    // The file inside keeps csv/dir a folder that is not empty, which a downloaded file cannot
    // replace.
    local("csv/dir/inside.txt", "a folder where the file would go");
    local("md5.csv", "old|csv/a.csv\n");
    ASSERT_TRUE(runUpdate());
    EXPECT_TRUE(layer->IsFailed());
    EXPECT_NE(layer->GetFailure().find("csv/dir"), std::string::npos) << layer->GetFailure();
    // The three are the time file, the digest list and csv/dir.
    EXPECT_EQ(host.paths().size(), 3u);  // nothing after the failed write
    EXPECT_EQ(read(data() / "md5.csv"), "old|csv/a.csv\n");
}

TEST_F(UpdaterTest, HostDownEndsAtTheLoginScreen) {
    host.Stop();
    serve("time.csv", "new");
    // The bound is shorter than the silence limit of 10000 ms, so the failure has to come from the
    // connection itself and not from waiting in silence.
    ASSERT_TRUE(runUpdate(3000));
    EXPECT_TRUE(layer->IsFailed());
    EXPECT_EQ(nUpdateSockfd, -1);
    // Nothing was received, so no time file may be written.
    EXPECT_FALSE(std::filesystem::exists(data() / "time.txt"));
}

}  // namespace
