/*
 * Runs TablesManager against real files in a packaged and a writable folder: table loads, the
 * choice between a downloaded and a packaged copy, the saved settings, the pending payments, and
 * the globals that loads fill in. A typical test writes its input, builds a new manager, loads,
 * and reads through the getters, with standard output captured because failures are reported
 * there. What must outlast a session is checked by a second manager that reads what the first one
 * saved. A failed load leaves the earlier content in place.
 */
#include <sys/stat.h>

#include <functional>
#include <map>

#include "FoundationFixture.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "foundation/Utility.h"

namespace {

// Keeps secrets in a map the tests can look into. The manager is given a plain pointer, so the
// tests declare the store before the manager and it is destroyed after it.
class MemoryStore : public CredentialStore {
public:
    bool Store(const std::string& k, const std::string& s) override { secrets[k] = s; return true; }
    bool Lookup(const std::string& k, std::string& s) override {
        auto it = secrets.find(k);
        if (it == secrets.end()) return false;
        s = it->second;
        return true;
    }
    // The map returns how many entries it removed, so erasing an unknown key answers false.
    bool Erase(const std::string& k) override { return secrets.erase(k) > 0; }
    std::map<std::string, std::string> secrets;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    SplitString(text, "\n", out);
    // Text that ends in a line feed leaves an empty last piece; without this, two saved rows would
    // count as three.
    if (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

}  // namespace

using TablesManagerTest = FoundationTest;

// No table is written here, so each loader has to fail, and the printed names show the order in
// which they ran.
TEST_F(TablesManagerTest, EveryLoaderReportsItsFailureInLoadOrder) {
    TablesManager tm;
    testing::internal::CaptureStdout();
    tm.LoadTables();
    std::vector<std::string> failed;
    // The seven characters are the length of " failed". Lines that begin with CStaticDataLoader
    // come from the layer below and would count a table twice.
    for (const std::string& l : lines(testing::internal::GetCapturedStdout()))
        if (l.size() > 7 && l.compare(l.size() - 7, 7, " failed") == 0 && l.rfind("CStaticDataLoader", 0) != 0)
            failed.push_back(l.substr(0, l.size() - 7));
    // This stops the test on a mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(failed.size(), kLoadOrder.size()) << testing::PrintToString(failed);
    ASSERT_EQ(kLoadOrder.size(), 57u);
    for (size_t i = 0; i < kLoadOrder.size(); ++i) EXPECT_EQ(failed[i], kLoadOrder[i].loader) << i;
    // The loop compares the output with kLoadOrder itself and cannot notice a change in that list,
    // so three positions are fixed by name.
    EXPECT_EQ(kLoadOrder[39].loader, std::string("LoadBossTimeDataTables"));
    EXPECT_EQ(kLoadOrder[5].loader, std::string("LoadMapDataTables"));
    EXPECT_EQ(kLoadOrder[32].loader, std::string("LoadTaskDataTables"));
}

TEST_F(TablesManagerTest, LoadedTablesPrintNothingAndKeepContentOnFailure) {
    writeTable("server.csv", "id,\n1,1,One,10.0.0.1,9000,x,3,\n");
    TablesManager tm;
    testing::internal::CaptureStdout();
    tm.LoadTables();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("LoadServerListFile failed"), std::string::npos);
    ASSERT_NE(tm.GetServerInfo(1), nullptr);
    EXPECT_EQ(tm.GetMapServerInfo(1)->strServerHost, "10.0.0.1");
    // The Vec getter takes a position from 0, while the two getters above take the id 1.
    EXPECT_EQ(tm.GetVecServerInfo(0)->nMergedServerID, 3);
    EXPECT_EQ(tm.GetVecServerSize(), 1);
    std::filesystem::remove(packaged() / "data/csv/server.csv");
    testing::internal::CaptureStdout();
    EXPECT_EQ(tm.LoadServerListFile(), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(tm.GetServerInfo(1), nullptr);  // previous content kept
}

TEST_F(TablesManagerTest, DownloadPathWithOneAndTwoEntries) {
    // With a single entry the selection 5 does not matter. With two entries the selection decides,
    // and 0 matches neither, so the address is empty. GetDownloadPath also sets the login host and
    // port from the entry it picks.
    struct Case {
        const char* name;
        std::string csv;
        int selected;
        std::string wantUrl, wantHost;
        int wantPort;
    } cases[] = {
        {"one entry wins whatever is selected", "1,1,login.one,7001,\xD2\xBB,http://one/,\n", 5, "http://one/",
         "login.one", 7001},
        {"two entries, selected 2", "1,1,h1,1,a,http://u1/,\n2,2,h2,2,b,http://u2/,\n", 2, "http://u2/", "h2", 2},
        {"two entries, no entry 0", "1,1,h1,1,a,http://u1/,\n2,2,h2,2,b,http://u2/,\n", 0, "", "unchanged", 99},
    };
    for (const auto& c : cases) {
        writeTable("download.csv", c.csv);
        TablesManager tm;
        // init reads the download list, so it has to come after writeTable.
        tm.init();
        // Values that no entry holds: in the last case they must still be there, which shows that
        // a selection without a match leaves the login server alone.
        strLoginServer = "unchanged";
        nLoginServerPort = 99;
        nSelectLoginServerID = c.selected;
        EXPECT_EQ(tm.GetDownloadPath(), c.wantUrl) << c.name;
        EXPECT_EQ(strLoginServer, c.wantHost) << c.name;
        EXPECT_EQ(nLoginServerPort, c.wantPort) << c.name;
    }
}

TEST_F(TablesManagerTest, LoadFilePathPrefersTheDownloadedCopyAndRefusesEscapes) {
    write(writable() / "data/map/new.map", "w");
    write(packaged() / "data/map/new.map", "p");
    write(packaged() / "data/map/old.map", "p");
    TablesManager tm;
    struct Case {
        const char* name;
        std::string want;
    } cases[] = {
        {"map/new.map", (writable() / "data/map/new.map").string()},
        {"map/old.map", (packaged() / "data/map/old.map").string()},
        {"../writable/data/map/new.map", ""},
        {"/etc/passwd", ""},
        {"map\\new.map", ""},
    };
    // Both sides are normalised, so a doubled slash or a ./ in a joined path does not count as a
    // difference.
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::path(tm.GetLoadFilePath(c.name)).lexically_normal(),
                                          std::filesystem::path(c.want).lexically_normal()) << c.name;
    EXPECT_EQ(tm.GetLoadFilePath(nullptr), "");
}

TEST_F(TablesManagerTest, DownUrlPathIsTheListsTextBeforeItsFirstSemicolon) {
    // Here download.csv is taken as raw text, not as rows. Without a semicolon the whole text
    // counts, its line feed included, and a leading semicolon gives an empty address.
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"http://a/;http://b/;", "http://a/"},
        {"no separator\n", "no separator\n"},
        {";leading", ""},
    };
    for (const Case& c : cases) {
        writeTable("download.csv", c.text);
        TablesManager tm;
        EXPECT_EQ(tm.LoadDownUrlPath(), 0);
        EXPECT_EQ(tm.GetDownloadAddress(), c.want) << c.text;
    }
    std::filesystem::remove(packaged() / "data/csv/download.csv");
    TablesManager kept;
    writeTable("download.csv", "x;y");
    kept.LoadDownUrlPath();
    std::filesystem::remove(packaged() / "data/csv/download.csv");
    // The answer is 0 even though the file is gone, so a caller cannot tell from the result that
    // the list was not read.
    EXPECT_EQ(kept.LoadDownUrlPath(), 0);
    EXPECT_EQ(kept.GetDownloadAddress(), "x");  // an unreadable list leaves the address
}

