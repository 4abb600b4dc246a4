// A table read from text (Parse, the load path) holds the same records as the same text read into
// rows first and filled column by column (Fill): every field, every cell by number, the same order.
// Over every shipped table as packaged, and over each one with its cells turned into the texts a
// number column cannot give back, short and empty rows, CR LF ends, repeated and falling keys.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/TablesManager.h"
#include "foundation/Utility.h"

namespace {

std::string packagedText(const char* file) {
    std::ifstream in(std::string(TB_PACKAGED_DIR) + "/data/csv/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The packaged text with its cells changed, row by row: odd and out-of-range numbers, empty
// cells, rows cut short or ended by empty fields, CR LF, every third row repeated under the key
// of two rows back (so keys repeat and fall).
std::string mangled(const std::string& text) {
    static const char* const kOdd[] = {"007", "+4",  " 9", "-0", "",   "x",  "2147483648", "-2147483648",
                                       "99999999999", "12a", "-",  "0",  "2147483647", "-12", "1e3"};
    std::string out;
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> keys;
    for (int row = 0; std::getline(in, line); ++row) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        for (size_t start = 0;;) {
            size_t comma = line.find(',', start);
            cells.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (!IsNumber(cells[0])) {
            out += line + "\n";
            continue;
        }
        keys.push_back(cells[0]);
        if (row % 3 == 2 && keys.size() > 2) cells[0] = keys[keys.size() - 3];
        for (size_t c = 1; c < cells.size(); ++c)
            if ((row * 7 + int(c)) % 4 == 0) cells[c] = kOdd[(row + c) % (sizeof kOdd / sizeof *kOdd)];
        if (row % 5 == 1 && cells.size() > 3) cells.resize(cells.size() / 2);          // cut short
        if (row % 5 == 3) cells.insert(cells.end(), {"", "", ""});                   // empty fields at the end
        if (row % 7 == 4 && cells.size() > 4) cells[cells.size() / 2] = "";           // an empty field inside
        std::string joined;
        for (size_t c = 0; c < cells.size(); ++c) joined += (c ? "," : "") + cells[c];
        out += joined + (row % 2 ? "\r\n" : "\n");
    }
    return out;
}

template <class R>
std::vector<const R*> records(const Table<R>& t) {
    std::vector<const R*> out;
    if (t.Spec().inList)
        for (R* r : t.List()) out.push_back(r);
    else
        for (const auto& [id, r] : t.Map()) out.push_back(r);
    return out;
}

template <class R>
void expectSameAsFill(const TableSpec<R>& spec, const std::string& text, const char* what) {
    SCOPED_TRACE(std::string(spec.file) + " " + what);
    CStaticDataLoader rows;
    rows.LoadStaticText(text);
    Table<R> filled(spec);
    filled.Fill(rows);
    Table<R> parsed(spec);
    parsed.Parse(text);
    ASSERT_EQ(parsed.Size(), filled.Size());
    ASSERT_EQ(parsed.MapSize(), filled.MapSize());
    const std::vector<const R*> a = records(parsed), b = records(filled);
    ASSERT_EQ(a.size(), b.size());
    int mismatches = 0;
    for (size_t i = 0; i < a.size() && mismatches < 5; ++i) {
        const R& p = *a[i];
        const R& f = *b[i];
        ASSERT_EQ(p.nID, f.nID) << "record " << i;
        EXPECT_EQ(p.ColumnCount(), f.ColumnCount()) << "id " << p.nID;
        for (int col = 0; col <= f.ColumnCount(); ++col) {
            if (p.ColText(col) != f.ColText(col) || p.ColInt(col) != f.ColInt(col)) {
                ADD_FAILURE() << "id " << p.nID << " column " << col << ": \"" << p.ColText(col) << "\" against \""
                              << f.ColText(col) << "\"";
                ++mismatches;
            }
        }
        for (const Column<R>& c : spec.columns) {
            if (c.text && c.text(p) != c.text(f)) {
                ADD_FAILURE() << "id " << p.nID << " field of column " << c.col << ": \"" << c.text(p)
                              << "\" against \"" << c.text(f) << "\"";
                ++mismatches;
            }
        }
    }
}

template <class R>
void expectBothReadsAgree(const TableSpec<R>& spec) {
    const std::string text = packagedText(spec.file);
    ASSERT_FALSE(text.empty()) << spec.file;
    expectSameAsFill(spec, text, "as packaged");
    expectSameAsFill(spec, mangled(text), "mangled");
}

struct _probe_Info : TableRow {
    std::string strName;
    int nValue = 0;
    int nSlot[3] = {};
    std::string strNote;
};

}  // namespace

TEST(ReadPaths, EveryShippedTableReadsAsItsRowsFill) {
    expectBothReadsAgree(kServerTable);
    expectBothReadsAgree(kDownloadTable);
    expectBothReadsAgree(kCacheTable);
    expectBothReadsAgree(kEffectTable);
    expectBothReadsAgree(kOverlayEffectTable);
    expectBothReadsAgree(kSoundTable);
    expectBothReadsAgree(kChongzhiTable);
    expectBothReadsAgree(kVipRightsTable);
    expectBothReadsAgree(kChongzhiVipTable);
    expectBothReadsAgree(kShopTable);
    expectBothReadsAgree(kTejiaTable);
    expectBothReadsAgree(kExchangeTable);
    expectBothReadsAgree(kAwardTable);
    expectBothReadsAgree(kSignInTable);
    expectBothReadsAgree(kLoginAwardTable);
    expectBothReadsAgree(kOnlineAwardTable);
    expectBothReadsAgree(kBillboardGiftTable);
    expectBothReadsAgree(kTaskTable);
    expectBothReadsAgree(kDayTaskTable);
    expectBothReadsAgree(kGuideTable);
    expectBothReadsAgree(kDialogTable);
    expectBothReadsAgree(kGameTalkTable);
    expectBothReadsAgree(kQuickWordsTable);
    expectBothReadsAgree(kKeyWordsTable);
    expectBothReadsAgree(kLoadingTipTable);
    expectBothReadsAgree(kHelpTable);
    expectBothReadsAgree(kPromptTable);
    expectBothReadsAgree(kBuildTable);
    expectBothReadsAgree(kShareTable);
    expectBothReadsAgree(kGameResourceTable);
    expectBothReadsAgree(kCreateMapResourceTable);
    expectBothReadsAgree(kUpgradeTable);
    expectBothReadsAgree(kUnionIconTable);
    expectBothReadsAgree(kMapTable);
    expectBothReadsAgree(kSceneTable);
    expectBothReadsAgree(kSceneSizeTable);
    expectBothReadsAgree(kPveLevelTable);
    expectBothReadsAgree(kWeaponPositionTable);
    expectBothReadsAgree(kDefenseWeaponTable);
    expectBothReadsAgree(kDropTable);
    expectBothReadsAgree(kPvpTable);
    expectBothReadsAgree(kUnionPvpTable);
    expectBothReadsAgree(kPveTable);
    expectBothReadsAgree(kPveLilianTable);
    expectBothReadsAgree(kPpveTable);
    expectBothReadsAgree(kUnionPveTable);
    expectBothReadsAgree(kBossBattleTable);
    expectBothReadsAgree(kBossTimeTable);
    expectBothReadsAgree(kHeroTable);
    expectBothReadsAgree(kHeroAttrTable);
    expectBothReadsAgree(kWeaponTable);
    expectBothReadsAgree(kSkillTable);
    expectBothReadsAgree(kItemTable);
    expectBothReadsAgree(kObstacleTable);
    expectBothReadsAgree(kHpTable);
    expectBothReadsAgree(kLevelTable);
    expectBothReadsAgree(kPvpExpTable);
}

// Column maps the shipped tables do not use: a field filled through a reference to a text, two
// columns filling one field (either order), one cell named twice, a slot reached through a
// reference, and a column past every row's end.
TEST(ReadPaths, UnusualColumnMapsReadAsTheirRowsFill) {
    using R = _probe_Info;
    const std::string text =
        "1,a,5,6,7,8,n,\n"
        "3,b,007,x,,+1,\r\n"
        "2,c,-4,2147483648,9,\n"
        "4,,,\n"
        "5,d,\n"
        "3,e,1,2,3,4,5,6,7,8,9,\n"
        "x,skipped,\n";
    const TableSpec<R> specs[] = {
        {"textref.csv", "LoadTextRef",
         {TextRefCol<R>(1, [](R& r) -> std::string& { return r.strName; }), IntCol(2, &R::nValue),
          TextRefCol<R>(6, [](R& r) -> std::string& { return r.strNote; })}},
        {"shared.csv", "LoadShared", {IntCol(3, &R::nValue), TextCol(1, &R::strName), IntCol(2, &R::nValue)}},
        {"twice.csv", "LoadTwice",
         {IntCol(2, &R::nValue), IntRefCol<R>(2, [](R& r) -> int& { return r.nSlot[0]; }), TextCol(1, &R::strName)}},
        {"slots.csv", "LoadSlots",
         {IntRefCol<R>(3, [](R& r) -> int& { return r.nSlot[2]; }), IntRefCol<R>(4, [](R& r) -> int& { return r.nSlot[1]; }),
          TextCol(5, &R::strNote), IntCol(40, &R::nValue)},
         [](R& r) { r.nValue = -1, r.strNote = "none"; }},
        {"empty.csv", "LoadEmpty", {}},
    };
    for (const TableSpec<R>& spec : specs) expectSameAsFill(spec, text, "unusual");
}
