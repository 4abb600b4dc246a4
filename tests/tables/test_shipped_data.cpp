// The packaged sample data: it loads without a failure, every id a table refers to exists in the
// table it names, every map grid parses, every picture and sound a table names is in the art
// manifest, and every language key the code asks for is in language.csv.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"

namespace fs = std::filesystem;

namespace {

// The files of the art manifest: pictures, atlas pictures, frame lists and frames, and sounds, by
// path relative to the packaged root.
struct Manifest {
    // Holds the first token of each manifest line as written, plus a derived .png path for each
    // .plist line. Lookups are exact, so case and folder must match the manifest.
    std::set<std::string> files;
    // Kept apart from files, so a bare frame name does not satisfy has(); a picture has to be
    // listed under its own path.
    std::set<std::string> frames;

    // Reads one entry per line: a path, a second token, then for .plist lines a run of name:rest
    // tokens. Blank lines and lines starting with # are passed over. A manifest that cannot be
    // opened leaves both sets empty without an error here, which LoadsWithoutAFailure turns into a
    // failure.
    void read(const fs::path& p) {
        std::ifstream in(p);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream ls(line);
            std::string path, size, token;
            // The second token is read just to step over it; without this the frame loop below
            // would start one token too early.
            ls >> path >> size;
            files.insert(path);
            const std::string plist = ".plist";
            // The suffix test needs something in front of the extension, so the subtraction cannot
            // wrap below zero and a path that is only ".plist" is not taken for an atlas.
            if (path.size() > plist.size() && path.compare(path.size() - plist.size(), plist.size(), plist) == 0) {
                // An atlas line stands for two files. For "ui/a.plist", 10 characters less the 6
                // of the suffix leave "ui/a", so "ui/a.png" is entered too and needs no line of
                // its own.
                files.insert(path.substr(0, path.size() - plist.size()) + ".png");
                while (ls >> token)
                    if (size_t colon = token.rfind(':'); colon != std::string::npos) frames.insert(token.substr(0, colon));
            }
        }
    }
    // Does no path clean-up, so callers build the path relative to the packaged root with forward
    // slashes and the extension included.
    bool has(const std::string& path) const { return files.count(path) != 0; }
};

// The tables are loaded once for the suite and shared through static members, so a test must leave
// them as it found them. The static helpers answer whether an id or a path resolves; the expect
// helpers add a "where" text, so a failure names the row that holds the bad reference.
class ShippedData : public ::testing::Test {
protected:
    // Order matters: the globals and the FileUtils singleton are reset first to drop state left by
    // other suites, then the roots and search path are set, and then the tables are loaded through
    // them. The manifest is read straight from the source tree and does not depend on FileUtils.
    static void SetUpTestSuite() {
        ResetGlobalData();
        // One directory per process: ctest runs the tests of this suite side by side.
        scratch_ = fs::path(TB_BINARY_DIR) / "test-scratch" / "tables" / ("shipped-" + std::to_string(getpid()));
        // A process id can be reused, so a directory left by an earlier run is removed before a
        // fresh one is made.
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
        auto* fu = eng::FileUtils::getInstance();
        fu->reset();
        fu->setDataRoot(std::string(TB_PACKAGED_DIR) + "/");
        fu->setWritablePath(scratch_.string());
        fu->setSearchPaths({"iphoneHD"});
        // Read back from FileUtils instead of copied from scratch_, so the global has the path in
        // the form that FileUtils hands out.
        strWritePath = fu->getWritablePath();
        tm_ = new TablesManager();
        ::testing::internal::CaptureStdout();
        // Only the load runs between the start and end of the capture, so loadOutput_ holds the
        // loader's own messages and nothing from the rest of the setup.
        tm_->LoadTables();
        loadOutput_ = ::testing::internal::GetCapturedStdout();
        manifest_.read(fs::path(TB_SOURCE_DIR) / "data" / "manifest.txt");
    }
    // Undoes the setup so that later suites in this process start with clean singletons. The
    // error_code form of remove_all keeps a directory that cannot be deleted from throwing out of
    // the teardown.
    static void TearDownTestSuite() {
        delete tm_;
        tm_ = nullptr;
        std::error_code ec;
        fs::remove_all(scratch_, ec);
        eng::FileUtils::getInstance()->reset();
        ResetGlobalData();
    }

    // Every record of a table, by position.
    template <class R, class Getter>
    static std::vector<R*> all(Getter get) {
        // R has to be named by the caller because it appears only in the result, while Getter is
        // deduced from the member function pointer. The walk asks for positions 0, 1, 2 and so on,
        // and the first null ends it. An empty table therefore gives an empty vector, and a loop
        // over it checks nothing.
        std::vector<R*> out;
        for (int i = 0; R* r = (tm_->*get)(i); ++i) out.push_back(r);
        return out;
    }
    // Id 0 means "no effect" and passes here, as it does in sound() below. The item, weapon, skill
    // and hero checks have no such exception, so a caller whose column may be 0 has to test for
    // that itself.
    static bool effect(int id) { return id == 0 || tm_->GetMapOverlayEffectDataInfo(id) != nullptr; }
    static bool sound(int id) { return id == 0 || tm_->GetMapSoundsDataInfo(id) != nullptr; }
    static bool item(int id) { return tm_->GetMapItemDataInfo(id) != nullptr; }
    static bool weapon(int id) { return tm_->GetMapWeaponDataInfo(id) != nullptr; }
    static bool skill(int id) { return tm_->GetMapSkillDataInfo(id) != nullptr; }
    static bool hero(int id) { return tm_->GetHeroInfo(id) != nullptr; }
    static bool art(const std::string& path) { return manifest_.has(path); }

