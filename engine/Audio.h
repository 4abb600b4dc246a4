#pragma once
// Music and sound effects. The SDL_mixer backend plays; the recording backend (headless runs and
// tests) keeps a log of the calls instead, the latest kKeptCalls at most.
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void setBackgroundMusicVolume(float v) = 0;  // 0..1
    virtual float getBackgroundMusicVolume() const = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float v) = 0;
    virtual float getEffectsVolume() const = 0;
};

struct AudioCall {
    std::string op;    // "playEffect", "playBackgroundMusic", "stopEffect", ...
    std::string path;  // resolved path where one is given
    bool loop = false;
    float a = 0, b = 0, c = 0;  // pitch/pan/gain or volume
    unsigned id = 0;
};

class RecordingAudio : public AudioBackend {
public:
    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override { return musicPlaying_ && !musicPaused_; }
    void setBackgroundMusicVolume(float v) override;
    float getBackgroundMusicVolume() const override { return musicVolume_; }
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float v) override;
    float getEffectsVolume() const override { return effectsVolume_; }

    // Oldest first. Once kKeptCalls are held, the older half goes to make room.
    const std::vector<AudioCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    static constexpr size_t kKeptCalls = 4096;

private:
    void record(AudioCall c);

    std::vector<AudioCall> calls_;
    bool musicPlaying_ = false, musicPaused_ = false;
    float musicVolume_ = 1, effectsVolume_ = 1;
    unsigned nextId_ = 1;
};

// The process-wide audio engine; RecordingAudio until a backend is installed.
class Audio {
public:
    static AudioBackend& get();
    static void install(std::unique_ptr<AudioBackend> b);
    static std::unique_ptr<AudioBackend> createMixerBackend();  // null when no audio device opens
    static RecordingAudio* recording();  // the installed backend when it records, else null
};

}  // namespace eng
