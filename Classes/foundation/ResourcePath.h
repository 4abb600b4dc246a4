#pragma once
// Finding pictures, sounds, tables and maps (a downloaded copy under the writable directory first,
// then the packaged file), and playing sounds by their sounds.csv id.
#include <string>

// A name is usable when it is relative and stays below its folder: no "..", no backslash, no
// leading "/". Names come from downloadable tables, so every lookup below checks them.
bool IsSafeResourceName(const std::string& name);

// Each returns a full path; an unsafe name gives an empty text.
std::string GetGameSoundPath(const char* name);
std::string GetGameIconSpritePath(const char* name);
std::string GetGameMapIconSpritePath(const char* name);
std::string GetGameButtonSpritePath(const char* name);
std::string GetGameMapScreenSpritePath(const char* name);
std::string GetGamePyItemSpritePath(const char* name);
std::string GetEffectSpritePath(const char* name);
std::string GetGameEffectSpritePath(const char* name);
std::string GetGameBackgroundSpritePath(const char* name);
std::string GetGameHeroFilePath(const char* name);

// Tables under data/csv/ and map grids under data/map/: the writable copy when it opens; on
// Android the packaged file is first copied there.
std::string GetGameConfigFilePath(const char* name);
// The same; `writable` tells whether the path is the writable folder's copy (a download, or on
// Android the packaged table copied there).
std::string GetGameConfigFilePath(const char* name, bool& writable);
std::string GetGameMapFilePath(const char* name);
void CopyConfigFile(const char* destination, const char* source);
std::string GetSpriteFilePath(const char* name);
std::string StringConvertLineString(const std::string&);

// Sound by id: id 0, sound switched off or an unknown id plays nothing.
int PlayBackgroundMusic(int soundId);
int PlaySoundsEffect(int soundId, bool loop);  // the effect handle, or -1
void PlayStopSoundsEffect(unsigned handle);
void PausePlayBackgroundMusic();
void ResumePlayBackgroundMusic();
void PausePlayEffectSound();
void ResumePlayEffectSound();

int GetNowTime();  // seconds since the epoch minus nTimeZone hours

// Hooks other screens call; they have no effect in this edition.
int SpriteCacheLoad(int v);
void resetInitData();
void BuySucessfulAction();
void ExchangeSucessfulAction();
int OpenLevelAction(int v);
int GetMessageInfo(int);
void ShowMessageDialog(const char*);