    // Takes a pointer to the first of kSpawnGroups consecutive groups, so the array passed in must
    // hold at least that many. A group whose hero id is 0 is an unused slot, and its other fields
    // are not looked at.
    static void expectGroups(const _monster_data_Info* groups, const std::string& where) {
        for (int g = 0; g < kSpawnGroups; ++g) {
            const _monster_data_Info& m = groups[g];
            if (m.nHeroID == 0) continue;
            EXPECT_TRUE(hero(m.nHeroID)) << where << " group " << g << " hero " << m.nHeroID;
            // Every unit's hp is capped at the attribute scale's maximum.
            EXPECT_LE(m.nHp, tm_->GetMapHeroAttrInfo(1)->nMaxHp) << where << " group " << g;
            // A group that names a hero must also have a positive value here, or it would pass the
            // reference checks and still bring no unit into the battle.
            EXPECT_GT(m.nMember3, 0) << where << " group " << g << " spawns nothing";
            for (int s : {m.nSkillID1, m.nSkillID2, m.nSkillID3, m.nSkillID4, m.nSkillID5})
                EXPECT_TRUE(s == 0 || skill(s)) << where << " skill " << s;
            for (int w : {m.nWeaponID1, m.nWeaponID2, m.nWeaponID3})
                EXPECT_TRUE(w == 0 || weapon(w)) << where << " weapon " << w;
            for (int k = 0; k < 3; ++k) {
                // With k from 0 to 2 this reads members 4, 6 and 8, the item ids; the odd members
                // between them are not ids and are left alone.
                int id = m.Member(4 + 2 * k);
                EXPECT_TRUE(id == 0 || item(id)) << where << " item " << id;
            }
        }
    }
    static void expectMap(int mapId, const std::string& where) {
        EXPECT_NE(tm_->GetMapDataInfo(mapId), nullptr) << where << " map " << mapId;
    }
    // Takes the shared base of the reward records, so awards, login days and online gifts all go
    // through one check. Empty pairs are filtered out first, so any pair that remains must name an
    // existing item.
    static void expectPairs(const RewardPairFields& r, const std::string& where) {
        for (const RewardPair& p : NonEmptyRewardPairs(r.Pairs()))
            EXPECT_TRUE(item(p.nItemID)) << where << " item " << p.nItemID;
    }

    static fs::path scratch_;
    static TablesManager* tm_;
    static std::string loadOutput_;
    static Manifest manifest_;
};

fs::path ShippedData::scratch_;
TablesManager* ShippedData::tm_ = nullptr;
std::string ShippedData::loadOutput_;
Manifest ShippedData::manifest_;

}  // namespace

TEST_F(ShippedData, LoadsWithoutAFailure) {
    // The loader's outcome is judged by its printed text: the word "failed" anywhere in the
    // captured output fails the test, and the whole output is attached so the table can be found.
    EXPECT_EQ(loadOutput_.find("failed"), std::string::npos) << loadOutput_;
    // Tables kept by id only have no list to count; their rows are checked by id below.
    const std::set<std::string> mapOnly = {"pve_level.csv", "defense_weapon.csv", "build.csv", "fenxiang.csv"};
    // An empty manifest would make the art checks of the other tests fail one by one; this points
    // at the common cause.
    EXPECT_FALSE(manifest_.files.empty());
    for (const TableLoadStep& step : kLoadOrder) {
        // This step is left out before the lookup because the assertion below demands a table
        // object for each remaining step.
        if (std::string(step.loader) == "LoadGameKeyValueTables") continue;
        // Tables are found by loader name, not by file name, so the names in kLoadOrder must match
        // those in the table specs.
        TableBase* t = tm_->FindTable(step.loader);
        ASSERT_NE(t, nullptr) << step.loader << " has no table";
        if (!mapOnly.count(step.file)) {
            EXPECT_GT(t->Size(), 0) << step.file << " is empty";
        }
    }
    EXPECT_NE(tm_->GetMapPveLevelInfo(1), nullptr);
    EXPECT_NE(tm_->GetMapDefenseWeapon(1), nullptr);
    EXPECT_NE(tm_->GetMapBuildDataInfo(30), nullptr);
}

namespace {

// Works out the expected number of fields from the column map. Columns count from 0, so a highest
// column of 33 means 34 fields. The maximum is taken because a spec need not list its columns in
// rising order.
template <class R>
std::pair<std::string, int> fileWidth(const TableSpec<R>& layout) {
    // Starting at 0 counts the key column even when the spec does not list it, so an empty map
    // gives a width of 1.
    int last = 0;
    for (const Column<R>& c : layout.columns) last = std::max(last, c.col);
    return {layout.file, last + 1};
}

}  // namespace

// The sample rows are written full width under a header that names every column.
TEST_F(ShippedData, SampleRowsAreFullWidthUnderTheirHeader) {
    const std::vector<std::pair<std::string, int>> files = {
        fileWidth(kHeroTable), fileWidth(kHeroAttrTable), fileWidth(kWeaponTable), fileWidth(kSkillTable),
        fileWidth(kItemTable), fileWidth(kObstacleTable), fileWidth(kHpTable), fileWidth(kLevelTable),
        fileWidth(kPvpExpTable), fileWidth(kMapTable), fileWidth(kSceneTable), fileWidth(kSceneSizeTable),
        fileWidth(kPvpTable), fileWidth(kUnionPvpTable), fileWidth(kPveTable), fileWidth(kPveLilianTable),
        fileWidth(kPpveTable), fileWidth(kUnionPveTable), fileWidth(kBossBattleTable), fileWidth(kBossTimeTable),
        fileWidth(kPveLevelTable), fileWidth(kWeaponPositionTable), fileWidth(kDefenseWeaponTable),
        fileWidth(kDropTable), fileWidth(kChongzhiTable), fileWidth(kVipRightsTable), fileWidth(kChongzhiVipTable),
        fileWidth(kShopTable), fileWidth(kTejiaTable), fileWidth(kExchangeTable), fileWidth(kAwardTable),
        fileWidth(kSignInTable), fileWidth(kLoginAwardTable), fileWidth(kOnlineAwardTable),
        fileWidth(kBillboardGiftTable), fileWidth(kTaskTable), fileWidth(kDayTaskTable), fileWidth(kGuideTable),
        fileWidth(kDialogTable), fileWidth(kGameTalkTable), fileWidth(kQuickWordsTable), fileWidth(kKeyWordsTable),
        fileWidth(kLoadingTipTable), fileWidth(kHelpTable), fileWidth(kPromptTable), fileWidth(kBuildTable),
        fileWidth(kShareTable), fileWidth(kGameResourceTable), fileWidth(kCreateMapResourceTable),
        fileWidth(kUpgradeTable), fileWidth(kUnionIconTable)};
    for (const auto& [file, width] : files) {
        // The file is opened directly instead of through the loader, because parsing would hide a
        // short row or a missing final comma.
        std::ifstream in(fs::path(TB_PACKAGED_DIR) / "data/csv" / file);
        ASSERT_TRUE(in) << file;
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            int fields = static_cast<int>(std::count(line.begin(), line.end(), ','));
            EXPECT_EQ(fields, width) << file << " line " << n;
            // Without the closing comma the count above would be one short of the fields. This
            // also rejects CR LF line ends, since getline removes only the LF and would leave the
            // CR as the last character.
            EXPECT_EQ(line.back(), ',') << file << " line " << n;
        }
    }
}

