/*
 * Fills the game's typed tables from CSV files and keeps the player's settings, pending purchases
 * and tutorial step in files under the writable directory. Specs tie file columns to record
 * fields; tables add themselves to the manager, and LoadTables walks kLoadOrder, running for each
 * step a registered loader or else the table with that loader name. Settings, purchases, global
 * switches and language texts follow that walk, since the switches come from define.csv, which is
 * one of its steps. The server list is read apart, by init. Changed settings and purchases are
 * saved by rewriting their whole file in the row format the reader accepts.
 */
#include "foundation/TablesManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "engine/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/Utility.h"

// ---------------------------------------------------------------- table specs

const TableSpec<_serverInfo> kServerTable{
    "server.csv", "LoadServerListFile",
    {IntCol(1, &_serverInfo::nServerID), TextCol(2, &_serverInfo::strServerName),
     TextCol(3, &_serverInfo::strServerHost), IntCol(4, &_serverInfo::nServerPort),
     TextCol(5, &_serverInfo::strCol5), IntCol(6, &_serverInfo::nMergedServerID)}};

// Column 0 becomes nID and is what ById searches, while nServerNo is an ordinary field from column
// 1. A row starting "5,12," is therefore found by ById(5), not ById(12).
const TableSpec<_Server_Data_Info> kDownloadTable{
    "download.csv", "LoadServerUrlTables",
    {IntCol(1, &_Server_Data_Info::nServerNo), TextCol(2, &_Server_Data_Info::strLoginHost),
     IntCol(3, &_Server_Data_Info::nLoginPort), TextCol(4, &_Server_Data_Info::strTitle),
     TextCol(5, &_Server_Data_Info::strDownloadUrl)}};

// With inMap off, ById and Map give nothing for this table; its rows are reached through At and
// List, in ascending key order.
const TableSpec<_cache_file_info> kCacheTable{
    "cache.csv", "LoadPlayGameCacheFile",
    {TextCol(1, &_cache_file_info::strFileName)},
    nullptr,
    [](const _cache_file_info& r) {
        // ".png" may stand anywhere in the name and its case counts: "a.png" and "a.png.bak" stay,
        // "a.PNG" goes. Rows refused here get no place in the list, so At indices and Size count
        // the kept rows alone.
        return r.strFileName.size() > 3 && r.strFileName.find(".png") != std::string::npos;
    },
    /*inMap=*/false};

// Each column here names its own cell and its own plain member, which lets Parse fill a row in a
// single pass by field offsets. Naming a column or a field twice would turn that path off for the
// whole table, not just for the doubled entry.
const TableSpec<_effect_data_Info> kEffectTable{
    "effect.csv", "LoadEffectDataTables",
    {TextCol(1, &_effect_data_Info::strName), IntCol(2, &_effect_data_Info::nEffectKind),
     TextCol(3, &_effect_data_Info::strPicture), IntCol(4, &_effect_data_Info::nFrameCount),
     IntCol(5, &_effect_data_Info::nSoundID), IntCol(6, &_effect_data_Info::nSoundLoop),
     IntCol(7, &_effect_data_Info::nDirectionMode), IntCol(8, &_effect_data_Info::nCol8),
     IntCol(9, &_effect_data_Info::nRepeatCount), IntCol(10, &_effect_data_Info::nFrameTime),
     IntCol(11, &_effect_data_Info::nMoveDistance), IntCol(12, &_effect_data_Info::nParticleFree),
     IntCol(13, &_effect_data_Info::nExtActionKind), IntCol(14, &_effect_data_Info::nExtActionTime),
     IntCol(15, &_effect_data_Info::nExtActionRepeat), IntCol(16, &_effect_data_Info::nExtEffectID),
     IntCol(17, &_effect_data_Info::nExtEffectPlace), IntCol(18, &_effect_data_Info::nCol18)}};

