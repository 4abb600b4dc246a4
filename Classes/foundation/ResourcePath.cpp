/*
 * Turns resource names into full paths and plays sounds by id. Picture, sound and hero names go
 * through lookup, which remembers what resolve found for as long as the engine's probe epoch and
 * the writable path stay the same. Tables and maps take a separate, uncached route through
 * dataFile, which on Android may first copy the packaged file out. Sounds played by id skip both
 * routes: soundFile builds the path from the table record. Names are checked by IsSafeResourceName
 * before they are joined to a folder, except in GetSpriteFilePath, which passes its name straight
 * to the engine.
 */
#include "foundation/ResourcePath.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "foundation/Utility.h"

bool IsSafeResourceName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
    // ".." as a whole path component (names such as "a..b.png" are fine)
    size_t start = 0;
    // Each pass takes one component: "a/../b" yields "a", then "..", and is refused. The <= lets a
    // name ending in "/" check its empty last piece; find and compare both accept a start equal to
    // the size.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// A regular file that opens for reading (a directory of the same name does not count).
static bool opensForReading(const std::string& path) { return eng::FileUtils::getInstance()->isFileExist(path); }

// folder begins with "/": the downloaded copy is strWritePath + folder + name.
static std::string resolve(const char* folder, const char* name) {
    // The name becomes a std::string here, so it must not be null; lookup rules that out before
    // calling.
    if (!IsSafeResourceName(name)) return {};
    auto* fu = eng::FileUtils::getInstance();
    std::string downloaded = fu->fullPathForFilename(strWritePath + folder + name);
    if (opensForReading(downloaded)) return downloaded;
    // Skipping the leading "/" makes the packaged name relative, so the engine searches for it
    // instead of taking it as an absolute path.
    return fu->fullPathForFilename(std::string(folder + 1) + name);
}

namespace {
// The answers of one probe epoch (FileUtils::probeEpoch): while it stands, every lookup that
// resolve makes gives the same answer, so a folder and name give the same path. A battle asks
// for the same pictures many times a frame.
struct KnownPaths {
    // With is_transparent and std::equal_to<>, find accepts a string_view, so a hit builds no
    // std::string for the key.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Answers = std::unordered_map<std::string, std::string, NameHash, std::equal_to<>>;
    // Guards the epoch, the write path and the folders together; lookup holds it whenever it
    // touches them.
    std::mutex lock;
    unsigned long epoch = 0;
    std::string writePath;
    std::vector<std::pair<const char*, Answers>> folders;  // by the folder literal

    Answers& of(const char* folder) {
        // Compares pointers, not text. The same folder text at another address would only get its
        // own set of answers, but the pointer must stay valid as long as the cache, as a literal
        // does.
        for (auto& f : folders)
            if (f.first == folder) return f.second;
        // A later emplace_back may move the elements, so the returned reference is to be used
        // under the lock and not kept.
        return folders.emplace_back(folder, Answers{}).second;
    }
};

KnownPaths& knownPaths() {
    static KnownPaths k;
    return k;
}
}  // namespace

static std::string lookup(const char* folder, const char* name) {
    if (!name) return {};
    const unsigned long epoch = eng::FileUtils::getInstance()->probeEpoch();
    // Epoch 0 bypasses the cache entirely, so the initial epoch value can never pass for a filled
    // cache.
    if (epoch == 0) return resolve(folder, name);
    KnownPaths& k = knownPaths();
    {
        std::lock_guard<std::mutex> hold(k.lock);
        // The write path is part of what resolve looks at, so a change of it makes the kept
        // answers stale just as a new epoch does.
        if (k.epoch != epoch || k.writePath != strWritePath) {
            k.folders.clear();
            k.epoch = epoch;
            k.writePath = strWritePath;
        }
        KnownPaths::Answers& answers = k.of(folder);
        // Empty results are kept too, so a refused name is not checked again within the epoch. The
        // path is copied out while the lock is still held.
        if (auto it = answers.find(std::string_view(name)); it != answers.end()) return it->second;
    }
    // Runs without the lock so that file probes do not hold up other threads. Two threads may
    // resolve the same name at once; emplace then keeps the first answer.
    std::string found = resolve(folder, name);
    // Kept under the epoch it was found in; a later epoch drops it at its first lookup.
    std::lock_guard<std::mutex> hold(k.lock);
    // Another thread may have moved the cache to a newer epoch or path meanwhile; the answer is
    // then returned but not stored.
    if (k.epoch == epoch && k.writePath == strWritePath) k.of(folder).emplace(name, found);
    return found;
}