TEST_F(ShippedData, FixedIdsTheGameNamesExist) {
    for (int s : {9001, 9002, 9004, 9066, 9188, 9189, 9200, 9201, 9202, 9203, 9211, 9254})
        EXPECT_TRUE(tm_->GetMapSoundsDataInfo(s)) << "sound " << s;
    for (int e : {953, 966, 985, 1100, 1101, 1102, 1103, 687, 688, 783, 938, 774, 818}) {
        _overlay_effect_data_Info* o = tm_->GetMapOverlayEffectDataInfo(e);
        // An assertion, not an expectation, because the slots are read through this pointer next.
        ASSERT_TRUE(o) << "effect " << e;
        // Something visible: a slot of a picture kind (particle files are not packaged).
        bool shown = false;
        // One drawable slot is enough. Slots whose id has no effect row are passed over here, and
        // EffectsAndSoundsHaveTheirFiles is the test that reports a nonzero id without a row.
        for (const _overlay_effect_data& slot : o->slot)
            if (_effect_data_Info* row = tm_->GetMapEffectDataInfo(slot.nEffectID))
                shown = shown || (row->nEffectKind >= 2 && row->nEffectKind <= 19);
        EXPECT_TRUE(shown) << "effect " << e << " shows no picture";
    }
    EXPECT_TRUE(skill(2000));
    EXPECT_TRUE(skill(1001));
    // The id alone is not enough: this skill must also keep type 24, so giving row 1001 to another
    // kind of skill fails here.
    EXPECT_EQ(tm_->GetMapSkillDataInfo(1001)->nSkillType, 24);
    for (int i : {105, 110, 113, 118, 119, 400, 500, 501, 502, 503, 504}) EXPECT_TRUE(item(i)) << "item " << i;
    for (int h : {100001, 100002, 100003}) EXPECT_TRUE(hero(h)) << "hero " << h;
    ASSERT_NE(tm_->GetMapHeroAttrInfo(1), nullptr);
    expectMap(2001, "training battle");
    // Its presence would block every battle entry.
    EXPECT_EQ(tm_->GetMapHpDataInfo(1), nullptr);
    ASSERT_NE(tm_->GetMapShareUrlInfo(kShareRowID), nullptr);
}

TEST_F(ShippedData, EveryKindTheBattleKnowsHasARow) {
    // Each set gathers the kinds that occur in one table, and the loops further down look for
    // gaps. Extra kinds in the data do not fail the test; a missing one does, under its number.
    std::set<int> heroKinds, weaponKinds, itemKinds, skillKinds, blockKinds;
    int players = 0;
    for (auto* h : all<_heroInfo>(&TablesManager::GetVecHeroInfo)) {
        heroKinds.insert(h->nHeroType);
        // The comparison adds 1 for a row of type 0 and nothing otherwise, which counts the player
        // heroes.
        players += h->nHeroType == 0;
    }
    for (auto* w : all<_weapon_data_Info>(&TablesManager::GetVecWeaponDataInfo)) weaponKinds.insert(w->nWeaponKind);
    for (auto* i : all<_item_data_Info>(&TablesManager::GetVecItemDataInfo)) itemKinds.insert(i->nEffectType);
    for (auto* s : all<_skill_data_Info>(&TablesManager::GetVecSkillDataInfo)) skillKinds.insert(s->nSkillType);
    for (auto* o : all<_pyItemInfo>(&TablesManager::GetVecPyItemInfo)) blockKinds.insert(o->nBlockKind);
    EXPECT_GE(players, 6);
    // Starts at 1 because type 0 is already covered, more strictly, by the count of players above.
    for (int k = 1; k <= 15; ++k) EXPECT_TRUE(heroKinds.count(k)) << "hero kind " << k;
    for (int k = 0; k <= 1; ++k) EXPECT_TRUE(weaponKinds.count(k)) << "weapon kind " << k;
    for (int k = 0; k <= 56; ++k) EXPECT_TRUE(itemKinds.count(k)) << "item kind " << k;
    for (int k = 0; k <= 51; ++k) EXPECT_TRUE(skillKinds.count(k)) << "skill kind " << k;
    for (int k = 0; k <= 8; ++k) EXPECT_TRUE(blockKinds.count(k)) << "block kind " << k;
    // Attack patterns are gathered from blocks of kind 4 alone, so a pattern number on another
    // kind of block does not hide a missing one.
    std::set<int> patterns;
    for (auto* o : all<_pyItemInfo>(&TablesManager::GetVecPyItemInfo))
        if (o->nBlockKind == 4) patterns.insert(o->nAttackType);
    for (int p = 0; p <= 7; ++p) EXPECT_TRUE(patterns.count(p)) << "attack pattern " << p;
}

