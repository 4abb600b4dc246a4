/*
 * Brings the local data folder up to date over HTTP and then loads the tables and goes on to
 * login. CheckUpdateFlag starts a chain of fetches, with m_fetch naming the current stage: a time
 * stamp, a digest list, then one file after another. Each fetch has its own non-blocking
 * connection, which update() drives once a frame through HttpEventHandler; a complete reply is
 * stored by HttpDataWriteFile, which starts the next fetch. A failure is only recorded, and the
 * next update() finishes with the data already on disk.
 */
#include "startflow/StratGameLayer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GameLog.h"
#include "engine/Platform.h"
#include "engine/Sprite.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "net/NetGlobals.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"
#include "ui/ActionProcessSprite.h"

int nUpdateHostPort = 8081;

namespace {

// Limits the time without any progress on the connection, not the length of a download: each
// successful send or receive restarts the count.
int gSilenceLimitMs = 10000;

// Parents stand before their subfolders, because mkdir makes one level at a time: "/res" has to
// exist before "/res/icon".
constexpr const char* kDataFolders[] = {"/csv", "/res", "/map", "/res/map_screen", "/res/effect", "/res/gameEffect",
                                        "/res/resources", "/res/sounds", "/res/background", "/res/icon",
                                        "/res/map_icon", "/res/button", "/res/scene"};

// The first 64 bytes of a file, zero-filled; a missing file is all zeros.
std::string First64(const std::string& path) {
    // The zero fill gives blocks of equal length to compare: a 10-byte file yields its bytes and
    // 54 zeros. Later bytes of a longer file play no part.
    std::string block(64, '\0');
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        size_t n = std::fread(block.data(), 1, block.size(), f);
        (void)n;
        std::fclose(f);
    }
    return block;
}

// Written beside the file and renamed over it, so a failed write leaves the old file whole.
bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed by hand before the test, because buffered bytes may reach the disk only now and a
        // full disk would show up here.
        out.close();
        if (!out) {
            std::remove(part.c_str());
            return false;
        }
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return false;
    }
    eng::FileUtils::getInstance()->filesChanged();  // the download stands before the packaged file now
    return true;
}

}  // namespace

// Zero or a negative value restores the default of 10 s.
void StratGameLayer::SetSilenceLimitMs(int ms) { gSilenceLimitMs = ms > 0 ? ms : 10000; }
int StratGameLayer::GetSilenceLimitMs() { return gSilenceLimitMs; }

eng::Scene* StratGameLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    if (!s) return nullptr;
    if (StratGameLayer* layer = create()) s->addChild(layer, kLayerZ);
    return s;
}

StratGameLayer* StratGameLayer::create() { return eng::makeRef<StratGameLayer>(); }

bool StratGameLayer::init() {
    if (!BaseLayer::init()) return false;
    auto* director = eng::Director::getInstance();
    m_winSize = director->getWinSize();
    m_origin = director->getVisibleOrigin();
    // A body read asks for at most kBodyRead bytes, so the block holds it with 10 to spare.
    // UpdateFinshed gives the memory back.
    m_recvBlock.resize(kBodyRead + 10);
    Singleton<TablesManager>::instance()->GetDownloadPath();

    const float s = nScaleUIPercent, W = m_winSize.width, H = m_winSize.height;
    if ((m_pBar = ActionProcessSprite::initProcessType("login_excessive1.png", 1))) {
        for (int i = 0; i < 2; ++i) m_pBar->AddProcessFile("login_excessive2.png", {0, 1}, {1, 0}, 1);
        m_pBar->SetProcessValue(0);
        m_pBar->setAnchorPoint({0.5f, 0.5f});
        m_pBar->setScale(s);
        m_pBar->setPosition(W / 2, H / 2 - 150 * s);
        addChild(m_pBar, 3);
    }
    if ((m_pCaption = eng::Label::createWithSystemFont("检查更新中...", "", 22, eng::Size(140, 30)))) {
        m_pCaption->setAnchorPoint({0.5f, 0.5f});
        m_pCaption->setScale(s);
        m_pCaption->setPosition(W / 2, H / 2 - 150 * s - 40 * s);
        addChild(m_pCaption, 1);
    }
    if ((m_pPercent = eng::Label::createWithSystemFont("", "", 20))) {
        m_pPercent->setPosition(W / 2, H / 2 - 150 * s - 70 * s);
        addChild(m_pPercent, 20);
    }
    // The remainder picks one of five pictures, 0 to 4: a random value of 13 gives
    // resource_loading_3.png. If the chosen one cannot be loaded, number 0 is tried.
    const std::string pick = "resource_loading_" + std::to_string(eng::platform::random() % 5) + ".png";
    m_pBackground = eng::Sprite::create(GetGameBackgroundSpritePath(pick.c_str()));
    if (!m_pBackground) m_pBackground = eng::Sprite::create(GetGameBackgroundSpritePath("resource_loading_0.png"));
    if (m_pBackground) {
        m_pBackground->setPosition(W / 2, H / 2 + 68 * s);
        m_pBackground->setScale(s);
        addChild(m_pBackground, 1);
    }

    // Must be set before CreateDownDir, which builds its folder names from it.
    m_strWritePath = eng::FileUtils::getInstance()->getWritablePath();
    eng::gamelog::write("screen", "StratGameLayer");
    CreateDownDir();
    UpdateTableFiles();
    scheduleUpdate();
    return true;
}

