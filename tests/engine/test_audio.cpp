/*
 * Checks the two audio backends: the recorder, which logs calls and tracks music state without
 * sound, and the mixer, which opens a device. The fixture points file lookup at a scratch
 * directory where tests write small WAV files. The installed backend and the file settings are
 * shared by the whole process, so TearDown puts both back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using eng::Audio;
using eng::RecordingAudio;

namespace {

struct AudioTest : ::testing::Test {
    void SetUp() override {
        eng::FileUtils::getInstance()->reset();
        eng::FileUtils::getInstance()->setDataRoot(dir_.string());
    }
    void TearDown() override {
        // Installing null brings back the default recorder, so a test cannot leave its own backend
        // to the next.
        Audio::install(nullptr);
        eng::FileUtils::getInstance()->reset();
    }
    // A mono 16-bit PCM file of the given number of silent samples.
    void writeWav(const std::string& name, uint32_t samples) {
        std::ofstream o(dir_ / name, std::ios::binary);
        auto u32 = [&](uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
        o << "RIFF";
        // The RIFF size counts what follows its first 8 bytes: 4 for WAVE, 24 for the format chunk
        // and 8 for the data header make 36, plus 2 bytes a sample. Ten samples give 56.
        u32(36 + samples * 2);
        o << "WAVEfmt ";
        // In order: chunk length 16, PCM, one channel, 22050 samples a second, 44100 bytes a
        // second (22050 times 2), 2 bytes a frame, 16 bits a sample. Rate and byte rate must
        // change together.
        u32(16); u16(1); u16(1); u32(22050); u32(44100); u16(2); u16(16);
        o << "data";
        u32(samples * 2);
        for (uint32_t i = 0; i < samples; ++i) u16(0);
    }
    // Must stay declared before dir_, which binds to its path; members are initialised in
    // declaration order.
    testsupport::ScratchDir scratch_{"tb_audio"};
    const fs::path& dir_ = scratch_.path();
};

TEST_F(AudioTest, DefaultBackendRecords) {
    Audio::install(nullptr);
    ASSERT_NE(Audio::recording(), nullptr);
    EXPECT_EQ(Audio::recording(), &Audio::get());
}

TEST_F(AudioTest, RecordsCallsWithResolvedPathsAndFreshIds) {
    writeWav("shot.wav", 10);
    RecordingAudio& a = *Audio::recording();
    // The default recorder is shared, so calls logged earlier would shift the indexes below.
    a.clear();
    unsigned id1 = a.playEffect("shot.wav", false, 1.0f, -0.5f, 0.8f);
    // The recorder still logs a missing file and hands out an id, keeping the name as given
    // because it resolves to nothing.
    unsigned id2 = a.playEffect("missing.wav", true, 1.5f, 0, 1);
    a.stopEffect(id1);
    EXPECT_NE(id1, 0u);
    EXPECT_NE(id1, id2);
    ASSERT_EQ(a.calls().size(), 3u);
    const eng::AudioCall& c = a.calls()[0];
    EXPECT_EQ(c.op, "playEffect");
    EXPECT_EQ(c.path, (dir_ / "shot.wav").string());
    EXPECT_FALSE(c.loop);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_FLOAT_EQ(c.b, -0.5f);
    EXPECT_FLOAT_EQ(c.c, 0.8f);
    EXPECT_EQ(c.id, id1);
    EXPECT_EQ(a.calls()[1].path, "missing.wav");
    EXPECT_TRUE(a.calls()[1].loop);
    EXPECT_EQ(a.calls()[2].op, "stopEffect");
    EXPECT_EQ(a.calls()[2].id, id1);
}

// A long run keeps only the latest calls, oldest first, with nothing lost among them.
TEST_F(AudioTest, RecordingKeepsTheLatestCallsInOrder) {
    RecordingAudio a;
    // Three times the limit plus 7 makes the recorder trim repeatedly and stop away from a round
    // multiple.
    const size_t made = RecordingAudio::kKeptCalls * 3 + 7;
    // Ids run from 1 to made, so a lost or reordered call shows as a step other than 1.
    for (size_t i = 0; i < made; ++i) a.stopEffect(unsigned(i + 1));
    const auto& calls = a.calls();
    ASSERT_LE(calls.size(), RecordingAudio::kKeptCalls);
    // The recorder may hold fewer than the limit after trimming, but not under half of it.
    ASSERT_GE(calls.size(), RecordingAudio::kKeptCalls / 2);
    EXPECT_EQ(calls.back().id, unsigned(made));
    for (size_t i = 1; i < calls.size(); ++i) ASSERT_EQ(calls[i].id, calls[i - 1].id + 1) << i;
}

TEST_F(AudioTest, RecordingMusicStateAndVolumes) {
    // A fresh recorder, separate from the installed one, so the music state starts out stopped.
    RecordingAudio a;
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.pauseBackgroundMusic();  // nothing playing: stays stopped after resume
    a.resumeBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.playBackgroundMusic("bg.mp3", true);
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.pauseBackgroundMusic();
    EXPECT_FALSE(a.isBackgroundMusicPlaying());
    a.resumeBackgroundMusic();
    EXPECT_TRUE(a.isBackgroundMusicPlaying());
    a.stopBackgroundMusic(false);
    EXPECT_FALSE(a.isBackgroundMusicPlaying());

    struct Case { float in, out; };
    // Volumes are clamped to 0..1: 0.3 stays, -1 becomes 0 and 7 becomes 1, for music and effects
    // alike.
    for (Case c : {Case{0.3f, 0.3f}, Case{-1, 0}, Case{7, 1}}) {
        a.setBackgroundMusicVolume(c.in);
        a.setEffectsVolume(c.in);
        EXPECT_FLOAT_EQ(a.getBackgroundMusicVolume(), c.out);
        EXPECT_FLOAT_EQ(a.getEffectsVolume(), c.out);
    }
}

TEST_F(AudioTest, MixerBackendPlaysWavUnderAnyNameAndRefusesMissingFiles) {
    auto mixer = Audio::createMixerBackend();
    if (!mixer) GTEST_SKIP() << "no audio device, even the dummy one";
    // 2205 samples at 22050 a second last a tenth of a second.
    writeWav("boom.mp3", 2205);  // the game asks for .mp3 names; the data is WAV
    unsigned id = mixer->playEffect("boom.mp3", false, 1, 0.5f, 1);
    EXPECT_NE(id, 0u);
    mixer->stopEffect(id);
    // Unlike the recorder, the mixer answers 0 when there is nothing to play.
    EXPECT_EQ(mixer->playEffect("absent.wav", false, 1, 0, 1), 0u);

    // Looping matters: the short clip could otherwise run out before the checks below and read as
    // not playing.
    mixer->playBackgroundMusic("boom.mp3", true);
    EXPECT_TRUE(mixer->isBackgroundMusicPlaying());
    mixer->pauseBackgroundMusic();
    EXPECT_FALSE(mixer->isBackgroundMusicPlaying());
    mixer->resumeBackgroundMusic();
    EXPECT_TRUE(mixer->isBackgroundMusicPlaying());
    mixer->stopBackgroundMusic(true);
    EXPECT_FALSE(mixer->isBackgroundMusicPlaying());
    mixer->playBackgroundMusic("absent.ogg", true);
    EXPECT_FALSE(mixer->isBackgroundMusicPlaying());
}

}  // namespace