TEST_F(ShippedData, UnitReferencesResolve) {
    for (auto* h : all<_heroInfo>(&TablesManager::GetVecHeroInfo)) {
        std::string where = "hero " + std::to_string(h->nID);
        // weapon() has no exception for 0, so each hero row must carry a real weapon.
        EXPECT_TRUE(weapon(h->nWeaponID)) << where;
        EXPECT_LE(h->nHp, tm_->GetMapHeroAttrInfo(1)->nMaxHp) << where;
        EXPECT_LE(h->nAttack, tm_->GetMapHeroAttrInfo(1)->nMaxAttack) << where;
        EXPECT_TRUE(art("comm/hero_head/" + h->strHeadPicture + ".png")) << where;
        EXPECT_TRUE(art("data/res/gameEffect/" + h->strPicture + ".png")) << where;
        EXPECT_TRUE(art("data/res/icon/" + h->strIconPicture + ".png")) << where;
        const std::string& k = h->strKeyName;
        bool isHero = h->nHeroType == 0;
        for (const char* w : {"left", "right", "down"}) {
            std::string word = w;
            // The two families of units name their pictures differently. With key "abc" and the
            // direction left, a type 0 unit uses "data/hero/abc/abcleftbody.png" and the others
            // use "data/hero/abc/abc_left_body.png". The face picture differs as well,
            // "biaoqing.png" against "eye.png".
            std::string base = "data/hero/" + k + "/" + k + (isHero ? word : "_" + word + "_");
            EXPECT_TRUE(art(base + "body.png")) << where << " " << base;
            EXPECT_TRUE(art(base + (isHero ? "biaoqing.png" : "eye.png"))) << where;
            // Frames are numbered from 0, so 4 walk frames need foot_0 to foot_3; a unit with no
            // walk frames needs no foot pictures.
            for (int i = 0; i < h->nWalkFrames; ++i)
                EXPECT_TRUE(art(base + "foot_" + std::to_string(i) + ".png")) << where << " walk " << i;
        }
        if (isHero) {
            EXPECT_TRUE(art("SandUI/" + h->PortraitName() + ".png")) << where << " portrait";
            EXPECT_TRUE(art("comm/tavern/tavern_hero_" + k + ".png")) << where << " tavern";
        }
        // Type 1 falls between the two branches: it needs neither the portrait and tavern pictures
        // of type 0 nor the boss head asked for from type 2 upwards.
        if (h->nHeroType >= 2) {
            EXPECT_TRUE(art("comm/bossblood/" + h->BossHeadName() + ".png")) << where << " boss head";
        }
        // The direction loop leaves out "up" because that view needs only this one head picture.
        std::string up = "data/hero/" + k + "/" + k + (isHero ? "backhead.png" : "_up_head.png");
        EXPECT_TRUE(art(up)) << where << " " << up;
    }
    for (auto* w : all<_weapon_data_Info>(&TablesManager::GetVecWeaponDataInfo)) {
        std::string where = "weapon " + std::to_string(w->nID);
        // These columns are read by number through ColInt, so moving a column in the weapon file
        // means changing this list; the skill loop below has a list of its own.
        for (int c : {18, 21, 27, 30, 31, 33}) EXPECT_TRUE(effect(w->ColInt(c))) << where << " column " << c;
        EXPECT_TRUE(sound(w->nSoundID)) << where;
        // Unlike the effect and sound ids, this one may not be 0: each weapon must point at an
        // existing position row.
        EXPECT_NE(tm_->GetMapWeaponPostionInfo(w->nCol32), nullptr) << where;
        EXPECT_TRUE(art("data/res/icon/" + w->strIconPicture + ".png")) << where;
        EXPECT_TRUE(art("data/res/button/" + w->strButtonPicture + ".png")) << where;
        EXPECT_TRUE(art("data/res/gameEffect/" + w->strPicture + ".png")) << where;
    }
    for (auto* s : all<_skill_data_Info>(&TablesManager::GetVecSkillDataInfo)) {
        std::string where = "skill " + std::to_string(s->nID);
        for (int c : {25, 29, 31, 32, 48, 49, 65}) EXPECT_TRUE(effect(s->ColInt(c))) << where << " column " << c;
        EXPECT_TRUE(sound(s->nSoundID)) << where;
        EXPECT_TRUE(art("data/res/icon/" + s->strIconPicture + ".png")) << where;
        EXPECT_TRUE(art("data/res/button/" + s->strButtonPicture + ".png")) << where;
        EXPECT_TRUE(art("data/res/gameEffect/" + s->strPicture + ".png")) << where;
        EXPECT_TRUE(art("data/res/gameEffect/" + s->strPicture2 + ".png")) << where;
    }
    for (auto* i : all<_item_data_Info>(&TablesManager::GetVecItemDataInfo)) {
        std::string where = "item " + std::to_string(i->nID);
        for (int e : {i->nUseEffectID, i->nSubEffectID, i->nItemEffectID, i->nClothesEffectID1, i->nClothesEffectID2,
                      i->nClothesEffectID3, i->nClothesEffectID4})
            EXPECT_TRUE(effect(e)) << where << " effect " << e;
        EXPECT_TRUE(sound(i->nSoundID)) << where;
        // None of the three pictures is optional. An empty name would ask for
        // "data/res/gameEffect/.png" and fail, which also catches a cell left blank by mistake.
        for (const std::string& pic : {i->strBurstPicture, i->strDropPicture, i->strShotPicture})
            EXPECT_TRUE(art("data/res/gameEffect/" + pic + ".png")) << where << " " << pic;
        EXPECT_TRUE(art("data/res/icon/" + i->strIconPicture + ".png")) << where;
        EXPECT_TRUE(art("data/res/button/" + i->strButtonPicture + ".png")) << where;
    }
    for (auto* o : all<_pyItemInfo>(&TablesManager::GetVecPyItemInfo)) {
        std::string where = "obstacle " + std::to_string(o->nID);
        // Keeps obstacle ids within one unsigned byte, 0 to 255.
        EXPECT_LT(o->nID, 256) << where;
        EXPECT_TRUE(effect(o->nSendEffectID) && effect(o->nHitEffectID)) << where;
        EXPECT_TRUE(o->nGiveItemID == 0 || item(o->nGiveItemID)) << where;
        EXPECT_TRUE(art("data/res/scene/" + o->strPicture + ".png")) << where;
        EXPECT_TRUE(art("data/res/scene/" + o->strFrameName + ".png")) << where;
        // The test on the frame count inside the loop condition drops still obstacles, for which
        // the single picture above is enough. A count of 3 asks for _0, _1 and _2 in addition to
        // the plain name.
        for (int f = 0; f < o->nFrameCount && o->nFrameCount > 1; ++f)
            EXPECT_TRUE(art("data/res/scene/" + o->strFrameName + "_" + std::to_string(f) + ".png")) << where;
        if (!o->strAttackPicture.empty()) {
            EXPECT_TRUE(art("data/res/scene/" + o->strAttackPicture + ".png")) << where;
        }
        EXPECT_TRUE(art("data/res/map_icon/" + o->IconName() + ".png")) << where;
        EXPECT_TRUE(o->SceneValue() == 0 || tm_->GetMapScenceInfo(o->SceneValue())) << where;
    }
}

