/*
 * Sends each sound request either to a log or to SDL_mixer, behind one interface. Both backends
 * resolve paths through FileUtils and clamp volumes to 0..1 first, so a test sees the values that
 * playback would use. The mixer side holds one music track and a map of decoded effects keyed by
 * resolved path, with per-channel records that tie effect ids to SDL_mixer's reusable channels. A
 * single owning pointer holds the current backend: get() fills it with a recorder when empty, and
 * install() replaces it. createMixerBackend() must succeed before a mixer is there to install.
 */
#include "engine/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>

#include "engine/FileUtils.h"

namespace eng {

namespace {

// A name that is not found comes back unchanged, so a missing file is logged, or reported as a
// load failure, under the name that was asked for.
std::string resolve(const std::string& path) { return FileUtils::getInstance()->fullPathForFilename(path); }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

AudioCall call(std::string op, std::string path = {}, bool loop = false, float a = 0, float b = 0,
               float c = 0, unsigned id = 0) {
    return AudioCall{std::move(op), std::move(path), loop, a, b, c, id};
}

}  // namespace

// ---- recording backend ----

void RecordingAudio::record(AudioCall c) {
    // A long headless run plays a sound at every hit: only the latest calls are kept.
    if (calls_.size() >= kKeptCalls) calls_.erase(calls_.begin(), calls_.begin() + kKeptCalls / 2);
    // With 4096 calls held, the oldest 2048 go first and this append makes 2049. References into
    // calls() may not survive it.
    calls_.push_back(std::move(c));
}

void RecordingAudio::preloadBackgroundMusic(const std::string& path) {
    record(call("preloadBackgroundMusic", resolve(path)));
}

void RecordingAudio::playBackgroundMusic(const std::string& path, bool loop) {
    record(call("playBackgroundMusic", resolve(path), loop));
    musicPlaying_ = true;
    musicPaused_ = false;
}

void RecordingAudio::stopBackgroundMusic(bool releaseData) {
    // The release flag travels in the first number slot, as 1 or 0.
    record(call("stopBackgroundMusic", "", false, releaseData ? 1.0f : 0.0f));
    musicPlaying_ = false;
    musicPaused_ = false;
}

void RecordingAudio::pauseBackgroundMusic() {
    record(call("pauseBackgroundMusic"));
    // Set only while music plays, so a pause with nothing playing leaves no paused state behind.
    if (musicPlaying_) musicPaused_ = true;
}

void RecordingAudio::resumeBackgroundMusic() {
    record(call("resumeBackgroundMusic"));
    musicPaused_ = false;
}

void RecordingAudio::setBackgroundMusicVolume(float v) {
    musicVolume_ = clamp01(v);
    // Logs the clamped value: a request for 1.5 is recorded as 1.
    record(call("setBackgroundMusicVolume", "", false, musicVolume_));
}

void RecordingAudio::preloadEffect(const std::string& path) { record(call("preloadEffect", resolve(path))); }

void RecordingAudio::unloadEffect(const std::string& path) { record(call("unloadEffect", resolve(path))); }

unsigned RecordingAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    unsigned id = nextId_++;
    record(call("playEffect", resolve(path), loop, pitch, pan, gain, id));
    return id;
}

void RecordingAudio::stopEffect(unsigned id) { record(call("stopEffect", "", false, 0, 0, 0, id)); }

void RecordingAudio::stopAllEffects() { record(call("stopAllEffects")); }

void RecordingAudio::pauseAllEffects() { record(call("pauseAllEffects")); }

void RecordingAudio::resumeAllEffects() { record(call("resumeAllEffects")); }

void RecordingAudio::setEffectsVolume(float v) {
    effectsVolume_ = clamp01(v);
    record(call("setEffectsVolume", "", false, effectsVolume_));
}

// ---- SDL_mixer backend ----