TEST_F(TablesManagerTest, DownloadListIsReadAsGb18030) {
    writeTable("download.csv", "id,\n1,3,h,1,\xB1\xBE\xB5\xD8,http://x/,\n");
    TablesManager tm;
    tm.init();
    // The header line has no numeric key and is not counted.
    ASSERT_EQ(tm.GetServerUrlCount(), 1);
    EXPECT_EQ(tm.GetVecServerUrlInfo(0)->strTitle, "\xE6\x9C\xAC\xE5\x9C\xB0");  // 本地
    EXPECT_EQ(tm.GetMapServerUrlInfo(1)->nServerNo, 3);
}

TEST_F(TablesManagerTest, SwitchesOverDefaults) {
    writeTable("define.csv",
               "1,GameCode,offline,\n2,ChongZhi,on,\n3,help,yes,\n4,HeartBeatSeconds,30,\n5,talk,,\n"
               "6,notice," + std::string(128, 'n') + ",\n7,bbs,http://bbs,\n8,ShareTitle,T,\n9,OpenShare,on,\n");
    // Both switches start at the opposite of what their row might suggest: GameCode has to change
    // from 1 to 0, while help has to stay 0 because yes is not a known word.
    nGameCodeSwitch = 1;
    nHelpSwitch = 0;
    TablesManager tm;
    ASSERT_EQ(tm.LoadGameKeyValueTables(), 0);
    // This copies the loaded values into the globals, so it has to follow the load. A key that is
    // absent or has an empty value leaves its global at the default.
    tm.InitGlobalVar();
    EXPECT_EQ(nGameCodeSwitch, 0);      // begins with off
    EXPECT_EQ(nChongzhiSwitch, 1);      // on
    EXPECT_EQ(nHelpSwitch, 0);          // yes changes nothing
    EXPECT_EQ(nClientHeartBeatSeconds, 30);
    EXPECT_EQ(nGameTalkLevel, 2);       // empty value skipped
    EXPECT_EQ(nMaxChatMessageCount, 20);  // absent
    // A value that is too long is dropped whole, not cut to fit.
    EXPECT_EQ(strNoticeUrl, "");        // 128 characters do not fit
    EXPECT_EQ(strBBSUrl, "http://bbs");
    EXPECT_EQ(strShareTitle, "T");
    EXPECT_TRUE(bOpenShare);
    EXPECT_EQ(tm.GetGameKeyValue("ChongZhi"), "on");
    EXPECT_EQ(tm.GetGameKeyValue("none"), "");
}