TEST_F(ShippedData, EffectsAndSoundsHaveTheirFiles) {
    for (int i = 0; auto* c = tm_->GetCacheFileName(i); ++i) {
        EXPECT_TRUE(art(c->strFileName)) << "cache.csv " << c->strFileName;
    }
    for (int i = 0; auto* s = tm_->GetVecSoundsDataInfo(i); ++i)
        EXPECT_TRUE(art("data/res/sounds/" + s->strFileName)) << "sound " << s->nID;
    // Every overlay slot names an effect row, and every picture effect its pictures.
    for (int id = 0; id < 20000; ++id) {
        // Rows are looked up by id instead of by position, and ids without a row are skipped. The
        // bound is part of the check: a row numbered 20000 or higher would not be visited, and the
        // same holds for the effect loop below.
        _overlay_effect_data_Info* o = tm_->GetMapOverlayEffectDataInfo(id);
        if (!o) continue;
        for (const _overlay_effect_data& slot : o->slot)
            EXPECT_TRUE(slot.nEffectID == 0 || tm_->GetMapEffectDataInfo(slot.nEffectID)) << "overlay " << id;
    }
    for (int id = 0; id < 20000; ++id) {
        _effect_data_Info* e = tm_->GetMapEffectDataInfo(id);
        // An effect without a picture name is skipped entirely, so its sound is not checked
        // either.
        if (!e || e->strPicture.empty()) continue;
        std::string where = "effect " + std::to_string(id);
        EXPECT_TRUE(sound(e->nSoundID)) << where;
        // Particle descriptions (kind 1) are not generated art; every other kind shows pictures.
        if (e->nEffectKind >= 2 && e->nEffectKind <= 19) {
            EXPECT_TRUE(art("data/res/gameEffect/" + e->strPicture + ".png")) << where;
            // Only kind 2 is frame by frame; the kind is tested in the loop condition, so the
            // other picture kinds run it zero times and need just the base picture above.
            for (int f = 0; e->nEffectKind == 2 && f < e->nFrameCount; ++f) {
                EXPECT_TRUE(art("data/res/gameEffect/" + e->strPicture + "_" + std::to_string(f) + ".png"))
                    << where << " frame " << f;
            }
        }
    }
}

namespace {

// A map file in memory. An empty error means the first line could be read; whether cells really
// has the stated rows and columns is left to the callers to check.
struct Grid {
    int cols = 0, rows = 0;
    std::string name;
    std::vector<std::vector<int>> cells;  // top row first
    std::string error;
};

// The first line gives columns, rows and background name, in that order, and each later line is
// one row of cells. Bad first lines are reported through error, but a cell that is not a number
// makes stoi throw, which ends the calling test as a failure.
Grid parseGrid(const fs::path& p) {
    Grid g;
    std::ifstream in(p);
    std::string line;
    if (!std::getline(in, line)) return g.error = "empty file", g;
    std::vector<std::string> head;
    std::stringstream hs(line);
    for (std::string f; std::getline(hs, f, ',');) head.push_back(f);
    if (head.size() < 3) return g.error = "first line " + line, g;
    g.cols = std::stoi(head[0]);
    g.rows = std::stoi(head[1]);
    g.name = head[2];
    while (std::getline(in, line)) {
        std::vector<int> row;
        std::stringstream ls(line);
        // Splitting with getline drops the field after a closing comma, so "0,5," gives two cells.
        // An empty field in the middle, as in "0,,5", is kept and makes stoi throw.
        for (std::string f; std::getline(ls, f, ',');) row.push_back(std::stoi(f));
        g.cells.push_back(row);
    }
    return g;
}

}  // namespace