std::string GetGameSoundPath(const char* n) { return lookup("/data/res/sounds/", n); }
std::string GetGameIconSpritePath(const char* n) { return lookup("/data/res/icon/", n); }
std::string GetGameMapIconSpritePath(const char* n) { return lookup("/data/res/map_icon/", n); }
std::string GetGameButtonSpritePath(const char* n) { return lookup("/data/res/button/", n); }
std::string GetGameMapScreenSpritePath(const char* n) { return lookup("/data/res/map_screen/", n); }
std::string GetGamePyItemSpritePath(const char* n) { return lookup("/data/res/scene/", n); }
std::string GetEffectSpritePath(const char* n) { return lookup("/data/res/effect/", n); }
std::string GetGameEffectSpritePath(const char* n) { return lookup("/data/res/gameEffect/", n); }
std::string GetGameBackgroundSpritePath(const char* n) { return lookup("/data/res/background/", n); }
std::string GetGameHeroFilePath(const char* n) { return lookup("/data/hero/", n); }

// folder without leading "/": the writable candidate is strWritePath + folder + name.
static std::string dataFile(const char* folder, const char* name, bool& writable) {
    writable = false;
    if (!name || !IsSafeResourceName(name)) return {};
    auto* fu = eng::FileUtils::getInstance();
    std::string candidate = fu->fullPathForFilename(strWritePath + folder + name);
    // With no writable folder the candidate is the packaged lookup itself.
    writable = !strWritePath.empty();
    if (opensForReading(candidate)) return candidate;
    std::string packaged = std::string(folder) + name;
    if (isAndroidOS) {
        // writable keeps the value set above, because the path handed back is the copy's and not
        // the packaged file's.
        CopyConfigFile(candidate.c_str(), packaged.c_str());
        return candidate;
    }
    writable = false;
    return fu->fullPathForFilename(packaged);
}

std::string GetGameConfigFilePath(const char* name) {
    bool writable;
    return dataFile("data/csv/", name, writable);
}
std::string GetGameConfigFilePath(const char* name, bool& writable) { return dataFile("data/csv/", name, writable); }
std::string GetGameMapFilePath(const char* name) {
    bool writable;
    return dataFile("data/map/", name, writable);
}

void CopyConfigFile(const char* destination, const char* source) {
    std::string bytes;
    // The source is read before the destination is opened, so a missing or empty source leaves an
    // existing destination untouched instead of truncating it.
    if (!eng::FileUtils::getInstance()->getContents(source, bytes) || bytes.empty()) return;
    std::error_code ec;
    // The error_code form reports failure without throwing; a folder that could not be made shows
    // up as a failed open below.
    std::filesystem::create_directories(std::filesystem::path(destination).parent_path(), ec);
    FILE* f = OpenPrivateFile(destination, "w+b");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string GetSpriteFilePath(const char* name) {
    return eng::FileUtils::getInstance()->fullPathForFilename(name ? name : "");
}

std::string StringConvertLineString(const std::string&) { return {}; }

// The sound file of an id, or empty when nothing should play.
static std::string soundFile(int soundId) {
    if (soundId == 0 || !bPlaySound) return {};
    _sound_data_Info* rec = Singleton<TablesManager>::instance()->GetMapSoundsDataInfo(soundId);
    if (!rec || !IsSafeResourceName(rec->strFileName)) return {};
    std::string path = "data/res/sounds/" + rec->strFileName;
    // The record alone decides the place: a nonzero nDownloaded means the writable folder, with no
    // probe and no second try at the packaged file as resolve has.
    if (rec->nDownloaded != 0) path = strWritePath + path;
    return eng::FileUtils::getInstance()->fullPathForFilename(path);
}

int PlayBackgroundMusic(int soundId) {
    std::string path = soundFile(soundId);
    if (!path.empty()) eng::Audio::get().playBackgroundMusic(path, true);
    // The id comes back even when nothing was played, so it is no sign of success.
    return soundId;
}

int PlaySoundsEffect(int soundId, bool loop) {
    std::string path = soundFile(soundId);
    if (path.empty()) return -1;
    return static_cast<int>(eng::Audio::get().playEffect(path, loop, 1.0f, 0.0f, 1.0f));
}

void PlayStopSoundsEffect(unsigned handle) { eng::Audio::get().stopEffect(handle); }
void PausePlayBackgroundMusic() { eng::Audio::get().pauseBackgroundMusic(); }
void ResumePlayBackgroundMusic() { eng::Audio::get().resumeBackgroundMusic(); }
void PausePlayEffectSound() { eng::Audio::get().pauseAllEffects(); }
void ResumePlayEffectSound() { eng::Audio::get().resumeAllEffects(); }

// Whole hours are taken off in seconds: an nTimeZone of 8 subtracts 28800. The cast comes first so
// that the product is computed as time_t.
int GetNowTime() { return static_cast<int>(eng::platform::now() - static_cast<time_t>(nTimeZone) * 3600); }

int SpriteCacheLoad(int v) { return v; }
void resetInitData() {}
void BuySucessfulAction() {}
void ExchangeSucessfulAction() {}
int OpenLevelAction(int v) { return v; }
int GetMessageInfo(int) { return 0; }
void ShowMessageDialog(const char*) {}