// Builds the column list in code because a member pointer cannot name a field inside an array
// slot; IntRefCol takes a lambda that returns the int instead.
static std::vector<Column<_overlay_effect_data_Info>> overlayColumns() {
    using R = _overlay_effect_data_Info;
    std::vector<Column<R>> cols = {IntCol(1, &R::nCol1), TextCol(2, &R::strName), IntCol(3, &R::nTotalTime)};
    // Ten slots of five columns: slot i takes columns 4 + 5i .. 8 + 5i.
    int _overlay_effect_data::*fields[5] = {&_overlay_effect_data::nEffectID, &_overlay_effect_data::nDelayTime,
                                            &_overlay_effect_data::nPlace, &_overlay_effect_data::nZOrder,
                                            &_overlay_effect_data::nPlayTime};
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 5; ++k) {
            // The lambda outlives both loops, so it copies i and the member pointer. For i = 2, k
            // = 3 the column is 4 + 10 + 3 = 17 and it fills nZOrder of slot[2]; the last one, i =
            // 9, k = 4, is column 53. The order of `fields` is thus the column order in the file,
            // and slot needs at least ten elements.
            int _overlay_effect_data::*f = fields[k];
            cols.push_back(IntRefCol<R>(4 + 5 * i + k, [i, f](R& r) -> int& { return r.slot[i].*f; }));
        }
    return cols;
}

const TableSpec<_overlay_effect_data_Info> kOverlayEffectTable{"effect_time.csv", "LoadOverlayEffectDataTables",
                                                               overlayColumns()};

const TableSpec<_sound_data_Info> kSoundTable{
    "sounds.csv", "LoadSoundsDataTables",
    {TextCol(1, &_sound_data_Info::strFileName), IntCol(2, &_sound_data_Info::nKind),
     IntCol(3, &_sound_data_Info::nDownloaded)}};

// LoadTables matches on the loader name alone, so that string must equal the one in the table's
// spec or the one given to RegisterLoader; a mismatch shows as a "failed" line. download.csv,
// language.csv and package.csv are absent because functions outside this walk read them.
const std::vector<TableLoadStep> kLoadOrder = {
    {"server.csv", "LoadServerListFile"},
    {"obstacle.csv", "LoadPyItemFile"},
    {"hero.csv", "LoadHeroFile"},
    {"scene_size.csv", "LoadSceneSizeFile"},
    {"scene.csv", "LoadSceneFile"},
    {"map.csv", "LoadMapDataTables"},
    {"weapon.csv", "LoadWeaponDataTables"},
    {"effect.csv", "LoadEffectDataTables"},
    {"effect_time.csv", "LoadOverlayEffectDataTables"},
    {"sounds.csv", "LoadSoundsDataTables"},
    {"skill.csv", "LoadSkillDataTables"},
    {"chongzhi.csv", "LoadChongzhiDataTables"},
    {"pve.csv", "LoadPVEDataTables"},
    {"pve_lilian.csv", "LoadPVELiLianDataTables"},
    {"pvp.csv", "LoadPVPDataTables"},
    {"product.csv", "LoadShopDataTables"},
    {"item.csv", "LoadItemDataTables"},
    {"game_resource.csv", "LoadGameResourceTable"},
    {"createmap_resource.csv", "LoadCreateMapResourceTable"},
    {"union_logo.csv", "LoadUnionIconTable"},
    {"chongzhi_vip.csv", "LoadChongzhiVipTable"},
    {"weapon_weizhi.csv", "LoadWeaponPostionTable"},
    {"cache.csv", "LoadPlayGameCacheFile"},
    {"defense_weapon.csv", "LoadDefenseWeaponTable"},
    {"reward.csv", "LoadAwardDataTables"},
    {"qiandao_reward.csv", "LoadSignInDataTables"},
    {"denglu_reward.csv", "LoadLoginDataTables"},
    {"huoyuedu_reward.csv", "LoadOnlineDataTables"},
    {"tejia.csv", "LoadTejiaDataTables"},
    {"exchange.csv", "LoadExchangeDataTables"},
    {"help.csv", "LoadHelperDataTables"},
    {"task_daily.csv", "LoadDayTaskDataTables"},
    {"task.csv", "LoadTaskDataTables"},
    {"define.csv", "LoadGameKeyValueTables"},
    {"ppve.csv", "LoadPPVEDataTables"},
    {"build.csv", "LoadBuildDataInfoTables"},
    {"union_pve.csv", "LoadUnionPveDataTables"},
    {"pve_level.csv", "LoadPveLevelInfoTables"},
    {"boss_battle.csv", "LoadBossBattleDataTables"},
    {"boss_time.csv", "LoadBossTimeDataTables"},
    {"bootstrap.csv", "LoadGuideDataDataTables"},
    {"hero_attr.csv", "LoadHeroAttrDataTables"},
    {"item_tanchu.csv", "LoadGameItemDataTables"},
    {"union_pvp.csv", "LoadUnionPVPDataTables"},
    {"jiazai.csv", "LoadGameLoadingDescTables"},
    {"talk.csv", "LoadGameTalkTables"},
    {"level.csv", "LoadGameLevelTables"},
    {"prompt.csv", "LoadPromptInfoTables"},
    {"pvp_exp.csv", "LoadExprienceDataInfoTables"},
    {"billboard_gift.csv", "LoadBillBoardGiftDataInfo"},
    {"hp.csv", "LoadHpDataInfo"},
    {"dialog.csv", "LoadTalkDataInfo"},
    {"upgrade.csv", "LoadUpgradeDataInfo"},
    {"vip_quanxian.csv", "LoadVipRightsDataInfo"},
    {"kuaijieyu.csv", "LoadChatQuickWordsInfo"},
    {"minganci.csv", "LoadKeyWordsInfo"},
    {"fenxiang.csv", "LoadShareUrlInfo"},
};