TEST_F(ShippedData, MapsAndTheirGridsParse) {
    std::set<int> kindsSeen;
    for (auto* m : all<_mapDataInfo>(&TablesManager::GetVecMapDataInfo)) {
        std::string where = "map " + std::to_string(m->nID);
        _SceneInfo* scene = tm_->GetMapScenceInfo(m->nSceneID);
        ASSERT_NE(scene, nullptr) << where;
        EXPECT_TRUE(art("data/res/map_screen/" + m->strPreview + ".png")) << where;
        EXPECT_TRUE(art("comm/pvp/" + std::to_string(m->PictureNo()) + ".png")) << where;
        fs::path file = fs::path(TB_PACKAGED_DIR) / "data/map" / m->strMapFile;
        ASSERT_TRUE(fs::exists(file)) << where << " " << file;
        Grid g = parseGrid(file);
        // Has to come before the size checks, since cols and rows are still 0 when the first line
        // could not be read.
        ASSERT_TRUE(g.error.empty()) << where << " " << g.error;
        EXPECT_GE(g.cols, 1);
        EXPECT_LE(g.cols, 26) << where;
        EXPECT_GE(g.rows, 1);
        EXPECT_LE(g.rows, 26) << where;
        EXPECT_LT(g.name.size(), 128u);
        EXPECT_TRUE(art("data/res/background/" + g.name)) << where << " background " << g.name;
        // The row count must match exactly, while a row may be longer than cols; the extra cells
        // are ignored. Both are assertions because the loop below indexes each row up to cols.
        ASSERT_EQ(static_cast<int>(g.cells.size()), g.rows) << where;
        for (const auto& row : g.cells) {
            ASSERT_GE(static_cast<int>(row.size()), g.cols) << where;
            for (int c = 0; c < g.cols; ++c) {
                // A zero cell holds no obstacle. Any other value is an obstacle id, and its block
                // kind is noted for the coverage check after the loop.
                if (row[c] == 0) continue;
                _pyItemInfo* o = tm_->GetPyItemInfo(row[c]);
                ASSERT_NE(o, nullptr) << where << " obstacle " << row[c];
                kindsSeen.insert(o->nBlockKind);
            }
        }
    }
    // Monster doors, trial doors, power towers and hiding blocks all stand on some map.
    for (int k : {1, 2, 3, 4, 5, 6, 7}) EXPECT_TRUE(kindsSeen.count(k)) << "no map holds block kind " << k;
    for (auto* s : all<_SceneInfo>(&TablesManager::GetVecScenceInfo)) {
        EXPECT_TRUE(art("data/res/scene/" + s->TilePicture() + ".png")) << "scene " << s->nID;
        EXPECT_TRUE(art("data/res/map_icon/" + s->TilePicture() + ".png")) << "scene " << s->nID;
        EXPECT_TRUE(art("data/res/background/" + s->TilePicture() + ".png")) << "scene " << s->nID;
    }
    for (auto* r : all<_Game_Resource_Data>(&TablesManager::GetVecGameResourceInfo)) {
        EXPECT_NE(tm_->GetMapScenceInfo(r->nSceneID), nullptr) << "atlas row " << r->nID;
        if (r->nLoadFlag) {
            EXPECT_TRUE(art("data/res/resources/" + r->strResName + ".plist")) << r->strResName;
        }
    }
}

// The single-device modes put the local hero on cell (2, 1): it must be free on their maps.
TEST_F(ShippedData, LocalHeroStartCellIsFreeOnDeviceMaps) {
    // Several levels may share a map, and the set makes each map parse once.
    std::set<int> maps;
    for (auto* r : all<_pve_data_Info>(&TablesManager::GetVecPVEDataInfo)) maps.insert(r->MapID());
    for (int i = 0; auto* r = tm_->GetVecPVELiLianDataInfo(i); ++i) maps.insert(r->MapID());
    for (int id : maps) {
        _mapDataInfo* m = tm_->GetMapDataInfo(id);
        ASSERT_NE(m, nullptr) << "map " << id;
        Grid g = parseGrid(fs::path(TB_PACKAGED_DIR) / "data/map" / m->strMapFile);
        ASSERT_GE(g.rows, 2) << "map " << id;
        ASSERT_GE(g.cols, 3) << "map " << id;
        // Cells are stored top row first while the hero's y counts from the bottom, so y = 1 is
        // row rows - 1 - 1: with 13 rows that is index 11, the second from last. The minimum sizes
        // asserted above keep both indices within the stated grid.
        EXPECT_EQ(g.cells[g.rows - 1 - 1][2], 0) << "map " << id << " blocks the start cell";
    }
}