void StratGameLayer::onExit() {
    unscheduleUpdate();
    CloseSocket();
    removeAllChildren();
    eng::Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

void StratGameLayer::CreateDir(const char* path) {
    if (!path) return;
    // Opening the folder is the test for its existence. The result of mkdir is not looked at; a
    // folder that could not be made shows up later, when StoreBody fails to write into it.
    if (DIR* d = opendir(path)) {
        closedir(d);
        return;
    }
    mkdir(path, 0777);
}

void StratGameLayer::CreateDownDir() {
    const std::string dataDir = m_strWritePath + "data";
    CreateDir(dataDir.c_str());
    for (const char* sub : kDataFolders) CreateDir((dataDir + sub).c_str());
    eng::FileUtils::getInstance()->addSearchPath(dataDir);
}

// "http://host[:port]/rest" -> host text and "/" + rest. The scheme prefix is taken as 7 bytes.
void StratGameLayer::SplitUrl(const std::string& url, std::string& host, std::string& path) const {
    host.clear();
    path = "/";
    // With nothing after the scheme the host stays empty and the path stays "/".
    if (url.size() <= 7) return;
    const std::string rest = url.substr(7);
    const size_t slash = rest.find('/');
    host = rest.substr(0, slash);
    if (slash != std::string::npos) path = "/" + rest.substr(slash + 1);
}

// The first stage. The host taken from the URL here is used for the connections of all later
// stages too. The reply goes to time.txt, beside the time.csv it will be compared with.
void StratGameLayer::CheckUpdateFlag() {
    m_fetch = Fetch::Time;
    m_strDownloadUrl = Singleton<TablesManager>::instance()->GetDownloadPath();
    std::string path;
    SplitUrl(m_strDownloadUrl, m_strUpdateHost, path);
    if (HttpClientGet(m_strDownloadUrl + "/time.csv", "data/time.txt") != 0) {
        std::printf("HttpClientGet error\n");
        Fail("no connection to the update host");
    }
}

int StratGameLayer::CreateSocket(const std::string& hostText, unsigned short port) {
    CloseSocket();
    // The update port is fixed; a port written in the URL is not the one we connect to.
    const std::string host = hostText.substr(0, hostText.find(':'));
    // A stored text of more than 4 characters counts as resolved, so the blocking lookup is not
    // repeated for each file. If the lookup fails, the host text itself stays there, and inet_pton
    // below refuses it unless it is a dotted address.
    if (m_strHostAddr.size() <= 4) {
        addrinfo hints{}, *found = nullptr;
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        m_strHostAddr = host;
        if (!host.empty() && getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found) {
            char dotted[INET_ADDRSTRLEN] = {};
            auto* a = reinterpret_cast<sockaddr_in*>(found->ai_addr);
            if (inet_ntop(AF_INET, &a->sin_addr, dotted, sizeof dotted)) m_strHostAddr = dotted;
        }
        if (found) freeaddrinfo(found);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, m_strHostAddr.c_str(), &addr.sin_addr) != 1) return -1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // Non-blocking: the connect completes (or fails) while the frames go on.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    m_nSocket = fd;
    // The global mirrors m_nSocket; CloseSocket resets both together.
    nUpdateSockfd = fd;
    // Set even if connect succeeded at once: the next pass then finds the socket writable with no
    // error and clears it. The clock starts here as well, so waiting for the connection counts
    // towards the silence limit.
    m_bConnecting = true;
    m_nLastActivity = eng::platform::nowMicros();
    return 0;
}

