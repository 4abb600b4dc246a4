#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/FileUtils.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;
using eng::FileUtils;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_ / "root" / "a");
        fs::create_directories(dir_ / "root" / "b");
        fs::create_directories(dir_ / "abs");
        fu()->reset();
        fu()->setDataRoot((dir_ / "root").string());
    }
    void TearDown() override { fu()->reset(); }
    static FileUtils* fu() { return FileUtils::getInstance(); }
    void put(const fs::path& rel, const std::string& body) {
        std::ofstream(dir_ / rel, std::ios::binary) << body;
    }
    std::string p(const fs::path& rel) const { return (dir_ / rel).string(); }
    testsupport::ScratchDir scratch_{"tb_files"};
    const fs::path& dir_ = scratch_.path();
};

TEST_F(FilesTest, DirectoriesAlwaysEndWithSlash) {
    fu()->setWritablePath("/tmp/x");
    EXPECT_EQ(fu()->getWritablePath(), "/tmp/x/");
    fu()->setWritablePath("/tmp/y/");
    EXPECT_EQ(fu()->getWritablePath(), "/tmp/y/");
    EXPECT_EQ(fu()->getDataRoot(), p("root") + "/");
}

TEST_F(FilesTest, LookupFollowsSearchPathOrderThenRoot) {
    put("root/a/x.txt", "A");
    put("root/b/x.txt", "B");
    put("root/b/only_b.txt", "b");
    put("root/top.txt", "T");
    put("abs/abs.txt", "abs");
    fu()->setSearchPaths({"a", "b", p("abs")});
    struct Case { const char* name; std::string expected; };
    const Case cases[] = {
        {"x.txt", p("root/a/x.txt")},          // first search path wins
        {"only_b.txt", p("root/b/only_b.txt")},
        {"abs.txt", p("abs/abs.txt")},          // absolute search path used as given
        {"top.txt", p("root/top.txt")},         // the data root answers last
        {"missing.txt", "missing.txt"},         // found nowhere: unchanged
    };
    for (const Case& c : cases) EXPECT_EQ(fu()->fullPathForFilename(c.name), c.expected) << c.name;

    fu()->addSearchPath("b", true);
    EXPECT_EQ(fu()->fullPathForFilename("x.txt"), p("root/b/x.txt"));
    EXPECT_EQ(fu()->getSearchPaths().front(), "b");
}

TEST_F(FilesTest, AbsolutePathsComeBackUnchanged) {
    fu()->setSearchPaths({"a"});
    EXPECT_EQ(fu()->fullPathForFilename("/no/such/file"), "/no/such/file");
    EXPECT_EQ(fu()->fullPathForFilename(""), "");
}

TEST_F(FilesTest, SearchPathWithoutFolderStillFindsPackagedFiles) {
    put("root/a/t.csv", "1,2");
    fu()->setSearchPaths({"resfolder"});
    EXPECT_EQ(fu()->fullPathForFilename("a/t.csv"), p("root/a/t.csv"));
    EXPECT_EQ(fu()->getStringFromFile("a/t.csv"), "1,2");
}

TEST_F(FilesTest, ExistenceNeedsAReadableRegularFile) {
    put("root/f.bin", "x");
    EXPECT_TRUE(fu()->isFileExist("f.bin"));
    EXPECT_TRUE(fu()->isFileExist(p("root/f.bin")));
    EXPECT_FALSE(fu()->isFileExist("a"));  // a directory is not a file
    EXPECT_FALSE(fu()->isFileExist("nope.bin"));
    EXPECT_FALSE(fu()->isFileExist(""));
    std::string out = "keep";
    EXPECT_FALSE(fu()->getContents("a", out));
    EXPECT_FALSE(fu()->getContents("nope.bin", out));
    EXPECT_EQ(out, "keep");
    EXPECT_EQ(fu()->getStringFromFile("nope.bin"), "");
}

TEST_F(FilesTest, RelativeNamesNeverResolveAgainstTheWorkingDirectory) {
    put("abs/cwd_only.txt", "x");
    fs::path was = fs::current_path();
    fs::current_path(dir_ / "abs");
    bool exists = fu()->isFileExist("cwd_only.txt");
    std::string out;
    bool read = fu()->getContents("cwd_only.txt", out);
    fs::current_path(was);
    EXPECT_FALSE(exists);
    EXPECT_FALSE(read);
}