// ---------------------------------------------------------------- registry

void RegisterTable(TablesManager* owner, TableBase* table) {
    // A table built without an owner stays out of the registry: LoadTables does not reach it, and
    // its holder has to call Load or Parse itself.
    if (owner) owner->AddTable(table);
}

TablesManager::TablesManager() {
    // define.csv fills a text map rather than typed records, so it has a loader function in place
    // of a Table. The lambda holds `this`, so the manager must stay at the same address while the
    // loader is registered.
    RegisterLoader("LoadGameKeyValueTables", [this] { return LoadGameKeyValueTables(); });
}

TablesManager::~TablesManager() = default;

// Runs from the constructors of the Table members, so m_tables has to be declared before them in
// the class to exist by then. The pointer is not owned.
void TablesManager::AddTable(TableBase* t) { m_tables.push_back(t); }

void TablesManager::RegisterLoader(const std::string& name, std::function<int()> fn) {
    // Registering a name again replaces its earlier function.
    m_loaders[name] = std::move(fn);
}

// Finds the first table registered under the name; a second one with the same loader name would
// stay unreachable here and so never be loaded by LoadTables.
TableBase* TablesManager::FindTable(const std::string& loaderName) const {
    for (TableBase* t : m_tables)
        if (loaderName == t->LoaderName()) return t;
    return nullptr;
}

// Fills the server list that GetDownloadPath chooses from, so it has to come before that call. A
// failed read is printed by LoadServerUrlTables but does not change the result here.
int TablesManager::init() {
    m_strDownloadUrl.clear();
    LoadServerUrlTables();
    return 0;
}

int TablesManager::LoadTables() {
    for (const TableLoadStep& step : kLoadOrder) {
        // Starts as a failure so that a step with neither a loader nor a table is reported too. A
        // registered loader wins over a table of the same name. One failed step does not stop the
        // later ones, and a table whose file cannot be read keeps its former rows.
        int r = -1;
        auto fn = m_loaders.find(step.loader);
        if (fn != m_loaders.end()) {
            r = fn->second();
        } else if (TableBase* t = FindTable(step.loader)) {
            r = t->Load();
        }
        if (r != 0) std::printf("%s failed\n", step.loader);
    }
    LoadUserConfigTables();
    // An earlier run's pending purchases come back before anything is added and saved over them;
    // a later table load keeps what this run holds.
    if (!m_payInfoRead) {
        UserPayInfoLoad();
        m_payInfoRead = true;
    }
    // Must follow the loop above, where define.csv is read; run earlier, it would apply the
    // previous values, or none on the first load.
    InitGlobalVar();
    LoadLanguageTables();
    LoadPacketInfo();
    return 0;
}