TEST_F(TablesManagerTest, LanguageValues) {
    writeTable("language.csv", "row,key,text,\n1,PayFailed,\xE6\x94\xAF\xE4\xBB\x98,\n2,Empty,,\n");
    // The shared instance is loaded because GetLanguageValue is a free function and is given no
    // manager.
    TablesManager& tm = *Singleton<TablesManager>::instance();
    ASSERT_EQ(tm.LoadLanguageTables(), 0);
    EXPECT_EQ(GetLanguageValue("PayFailed"), "\xE6\x94\xAF\xE4\xBB\x98");
    EXPECT_EQ(GetLanguageValue("Empty"), "");
    // A missing key and a key with empty text both give an empty string, so a caller cannot tell
    // them apart.
    EXPECT_EQ(GetLanguageValue("Missing"), "");
}

TEST_F(TablesManagerTest, SettingsRoundTripNeverWritesThePassword) {
    MemoryStore store;
    {
        TablesManager tm;
        tm.SetCredentialStore(&store);
        tm.SetUserConfig("UserName", "pilot");
        tm.SetUserConfig("ServerID", "2");
        // Comma and line feed are the separators of the file, so this name comes back whole only
        // if saving escapes them.
        tm.SetUserConfig("ServerName", "a,b\nc%");
        tm.SetUserConfig("UserPass", "s3cret");
        tm.SetUserConfig("", "ignored");
        tm.UserConfigSave();
    }
    std::string file = read(writable() / "GameSave.ini");
    EXPECT_EQ(file.find("s3cret"), std::string::npos);
    EXPECT_EQ(file.find("UserPass"), std::string::npos);
    std::vector<std::string> rows = lines(file);
    // Five values were set and three rows are written, in key order and numbered from 1. The
    // password and the value with an empty key are left out, and the line feed in ServerName adds
    // no row.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "1,ServerID,2,");
    EXPECT_EQ(rows[2], "3,UserName,pilot,");
    struct stat st;
    ASSERT_EQ(stat((writable() / "GameSave.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TablesManager again;
    again.SetCredentialStore(&store);
    ASSERT_EQ(again.LoadUserConfigTables(), 0);
    EXPECT_EQ(again.GetUserConfigValue("UserName"), "pilot");
    EXPECT_EQ(again.GetUserConfigValue("ServerName"), "a,b\nc%");
    // Callers ask for the password like any other setting, although it never was in the file.
    EXPECT_EQ(again.GetUserConfigValue("UserPass"), "s3cret");  // from the store
}

TEST_F(TablesManagerTest, ClearTextPasswordRowIsMovedOutAtLoad) {
    // With a store the password moves there and the next session finds it. Without one it lives in
    // memory for this session, and the next session gets an empty string.
    struct Case { const char* name; bool withStore; } cases[] = {{"secret service", true}, {"no service", false}};
    for (const auto& c : cases) {
        // A settings file that still holds the password as an ordinary row.
        write(writable() / "GameSave.ini", "1,ServerID,3,\n2,UserName,pilot,\n3,UserPass,old-pass,\n");
        MemoryStore store;
        TablesManager tm;
        if (c.withStore) tm.SetCredentialStore(&store);
        ASSERT_EQ(tm.LoadUserConfigTables(), 0);
        EXPECT_EQ(tm.GetUserConfigValue("UserPass"), "old-pass") << c.name;
        std::string file = read(writable() / "GameSave.ini");
        EXPECT_EQ(file.find("old-pass"), std::string::npos) << c.name;  // rewritten at once
        // The rewrite must take out the password row and leave the other settings as they were.
        EXPECT_NE(file.find("2,UserName,pilot,"), std::string::npos) << c.name;
        EXPECT_EQ(store.secrets.count("UserPass"), c.withStore ? 1u : 0u) << c.name;

        TablesManager later;  // a new session
        if (c.withStore) later.SetCredentialStore(&store);
        later.LoadUserConfigTables();
        EXPECT_EQ(later.GetUserConfigValue("UserPass"), c.withStore ? "old-pass" : "") << c.name;
    }
}

TEST_F(TablesManagerTest, MissingSettingsFileIsAFirstStart) {
    TablesManager tm;
    tm.SetUserConfig("UserName", "kept");
    // The answer is -1, but a value set before the load is not cleared, so a first start can go on
    // with what it has.
    EXPECT_EQ(tm.LoadUserConfigTables(), -1);
    EXPECT_EQ(tm.GetUserConfigValue("UserName"), "kept");
}

TEST_F(TablesManagerTest, PendingPaymentsRoundTrip) {
    std::string receipt;
    for (int i = 0; i < 3000; ++i) receipt += static_cast<char>('A' + i % 26);
    // The explicit length 3 is needed: built from the literal alone, the string would end at the
    // zero byte. The receipt is then 3003 bytes and contains a zero, a comma and a line feed.
    receipt += std::string("\0,\n", 3);
    {
        TablesManager tm;
        EXPECT_EQ(tm.UserPayInfoAdd(11, "order-1"), 0);
        EXPECT_EQ(tm.UserPayInfoAdd(12, "order-2", "code,with comma", 600, "data"), 0);
        // Set finds the purchase by its order and replaces id, text and data. The value 0 leaves
        // the old one alone, which is why 600 is still expected after loading.
        EXPECT_EQ(tm.UserPayInfoSet(13, "order-2", "text, again\nline", 0, receipt), 0);
        EXPECT_EQ(tm.UserPayInfoSet(13, "missing", "x", 0, "y"), -1);
        EXPECT_EQ(tm.UserPayInfoAdd(14, "order-3"), 0);
        ASSERT_NE(tm.GetPayInfoInfo(0, "order-2"), nullptr);
    }
    struct stat st;
    ASSERT_EQ(stat((writable() / "PayInfo.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // One line for each purchase, so the line feeds inside the text and the receipt did not split
    // a row.
    EXPECT_EQ(lines(read(writable() / "PayInfo.ini")).size(), 3u);

    TablesManager back;
    ASSERT_EQ(back.UserPayInfoLoad(), 0);
    ASSERT_EQ(back.PayInfos().size(), 3u);
    // With 0 as the first argument the purchase is found by its order alone; its own id is 13.
    _pay_data_info* confirmed = back.GetPayInfoInfo(0, "order-2");
    ASSERT_NE(confirmed, nullptr);
    // Set has put this record's key field to 0, and the 0 survives saving and loading. The
    // purchase that was only added, order-3, still has its key 3.
    EXPECT_EQ(confirmed->nPayKey, 0);
    EXPECT_EQ(confirmed->nPayID, 13);
    EXPECT_EQ(confirmed->strPayText, "text, again\nline");
    EXPECT_EQ(confirmed->nPayValue, 600);
    EXPECT_EQ(confirmed->strPayData, receipt);
    EXPECT_EQ(back.GetPayInfoInfo(0, "order-3")->nPayKey, 3);
    EXPECT_EQ(back.UserPayInfoAdd(15, "order-4"), 0);  // one more than the largest key
    EXPECT_EQ(back.GetPayInfoInfo(0, "order-4")->nPayKey, 4);
}

TEST_F(TablesManagerTest, PurchaseDataOverTheLimitIsRefusedAtSave) {
    // The limit applies to the data before it is encoded for the file. It is 1048576 bytes, so one
    // more gives the 1048577 in the message below.
    const std::string atLimit(kMaxPayDataBytes, 'r');
    {
        TablesManager tm;
        ASSERT_EQ(tm.UserPayInfoAdd(11, "", "t", 1, atLimit), 0);
        ASSERT_EQ(tm.UserPayInfoSave(), 0);
    }
    const std::string saved = read(writable() / "PayInfo.ini");
    {
        TablesManager back;
        ASSERT_EQ(back.UserPayInfoLoad(), 0);
        ASSERT_EQ(back.PayInfos().size(), 1u);
        EXPECT_EQ(back.PayInfos().begin()->second.strPayData, atLimit);  // the largest saved comes back

        testing::internal::CaptureStdout();
        back.UserPayInfoAdd(12, "", "t", 1, atLimit + "x");
        // One purchase over the limit refuses the whole save, and the message names it by its key,
        // 2.
        EXPECT_EQ(back.UserPayInfoSave(), -1);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("UserPayInfoSave: purchase 2 holds 1048577 bytes"), std::string::npos) << out;
    }
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of more than a
    // megabyte.
    EXPECT_TRUE(read(writable() / "PayInfo.ini") == saved);  // the file on disk is the last one that loads
}

TEST_F(TablesManagerTest, PaymentKeysAndDeletion) {
    // The keys 1 and 5 leave a gap on purpose. The new purchase gets 5 + 1 = 6; a key made from
    // the number of rows would be 3 and could later run into the 5.
    write(writable() / "PayInfo.ini", "1,1,21,,0,,a,\n5,5,25,,0,,b,\n");
    TablesManager tm;
    ASSERT_EQ(tm.UserPayInfoLoad(), 0);
    tm.UserPayInfoAdd(26, "c");
    EXPECT_EQ(tm.GetPayInfoInfo(0, "c")->nPayKey, 6);
    EXPECT_NE(tm.GetPayInfoInfo(0, "a"), nullptr);
    std::string before = read(writable() / "PayInfo.ini");
    // Deletion goes by the purchase id, here 99, not by the row key. An unknown id is no error and
    // still answers 0.
    EXPECT_EQ(tm.UserPayInfoDelete(99), 0);
    EXPECT_EQ(read(writable() / "PayInfo.ini"), before);  // rewritten, unchanged
    // Id 25 belongs to the row with key 5 and order b; the other two purchases stay.
    tm.UserPayInfoDelete(25);
    EXPECT_EQ(tm.GetPayInfoInfo(0, "b"), nullptr);
    EXPECT_EQ(tm.PayInfos().size(), 2u);
}

// The pending purchases of an earlier run are read at the first table load, so a purchase of
// this run saves them again beside its own; a later table load keeps what this run holds.
TEST_F(TablesManagerTest, EarlierRunsPurchasesSurviveThisRunsSave) {
    // The data cell is stored as base64 and read back as receipt-0. The second cell is the key
    // field, 0 here, and the third is the purchase id.
    write(writable() / "PayInfo.ini", "1,0,2,com.gem300,0,cmVjZWlwdC0w,O-earlier,\n");
    TablesManager tm;
    testing::internal::CaptureStdout();
    tm.LoadTables();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(tm.GetPayInfoInfo(0, "O-earlier"), nullptr);
    EXPECT_EQ(tm.GetPayInfoInfo(0, "O-earlier")->strPayData, "receipt-0");
    tm.UserPayInfoAdd(1, "O-now");
    // With the file gone, a second table load that read the purchases again would find nothing,
    // and this shows whether it drops the ones in memory.
    std::filesystem::remove(writable() / "PayInfo.ini");
    testing::internal::CaptureStdout();
    tm.LoadTables();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(tm.PayInfos().size(), 2u);  // not emptied by the second load's missing file
    tm.UserPayInfoDeleteOrder("O-none");
    EXPECT_FALSE(std::filesystem::exists(writable() / "PayInfo.ini"));  // nothing removed: not rewritten
    // This deletion does remove something, so it writes the file again, and the new file must hold
    // the purchase of the earlier run.
    EXPECT_EQ(tm.UserPayInfoDeleteOrder("O-now"), 0);
    TablesManager back;
    ASSERT_EQ(back.UserPayInfoLoad(), 0);
    ASSERT_EQ(back.PayInfos().size(), 1u);
    EXPECT_EQ(back.GetPayInfoInfo(0, "O-earlier")->strPayData, "receipt-0");
    EXPECT_EQ(back.GetPayInfoInfo(0, "O-earlier")->nPayID, 2);
}

TEST_F(TablesManagerTest, TutorialStepFile) {
    TablesManager tm;
    tm.LoadGuideTaskId();
    EXPECT_EQ(nGuideTaskID, 1);  // no file: unchanged
    // Two variables take part: writing saves nNextGuideTaskID, while loading sets nGuideTaskID.
    // The step that was next therefore becomes the current one after a restart.
    nNextGuideTaskID = 17;
    tm.WriteGuideTaskId();
    EXPECT_EQ(read(writable() / "guide.data"), "17");
    tm.LoadGuideTaskId();
    EXPECT_EQ(nGuideTaskID, 17);
}

// Each writer runs twice: on a fresh file, and over one left readable by others.
TEST_F(TablesManagerTest, EveryUserFileIsOwnerOnly) {
    TablesManager tm;
    writeTable("hero.csv", "1,a,\n");
    struct Case {
        const char* file;
        std::function<void()> write;
    } cases[] = {
        {"guide.data", [&] { tm.WriteGuideTaskId(); }},
        {"GameSave.ini", [&] { tm.SetUserConfig("UserName", "p"); tm.UserConfigSave(); }},
        {"PayInfo.ini", [&] { tm.UserPayInfoAdd(1, "o"); }},
        {"data/csv/hero.csv", [&] {
             // The copy is made from the packaged hero.csv, which is why that table is written at
             // the top of the test.
             CopyConfigFile((writable() / "data/csv/hero.csv").c_str(), "data/csv/hero.csv");
         }},
        {"written.bin", [&] { WriteToFile("abc", 3, (writable() / "written.bin").string(), false); }},
        {"appended.bin", [&] { WriteToFile("abc", 3, (writable() / "appended.bin").string(), true); }},
    };
    for (const Case& c : cases) {
        const std::filesystem::path path = writable() / c.file;
        // The new file has to come first, since the second pass changes the mode of the file the
        // first one made. The mode given when a file is opened applies only to a new file, so a
        // writer also has to deal with one that already exists.
        for (bool existed : {false, true}) {
            if (existed) std::filesystem::permissions(path, std::filesystem::perms(0644));
            c.write();
            struct stat st;
            ASSERT_EQ(stat(path.c_str(), &st), 0) << c.file;
            EXPECT_EQ(st.st_mode & 0777, 0600u) << c.file << (existed ? " (was 0644)" : " (new)");
        }
        // The right mode on an empty file would not be enough; the content has to be there too.
        EXPECT_FALSE(read(path).empty()) << c.file;
    }
}

// A downloaded table is read up to the size limit; one byte over, it is refused with a message
// and the packaged table read instead.
TEST_F(TablesManagerTest, OversizedDownloadedTableKeepsThePackagedOne) {
    writeTable("server.csv", "1,1,One,10.0.0.1,9000,x,3,\n");
    struct Case {
        unsigned long long size;
        const char* host;
        bool refused;
    } cases[] = {{200, "10.0.0.2", false},
                 {kMaxDownloadedTableBytes, "10.0.0.2", false},
                 {kMaxDownloadedTableBytes + 1, "10.0.0.1", true}};
    // Once the update is done the writable folder is a search path as well (the start flow adds
    // it): the refused copy must not come back through it.
    for (bool writableSearched : {false, true}) {
        // The search path stays once it is added, so the pass without it runs first.
        if (writableSearched) eng::FileUtils::getInstance()->addSearchPath(writable().string());
        for (const Case& c : cases) {
            std::string text = "1,1,Down,10.0.0.2,9000,x,3,\n";
            text += "pad,";  // a row without a numeric key is not data
            // Pads the text to the exact size and leaves one byte for the line feed. For 200 the
            // text is 32 bytes long here, so 167 are added, and the line feed makes 200.
            text.append(size_t(c.size) - text.size() - 1, 'x');
            text += "\n";
            ASSERT_EQ(text.size(), c.size);
            write(writable() / "data/csv/server.csv", text);
            TablesManager tm;
            testing::internal::CaptureStdout();
            // A refused download is no failed load: the packaged table is read and the answer is 0
            // in each case.
            EXPECT_EQ(tm.LoadServerListFile(), 0) << c.size;
            const std::string out = testing::internal::GetCapturedStdout();
            ASSERT_NE(tm.GetServerInfo(1), nullptr) << c.size;
            EXPECT_EQ(tm.GetServerInfo(1)->strServerHost, c.host) << c.size << " searched " << writableSearched;
            EXPECT_EQ(out.find("server.csv is " + std::to_string(c.size) + " bytes, over the") != std::string::npos, c.refused)
                << c.size << ": " << out;
        }
    }
}

// A downloaded copy is tried by opening it: where its name holds no readable regular file (a
// folder, a pipe that must not stall the load) the packaged table is read; a copy that is there
// wins.
TEST_F(TablesManagerTest, DownloadedTableThatIsNoFileKeepsThePackagedOne) {
    writeTable("server.csv", "1,1,One,10.0.0.1,9000,x,3,\n");
    const std::filesystem::path copy = writable() / "data/csv/server.csv";
    std::filesystem::create_directories(copy.parent_path());
    // Opening a pipe for reading normally waits for a writer, and this one has none, so a plain
    // open would hang the test.
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* host;
    } cases[] = {
        {"none", [] {}, "10.0.0.1"},
        {"folder", [&] { std::filesystem::create_directories(copy); }, "10.0.0.1"},
        {"pipe", [&] { ASSERT_EQ(mkfifo(copy.c_str(), 0600), 0); }, "10.0.0.1"},
        {"file", [&] { write(copy, "1,1,Down,10.0.0.2,9000,x,3,\n"); }, "10.0.0.2"},
    };
    for (const Case& c : cases) {
        // Clears the folder or pipe of the case before, since the next one is made under the same
        // name.
        std::filesystem::remove_all(copy);
        c.make();
        TablesManager tm;
        testing::internal::CaptureStdout();
        EXPECT_EQ(tm.LoadServerListFile(), 0) << c.what;
        // Falling back is silent here, unlike with an oversized copy: having no usable download is
        // an ordinary state.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
        ASSERT_NE(tm.GetServerInfo(1), nullptr) << c.what;
        EXPECT_EQ(tm.GetServerInfo(1)->strServerHost, c.host) << c.what;
    }
}

// A downloaded table of exactly `size` bytes: `row`, then a padding line without a numeric key.
static std::string downloadOfSize(const std::string& row, unsigned long long size) {
    std::string text = row + "pad,";
    // The subtraction is unsigned, so size must be at least the length of row plus 5, for pad, and
    // the line feed; anything smaller would wrap to a huge count.
    text.append(size_t(size) - text.size() - 1, 'x');
    return text + "\n";
}

// Sizes about the limit, and whether a download of that size is refused.
struct DownloadSize {
    unsigned long long size;
    bool refused;
};
// The limit itself is still accepted: 8388608 bytes load and 8388609 are refused.
constexpr DownloadSize kDownloadSizes[] = {
    {200, false}, {kMaxDownloadedTableBytes, false}, {kMaxDownloadedTableBytes + 1, true}};

// The whole line is compared, and it spells the limit out as a number, so a change of
// kMaxDownloadedTableBytes has to be made here too.
static std::string refusalLine(const std::string& file, unsigned long long size) {
    return "CStaticDataLoader: downloaded " + file + " is " + std::to_string(size) +
           " bytes, over the 8388608-byte limit; the packaged one is kept\n";
}

// The other way to a table, the copy in the writable folder as the resource lookup finds it: on
// Android, and with a writable path that is not absolute (found through the search paths). An
// oversized copy there is refused as well, and the packaged table is read from the packaged root
// even where the writable folder is searched too.
TEST_F(TablesManagerTest, OversizedCopyFoundThroughTheLookupKeepsThePackagedOne) {
    writeTable("server.csv", "1,1,One,10.0.0.1,9000,x,3,\n");
    auto* fu = eng::FileUtils::getInstance();
    // Each route changes globals or search paths so that the table is found through the resource
    // lookup.
    struct Route {
        const char* name;
        std::function<void()> enter;
    } routes[] = {
        {"android", [] { isAndroidOS = true; }},
        {"relative writable path",
         [&] {
             // The writable path becomes just the folder's name, which is found because its parent
             // is made a search path.
             fu->addSearchPath(root_.string());
             strWritePath = writable().filename().string() + "/";
         }},
    };
    for (const Route& route : routes) {
        for (bool writableSearched : {false, true}) {
            // Search paths, writable path and platform flag are put back before each route;
            // otherwise the parent folder or the Android flag of an earlier round would still be
            // in force.
            fu->setSearchPaths({"iphoneHD"});
            strWritePath = fu->getWritablePath();
            isAndroidOS = false;
            route.enter();
            if (writableSearched) fu->addSearchPath(writable().string());
            for (const DownloadSize& c : kDownloadSizes) {
                const std::string where = std::string(route.name) + (writableSearched ? ", searched, " : ", ") +
                                          std::to_string(c.size);
                write(writable() / "data/csv/server.csv", downloadOfSize("1,1,Down,10.0.0.2,9000,x,3,\n", c.size));
                // The file was written past the engine, which has to be told before it looks
                // again.
                fu->filesChanged();
                TablesManager tm;
                testing::internal::CaptureStdout();
                EXPECT_EQ(tm.LoadServerListFile(), 0) << where;
                const std::string out = testing::internal::GetCapturedStdout();
                ASSERT_NE(tm.GetServerInfo(1), nullptr) << where;
                EXPECT_EQ(tm.GetServerInfo(1)->strServerHost, c.refused ? "10.0.0.1" : "10.0.0.2") << where;
                // The output must match exactly: one message for a refused copy, even if the
                // lookup could reach it by two ways, and none for an accepted one.
                EXPECT_EQ(out, c.refused ? refusalLine("server.csv", c.size) : "") << where;
            }
        }
    }
    // Refused with no packaged table to fall back on: a failure, and the loaded rows stay.
    fu->setSearchPaths({"iphoneHD"});
    strWritePath = fu->getWritablePath();
    isAndroidOS = true;
    TablesManager tm;
    testing::internal::CaptureStdout();
    // The loop left the download that is one byte over the limit in place, so this load already
    // reads the packaged table.
    ASSERT_EQ(tm.LoadServerListFile(), 0);
    std::filesystem::remove(packaged() / "data/csv/server.csv");
    EXPECT_EQ(tm.LoadServerListFile(), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("CStaticDataLoader::LoadStaticData data/csv/server.csv failed\n"), std::string::npos) << out;
    ASSERT_NE(tm.GetServerInfo(1), nullptr);
    EXPECT_EQ(tm.GetServerInfo(1)->strServerHost, "10.0.0.1");
}

// The switches and the texts can be downloaded as well, and are held to the same limit.
TEST_F(TablesManagerTest, OversizedDownloadedSwitchesAndTextsKeepThePackagedOnes) {
    // Both files hold rows of a key and a text, so the same test row serves both, and the text
    // under bbs, packaged or down, tells which copy was read.
    struct Table {
        const char* file;
        std::function<int(TablesManager&)> load;
        std::function<std::string(TablesManager&)> value;
    } tables[] = {
        {"define.csv", [](TablesManager& tm) { return tm.LoadGameKeyValueTables(); },
         [](TablesManager& tm) { return tm.GetGameKeyValue("bbs"); }},
        {"language.csv", [](TablesManager& tm) { return tm.LoadLanguageTables(); },
         [](TablesManager& tm) { return tm.GetLanguageValue("bbs"); }},
    };
    for (const Table& t : tables) {
        writeTable(t.file, "1,bbs,packaged,\n");
        for (bool android : {false, true}) {
            isAndroidOS = android;
            for (const DownloadSize& c : kDownloadSizes) {
                const std::string where = std::string(t.file) + (android ? ", android, " : ", ") + std::to_string(c.size);
                // Written again for each size, so a copy from the round before cannot be taken for
                // this one.
                write(writable() / "data/csv" / t.file, downloadOfSize("1,bbs,down,\n", c.size));
                TablesManager tm;
                testing::internal::CaptureStdout();
                EXPECT_EQ(t.load(tm), 0) << where;
                const std::string out = testing::internal::GetCapturedStdout();
                EXPECT_EQ(t.value(tm), c.refused ? "packaged" : "down") << where;
                EXPECT_EQ(out, c.refused ? refusalLine(t.file, c.size) : "") << where;
            }
        }
    }
}

// Where a user file's name holds no regular file (a folder, a pipe nothing writes to) there is no
// file to load: the load neither stalls nor drops what this run holds.
TEST_F(TablesManagerTest, UserFileThatIsNoFileLeavesWhatIsHeld) {
    struct File {
        const char* name;
        std::function<int(TablesManager&)> load;
        std::function<bool(TablesManager&)> kept;
    } files[] = {
        {"GameSave.ini", [](TablesManager& tm) { return tm.LoadUserConfigTables(); },
         [](TablesManager& tm) { return tm.GetUserConfigValue("UserName") == "held"; }},
        {"PayInfo.ini", [](TablesManager& tm) { return tm.UserPayInfoLoad(); },
         [](TablesManager& tm) { return tm.GetPayInfoInfo(0, "O-held") != nullptr; }},
    };
    for (const File& f : files) {
        const std::filesystem::path path = writable() / f.name;
        for (bool pipe : {false, true}) {
            std::filesystem::remove_all(path);
            TablesManager tm;
            tm.SetUserConfig("UserName", "held");
            tm.UserPayInfoAdd(4, "O-held");  // saves PayInfo.ini, replaced below
            // The name has to be free: mkfifo fails on an existing name, and a folder cannot be
            // made where a file is.
            std::filesystem::remove_all(path);
            if (pipe)
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << f.name;
            else
                std::filesystem::create_directories(path);
            testing::internal::CaptureStdout();
            // The same answer as for a missing file, so callers need no separate case.
            EXPECT_EQ(f.load(tm), -1) << f.name << (pipe ? " pipe" : " folder");
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << f.name;
            EXPECT_TRUE(f.kept(tm)) << f.name << (pipe ? " pipe" : " folder");
        }
        std::filesystem::remove_all(path);
    }
}

TEST_F(TablesManagerTest, EffectAndSoundTables) {
    writeTable("effect.csv", "1,boom,3,pic,4,9200,0,1,0,2,\n2,full,1,p,1,0,0,0,0,1,7,9,1,2,3,4,5,6,77,\n");
    std::string slots = "1,0,over,300";
    // Three groups of five numbers follow the four leading cells. The effect ids run from 100 to
    // 102, so the group with index 2 holds 102 and its last number is 50.
    for (int i = 0; i < 3; ++i) slots += "," + std::to_string(100 + i) + ",10,1,2,50";
    writeTable("effect_time.csv", slots + ",\n");
    writeTable("sounds.csv", "9200,click.wav,1,0,\n");
    TablesManager tm;
    ASSERT_EQ(tm.LoadEffectDataTables(), 0);
    ASSERT_EQ(tm.LoadOverlayEffectDataTables(), 0);
    ASSERT_EQ(tm.LoadSoundsDataTables(), 0);
    _effect_data_Info* e = tm.GetMapEffectDataInfo(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->nRepeatCount, 2);
    // Row 1 ends at column 9, so this field and the next keep their defaults, 10 and 5. Row 2 goes
    // on, and its column 10 sets the frame time to 7.
    EXPECT_EQ(e->nFrameTime, 10);
    EXPECT_EQ(e->nMoveDistance, 5);
    EXPECT_EQ(tm.GetMapEffectDataInfo(2)->nFrameTime, 7);
    EXPECT_EQ(tm.GetMapEffectDataInfo(2)->nCol18, 77);
    _overlay_effect_data_Info* o = tm.GetMapOverlayEffectDataInfo(1);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->nTotalTime, 300);
    EXPECT_EQ(o->slot[2].nEffectID, 102);
    EXPECT_EQ(o->slot[2].nPlayTime, 50);
    // Groups missing from the row stay at zero, so an effect id of 0 marks an unused slot.
    for (int i = 3; i < 10; ++i) EXPECT_EQ(o->slot[i].nEffectID, 0);
    EXPECT_EQ(tm.GetMapSoundsDataInfo(9200)->nKind, 1);
    EXPECT_EQ(tm.GetVecSoundsDataInfo(0)->strFileName, "click.wav");
    EXPECT_EQ(tm.GetMapSoundsDataInfo(0), nullptr);
}

TEST_F(TablesManagerTest, CacheListAndPackageIdentity) {
    // Only names with a .png ending are kept: b.jpg drops out, and so does png, which has no dot.
    // The two that remain move together, so comm/c.png is at position 1.
    writeTable("cache.csv", "1,a.png,\n2,b.jpg,\n3,png,\n4,comm/c.png,\n");
    // This row begins with a word and not a number, so the row rule of the other tables would pass
    // it over. The platform and the version are its first two cells.
    writeTable("package.csv", "linux,1.2.3,\n");
    TablesManager tm;
    ASSERT_EQ(tm.LoadPlayGameCacheFile(), 0);
    ASSERT_EQ(tm.GetCacheFileNameSize(), 2);
    EXPECT_EQ(tm.GetCacheFileName(1)->strFileName, "comm/c.png");
    EXPECT_EQ(tm.GetCacheFileName(2), nullptr);
    ASSERT_EQ(tm.LoadPacketInfo(), 0);
    EXPECT_EQ(strClientPlatform, "linux");
    EXPECT_EQ(strClientVersion, "1.2.3");
}

TEST_F(TablesManagerTest, RegisteredLoaderRunsInItsPlace) {
    TablesManager tm;
    std::vector<std::string> ran;
    // Registered before the obstacle loader but expected to run after it: the place in the load
    // order counts, not the order of registration. The 0 it returns means success, so no failure
    // line is printed for it.
    tm.RegisterLoader("LoadHeroFile", [&] { ran.push_back("hero"); return 0; });
    tm.RegisterLoader("LoadPyItemFile", [&] { ran.push_back("obstacle"); return 0; });
    testing::internal::CaptureStdout();
    tm.LoadTables();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ran, (std::vector<std::string>{"obstacle", "hero"}));
    EXPECT_EQ(out.find("LoadHeroFile failed"), std::string::npos);
    // A loader nobody replaced still runs and fails, as its table is missing.
    EXPECT_NE(out.find("LoadSceneSizeFile failed"), std::string::npos);
}

TEST(CredentialStore, NoSessionBusMeansNoStore) {
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied before setenv, which may change or free the text that getenv points to.
    std::string saved = old ? old : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
    EXPECT_EQ(CreateSecretServiceStore(), nullptr);
    // An unset variable differs from an empty one, so each is put back the way it was found.
    if (old)
        setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST_F(TablesManagerTest, NothingIsWrittenBeforeTheWritableDirectoryIsKnown) {
    // With an empty folder, a path made by joining would point into the working directory or the
    // root of the file system; the last two checks look there.
    strWritePath.clear();
    TablesManager tm;
    tm.SetUserConfig("UserName", "x");
    tm.UserConfigSave();
    // Adding succeeds because the purchase is held in memory. That it is not on disk shows only in
    // the answer of the explicit save below.
    EXPECT_EQ(tm.UserPayInfoAdd(1, "o"), 0);
    EXPECT_EQ(tm.UserPayInfoSave(), -1);
    EXPECT_FALSE(std::filesystem::exists("/GameSave.ini"));
    EXPECT_FALSE(std::filesystem::exists("PayInfo.ini"));
}
