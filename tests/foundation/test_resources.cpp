/*
 * Checks how a resource name becomes a path on disk and how sound ids reach the audio engine. A
 * file in the writable folder wins over the packaged one, and a name that would leave its folder
 * gives an empty path. Lookups can be held, and their answers then stand until a change is
 * reported, the writable path changes or the hold ends. The sound tests install a recording audio
 * engine and load a small sounds table into the shared TablesManager, so playback can be read back
 * as a list of calls.
 */
#include "FoundationFixture.h"
#include "engine/Audio.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "foundation/Utility.h"

using ResourceTest = FoundationTest;

TEST_F(ResourceTest, DownloadedCopyBeatsPackaged) {
    write(packaged() / "data/res/icon/gun.png", "packaged");
    std::string packagedPath = GetGameIconSpritePath("gun.png");
    EXPECT_EQ(read(packagedPath), "packaged");
    write(writable() / "data/res/icon/gun.png", "downloaded");
    EXPECT_EQ(read(GetGameIconSpritePath("gun.png")), "downloaded");
    std::filesystem::remove(writable() / "data/res/icon/gun.png");
    // Without a hold the disk is looked at again on this call, so the removal shows at once.
    EXPECT_EQ(read(GetGameIconSpritePath("gun.png")), "packaged");
    // A folder of the file's name is not a downloaded file.
    std::filesystem::create_directories(writable() / "data/res/background/bg.png");
    write(packaged() / "data/res/background/bg.png", "bg");
    EXPECT_EQ(read(GetGameBackgroundSpritePath("bg.png")), "bg");
}

TEST_F(ResourceTest, UnsafeNamesAreRefused) {
    // Two dots are refused as a whole path part, not as letters in a name: a..b.png passes,
    // dir/../../a does not. An absolute path, a backslash and an empty name are refused as well.
    struct Case { const char* name; bool safe; } cases[] = {
        {"a.png", true}, {"dir/a.png", true}, {"a..b.png", true}, {"../a.png", false},
        {"dir/../../a", false}, {"..", false}, {"/etc/passwd", false}, {"a\\b.png", false}, {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsSafeResourceName(c.name), c.safe) << c.name;
        if (!c.safe) {
            EXPECT_EQ(GetGameIconSpritePath(c.name), "") << c.name;
            EXPECT_EQ(GetGameConfigFilePath(c.name), "") << c.name;
        }
    }
}

TEST_F(ResourceTest, TablesReadTheWritableCopyFirst) {
    writeTable("hero.csv", "packaged");
    EXPECT_EQ(read(GetGameConfigFilePath("hero.csv")), "packaged");
    write(writable() / "data/csv/hero.csv", "updated");
    EXPECT_EQ(read(GetGameConfigFilePath("hero.csv")), "updated");
}

// While a battle holds the lookups, a file the game writes itself is still seen at once.
TEST_F(ResourceTest, OwnWritesAreSeenWhileLookupsAreHeld) {
    auto* fu = eng::FileUtils::getInstance();
    fu->holdProbes();
    write(packaged() / "data/res/icon/gun.png", "packaged");
    EXPECT_EQ(read(GetGameIconSpritePath("gun.png")), "packaged");
    std::filesystem::create_directories(writable() / "data/res/icon");
    // This goes through the game's own writer, which makes the held lookups see the new file
    // without a call to filesChanged. The 10 is the length of the text.
    WriteToFile("downloaded", 10, (writable() / "data/res/icon/gun.png").string(), false);
    EXPECT_EQ(read(GetGameIconSpritePath("gun.png")), "downloaded");
    fu->releaseProbes();
}

// Under a hold a picture's path is kept like the engine's own answers: a copy put behind the
// engine's back is not seen until files are said to have changed; out of the hold it is seen at once.
TEST_F(ResourceTest, HeldPicturePathsStandUntilFilesChange) {
    auto* fu = eng::FileUtils::getInstance();
    write(packaged() / "data/hero/body.png", "packaged");
    fu->holdProbes();
    EXPECT_EQ(read(GetGameHeroFilePath("body.png")), "packaged");
    EXPECT_EQ(GetGameHeroFilePath("../body.png"), "");
    write(writable() / "data/hero/body.png", "downloaded");
    EXPECT_EQ(read(GetGameHeroFilePath("body.png")), "packaged");
    // Asked a second time because refusals have to stay refusals when answers are kept.
    EXPECT_EQ(GetGameHeroFilePath("../body.png"), "");
    fu->filesChanged();
    const std::string downloaded = GetGameHeroFilePath("body.png");
    EXPECT_EQ(read(downloaded), "downloaded");
    std::filesystem::remove(writable() / "data/hero/body.png");
    // The file is gone but the hold still gives its path, so the path text is compared instead of
    // the content.
    EXPECT_EQ(GetGameHeroFilePath("body.png"), downloaded);
    fu->releaseProbes();
    EXPECT_EQ(read(GetGameHeroFilePath("body.png")), "packaged");
    // A new writable directory is a new answer even under the same hold.
    fu->holdProbes();
    const std::string before = GetGameHeroFilePath("body.png");
    const std::string savedWritePath = strWritePath;
    write(packaged() / "other/data/hero/body.png", "other");
    // The closing slash is needed: resource names are appended directly to strWritePath.
    strWritePath = (packaged() / "other").string() + "/";
    EXPECT_EQ(read(GetGameHeroFilePath("body.png")), "other");
    strWritePath = savedWritePath;
    // Going back to the earlier writable path must bring back the earlier answer, not the one
    // found under the other folder.
    EXPECT_EQ(GetGameHeroFilePath("body.png"), before);
    fu->releaseProbes();
}

