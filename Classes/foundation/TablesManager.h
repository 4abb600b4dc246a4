#pragma once
// The owner of every static table and user file: Singleton<TablesManager>::instance().
//
// Record tables declared under foundation/tables/ plug in without editing this file:
//   - foundation/tables/TableRecords.h   (namespace scope: records and TableSpecs), and
//   - foundation/tables/TableMembers.inc (inside this class: Table<R> members, getters, loaders)
// are included below when present. A Table<R> member built as `Table<R> m_x{this, kSpec};`
// registers itself, and LoadTables runs it where kSpec.loader stands in the load order
// (kLoadOrder in TablesManager.cpp); a loader name nobody registered prints "<name> failed".
// Loaders that are not plain tables register a function with RegisterLoader(name, fn).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CredentialStore.h"
#include "foundation/StaticDataLoader.h"

#include "foundation/tables/TableRecords.h"

// ---------------------------------------------------------------- server lists, cache, effects

struct _serverInfo : TableRow {  // server.csv: the game servers
    int nServerID = 0;
    std::string strServerName;
    std::string strServerHost;
    int nServerPort = 0;
    std::string strCol5;
    int nMergedServerID = 0;
};

struct _Server_Data_Info : TableRow {  // download.csv: login servers and download addresses
    int nServerNo = 0;
    std::string strLoginHost;
    int nLoginPort = 0;
    std::string strTitle;
    std::string strDownloadUrl;
};

struct _cache_file_info : TableRow {  // cache.csv: pictures
    std::string strFileName;
};

struct _effect_data_Info : TableRow {  // effect.csv
    std::string strName;
    int nEffectKind = 0;
    std::string strPicture;
    int nFrameCount = 0;
    int nSoundID = 0;
    int nSoundLoop = 0;
    int nDirectionMode = 0;
    int nCol8 = 0;
    int nRepeatCount = 0;
    int nFrameTime = 10;
    int nMoveDistance = 5;
    int nParticleFree = 0;
    int nExtActionKind = 0;
    int nExtActionTime = 0;
    int nExtActionRepeat = 0;
    int nExtEffectID = 0;
    int nExtEffectPlace = 0;
    int nCol18 = 0;
};

struct _overlay_effect_data {  // one slot of an overlay effect
    int nEffectID = 0;  // 0 = empty slot
    int nDelayTime = 0;
    int nPlace = 0;
    int nZOrder = 0;
    int nPlayTime = 0;
    int nSoundHandle = 0;
};

struct _overlay_effect_data_Info : TableRow {  // effect_time.csv
    int nCol1 = 0;
    std::string strName;
    int nTotalTime = 0;
    _overlay_effect_data slot[10];
};

struct _sound_data_Info : TableRow {  // sounds.csv
    std::string strFileName;
    int nKind = 0;        // 1 background music, anything else an effect
    int nDownloaded = 0;  // non-zero: under the writable directory
};

extern const TableSpec<_serverInfo> kServerTable;
extern const TableSpec<_Server_Data_Info> kDownloadTable;
extern const TableSpec<_cache_file_info> kCacheTable;
extern const TableSpec<_effect_data_Info> kEffectTable;
extern const TableSpec<_overlay_effect_data_Info> kOverlayEffectTable;
extern const TableSpec<_sound_data_Info> kSoundTable;

// ---------------------------------------------------------------- user files

struct _pay_data_info {  // one pending purchase
    int nPayKey = 0;  // 0 once confirmed
    std::string strOrderID;
    int nPayID = 0;
    std::string strPayText;
    int nPayValue = 0;
    std::string strPayData;
};

// The largest purchase data kept in the pending-purchase file: saving refuses more, and loading
// reads back at most this much.
constexpr size_t kMaxPayDataBytes = 1 << 20;

// The load order: file and loader name, in the order LoadTables runs them.
struct TableLoadStep {
    const char* file;
    const char* loader;
};
extern const std::vector<TableLoadStep> kLoadOrder;

class TablesManager {
    // Declared first: every Table member registers into it as it is built.
    std::vector<TableBase*> m_tables;
    std::map<std::string, std::function<int()>> m_loaders;

public:
    TablesManager();
    ~TablesManager();
    TablesManager(const TablesManager&) = delete;
    TablesManager& operator=(const TablesManager&) = delete;

    int init();        // download.csv only
    int LoadTables();  // every other table, then settings, switches, texts, package.csv
    void close() {}

    void AddTable(TableBase* t);  // called by Table's constructor
    void RegisterLoader(const std::string& name, std::function<int()> fn);
    TableBase* FindTable(const std::string& loaderName) const;