TEST_F(ShippedData, ModeRecordsReferToMapsMonstersAndRewards) {
    std::set<int> regions;
    for (auto* r : all<_pve_data_Info>(&TablesManager::GetVecPVEDataInfo)) {
        std::string where = "pve " + std::to_string(r->nID);
        regions.insert(r->Region());
        expectMap(r->MapID(), where);
        EXPECT_NE(tm_->GetMapAwardDataInfo(r->nRewardID), nullptr) << where;
        expectGroups(r->monster, where);
    }
    for (int region = 1; region <= 7; ++region) EXPECT_TRUE(regions.count(region)) << "region " << region;
    for (int i = 0; auto* r = tm_->GetVecPVELiLianDataInfo(i); ++i) {
        expectMap(r->MapID(), "trial " + std::to_string(r->nID));
        expectGroups(r->monster, "trial " + std::to_string(r->nID));
    }
    // Guards the next line, which reads the first trial row through its pointer and pins it to map
    // 2001, the one checked as the training battle.
    ASSERT_GT(tm_->GetVecPVELiLianDataSize(), 0);
    EXPECT_EQ(tm_->GetVecPVELiLianDataInfo(0)->MapID(), 2001);
    std::set<int> modes;
    for (auto* r : all<_pvp_data_Info>(&TablesManager::GetVecPVPDataInfo)) {
        modes.insert(r->GameMode());
        expectMap(r->MapID(), "pvp " + std::to_string(r->nID));
        expectGroups(r->monster, "pvp " + std::to_string(r->nID));
        EXPECT_TRUE(art("comm/pvp/" + r->ListPicture() + ".png")) << "pvp " << r->nID;
    }
    EXPECT_TRUE(modes.count(0) && modes.count(1)) << "shooting and bomb rooms";
    for (auto* r : all<_pvp_data_Info>(&TablesManager::GetVecUnionPVPDataInfo)) {
        expectMap(r->MapID(), "union pvp " + std::to_string(r->nID));
        EXPECT_TRUE(art("comm/pvp/" + r->ListPicture() + ".png")) << "union pvp " << r->nID;
    }
    for (auto* r : all<_ppve_data_Info>(&TablesManager::GetVecPPVEDataInfo)) {
        expectMap(r->MapID(), "ppve " + std::to_string(r->nID));
        EXPECT_NE(tm_->GetMapAwardDataInfo(r->nRewardID), nullptr) << "ppve " << r->nID;
        expectGroups(r->monster, "ppve " + std::to_string(r->nID));
    }
    for (auto* r : all<_union_pve_data_info>(&TablesManager::GetVecUnionPveDataInfo)) {
        expectMap(r->MapID(), "union pve " + std::to_string(r->nID));
        EXPECT_NE(tm_->GetMapAwardDataInfo(r->nRewardID), nullptr) << "union pve " << r->nID;
        expectGroups(r->monster, "union pve " + std::to_string(r->nID));
    }
    // Collects the types of heroes placed in boss battles. A hero id that does not resolve is
    // skipped here because expectGroups has already reported it.
    std::set<int> bossKinds;
    for (auto* r : all<_boss_battle_info>(&TablesManager::GetVecBossBattleDataInfo)) {
        expectMap(r->MapID(), "boss battle " + std::to_string(r->nID));
        expectGroups(r->monster, "boss battle " + std::to_string(r->nID));
        for (const _monster_data_Info& g : r->monster)
            if (_heroInfo* h = tm_->GetHeroInfo(g.nHeroID)) bossKinds.insert(h->nHeroType);
    }
    for (int k = 2; k <= 15; ++k) EXPECT_TRUE(bossKinds.count(k)) << "no boss battle of kind " << k;
    for (int i = 0; auto* t = tm_->GetVecBossTimeDataInfo(i); ++i) {
        // Times are seconds within one day. The end may be 86400, meaning midnight at the close of
        // the day, but must come after the beginning, so a period cannot run across midnight in a
        // single row.
        EXPECT_GE(t->nBeginSecond, 0);
        EXPECT_LT(t->nBeginSecond, t->nEndSecond) << "boss time " << t->nID;
        EXPECT_LE(t->nEndSecond, 86400);
    }
    for (int i = 0; auto* d = tm_->GetVecpGameDataInfo(i); ++i)
        for (int c = 1; c <= 9; c += 2)
            EXPECT_TRUE(d->ColInt(c) == 0 || item(d->ColInt(c))) << "drop table " << d->nID;
}

TEST_F(ShippedData, EconomyReferencesResolve) {
    // Picks the table by goods type: 1 is a weapon, 2 a skill, and any other value, 0 included, an
    // item. An unknown type is thus reported only when its id is no item. The goods id itself may
    // not be 0.
    auto goodsExist = [](int type, int id) {
        switch (type) {
            case 1: return weapon(id);
            case 2: return skill(id);
            default: return item(id);
        }
    };
    for (auto* p : all<_shop_data_Info>(&TablesManager::GetVecShopDataInfo))
        EXPECT_TRUE(goodsExist(p->nProductType, p->nGoodsID)) << "product " << p->nID;
    for (auto* o : all<_chongzhi_data_Info>(&TablesManager::GetVecChongzhiDataInfo)) {
        _vip_right_data_Info* v = tm_->GetVipRightsDataInfo(o->nVipRightsID);
        // The rights record is read through v below, so a missing one ends the test here.
        ASSERT_NE(v, nullptr) << "offer " << o->nID;
        EXPECT_TRUE(art("data/res/icon/" + o->strIcon + ".png")) << "offer " << o->nID;
        if (!o->strIcon2.empty()) {
            EXPECT_TRUE(art("data/res/icon/" + o->strIcon2 + ".png")) << "offer " << o->nID;
        }
        EXPECT_TRUE(v->nGiftHeroID == 0 || hero(v->nGiftHeroID));
        // Pairs a product id with the table its goods must come from, so the three gift slots of a
        // right share one loop.
        struct Right {
            int product;
            std::function<bool(int)> goods;
        };
        for (const Right& r : {Right{v->nItemProductID, item}, Right{v->nWeaponProductID, weapon},
                               Right{v->nSkillProductID, skill}}) {
            if (r.product == 0) continue;
            _shop_data_Info* p = tm_->GetMapShopDataInfo(r.product);
            ASSERT_NE(p, nullptr) << "vip right " << v->nID << " product " << r.product;
            // The check follows the slot, not the product's own type: a product sold as a skill
            // but placed in the weapon slot fails unless its goods id is also a weapon id.
            EXPECT_TRUE(r.goods(p->nGoodsID)) << "vip right " << v->nID << " product " << r.product;
        }
    }
    EXPECT_FALSE(RechargePopupOffers(tm_->ChongzhiList()).empty());
    // Looks at the first four positions and accepts missing rows; only the rows that are there
    // must name existing goods.
    for (int i = 0; i < 4; ++i)
        if (auto* t = tm_->GetVecTejiaDataInfo(i)) {
            EXPECT_TRUE(goodsExist(t->nGoodsType, t->nGoodsID)) << "tejia " << t->nID;
        }
    for (auto* e : all<_exchange_data_info>(&TablesManager::GetVecExchangeDataInfo))
        EXPECT_TRUE(goodsExist(e->nGoodsType, e->nGoodsID)) << "exchange " << e->nID;
    for (auto* a : all<_award_data_info>(&TablesManager::GetVecAwardDataInfo)) {
        std::string where = "reward " + std::to_string(a->nID);
        expectPairs(*a, where);
        EXPECT_TRUE(a->nWeaponID == 0 || weapon(a->nWeaponID)) << where;
        EXPECT_TRUE(a->nExtraItemID == 0 || item(a->nExtraItemID)) << where;
        EXPECT_TRUE(a->nSkillID == 0 || skill(a->nSkillID)) << where;
    }
    // Login rewards are fetched by day number as the row id, so the rows 1 to 30 must all exist.
    // The online gifts and sign-in days below go by position from 0 instead.
    for (int day = 1; day <= 30; ++day) {
        _login_award_info* r = tm_->GetMapLoginDataInfo(day);
        ASSERT_NE(r, nullptr) << "login day " << day;
        expectPairs(*r, "login day " + std::to_string(day));
    }
    for (int i = 0; i < kOnlineGiftRows; ++i) {
        _online_award_info* r = tm_->GetVecOnlineDataInfo(i);
        ASSERT_NE(r, nullptr) << "online gift " << i;
        expectPairs(*r, "online gift " + std::to_string(i));
        // The picture name carries the minutes, not the row number, so row i and entry i of
        // kOnlineGiftMinutes belong together: an entry of 5 asks for "online_awards_5.png".
        EXPECT_TRUE(art("SandUIMore/online_awards_" + std::to_string(kOnlineGiftMinutes[i]) + ".png"));
    }
    for (int i = 0; i < kSignInDays; ++i) {
        _signIn_award_info* r = tm_->GetVecSigIndDataInfo(i);
        ASSERT_NE(r, nullptr) << "sign-in day " << i + 1;
        EXPECT_TRUE(art("data/res/icon/" + r->strIcon + ".png")) << "sign-in day " << i + 1;
    }
    for (auto* t : all<_task_data_info>(&TablesManager::GetVecTaskDataInfo))
        EXPECT_NE(tm_->GetMapPVEDataInfo(t->nPveID), nullptr) << "task " << t->nID;
    for (auto* t : all<_daytask_data_info>(&TablesManager::GetVecDayTaskDataInfo))
        EXPECT_NE(tm_->GetMapAwardDataInfo(t->nAwardID), nullptr) << "daily task " << t->nID;
}

