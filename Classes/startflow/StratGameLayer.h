#pragma once
// The resource update screen (ScreenId 8): brings the writable "data/" folder up to date with the
// update host of the chosen download.csv entry, then loads every table and asks for the login
// screen. One non-blocking TCP connection per file, polled once a frame: the time file decides
// whether anything changed, the digest list names every file with its digest, and each file whose
// digest differs from the local list is fetched and stored. Every failure (no connection, a
// refused reply, a silent host, an unwritable file) ends the update with its reason printed and
// the old list kept, and the game goes on to the tables and the login screen.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "startflow/HttpReply.h"
#include "startflow/MdValueDict.h"
#include "ui/BaseLayer.h"

class ActionProcessSprite;

extern int nUpdateHostPort;  // 8081; tests point it at their own update host

class StratGameLayer : public BaseLayer {
public:
    static eng::Scene* scene();
    static StratGameLayer* create();
    bool init() override;
    void update(float dt) override;
    void onExit() override;

    // How long the host may stay silent (connect included) before the update gives up.
    static void SetSilenceLimitMs(int ms);
    static int GetSilenceLimitMs();

    static void CreateDir(const char* path);
    void CreateDownDir();
    void UpdateTableFiles() { CheckUpdateFlag(); }
    int CreateSocket(const std::string& host, unsigned short port);
    int CloseSocket();
    int HttpClientGet(const std::string& url, const std::string& localName);
    int HttpEventHandler();
    int HttpDataReset();
    void CheckUpdateFlag();
    void UpdateCsvFile();
    void DownloadAllFiles();
    void UpdateFinshed();
    void ShowDownloadProcess();

    std::string GetNewFileKeyInfo(int i) const;
    std::string GetNewMd5Value(const std::string& key) const;
    std::string GetOldMd5Value(const std::string& key) const;

    // What tests and the log read.
    bool IsFinished() const { return m_bFinished; }
    bool IsFailed() const { return !m_strFailure.empty(); }
    const std::string& GetFailure() const { return m_strFailure; }
    bool IsUpdateNeeded() const { return m_nUpdateNeeded == 1; }
    int GetChangedFileCount() const { return m_nChangedFiles; }
    int GetDownloadedFileCount() const { return m_nDownloadedFiles; }
    int GetSocket() const { return m_nSocket; }
    eng::Label* GetCaption() const { return m_pCaption; }
    eng::Label* GetPercentLabel() const { return m_pPercent; }
    ActionProcessSprite* GetBar() const { return m_pBar; }

    static constexpr int kLayerZ = 8;

private:
    enum class Fetch { Time, List, File };
    static constexpr int kHeaderRead = 16;
    static constexpr size_t kBodyRead = 4u << 20;

    void Fail(const std::string& why);
    int SendRequest();
    int ReceiveReply();
    int HttpDataWriteFile();
    bool StoreBody(const std::string& name);
    int Percent() const;
    void ShowPercent();
    void SplitUrl(const std::string& url, std::string& host, std::string& path) const;

    eng::Size m_winSize;
    eng::Vec2 m_origin;

    // connection
    int m_nSocket = -1;
    bool m_bConnecting = false;
    std::string m_strUpdateHost;  // as the URL names it (the Host header)
    std::string m_strHostAddr;    // the dotted address, cached after the first lookup
    int64_t m_nLastActivity = 0;  // microseconds, the platform clock

    // the file being fetched
    std::string m_strLocalName;
    std::string m_strRequest;
    size_t m_nSent = 0;
    HttpReplyReader m_reply;
    Fetch m_fetch = Fetch::Time;
    std::vector<char> m_recvBlock;

    std::string m_strWritePath;  // ends with "/"
    std::string m_strDownloadUrl;
    DigestMap m_localMap, m_newMap;
    DigestKeys m_localKeys, m_newKeys;

    int m_nUpdateNeeded = 0;
    bool m_bFinished = false, m_bClosedAfterFinish = false, m_bListPrepared = false;
    size_t m_nNextKey = 0;
    int m_nChangedFiles = 0, m_nDownloadedFiles = 0;
    int m_nCaptionFrames = 0, m_nCaptionState = 0;
    std::string m_strFailure;

    ActionProcessSprite* m_pBar = nullptr;
    eng::Label* m_pCaption = nullptr;
    eng::Label* m_pPercent = nullptr;
    eng::Sprite* m_pBackground = nullptr;
};