    // --- server lists ---
    int LoadServerUrlTables();
    int LoadServerListFile() { return m_server.Load(); }
    _serverInfo* GetMapServerInfo(int id) { return m_server.ById(id); }
    _serverInfo* GetServerInfo(int id) { return m_server.ById(id); }
    _serverInfo* GetVecServerInfo(int i) { return m_server.At(i); }
    int GetVecServerSize() const { return m_server.Size(); }
    _Server_Data_Info* GetMapServerUrlInfo(int id) { return m_download.ById(id); }
    _Server_Data_Info* GetVecServerUrlInfo(int i) { return m_download.At(i); }
    int GetServerUrlCount() const { return m_download.Size(); }
    // The chosen download.csv entry's address; also sets the login server and port.
    std::string GetDownloadPath();
    const std::string& GetDownloadAddress() const { return m_strDownloadUrl; }
    // The download address as the packaged download.csv's text before its first ';'; 0.
    int LoadDownUrlPath();
    // A data file: the writable directory's data/ copy when it opens, else the packaged one.
    // Empty for a name that could leave those folders ("..", "\\", a leading "/").
    std::string GetLoadFilePath(const char* name) const;
    int LoadPacketInfo();

    // --- cache.csv ---
    int LoadPlayGameCacheFile() { return m_cache.Load(); }
    _cache_file_info* GetCacheFileName(int i) { return m_cache.At(i); }
    int GetCacheFileNameSize() const { return m_cache.Size(); }

    // --- effects and sounds ---
    int LoadEffectDataTables() { return m_effect.Load(); }
    int LoadOverlayEffectDataTables() { return m_overlay.Load(); }
    int LoadSoundsDataTables() { return m_sound.Load(); }
    _effect_data_Info* GetMapEffectDataInfo(int id) { return m_effect.ById(id); }
    _overlay_effect_data_Info* GetMapOverlayEffectDataInfo(int id) { return m_overlay.ById(id); }
    _sound_data_Info* GetMapSoundsDataInfo(int id) { return m_sound.ById(id); }
    _sound_data_Info* GetVecSoundsDataInfo(int i) { return m_sound.At(i); }

    // --- switches and texts ---
    int LoadGameKeyValueTables();
    int LoadLanguageTables();
    std::string GetGameKeyValue(const std::string& key) const;
    std::string GetLanguageValue(const std::string& key) const;
    int InitGlobalVar();

    // --- user settings ---
    int LoadUserConfigTables();
    std::string GetUserConfigValue(const std::string& key) const;
    void SetUserConfig(const std::string& key, const std::string& value);
    void UserConfigSave();
    // Where the password goes; null: kept for this session only. Not owned.
    void SetCredentialStore(CredentialStore* store) { m_credentials = store; }

    // --- pending purchases ---
    int UserPayInfoAdd(int payId, const std::string& orderId);
    int UserPayInfoAdd(int payId, const std::string& orderId, const std::string& payText, int payValue,
                       const std::string& payData);
    int UserPayInfoSet(int payId, const std::string& orderId, const std::string& payText, int,
                       const std::string& payData);
    int UserPayInfoDelete(int payId);
    // Removes the record of that order (if any) and saves; 0, or -1 when no record has it.
    int UserPayInfoDeleteOrder(const std::string& orderId);
    _pay_data_info* GetPayInfoInfo(int, const std::string& orderId);
    int UserPayInfoSave();
    int UserPayInfoLoad();
    const std::map<int, _pay_data_info>& PayInfos() const { return m_payInfo; }

    // --- tutorial step ---
    void LoadGuideTaskId();
    void WriteGuideTaskId();

#include "foundation/tables/TableMembers.inc"

private:
    int loadKeyValue(const char* file, std::map<std::string, std::string>& into);
    std::string settingsPath() const;
    std::string payInfoPath() const;

    std::string m_strDownloadUrl;
    Table<_serverInfo> m_server{this, kServerTable};
    Table<_Server_Data_Info> m_download{this, kDownloadTable};
    Table<_cache_file_info> m_cache{this, kCacheTable};
    Table<_effect_data_Info> m_effect{this, kEffectTable};
    Table<_overlay_effect_data_Info> m_overlay{this, kOverlayEffectTable};
    Table<_sound_data_Info> m_sound{this, kSoundTable};

    std::map<std::string, std::string> m_mapKeyValue;  // define.csv
    std::map<std::string, std::string> m_mapLanguage;  // language.csv
    std::map<std::string, std::string> m_mapUserConfig;  // GameSave.ini, never the password
    std::string m_sessionPassword;
    bool m_hasSessionPassword = false;
    CredentialStore* m_credentials = nullptr;
    std::map<int, _pay_data_info> m_payInfo;
    bool m_payInfoRead = false;  // the file is read once, at the first table load
};

// Every user-facing text, by key; empty when absent.
std::string GetLanguageValue(const char* key);