TEST_F(ShippedData, GuideAndScreenTablesResolve) {
    bool hasFinal = false;
    for (auto* g : all<_guide_info>(&TablesManager::GetVecGuideInfo)) {
        std::string where = "guide step " + std::to_string(g->nID);
        hasFinal = hasFinal || g->IsFinalStep();
        // Following nNextStepID from any step must lead to another row unless the step is final;
        // together with the check after the loop that at least one final step exists, this catches
        // broken links and a guide with no end.
        EXPECT_TRUE(g->IsFinalStep() || tm_->GetMapGuideInfo(g->nNextStepID)) << where;
        EXPECT_TRUE(g->nTalkID == 0 || tm_->GetMapTalkDataInfo(g->nTalkID)) << where;
        EXPECT_TRUE(GuideSpotPosition(*g, 1280, 720, 1, 0).has_value()) << where;
        if (!g->IsFinalStep()) {
            EXPECT_TRUE(art("data/res/gameEffect/" + g->strMaskPicture + ".png")) << where;
        }
    }
    EXPECT_TRUE(hasFinal);
    EXPECT_TRUE(art("data/res/gameEffect/block1x1.png"));
    for (int bit = 0; bit < 20; ++bit) {
        _prompt_info* p = tm_->GetMapProtmpDataInfo(bit);
        ASSERT_NE(p, nullptr) << "prompt bit " << bit;
        EXPECT_TRUE(effect(PromptEffectID(*p))) << "prompt bit " << bit;
    }
    // The scene transition draws a tip id from 1 upwards: no gaps.
    int tips = tm_->GetVecGameLoadingDescDataInfoSize();
    ASSERT_GT(tips, 0);
    // The row count doubles as the highest id. Three rows numbered 1, 2 and 4 would fail at id 3.
    for (int id = 1; id <= tips; ++id) EXPECT_NE(tm_->GetMapGameLoadingDescDataInfo(id), nullptr) << "tip " << id;
    EXPECT_GT(tm_->GetVecUnionIconSize(), 0);
    EXPECT_NE(tm_->GetVecGameTalkDataInfo(0), nullptr);
    EXPECT_NE(tm_->GetVecChatQuickWordsInfo(0), nullptr);
    EXPECT_EQ(tm_->FindKeyWordsInfo("普通的名字"), 0);
    EXPECT_NE(tm_->GetKeyWordsInfo(0), nullptr);
    // The listed word is put behind other text on purpose: the search must find it inside a longer
    // string and return 1, while the ordinary name above returns 0.
    EXPECT_EQ(tm_->FindKeyWordsInfo("我是" + tm_->GetKeyWordsInfo(0)->strWord), 1);
}

TEST_F(ShippedData, EveryLanguageKeyTheCodeUsesIsPresent) {
    // Matches only calls with a literal key directly between the parentheses, blanks allowed, and
    // captures the key without its quotes. A key that reaches the call through a variable is not
    // seen, so such keys need a place in the list at the end of this test.
    const std::regex call(R"re(GetLanguageValue\(\s*"([^"]+)"\s*\))re");
    std::set<std::string> keys;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TB_SOURCE_DIR) / "Classes")) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h" && ext != ".inc") continue;
        std::ifstream in(entry.path());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // A default-built iterator marks the end of the matches, and group 1 is the key. The
        // iterators point into text, so it has to stay alive and unchanged during the loop.
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) keys.insert((*it)[1]);
    }
    // An empty text counts as missing, so a key that is present in the file with a blank value
    // fails as well.
    for (const std::string& k : keys) EXPECT_FALSE(tm_->GetLanguageValue(k).empty()) << "language key " << k;
    // The texts that the answers and screens show by key.
    for (const char* k : {"OperationFailed", "Wrong", "SuccessfulOperation", "PayFailed", "PhysicalEnough",
                          "IllegalCharacters", "LoadingYourLife", "ConnectionFailed", "ShootingMode", "BurstMode"})
        EXPECT_FALSE(tm_->GetLanguageValue(k).empty()) << "language key " << k;
}