// Can be called at any time and repeatedly, since the descriptor is set to -1 once closed and is
// not closed twice.
int StratGameLayer::CloseSocket() {
    if (m_nSocket >= 0) {
        close(m_nSocket);
        m_nSocket = -1;
    }
    nUpdateSockfd = -1;
    m_bConnecting = false;
    return 0;
}

int StratGameLayer::HttpDataReset() {
    m_strRequest.clear();
    m_nSent = 0;
    m_reply = HttpReplyReader();
    return 0;
}

// Opens the connection and prepares the request, but sends nothing: 0 means the fetch is under
// way, and HttpEventHandler does the rest. CreateSocket closes the previous connection first, so
// one fetch runs at a time. The caller sets m_fetch beforehand, as it decides what happens to the
// reply.
int StratGameLayer::HttpClientGet(const std::string& url, const std::string& localName) {
    if (CreateSocket(m_strUpdateHost, static_cast<unsigned short>(nUpdateHostPort)) != 0) {
        std::printf("连接升级服务器失败\n");
        return -1;
    }
    HttpDataReset();
    m_strLocalName = localName;
    std::string host, path;
    SplitUrl(url, host, path);
    m_strRequest = BuildUpdateRequest(path, host);
    if (m_strRequest.empty()) {
        CloseSocket();
        return -1;
    }
    return 0;
}

void StratGameLayer::Fail(const std::string& why) {
    // The first failure is the one kept. A non-empty m_strFailure is also the sign of failure that
    // the other methods test, which is why an empty reason is replaced by "failed".
    if (m_bFinished || !m_strFailure.empty()) return;
    std::printf("resource update stopped: %s\n", why.c_str());
    eng::gamelog::write("update", "stopped " + why);
    m_strFailure = why.empty() ? "failed" : why;
    CloseSocket();
    // The next pass finishes: a failure seen while the screen is being built changes no scene yet.
}

// Returns 1 when the whole request is out, 0 when the socket takes no more for now, -1 on an
// error. m_nSent carries the position over: if 200 of 300 bytes were taken, the next pass sends
// the last 100. MSG_NOSIGNAL makes a connection closed by the host an error code instead of a
// signal that would end the process.
int StratGameLayer::SendRequest() {
    while (m_nSent < m_strRequest.size()) {
        ssize_t n = send(m_nSocket, m_strRequest.data() + m_nSent, m_strRequest.size() - m_nSent, MSG_NOSIGNAL);
        if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
        m_nSent += static_cast<size_t>(n);
        m_nLastActivity = eng::platform::nowMicros();
    }
    return 1;
}

int StratGameLayer::ReceiveReply() {
    // The header comes 16 bytes a pass, the body as much as the block holds.
    const size_t want = m_reply.state() == HttpReplyReader::State::Header ? kHeaderRead : kBodyRead;
    ssize_t n = recv(m_nSocket, m_recvBlock.data(), want, 0);
    if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
    // The host has closed the connection. The reader is told, and the caller then asks it whether
    // the reply is complete or refused.
    if (n == 0) {
        m_reply.Closed();
        return -1;
    }
    m_nLastActivity = eng::platform::nowMicros();
    m_reply.Feed(m_recvBlock.data(), static_cast<size_t>(n));
    return 0;
}

