/*
 * Checks the two layers that read tables. CStaticDataLoader splits text into rows of string cells,
 * keyed by the number in the first column, and Table turns rows into typed records as a TableSpec
 * describes. A spec binds columns to fields, and can set defaults, filter rows and leave out the
 * lookup by id. Records also give their columns back by number, even after the table they came
 * from is gone.
 */
#include <gtest/gtest.h>

#include "foundation/StaticDataLoader.h"
#include "foundation/Utility.h"

using Rows = CStaticDataLoader::Rows;

// The loader answers 1 for success and 0 for failure, unlike the TablesManager loads, which answer
// 0 and -1.
static Rows parse(const std::string& text) {
    CStaticDataLoader l;
    EXPECT_EQ(l.LoadStaticText(text), 1);
    return l.m_mapData;
}

TEST(StaticDataLoader, FormatRules) {
    // The expected cells leave out the key. A line is data when its first field is a plain
    // integer, so id and 007 are passed over while -3 counts. Empty cells at the end are cut
    // short: 5,a,,, gives a and one empty cell, not two.
    struct Case { const char* name; std::string text; Rows want; } cases[] = {
        {"header skipped", "id,name,\n1,a,\n", {{1, {"a"}}}},
        {"duplicate key: later wins", "7,a,\n7,b,\n", {{7, {"b"}}}},
        {"ascending key order", "30,c,\n10,a,\n20,b,\n", {{10, {"a"}}, {20, {"b"}}, {30, {"c"}}}},
        {"007 skipped, -3 kept", "007,x,\n-3,y,\n", {{-3, {"y"}}}},
        {"empty middle fields stay", "5,a,,b,\n", {{5, {"a", "", "b"}}}},
        {"stop at an empty tail", "5,a,,,\n", {{5, {"a", ""}}}},
        {"no final comma", "5,a,b\n", {{5, {"a", "b"}}}},
        {"CR LF line ends", "1,a,\r\n2,b\r\n", {{1, {"a"}}, {2, {"b"}}}},
        {"empty lines and comments", "\n# note\n\n3,z,\n", {{3, {"z"}}}},
        {"key only", "4,\n", {{4, {}}}},
        {"last line without LF", "9,q,", {{9, {"q"}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.want) << c.name;
}

TEST(StaticDataLoader, LongLineStaysOneRow) {
    // The tail of a long row must not turn into a row of its own.
    std::string longField(30000, 'x');
    // The 123 follows the long field on purpose: if the line were broken there, 123 would pass as
    // a key and a third row would appear.
    Rows rows = parse("1," + longField + ",123,tail,\n2,b,\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].size(), 3u);
    EXPECT_EQ(rows[1][0].size(), 30000u);
    EXPECT_EQ(rows[1][1], "123");
}

TEST(StaticDataLoader, MissingFileKeepsRowsAndSaysSo) {
    CStaticDataLoader l;
    l.LoadStaticText("1,a,\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(l.LoadStaticData("/nonexistent/x.csv"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CStaticDataLoader::LoadStaticData /nonexistent/x.csv failed\n");
    EXPECT_EQ(l.m_mapData.size(), 1u);
}

TEST(StaticDataLoader, Gb18030TextIsConvertedPerLine) {
    std::string gb = "1,\xD6\xD0\xCE\xC4,\n2,\xFF\xFF,\n3,ok,\n";  // line 2 is not GB18030
    CStaticDataLoader l;
    testing::internal::CaptureStdout();
    // Each line is converted by itself, so the bad bytes cost row 2 alone and the message can name
    // the line.
    l.LoadStaticFileText(gb);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(l.m_mapData[1][0], "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(l.m_mapData.count(2), 0u);
    EXPECT_EQ(l.m_mapData[3][0], "ok");
    EXPECT_NE(said.find("line 2"), std::string::npos);
}

namespace {
struct _sample_Info : TableRow {
    std::string strName;
    int nValue = 0;
    int nDefaulted = 0;
    int nSlot[2] = {0, 0};
};

// A single array element has no member pointer, so the slots are bound through functions that
// return a reference. The last function sets defaults before the cells are stored: nDefaulted
// stays 10 when column 3 is missing and becomes 7 when the row says so.
const TableSpec<_sample_Info> kSample{
    "sample.csv", "LoadSampleTables",
    {TextCol(1, &_sample_Info::strName), IntCol(2, &_sample_Info::nValue),
     IntCol(3, &_sample_Info::nDefaulted),
     IntRefCol<_sample_Info>(4, [](_sample_Info& r) -> int& { return r.nSlot[0]; }),
     IntRefCol<_sample_Info>(5, [](_sample_Info& r) -> int& { return r.nSlot[1]; })},
    [](_sample_Info& r) { r.nDefaulted = 10; }};
}  // namespace

TEST(Table, ColumnsLandInFieldsAndShortRowsKeepDefaults) {
    CStaticDataLoader rows;
    rows.LoadStaticText("30,c,3,7,8,9,carried,\n10,a,x,\n");
    Table<_sample_Info> t(kSample);
    t.Fill(rows);
    ASSERT_EQ(t.Size(), 2);
    _sample_Info* a = t.ById(10);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->strName, "a");
    EXPECT_EQ(a->nValue, 0);       // non-numeric text
    EXPECT_EQ(a->nDefaulted, 10);  // column missing
    _sample_Info* c = t.ById(30);
    EXPECT_EQ(c->nDefaulted, 7);
    EXPECT_EQ(c->nSlot[0], 8);
    EXPECT_EQ(c->nSlot[1], 9);
    EXPECT_EQ(c->ColText(6), "carried");  // unnamed column by number
    EXPECT_EQ(c->ColInt(2), 3);
    EXPECT_EQ(c->ColInt(0), 30);
    EXPECT_EQ(c->ColText(99), "");
    // Positions follow the ascending keys, so row 10 comes first although the text lists 30 first.
    EXPECT_EQ(t.At(0), a);
    EXPECT_EQ(t.At(1), c);
    EXPECT_EQ(t.At(-1), nullptr);
    EXPECT_EQ(t.At(2), nullptr);
    EXPECT_EQ(t.ById(20), nullptr);
}

// A table read from text keeps only the cells its typed fields cannot give back as they stood;
// every column still reads back by number exactly as in the file, from copies of records too.
TEST(Table, ReadRowsGiveBackEveryCellByNumber) {
    // For the row 9,b,1,2 the field nValue ends up as 2, so the 1 of column 2 can be given back
    // only from kept text.
    const TableSpec<_sample_Info> twice{
        "twice.csv", "LoadTwice",
        {TextCol(1, &_sample_Info::strName), IntCol(2, &_sample_Info::nValue), IntCol(3, &_sample_Info::nValue)}};
    struct Case {
        const TableSpec<_sample_Info>* spec;
        const char* row;
        std::vector<const char*> cells;  // columns 1, 2, ...
    } cases[] = {
        {&kSample, "5,name,12,-3,0,2147483647,extra,", {"name", "12", "-3", "0", "2147483647", "extra"}},
        {&kSample, "6,,007,+4, 9,x,", {"", "007", "+4", " 9", "x"}},  // texts the numbers do not keep
        {&kSample, "7,a,99999999999,-0,", {"a", "99999999999", "-0"}},
        {&kSample, "8,short,", {"short"}},
        {&twice, "9,b,1,2,", {"b", "1", "2"}},  // two columns fill one field: the first keeps its text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Declared outside the block so that the table is destroyed before the checks: the copied
        // record has to own the text it gives back.
        _sample_Info copy;
        {
            Table<_sample_Info> t(*c.spec);
            t.Parse(std::string(c.row) + "\n");
            ASSERT_EQ(t.Size(), 1);
            copy = *t.At(0);
        }
        // The count includes the key as column 0.
        EXPECT_EQ(copy.ColumnCount(), int(c.cells.size()) + 1);
        for (size_t k = 0; k < c.cells.size(); ++k) {
            const int col = int(k) + 1;
            EXPECT_EQ(copy.ColText(col), c.cells[k]) << "column " << col;
            // The number must be the one Str2Int makes of the original text, even for 99999999999,
            // which no int can hold.
            EXPECT_EQ(copy.ColInt(col), Str2Int(c.cells[k])) << "column " << col;
        }
        EXPECT_EQ(copy.ColText(int(c.cells.size()) + 1), "");
        EXPECT_EQ(copy.ColText(-1), "");
        EXPECT_EQ(copy.ColInt(0), copy.nID);
    }
}

TEST(Table, KeepFilterAndListOnly) {
    TableSpec<_sample_Info> spec{"s.csv", "LoadS", {TextCol(1, &_sample_Info::strName)}, nullptr,
                                 [](const _sample_Info& r) { return r.strName != "drop"; }, false, true};
    CStaticDataLoader rows;
    rows.LoadStaticText("1,keep,\n2,drop,\n3,keep,\n");
    Table<_sample_Info> t(spec);
    t.Fill(rows);
    EXPECT_EQ(t.Size(), 2);
    EXPECT_EQ(t.At(1)->nID, 3);
    // Row 1 is in the list at position 0, yet this spec builds no lookup by id, so null does not
    // mean that the row is absent.
    EXPECT_EQ(t.ById(1), nullptr);  // list only
}