// ---------------------------------------------------------------- server lists

int TablesManager::LoadServerUrlTables() {
    // The packaged list, never a downloaded copy: it names where downloads come from.
    std::string text;
    if (!eng::FileUtils::getInstance()->getContents("data/csv/download.csv", text)) {
        std::printf("CStaticDataLoader::LoadStaticData %s failed\n", "data/csv/download.csv");
        return -1;
    }
    CStaticDataLoader rows;
    rows.LoadStaticFileText(text);
    // Take moves the texts out of `rows` and replaces the old records, so pointers obtained
    // earlier from m_download are no longer valid after this.
    m_download.Take(rows);
    return 0;
}

// Keeps the raw text of the file up to the first ';', or all of it when there is none. A file that
// cannot be read leaves the stored value alone.
int TablesManager::LoadDownUrlPath() {
    std::string text;
    if (eng::FileUtils::getInstance()->getContents("data/csv/download.csv", text))
        m_strDownloadUrl = text.substr(0, text.find(';'));
    return 0;
}

// A file under the writable directory's data/ folder hides the packaged one of the same name. Null
// or a name IsSafeResourceName rejects gives an empty path.
std::string TablesManager::GetLoadFilePath(const char* name) const {
    if (!name || !IsSafeResourceName(name)) return {};
    eng::FileUtils* files = eng::FileUtils::getInstance();
    std::string downloaded = files->fullPathForFilename(strWritePath + "data/" + name);
    // Opening the file is the test for its presence, since fullPathForFilename alone is not taken
    // as proof. The packaged path below is returned without such a test, so callers still have to
    // handle a failed open.
    if (FILE* f = std::fopen(downloaded.c_str(), "rb")) {
        std::fclose(f);
        return downloaded;
    }
    return files->fullPathForFilename(std::string("data/") + name);
}

// Choosing a server also sets the globals for the login host and port, so this is more than a
// getter. A list with one row uses that row whatever nSelectLoginServerID says; otherwise the id
// must match a row key. With no match the result is empty and the globals keep their values.
std::string TablesManager::GetDownloadPath() {
    _Server_Data_Info* entry = m_download.Size() == 1 ? m_download.At(0) : m_download.ById(nSelectLoginServerID);
    if (!entry) return {};
    m_strDownloadUrl = entry->strDownloadUrl;
    strLoginServer = entry->strLoginHost;
    nLoginServerPort = entry->nLoginPort;
    return entry->strDownloadUrl;
}

static std::string withoutLineEnd(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

int TablesManager::LoadPacketInfo() {
    std::string text;
    if (!eng::FileUtils::getInstance()->getContents("data/csv/package.csv", text)) return -1;
    // Only the first line counts. Cutting at the line feed can leave a CR at the end of the last
    // field, which withoutLineEnd removes.
    text = text.substr(0, text.find('\n'));
    std::string platform = withoutLineEnd(GetNextSection(text, ','));
    std::string version = withoutLineEnd(GetNextSection(text, ','));
    // Both values are capped at 127 bytes; the cap counts bytes, not characters.
    strClientPlatform = platform.substr(0, 127);
    strClientVersion = version.substr(0, 127);
    return 0;
}

// ---------------------------------------------------------------- switches and texts

int TablesManager::loadKeyValue(const char* file, std::map<std::string, std::string>& into) {
    // Found and limited as every table is: both can be downloaded.
    CStaticDataLoader rows;
    if (!ReadTableFile(file, rows)) return -1;
    // Cleared only after a successful read, so a missing or refused file leaves the earlier
    // entries in use.
    into.clear();
    for (const auto& [row, fields] : rows.rows()) {
        // The row number only sets the order; the name is in file column 1 and the value in column
        // 2, so "7,help,on," stores "on" under "help". Rows come in ascending number, hence the
        // highest row wins for a repeated name, but one with an empty value is skipped and does
        // not blank an earlier one.
        if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) continue;
        into[fields[0]] = fields[1];
    }
    return 0;
}