namespace {

class MixerAudio : public AudioBackend {
public:
    // Playback halts and the music and chunks are freed while the device is still open; only then
    // are the device, the library and the subsystem closed, undoing createMixerBackend() in
    // reverse.
    ~MixerAudio() override {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void preloadBackgroundMusic(const std::string& path) override { loadMusic(resolve(path)); }

    void playBackgroundMusic(const std::string& path, bool loop) override {
        Mix_Music* m = loadMusic(resolve(path));
        if (!m) return;
        Mix_HaltMusic();
        // Music counts plays, so 1 is once through; channels count extra repeats, so playEffect
        // passes 0 for the same thing. -1 loops in both.
        Mix_PlayMusic(m, loop ? -1 : 1);
    }

    void stopBackgroundMusic(bool releaseData) override {
        Mix_HaltMusic();
        if (releaseData && music_) {
            Mix_FreeMusic(music_);
            music_ = nullptr;
            musicPath_.clear();
        }
    }

    void pauseBackgroundMusic() override { Mix_PauseMusic(); }
    void resumeBackgroundMusic() override { Mix_ResumeMusic(); }
    // SDL_mixer still reports paused music as playing, hence the second test.
    bool isBackgroundMusicPlaying() const override { return Mix_PlayingMusic() && !Mix_PausedMusic(); }

    void setBackgroundMusicVolume(float v) override {
        musicVolume_ = clamp01(v);
        Mix_VolumeMusic(int(musicVolume_ * MIX_MAX_VOLUME));
    }
    float getBackgroundMusicVolume() const override { return musicVolume_; }

    void preloadEffect(const std::string& path) override { loadChunk(resolve(path)); }

    void unloadEffect(const std::string& path) override {
        // Must resolve the same way as loading did, since the map is keyed by resolved path.
        auto it = chunks_.find(resolve(path));
        if (it == chunks_.end()) return;
        Mix_FreeChunk(it->second);  // halts the channels playing it
        chunks_.erase(it);
    }

    // SDL_mixer has no pitch control; the pitch is accepted and ignored.
    unsigned playEffect(const std::string& path, bool loop, float, float pan, float gain) override {
        Mix_Chunk* c = loadChunk(resolve(path));
        if (!c) return 0;
        int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
        // No free channel, or a failed start, gives 0, which is never a valid id.
        if (ch < 0) return 0;
        unsigned id = nextId_++;
        // Skips 0 when the counter wraps, keeping it free to mean failure.
        if (nextId_ == 0) nextId_ = 1;
        // Overwrites the previous owner, so an older id for this channel no longer matches in
        // stopEffect.
        channelOwner_[ch] = id;
        // Kept without the effects volume, so setEffectsVolume can rescale from the original gain
        // instead of compounding. Gain 0.5 at effects volume 0.5 gives 32 of 128.
        gains_[ch] = clamp01(gain);
        Mix_Volume(ch, int(gains_[ch] * effectsVolume_ * MIX_MAX_VOLUME));
        float p = std::clamp(pan, -1.0f, 1.0f);
        // Only the side away from the pan is lowered: 0.5 gives left 127, right 255; -0.25 gives
        // left 255, right 191.
        Mix_SetPanning(ch, Uint8(255 * (p > 0 ? 1 - p : 1)), Uint8(255 * (p < 0 ? 1 + p : 1)));
        return id;
    }

    void stopEffect(unsigned id) override {
        // A channel is reused by later effects: only stop it while it still plays this one.
        for (auto& [ch, owner] : channelOwner_) {
            if (owner == id) {
                Mix_HaltChannel(ch);
                owner = 0;
            }
        }
    }

    void stopAllEffects() override { Mix_HaltChannel(-1); }
    void pauseAllEffects() override { Mix_Pause(-1); }
    void resumeAllEffects() override { Mix_Resume(-1); }

    void setEffectsVolume(float v) override {
        effectsVolume_ = clamp01(v);
        for (auto& [ch, g] : gains_) Mix_Volume(ch, int(g * effectsVolume_ * MIX_MAX_VOLUME));
    }
    float getEffectsVolume() const override { return effectsVolume_; }

private:
    Mix_Music* loadMusic(const std::string& full) {
        // Asking for the held track again reuses it, so preloading the current music does not
        // interrupt it.
        if (music_ && musicPath_ == full) return music_;
        // Detected by content, not by name: the packaged sounds are WAV data under the names the
        // game asks for (.mp3, .ogg).
        SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
        // The 1 hands the stream to SDL_mixer, which closes it.
        Mix_Music* m = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
        if (!m) {
            SDL_Log("audio: cannot load music %s: %s", full.c_str(), Mix_GetError());
            return nullptr;
        }
        // The old track goes only once the new one has loaded, so a failed load leaves the current
        // music playing. A successful preload of another track does stop it.
        if (music_) {
            Mix_HaltMusic();
            Mix_FreeMusic(music_);
        }
        music_ = m;
        musicPath_ = full;
        return m;
    }

    Mix_Chunk* loadChunk(const std::string& full) {
        auto it = chunks_.find(full);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* c = Mix_LoadWAV(full.c_str());
        if (!c) {
            SDL_Log("audio: cannot load effect %s: %s", full.c_str(), Mix_GetError());
            return nullptr;
        }
        chunks_[full] = c;
        return c;
    }

    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<int, unsigned> channelOwner_;
    std::map<int, float> gains_;
    float musicVolume_ = 1, effectsVolume_ = 1;
    unsigned nextId_ = 1;
};

std::unique_ptr<AudioBackend>& installed() {
    static std::unique_ptr<AudioBackend> backend;
    return backend;
}

}  // namespace

AudioBackend& Audio::get() {
    // Also runs after a null backend has been installed, so callers always get a usable reference.
    if (!installed()) installed() = std::make_unique<RecordingAudio>();
    return *installed();
}

// Destroys the previous backend, so a reference kept from get() must not outlive this call.
void Audio::install(std::unique_ptr<AudioBackend> b) { installed() = std::move(b); }

std::unique_ptr<AudioBackend> Audio::createMixerBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        SDL_Log("audio: no audio subsystem: %s", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_Log("audio: no audio device: %s", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // A 33rd simultaneous effect finds no channel, and playEffect returns 0.
    Mix_AllocateChannels(32);
    return std::make_unique<MixerAudio>();
}

// Goes through get(), so before any install it creates the recorder and returns it.
RecordingAudio* Audio::recording() { return dynamic_cast<RecordingAudio*>(&get()); }

}  // namespace eng
