// The record tables as the table manager holds them: registered under their loader names, loaded
// in the fixed order, reached through their getters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/FoundationFixture.h"
#include "foundation/TablesManager.h"

namespace fs = std::filesystem;

namespace {

class TablesOnDisk : public FoundationTest {
protected:
    void table(const std::string& name, const std::string& text) { writeTable(name, text); }
    std::string loadAll(TablesManager& tm) {
        ::testing::internal::CaptureStdout();
        tm.LoadTables();
        return ::testing::internal::GetCapturedStdout();
    }
};

// Runs in `dir` as the working directory and goes back, whatever happens in between.
struct InWorkingDirectory {
    explicit InWorkingDirectory(const fs::path& dir) : was(fs::current_path()) { fs::current_path(dir); }
    ~InWorkingDirectory() { fs::current_path(was); }
    fs::path was;
};

}  // namespace

TEST_F(TablesOnDisk, EveryMissingTablePrintsItsOwnLoaderInLoadOrder) {
    TablesManager tm;
    std::string out = loadAll(tm);
    size_t at = 0;
    for (const TableLoadStep& step : kLoadOrder) {
        size_t found = out.find(std::string(step.loader) + " failed\n", at);
        ASSERT_NE(found, std::string::npos) << step.loader << " after position " << at << " in:\n" << out;
        at = found;
    }
    for (const char* loader : {"LoadBossTimeDataTables failed", "LoadMapDataTables failed", "LoadTaskDataTables failed"})
        EXPECT_NE(out.find(loader), std::string::npos) << loader;
    EXPECT_EQ(tm.GetHeroInfo(1), nullptr);
    EXPECT_EQ(tm.GetVecShopDataInfo(0), nullptr);
    EXPECT_EQ(tm.FindKeyWordsInfo("anything"), 0);  // no words: every text passes
}

// A table the lookup finds nowhere comes back as its bare relative name; a copy that happens to
// sit under the directory the game was started in must not be read in its place.
TEST_F(TablesOnDisk, TablesFoundOnlyInTheWorkingDirectoryAreNotRead) {
    const fs::path stray = root_ / "started-here";
    write(stray / "data/csv/hero.csv", "1,stray,\n");
    write(stray / "data/csv/define.csv", "1,chatmsgcount,77,\n");
    write(stray / "data/csv/language.csv", "1,OK,stray,\n");
    table("weapon.csv", "1,packaged,\n");  // the packaged lookup still works meanwhile
    TablesManager tm;
    std::string out;
    {
        InWorkingDirectory cwd(stray);
        out = loadAll(tm);
    }
    EXPECT_EQ(tm.GetHeroInfo(1), nullptr);
    EXPECT_NE(out.find("LoadHeroFile failed\n"), std::string::npos) << out;
    EXPECT_EQ(tm.GetGameKeyValue("chatmsgcount"), "");
    EXPECT_EQ(nMaxChatMessageCount, 20);
    EXPECT_NE(out.find("LoadGameKeyValueTables failed\n"), std::string::npos) << out;
    EXPECT_EQ(tm.GetLanguageValue("OK"), "");
    ASSERT_NE(tm.GetMapWeaponDataInfo(1), nullptr);
}

TEST_F(TablesOnDisk, GettersByIdAndByPosition) {
    table("hero.csv", "nID,strName,\n30,c,\n10,a,\n20,b,\n-3,neg,\n007,skipped,\n");
    table("upgrade.csv", "nID,strKey,strCol2,\n1,v1,first,\n2,v1,second,\n3,v2,third,\n");
    table("minganci.csv", "nID,strWord,\n1,坏话,\n2,\n");
    table("boss_time.csv", "nID,begin,end,\n1,20-30-0,22,\n");
    TablesManager tm;
    loadAll(tm);
    ASSERT_NE(tm.GetVecHeroInfo(0), nullptr);
    EXPECT_EQ(tm.GetVecHeroInfo(0)->nID, -3);
    EXPECT_EQ(tm.GetVecHeroInfo(1)->strName, "a");
    EXPECT_EQ(tm.GetVecHeroInfo(4), nullptr);
    EXPECT_EQ(tm.GetVecHeroInfo(-1), nullptr);
    EXPECT_EQ(tm.GetHeroInfo(7), nullptr);
    ASSERT_NE(tm.GetHeroInfo(20), nullptr);
    EXPECT_EQ(tm.GetHeroInfo(20)->strName, "b");

    ASSERT_NE(tm.GetMapUpgradeDataInfo("v1"), nullptr);
    EXPECT_EQ(tm.GetMapUpgradeDataInfo("v1")->strCol2, "second");
    EXPECT_EQ(tm.GetVecUpgradeDataInfo(0)->strCol2, "first");
    EXPECT_EQ(tm.GetMapUpgradeDataInfo("v9"), nullptr);

    // The sensitive words are a list only; the blank row stays in it but refuses nothing.
    ASSERT_NE(tm.GetKeyWordsInfo(1), nullptr);
    EXPECT_TRUE(tm.GetKeyWordsInfo(1)->strWord.empty());
    EXPECT_EQ(tm.GetKeyWordsInfo(2), nullptr);
    EXPECT_EQ(tm.FindKeyWordsInfo("你说坏话了"), 1);
    EXPECT_EQ(tm.FindKeyWordsInfo("你好"), 0);

    EXPECT_EQ(tm.GetBossWarCount(), 1);
    ASSERT_NE(tm.GetMapBossTimeDataInfo(1), nullptr);
    EXPECT_EQ(tm.GetMapBossTimeDataInfo(1)->nBeginSecond, 73800);
    EXPECT_EQ(tm.GetMapBossTimeDataInfo(1)->nEndSecond, 22 * 3600);
}

TEST_F(TablesOnDisk, ReloadReplacesTheContent) {
    table("task.csv", "nID,nCol1,nPveID,\n1,0,11,\n2,0,12,\n");
    TablesManager tm;
    loadAll(tm);
    ASSERT_NE(tm.GetMapTaskDataInfo(2), nullptr);
    table("task.csv", "nID,nCol1,nPveID,\n5,0,21,\n");
    EXPECT_EQ(tm.LoadTaskDataTables(), 0);
    EXPECT_EQ(tm.GetMapTaskDataInfo(2), nullptr);
    ASSERT_NE(tm.GetVecTaskDataInfo(0), nullptr);
    EXPECT_EQ(tm.GetVecTaskDataInfo(0)->nPveID, 21);
    EXPECT_EQ(CurrentMainTaskID(0, tm.GetVecTaskDataInfo(0)), 5);
}