int StratGameLayer::HttpEventHandler() {
    if (m_nSocket < 0 || !m_strFailure.empty()) return -1;
    // Writability is asked for only while part of the request is unsent, which includes the time
    // of connecting. The timeout of 0 keeps poll from holding up the frame.
    pollfd p{m_nSocket, static_cast<short>(POLLIN | (m_nSent < m_strRequest.size() ? POLLOUT : 0)), 0};
    const int ready = poll(&p, 1, 0);
    if (ready > 0 && m_bConnecting && (p.revents & (POLLOUT | POLLERR | POLLHUP))) {
        // A finished non-blocking connect reports writable whether it worked or not; SO_ERROR
        // tells which.
        int err = 0;
        socklen_t len = sizeof err;
        getsockopt(m_nSocket, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0) {
            Fail(std::string("no connection to the update host: ") + std::strerror(err));
            return 1;
        }
        m_bConnecting = false;
    }
    if (ready > 0 && !m_bConnecting) {
        if ((p.revents & POLLOUT) && SendRequest() < 0) {
            Fail("the request could not be sent");
            return 1;
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            // After an error or the end of the stream no more bytes will come, so the reader has
            // to settle on what it holds before the two tests below.
            if (ReceiveReply() < 0 && !m_reply.refused()) m_reply.Closed();
        }
        if (m_reply.refused()) {
            Fail(m_strLocalName + ": " + m_reply.reason());
            return 1;
        }
        // Returns without the silence check, because a new fetch may have been started or the
        // update finished inside the call.
        if (m_reply.done()) return HttpDataWriteFile() < 0 ? 1 : 0;
    }
    // The clock is in microseconds: 10000 ms becomes 10,000,000. The cast comes before the
    // multiplication, which in int would overflow from about 2,147,484 ms.
    if (eng::platform::nowMicros() - m_nLastActivity > int64_t(gSilenceLimitMs) * 1000) {
        Fail("the update host was silent for " + std::to_string(gSilenceLimitMs) + " ms");
        return 1;
    }
    return 0;
}

bool StratGameLayer::StoreBody(const std::string& name) {
    if (WriteFileAtomically(m_strWritePath + name, m_reply.body())) return true;
    Fail("cannot write " + name);
    return false;
}

int StratGameLayer::HttpDataWriteFile() {
    const Fetch fetched = m_fetch;
    // The body has to be on disk before HttpDataReset below replaces the reply that holds it. The
    // reset leaves m_strLocalName alone, so the log lines can still use it.
    if (!StoreBody(m_strLocalName)) return -1;
    CloseSocket();
    HttpDataReset();
    if (fetched == Fetch::Time) {
        const std::string dataDir = m_strWritePath + "data/";
        // Equal stamps mean nothing to fetch, and the chain ends here; otherwise the digest list
        // is next.
        if (First64(dataDir + "time.txt") == First64(dataDir + "time.csv")) {
            m_nUpdateNeeded = 0;
            UpdateFinshed();
        } else {
            m_nUpdateNeeded = 1;
            UpdateCsvFile();
        }
        return 0;
    }
    if (fetched == Fetch::File) {
        ++m_nDownloadedFiles;
        std::printf("resource update: stored %s\n", m_strLocalName.c_str());
        eng::gamelog::write("update", "stored " + m_strLocalName);
        ShowPercent();
    }
    // Reached after the digest list and after each file: the first call prepares the work, the
    // later ones continue it.
    DownloadAllFiles();
    return 0;
}

void StratGameLayer::UpdateCsvFile() {
    m_localMap.clear();
    m_localKeys.clear();
    // The digests of the last finished update. The new list is stored as md5.txt, so md5.csv stays
    // as it was until UpdateFinshed writes it.
    MdValueDict::LoadMapFile(m_localMap, m_localKeys, m_strWritePath + "data/md5.csv");
    m_fetch = Fetch::List;
    if (HttpClientGet(m_strDownloadUrl + "/md5.csv", "data/md5.txt") != 0) {
        std::printf("HttpClientGet error\n");
        Fail("no connection to the update host");
    }
}

void StratGameLayer::DownloadAllFiles() {
    // Done once, though the method is called again after each stored file. The new list is read
    // and the changed files are counted, which gives Percent its divisor.
    if (!m_bListPrepared) {
        if (m_pCaption) m_pCaption->setString("检查更新资源");
        m_bListPrepared = true;
        std::string list;
        if (eng::FileUtils::getInstance()->getContents(m_strWritePath + "data/md5.txt", list)) {
            const int refused = MdValueDict::ReadDigestList(list, m_newMap, m_newKeys);
            if (refused > 0) eng::gamelog::write("update", "refused-lines " + std::to_string(refused));
        }
        // The same test as in the loop below, so the count matches the files fetched and the
        // display can reach 100.
        for (const std::string& key : m_newKeys)
            if (GetNewMd5Value(key) != GetOldMd5Value(key)) ++m_nChangedFiles;
        eng::gamelog::write("update", "changed " + std::to_string(m_nChangedFiles) + " of " +
                                          std::to_string(m_newKeys.size()));
        ShowPercent();
    }
    while (m_nNextKey < m_newKeys.size()) {
        // The index moves on before the comparison, so the next call resumes behind this key.
        // Unchanged keys are passed over in the loop; a changed one starts its fetch and ends the
        // call, until HttpDataWriteFile comes back for the next.
        const std::string key = m_newKeys[m_nNextKey++];
        if (GetNewMd5Value(key) == GetOldMd5Value(key)) continue;
        if (m_pCaption) m_pCaption->setString("资源更新中...");
        m_fetch = Fetch::File;
        if (HttpClientGet(m_strDownloadUrl + key, "data/" + key) != 0) Fail("no connection to the update host");
        return;
    }
    UpdateFinshed();
}