TEST_F(FilesTest, RelativeRootsBecomeAbsoluteSoFullPathsStayUsable) {
    put("root/a/t.txt", "T");
    fs::path was = fs::current_path();
    fs::current_path(dir_);
    fu()->setDataRoot("root");
    fu()->setWritablePath("./w");
    fs::current_path(was);
    EXPECT_EQ(fu()->getDataRoot(), p("root") + "/");
    EXPECT_EQ(fu()->getWritablePath(), p("w") + "/");
    std::string full = fu()->fullPathForFilename("a/t.txt");
    EXPECT_EQ(full, p("root/a/t.txt"));
    EXPECT_EQ(fu()->getStringFromFile(full), "T");
}

TEST_F(FilesTest, ReadsWholeBinaryFiles) {
    std::string body("a\0b\r\nc\xff", 7);
    put("root/bin.dat", body);
    std::string out;
    ASSERT_TRUE(fu()->getContents("bin.dat", out));
    EXPECT_EQ(out, body);
    put("root/empty.dat", "");
    ASSERT_TRUE(fu()->getContents("empty.dat", out));
    EXPECT_EQ(out, "");
}

// A read opens each candidate in lookup order: a missing file, a folder or a pipe carrying the
// name is passed over (a pipe without stalling); a file over the bound is not read but says its
// size; `out` changes only when a file is read.
TEST_F(FilesTest, ReadTakesTheFirstRegularFileInLookupOrder) {
    using R = FileUtils::ReadResult;
    fs::create_directories(dir_ / "root/a/t.txt");
    ASSERT_EQ(mkfifo(p("root/b/t.txt").c_str(), 0600), 0);
    put("root/t.txt", "root body");
    fu()->setSearchPaths({"missing", "a", "b"});
    std::string out = "keep";
    size_t size = 0;
    EXPECT_EQ(fu()->readFile("t.txt", out, 8, &size), R::TooLarge);
    EXPECT_EQ(out, "keep");
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(fu()->readFile("none.txt", out), R::NotFound);
    EXPECT_EQ(FileUtils::readPath(p("root/b/t.txt"), out), R::NotFound);
    EXPECT_EQ(FileUtils::readPath(p("root/a/t.txt"), out), R::NotFound);
    EXPECT_EQ(out, "keep");
    EXPECT_EQ(fu()->readFile("t.txt", out, 9, &size), R::Read);
    EXPECT_EQ(out, "root body");
    put("root/b/u.txt", "b body");
    put("root/u.txt", "root u");
    EXPECT_EQ(fu()->readFile("u.txt", out), R::Read);
    EXPECT_EQ(out, "b body");
    EXPECT_EQ(fu()->readFile(p("root/u.txt"), out), R::Read);  // a full path as it stands
    EXPECT_EQ(out, "root u");
}

// A read fills the string it is handed in place: one string used for file after file holds
// each whole and nothing of the one before.
TEST_F(FilesTest, FilesReadInTurnIntoOneStringEachComeWhole) {
    const std::string longer(5000, 'L');
    put("root/long.txt", longer);
    put("root/short.txt", "short");
    put("root/none.txt", "");
    std::string out;
    for (const char* name : {"long.txt", "short.txt", "long.txt", "none.txt", "short.txt", "long.txt"}) {
        ASSERT_EQ(fu()->readFile(name, out), FileUtils::ReadResult::Read) << name;
        std::string expected;
        std::ifstream(p(std::string("root/") + name), std::ios::binary) >> expected;
        EXPECT_EQ(out, expected) << name;
    }
}

// Under a hold a read and a lookup share their remembered answers, found or not.
TEST_F(FilesTest, HeldReadsShareTheLookupsAnswers) {
    using R = FileUtils::ReadResult;
    std::string out;
    fu()->holdProbes();
    EXPECT_EQ(fu()->readFile("late.txt", out), R::NotFound);
    put("root/late.txt", "late");
    EXPECT_FALSE(fu()->isFileExist("late.txt"));   // the read's answer stands
    EXPECT_EQ(fu()->readFile("late.txt", out), R::NotFound);
    fu()->filesChanged();
    EXPECT_TRUE(fu()->isFileExist("late.txt"));    // the lookup's answer, now found
    put("root/a/late.txt", "overlay");
    fu()->setSearchPaths({"a"});
    EXPECT_EQ(fu()->readFile("late.txt", out), R::Read);
    EXPECT_EQ(out, "overlay");
    fs::remove(dir_ / "root/a/late.txt");
    EXPECT_EQ(fu()->fullPathForFilename("late.txt"), p("root/a/late.txt"));  // remembered from the read
    EXPECT_EQ(fu()->readFile("late.txt", out), R::NotFound);  // and the file it names is gone
    fu()->releaseProbes();
    EXPECT_EQ(fu()->readFile("late.txt", out), R::Read);
    EXPECT_EQ(out, "late");
}