int TablesManager::LoadGameKeyValueTables() { return loadKeyValue("define.csv", m_mapKeyValue); }
int TablesManager::LoadLanguageTables() { return loadKeyValue("language.csv", m_mapLanguage); }

static std::string valueOf(const std::map<std::string, std::string>& m, const std::string& key) {
    auto it = m.find(key);
    // An absent name gives an empty text; as empty values are not stored on loading, callers can
    // take empty to mean "not set".
    return it == m.end() ? std::string() : it->second;
}

std::string TablesManager::GetGameKeyValue(const std::string& key) const { return valueOf(m_mapKeyValue, key); }
std::string TablesManager::GetLanguageValue(const std::string& key) const { return valueOf(m_mapLanguage, key); }

int TablesManager::InitGlobalVar() {
    // Tests only how the value begins, so "on" followed by other text still switches on. Anything
    // else, an absent key included, leaves the global as it was, which keeps its starting value as
    // the default.
    auto sw = [this](const char* key, auto& global) {
        std::string v = GetGameKeyValue(key);
        if (v.rfind("off", 0) == 0)
            global = 0;
        else if (v.rfind("on", 0) == 0)
            global = 1;
    };
    auto num = [this](const char* key, int& global) {
        std::string v = GetGameKeyValue(key);
        if (!v.empty()) global = Str2Int(v);
    };
    // A text over 127 bytes is ignored whole rather than cut, as half an address would be useless.
    auto shortText = [this](const char* key, std::string& global) {
        std::string v = GetGameKeyValue(key);
        if (!v.empty() && v.size() <= 127) global = v;
    };
    auto text = [this](const char* key, std::string& global) {
        std::string v = GetGameKeyValue(key);
        if (!v.empty()) global = v;
    };
    sw("GameCode", nGameCodeSwitch);
    sw("ChongZhi", nChongzhiSwitch);
    shortText("bbs", strBBSUrl);
    shortText("notice", strNoticeUrl);
    num("matchSeconds", nMatchSeconds);
    num("chatmsgcount", nMaxChatMessageCount);
    sw("pveDebug", nPveDebug);
    sw("bootstrap", isUserGuide);
    sw("help", nHelpSwitch);
    num("talk", nGameTalkLevel);
    sw("OpenBossWar", bOpenBossWar);
    sw("OpenClientService", bOpenClientService);
    sw("OpenUnionPVE", bOpenUnionPVE);
    sw("OpenShare", bOpenShare);
    sw("OpenCreateMap", bOpenCreateMap);
    sw("OpenChallenge", bOpenChallenge);
    num("JoyStickDeadRadius", nJoyStickDeadRadius);
    sw("OpenPPVEWar", bOpenPPVEWar);
    num("MaxLevelValue", nMaxLevelValue);
    num("WaittingTime", nWaitTimeSeconds);
    num("MatchTime", nMatchTimeSeconds);
    num("HeartBeatSeconds", nClientHeartBeatSeconds);
    num("nMaxBombModeBombLength", nMaxBombModeBombLength);
    num("MaxBombModeBombCount", nMaxBombModeBombCount);
    num("BombModeHeroDeaDeley", nBombModeHeroDeaDeley);
    num("GongCeVer", nGongCeVer);
    text("ShareTitle", strShareTitle);
    text("ShareDesc", strShareDesc);
    text("ShareUrl", strShareUrl);
    num("Enthralment", nEnthralment);
    return 0;
}