// Counts whole files, rounded down: 3 of 7 gives 42. With no changed files it is 0, which also
// avoids a division by zero.
int StratGameLayer::Percent() const { return m_nChangedFiles > 0 ? m_nDownloadedFiles * 100 / m_nChangedFiles : 0; }

void StratGameLayer::ShowPercent() {
    const int p = Percent();
    if (m_pPercent) m_pPercent->setString(std::to_string(p) + "%");
    if (m_pBar) m_pBar->SetProcessValue(p);
}

void StratGameLayer::ShowDownloadProcess() {
    // Nothing is shown until the current reply has announced a length of at least 1.
    if (m_reply.contentLength() < 1) return;
    ShowPercent();
    if (m_pBar) m_pBar->update(10.0f);
}

// The one exit for all outcomes: equal stamps, all files stored, or a failure. The flag is set
// first, so a second call does nothing.
void StratGameLayer::UpdateFinshed() {
    if (m_bFinished) return;
    m_bFinished = true;
    CloseSocket();
    HttpDataReset();
    // The new digest list is saved last and only after a complete update. After a failure the old
    // list stays, so the next run still sees the unfinished files as changed and fetches them
    // again.
    if (m_nUpdateNeeded == 1 && m_strFailure.empty()) {
        if (m_pCaption) m_pCaption->setString("资源更新完成");
        if (!WriteFileAtomically(m_strWritePath + "data/md5.csv", MdValueDict::WriteDigestList(m_newMap)))
            std::printf("write buffer: failed\n");
    }
    // Swapping with an empty vector frees the memory, which clear() would not have to do.
    std::vector<char>().swap(m_recvBlock);
    auto* files = eng::FileUtils::getInstance();
    files->addSearchPath(m_strWritePath);
    const std::string res = m_strWritePath + "data/res/resources/";
    // The atlases and tables are loaded only now, when the downloaded files are in place.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(res + "IronquilResourcesData.plist");
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(res + "IronquilResourcesbk.plist");
    Singleton<TablesManager>::instance()->LoadTables();
    std::printf("resource update: tables loaded\n");
    eng::gamelog::write("update", "tables-loaded");
    if (eng::Scene* next = TransitionLoadingLayer::scene(kScreenLogin)) eng::Director::getInstance()->replaceScene(next);
}

void StratGameLayer::update(float) {
    if (m_bFinished) {
        if (!m_bClosedAfterFinish) {
            CloseSocket();
            m_bClosedAfterFinish = true;
        }
        return;
    }
    if (!m_strFailure.empty()) {
        UpdateFinshed();
        return;
    }
    HttpEventHandler();
    ShowDownloadProcess();
    // The caption changes every 30 frames and repeats after 90. m_bFinished is tested again
    // because HttpEventHandler may have finished the update in this same pass, and the closing
    // caption should then stay.
    if (++m_nCaptionFrames >= 30) {
        m_nCaptionFrames = 0;
        static const char* const kCaptions[] = {"资源更新中.", "资源更新中..", "资源更新中..."};
        if (m_pCaption && !m_bFinished) m_pCaption->setString(kCaptions[m_nCaptionState]);
        m_nCaptionState = (m_nCaptionState + 1) % 3;
    }
}

// An index outside the list gives an empty string.
std::string StratGameLayer::GetNewFileKeyInfo(int i) const {
    return i >= 0 && static_cast<size_t>(i) < m_newKeys.size() ? m_newKeys[static_cast<size_t>(i)] : std::string();
}

std::string StratGameLayer::GetNewMd5Value(const std::string& key) const {
    auto it = m_newMap.find(key);
    return it == m_newMap.end() ? std::string() : it->second;
}

// An unknown key gives an empty string, so a file that is new in the list differs from its old
// value and counts as changed.
std::string StratGameLayer::GetOldMd5Value(const std::string& key) const {
    auto it = m_localMap.find(key);
    return it == m_localMap.end() ? std::string() : it->second;
}