TEST_F(FilesTest, WriteReplacesWholeFileAndLeavesNoTemporary) {
    std::string target = p("abs/user.dat");
    ASSERT_TRUE(fu()->writeStringToFile("first version, long", target));
    ASSERT_TRUE(fu()->writeStringToFile(std::string("2\0nd", 4), target));
    std::string out;
    ASSERT_TRUE(fu()->getContents(target, out));
    EXPECT_EQ(out, std::string("2\0nd", 4));
    EXPECT_FALSE(fs::exists(target + ".tmp"));
    EXPECT_FALSE(fu()->writeStringToFile("x", p("no/such/dir/f.dat")));
    EXPECT_FALSE(fu()->writeStringToFile("x", ""));
}

// The epoch names one set of remembered answers: none out of a hold, one value while they stand,
// a new one once they are forgotten (a change of files or search paths, the end of the hold).
TEST_F(FilesTest, ProbeEpochChangesWheneverHeldAnswersAreForgotten) {
    EXPECT_EQ(fu()->probeEpoch(), 0u);
    fu()->holdProbes();
    const unsigned long first = fu()->probeEpoch();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(fu()->fullPathForFilename("pic.png"), "pic.png");
    EXPECT_EQ(fu()->probeEpoch(), first);
    fu()->filesChanged();
    const unsigned long second = fu()->probeEpoch();
    EXPECT_NE(second, first);
    fu()->setSearchPaths({"a"});
    const unsigned long third = fu()->probeEpoch();
    EXPECT_NE(third, second);
    fu()->releaseProbes();
    EXPECT_EQ(fu()->probeEpoch(), 0u);
    fu()->holdProbes();
    EXPECT_NE(fu()->probeEpoch(), third);
    EXPECT_NE(fu()->probeEpoch(), 0u);
    fu()->releaseProbes();
}

// A battle holds the lookups: its answers are remembered, found or not, until a write through the
// engine or a filesChanged() says files moved, or the last hold ends.
TEST_F(FilesTest, HeldLookupsAreRememberedUntilFilesChange) {
    fu()->setSearchPaths({"a"});
    put("root/pic.png", "packaged");
    const std::string copy = p("abs/pic.png");
    fu()->holdProbes();
    fu()->holdProbes();
    EXPECT_EQ(fu()->fullPathForFilename("pic.png"), p("root/pic.png"));
    EXPECT_FALSE(fu()->isFileExist(copy));

    // Put behind the engine's back: the remembered answers stand.
    put("root/a/pic.png", "overlay");
    put("abs/pic.png", "downloaded");
    EXPECT_EQ(fu()->fullPathForFilename("pic.png"), p("root/pic.png"));
    EXPECT_FALSE(fu()->isFileExist(copy));

    // Any write through the engine, or a writer's filesChanged, forgets them.
    ASSERT_TRUE(fu()->writeStringToFile("other", p("abs/other.dat")));
    EXPECT_EQ(fu()->fullPathForFilename("pic.png"), p("root/a/pic.png"));
    EXPECT_TRUE(fu()->isFileExist(copy));
    fs::remove(dir_ / "abs/pic.png");
    EXPECT_TRUE(fu()->isFileExist(copy));
    fu()->filesChanged();
    EXPECT_FALSE(fu()->isFileExist(copy));

    // So does a change of search paths.
    fu()->setSearchPaths({});
    EXPECT_EQ(fu()->fullPathForFilename("pic.png"), p("root/pic.png"));
    fu()->setSearchPaths({"a"});

    // One hold still counts; after the last one every lookup asks again.
    fu()->releaseProbes();
    EXPECT_FALSE(fu()->isFileExist(copy));
    put("abs/pic.png", "downloaded again");
    EXPECT_FALSE(fu()->isFileExist(copy));
    fu()->releaseProbes();
    EXPECT_TRUE(fu()->isFileExist(copy));
    fs::remove(dir_ / "abs/pic.png");
    EXPECT_FALSE(fu()->isFileExist(copy));
    fu()->releaseProbes();  // one release too many is ignored
    fu()->holdProbes();
    EXPECT_FALSE(fu()->isFileExist(copy));
    put("abs/pic.png", "x");
    EXPECT_FALSE(fu()->isFileExist(copy));
    fu()->reset();  // drops every hold
    EXPECT_TRUE(fu()->isFileExist(copy));
}

}  // namespace