std::string GetLanguageValue(const char* key) {
    // A null key is turned into an empty one, which finds nothing because loadKeyValue skips rows
    // with an empty name.
    return Singleton<TablesManager>::instance()->GetLanguageValue(key ? key : "");
}

// ---------------------------------------------------------------- user settings

static const char kPasswordKey[] = "UserPass";

// Texts may hold commas, line breaks or NUL bytes; these bytes are escaped so a row stays a row.
static std::string escapeField(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            // The escape sign is escaped as well, so a text that already contains "%2C" is written
            // as "%252C" and comes back as "%2C" instead of a comma.
            case '%': out += "%25"; break;
            case ',': out += "%2C"; break;
            case '\n': out += "%0A"; break;
            case '\r': out += "%0D"; break;
            case '\0': out += "%00"; break;
            default: out += c;
        }
    }
    return out;
}

static std::string unescapeField(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Needs two characters after the sign, so the "%" in "50%" stays as it is. Only the five
        // upper-case codes escapeField writes are recognised; any other sequence passes through
        // unchanged.
        if (s[i] == '%' && i + 2 < s.size()) {
            std::string code = s.substr(i + 1, 2);
            int c = code == "25" ? '%' : code == "2C" ? ',' : code == "0A" ? '\n' : code == "0D" ? '\r'
                    : code == "00" ? 0 : -1;
            if (c >= 0) {
                out += static_cast<char>(c);
                // Skips the two code characters; the loop's own step skips the sign.
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Opens for writing, readable by the owner only; never before the writable directory is known.
static FILE* openPrivate(const std::string& path) {
    if (strWritePath.empty()) return nullptr;
    return OpenPrivateFile(path, "wb");
}

std::string TablesManager::settingsPath() const { return strWritePath + "/GameSave.ini"; }
// Joined without a slash, so strWritePath must end in one; the doubled slash this gives in
// settingsPath makes no difference to a POSIX path.
std::string TablesManager::payInfoPath() const { return strWritePath + "PayInfo.ini"; }

// A user file, opened once: false when there is none. Only a regular file is read, so a pipe of
// that name does not stall the start; one that opens but cannot be read counts as empty.
static bool readUserFile(const std::string& path, CStaticDataLoader& rows) {
    std::string text;
    // NotFound is the only result that returns false, and the callers then keep what they hold in
    // memory. Every other result replaces it.
    switch (ReadStaticPath(path, text)) {
        case eng::FileUtils::ReadResult::NotFound: return false;
        case eng::FileUtils::ReadResult::Read: break;
        case eng::FileUtils::ReadResult::TooLarge:
        case eng::FileUtils::ReadResult::Failed:
            std::printf("CStaticDataLoader::LoadStaticData %s failed\n", path.c_str());
            break;
    }
    rows.LoadStaticText(text);
    return true;
}

int TablesManager::LoadUserConfigTables() {
    std::map<std::string, std::string> loaded;
    CStaticDataLoader rows;
    if (!readUserFile(settingsPath(), rows)) return -1;
    for (const auto& [row, fields] : rows.rows()) {
        if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) continue;
        loaded[unescapeField(fields[0])] = unescapeField(fields[1]);
    }
    auto pass = loaded.find(kPasswordKey);
    bool migrate = pass != loaded.end();
    if (migrate) {
        // Hands the password to the session copy and the credential store before its entry is
        // erased, because `pass` points into `loaded`.
        SetUserConfig(kPasswordKey, pass->second);
        loaded.erase(pass);
    }
    // Comes before the save below, which writes m_mapUserConfig; in the other order the file would
    // be overwritten with the former settings.
    m_mapUserConfig = std::move(loaded);
    if (migrate) UserConfigSave();  // the clear-text row must not stay on disk
    return 0;
}

std::string TablesManager::GetUserConfigValue(const std::string& key) const {
    if (key == kPasswordKey) {
        // A password set or migrated in this run outranks the stored one, even when it is empty,
        // so clearing it takes effect at once. The settings map is not consulted for this key.
        if (m_hasSessionPassword) return m_sessionPassword;
        std::string secret;
        if (m_credentials && m_credentials->Lookup(kPasswordKey, secret)) return secret;
        return {};
    }
    return valueOf(m_mapUserConfig, key);
}

// Changes memory only; UserConfigSave puts the settings on disk. The password takes its own branch
// and stays out of m_mapUserConfig, which keeps it out of that file. Without a credential store it
// is held in memory alone.
void TablesManager::SetUserConfig(const std::string& key, const std::string& value) {
    if (key.empty()) return;
    if (key == kPasswordKey) {
        m_sessionPassword = value;
        m_hasSessionPassword = true;
        if (m_credentials) {
            if (value.empty())
                m_credentials->Erase(kPasswordKey);
            else
                m_credentials->Store(kPasswordKey, value);
        }
        return;
    }
    m_mapUserConfig[key] = value;
}

void TablesManager::UserConfigSave() {
    FILE* f = openPrivate(settingsPath());
    if (!f) return;
    // The reader uses a row only when it starts with a whole number, so the settings are numbered
    // afresh on each save. A first entry "a" with the value "x,y" becomes "1,a,x%2Cy,".
    int n = 1;
    std::string text;
    for (const auto& [key, value] : m_mapUserConfig)
        text += std::to_string(n++) + ',' + escapeField(key) + ',' + escapeField(value) + ",\n";
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// ---------------------------------------------------------------- pending purchases

static int nextPayKey(const std::map<int, _pay_data_info>& m) { return m.empty() ? 1 : m.rbegin()->first + 1; }

int TablesManager::UserPayInfoAdd(int payId, const std::string& orderId) {
    return UserPayInfoAdd(payId, orderId, std::string(), 0, std::string());
}

// Adds a record without looking for one with the same order id. The list is saved straight away,
// so that a purchase still pending when the game stops can be found by the next run.
int TablesManager::UserPayInfoAdd(int payId, const std::string& orderId, const std::string& payText, int payValue,
                                  const std::string& payData) {
    int key = nextPayKey(m_payInfo);
    _pay_data_info& rec = m_payInfo[key];
    rec.nPayKey = key;
    rec.nPayID = payId;
    rec.strOrderID = orderId;
    rec.strPayText = payText;
    rec.nPayValue = payValue;
    rec.strPayData = payData;
    UserPayInfoSave();
    return 0;
}

// The first parameter is ignored and the order id decides; among equal ids the record with the
// lowest key is returned. The pointer stays valid while other records come and go, but not after
// its own is erased or the list is loaded again.
_pay_data_info* TablesManager::GetPayInfoInfo(int, const std::string& orderId) {
    for (auto& [key, rec] : m_payInfo)
        if (rec.strOrderID == orderId) return &rec;
    return nullptr;
}

int TablesManager::UserPayInfoSet(int payId, const std::string& orderId, const std::string& payText, int,
                                  const std::string& payData) {
    _pay_data_info* rec = GetPayInfoInfo(0, orderId);
    if (!rec) return -1;
    // Changes only the field; the record stays under its map key. UserPayInfoSave writes the two
    // as separate columns and the load files records by the map key, so several records with a
    // zero here do not collide.
    rec->nPayKey = 0;
    rec->nPayID = payId;
    rec->strPayText = payText;
    rec->strPayData = payData;
    UserPayInfoSave();
    return 0;
}

// Removes one record, the one with the lowest key among those sharing this pay id;
// UserPayInfoDeleteOrder picks by order instead. The file is rewritten even when nothing matched.
int TablesManager::UserPayInfoDelete(int payId) {
    for (auto it = m_payInfo.begin(); it != m_payInfo.end(); ++it) {
        if (it->second.nPayID == payId) {
            m_payInfo.erase(it);
            break;
        }
    }
    UserPayInfoSave();
    return 0;
}

int TablesManager::UserPayInfoDeleteOrder(const std::string& orderId) {
    for (auto it = m_payInfo.begin(); it != m_payInfo.end(); ++it) {
        if (it->second.strOrderID == orderId) {
            // Erasing makes `it` invalid, so the function must leave the loop here.
            m_payInfo.erase(it);
            UserPayInfoSave();
            return 0;
        }
    }
    return -1;
}

// The reader works line by line, so a line break inside the encoded data would split the row. The
// Base64 alphabet has no comma or percent sign, so this field needs no escaping.
static std::string base64OneLine(const std::string& s) {
    std::string b = Base64Encode(s.data(), s.size());
    std::string out;
    for (char c : b)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

// Row: map key, pay key, pay id, text, value, data (Base64), order id — each followed by ",".
int TablesManager::UserPayInfoSave() {
    // Refused whole, before the file is touched: a record the load could not read back would be lost.
    for (const auto& [key, r] : m_payInfo) {
        if (r.strPayData.size() > kMaxPayDataBytes) {
            std::printf("UserPayInfoSave: purchase %d holds %zu bytes of data, more than %zu; not saved\n", key,
                        r.strPayData.size(), kMaxPayDataBytes);
            return -1;
        }
    }
    FILE* f = openPrivate(payInfoPath());
    if (!f) return -1;
    // For map key 3, pay key 3, pay id 7, text "hi", value 6, data "ab" and order "A1" the row is
    // "3,3,7,hi,6,YWI=,A1,". UserPayInfoLoad depends on this order: after the key, pay key is its
    // column 0 and order id its column 5.
    std::string text;
    for (const auto& [key, r] : m_payInfo)
        text += std::to_string(key) + ',' + std::to_string(r.nPayKey) + ',' + std::to_string(r.nPayID) + ',' +
                escapeField(r.strPayText) + ',' + std::to_string(r.nPayValue) + ',' + base64OneLine(r.strPayData) +
                ',' + escapeField(r.strOrderID) + ",\n";
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return 0;
}

int TablesManager::UserPayInfoLoad() {
    CStaticDataLoader rows;
    if (!readUserFile(payInfoPath(), rows)) return -1;
    // The file replaces the list in memory, so records not yet saved would be dropped; LoadTables
    // calls this only once for that reason.
    m_payInfo.clear();
    for (const auto& row : rows.rows()) {
        const int key = row.first;
        const std::vector<std::string>& f = row.second;
        // A row with too few fields reads as empty texts instead of running past the end of the
        // vector.
        auto col = [&f](size_t i) { return i < f.size() ? f[i] : std::string(); };
        _pay_data_info rec;
        rec.nPayKey = Str2Int(col(0));
        rec.nPayID = Str2Int(col(1));
        rec.strPayText = unescapeField(col(2));
        rec.nPayValue = Str2Int(col(3));
        if (!Base64Decode(col(4), rec.strPayData, kMaxPayDataBytes)) {
            std::printf("PayInfo.ini: row %d has malformed data, kept empty\n", key);
            // Drops whatever the decoder may have left, but keeps the record, which can still be
            // found by its order id.
            rec.strPayData.clear();
        }
        rec.strOrderID = unescapeField(col(5));
        m_payInfo[key] = std::move(rec);
    }
    return 0;
}

// ---------------------------------------------------------------- tutorial step

void TablesManager::WriteGuideTaskId() {
    // Saves nNextGuideTaskID, while LoadGuideTaskId reads the file into nGuideTaskID: the step
    // that comes next in this run is the current one in the next.
    std::string text = Int2Str(nNextGuideTaskID);
    FILE* f = openPrivate(strWritePath + "/guide.data");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

void TablesManager::LoadGuideTaskId() {
    FILE* f = std::fopen((strWritePath + "/guide.data").c_str(), "rb");
    if (!f) return;
    char line[1024] = {};
    // An empty or missing file leaves nGuideTaskID as it was.
    if (std::fgets(line, sizeof line, f)) nGuideTaskID = Str2Int(line);
    std::fclose(f);
}