TEST_F(ResourceTest, AndroidCopiesThePackagedTableOnce) {
    isAndroidOS = true;
    writeTable("hero.csv", "v1");
    std::string path = GetGameConfigFilePath("hero.csv");
    // The lookup itself makes the copy and then answers with the copy's path, not the packaged
    // one.
    EXPECT_EQ(path, strWritePath + "data/csv/hero.csv");
    EXPECT_EQ(read(path), "v1");
    writeTable("hero.csv", "v2");  // the copy is read from now on
    EXPECT_EQ(read(GetGameConfigFilePath("hero.csv")), "v1");
    // A packaged table that is missing makes no copy.
    EXPECT_EQ(GetGameMapFilePath("1.txt"), strWritePath + "data/map/1.txt");
    EXPECT_FALSE(std::filesystem::exists(writable() / "data/map/1.txt"));
}

// The table goes into the Singleton instance because the play functions are given just an id and
// no manager. Row 9400 names a file outside the sounds folder on purpose.
class SoundTest : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        eng::Audio::install(std::make_unique<eng::RecordingAudio>());
        writeTable("sounds.csv", "9200,click.wav,1,0,\n9300,new.ogg,0,1,\n9400,../../x.ogg,0,0,\n");
        ASSERT_EQ(Singleton<TablesManager>::instance()->LoadSoundsDataTables(), 0);
    }
    eng::RecordingAudio& audio() { return *eng::Audio::recording(); }
};

TEST_F(SoundTest, EffectByIdPlaysThroughTheAudioEngine) {
    write(packaged() / "data/res/sounds/click.wav", "wav");
    int handle = PlaySoundsEffect(9200, false);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(audio().calls().size(), 1u);
    const eng::AudioCall& c = audio().calls()[0];
    EXPECT_EQ(c.op, "playEffect");
    EXPECT_EQ(c.path, (packaged() / "data/res/sounds/click.wav").string());
    EXPECT_FALSE(c.loop);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.c, 1.0f);
    PlayStopSoundsEffect(static_cast<unsigned>(handle));
    EXPECT_EQ(audio().calls().back().op, "stopEffect");
}

TEST_F(SoundTest, DownloadedSoundPlaysFromTheWritableDirectory) {
    // Music answers with its id, where an effect answers with a handle. This test writes no
    // new.ogg, so the writable path comes back without the file being there.
    EXPECT_EQ(PlayBackgroundMusic(9300), 9300);
    ASSERT_EQ(audio().calls().size(), 1u);
    EXPECT_EQ(audio().calls()[0].op, "playBackgroundMusic");
    EXPECT_TRUE(audio().calls()[0].loop);
    EXPECT_EQ(audio().calls()[0].path, strWritePath + "data/res/sounds/new.ogg");
}

TEST_F(SoundTest, NothingPlaysForSilenceUnknownIdsOrSoundOff) {
    EXPECT_EQ(PlaySoundsEffect(0, false), -1);
    EXPECT_EQ(PlaySoundsEffect(1234, false), -1);
    EXPECT_EQ(PlaySoundsEffect(9400, false), -1);  // a name leaving its folder
    bPlaySound = false;
    EXPECT_EQ(PlaySoundsEffect(9200, true), -1);
    PlayBackgroundMusic(9300);
    // An empty list shows that each of these requests was turned down before it reached the audio
    // engine, music included.
    EXPECT_TRUE(audio().calls().empty());
}

#include "engine/Platform.h"

TEST(Clock, NowTimeSubtractsTheTimeZoneHours) {
    // The clock counts microseconds. The cast comes before the multiplication because the product
    // does not fit a 32-bit int.
    eng::platform::setClock([] { return int64_t(1700000000) * 1000000; });
    nTimeZone = 0;
    EXPECT_EQ(GetNowTime(), 1700000000);
    nTimeZone = -8;  // eight hours east of Greenwich
    // Subtracting -8 hours adds 28800 seconds.
    EXPECT_EQ(GetNowTime(), 1700000000 + 8 * 3600);
    nTimeZone = 0;
    // The clock is shared by the whole process, so a fixed one left in place would freeze the time
    // for later tests.
    eng::platform::setClock(nullptr);
}
