#pragma once
// The table reader and the typed tables built on it.
//
// File format: one row per line; fields end with ","; the first field is the key and a row is used
// only when the key is a canonical decimal integer (IsNumber: no "007", no "+1"); later rows with the
// same key replace earlier ones; rows come out in ascending key order; a CR before the LF is dropped.
//
// Declaring a table: a record derived from TableRow, a TableSpec (file, loader name printed on
// failure, columns), and a Table<R> member of TablesManager that names its spec:
//
//     struct _heroInfo : TableRow {
//         std::string strName;
//         int nHp = 0;
//     };
//     inline const TableSpec<_heroInfo> kHeroTable{
//         "hero.csv", "LoadHeroFile",
//         {TextCol(1, &_heroInfo::strName), IntCol(6, &_heroInfo::nHp)}};
//
//     // inside TablesManager (see TablesManager.h for where other tables plug in):
//     Table<_heroInfo> m_hero{this, kHeroTable};
//     _heroInfo* GetHeroInfo(int id) { return m_hero.ById(id); }
//     _heroInfo* GetVecHeroInfo(int i) { return m_hero.At(i); }
//
// Column numbers count the key as column 0. Columns not named in the spec stay readable by number
// on every record: rec->ColInt(8), rec->ColText(12). Fields reached by something other than a
// plain member (array slots, nested records) use IntRefCol / TextRefCol with a lambda. A spec's
// `init` sets starting values other than 0 / empty; `keep` filters rows; `inMap` / `inList`
// choose the containers filled. The Table registers itself with its manager, and
// TablesManager::LoadTables runs it at the place its loader name holds in the load order.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/FileUtils.h"

class TablesManager;

// ------------------------------------------------------------------ reader

class CStaticDataLoader {
public:
    using Rows = std::map<int, std::vector<std::string>>;

    CStaticDataLoader() = default;
    explicit CStaticDataLoader(std::string path);

    // 1 when read; 0 (rows untouched, message printed) when the file does not open.
    int LoadStaticData(std::string path);
    // The same parse over GB18030 text in memory, each line converted to UTF-8. Returns 1.
    int LoadStaticFileText(std::string text);
    // The same parse over UTF-8 text in memory. Returns 1.
    int LoadStaticText(const std::string& text);

    const Rows& rows() const { return m_mapData; }

    // key -> the row's remaining fields (file column 1 is element 0)
    Rows m_mapData;

private:
    void parseLine(std::string_view line);
};

// Cuts one line by the reader's rules: false when it carries no row (no canonical key); else the
// key and the fields after it (views into `line`).
bool SplitTableRow(std::string_view line, int& key, std::vector<std::string_view>& fields);
// The first half of SplitTableRow: false when the line carries no row; else the key and the text
// of the fields after it.
bool TableRowKey(std::string_view line, int& key, std::string_view& cells);
// The second half: the fields of that text.
void SplitTableCells(std::string_view cells, std::vector<std::string_view>& fields);
// The lines of a text, counting a last one without its line feed (at least 1).
size_t CountTableLines(std::string_view text);
// Reads a whole file; false (message printed) when it does not open.
bool ReadStaticFile(const std::string& path, std::string& text);
// The same read without the message: a full path as it stands, a relative one through the lookup.
eng::FileUtils::ReadResult ReadStaticPath(const std::string& path, std::string& text, size_t maxBytes = SIZE_MAX,
                                          size_t* size = nullptr);

// ------------------------------------------------------------------ records and columns

struct TableRow;

// Gives back the text of a cell that a read row left to its typed field; `columns` is the
// table's column map, which outlives its rows and their copies (the maps are static).
using TypedCellText = std::string (*)(const TableRow& row, const void* columns, int col);

// Where a read row's cell goes when every column of its table fills a field of its own (Table
// works it out once per table): an int or a text field at a byte offset in the record, or nowhere
// (the cell's text is kept).
struct TableCell {
    enum Kind : unsigned char { kKept, kInt, kText };
    Kind kind = kKept;
    uint32_t offset = 0;
};

// The base of every table record: its key and the raw fields of its row. A row read from a file
// keeps in one buffer only the cells its typed fields cannot give back exactly (no allocation per
// cell, and none at all when every cell is typed); a row built by hand may fill `raw`.
struct TableRow {
    int nID = 0;
    std::vector<std::string> raw;  // file column k (k >= 1) is raw[k - 1], when set by hand

    std::string ColText(int col) const;  // empty when no such column
    int ColInt(int col) const;  // Str2Int of ColText
    int ColumnCount() const { return FieldCount() + 1; }

    // A read row: every field, with held[k] == 1 where column k + 1's typed field gives the text
    // back through `typed` over `columns`.
    void SetCells(const std::vector<std::string_view>& fields, const std::vector<char>& held, TypedCellText typed,
                  const void* columns);
    // A read row filled in one pass over its text (the fields after the key): field k goes where
    // cells[k] says in the record that starts at `record`. A cell with no field, or a number whose
    // field cannot give it back exactly ("007", "x"), is kept; a number reads as TableFieldInt.
    void ReadCells(std::string_view text, const TableCell* cells, size_t cellCount, char* record, TypedCellText typed,
                   const void* columns);

private:
    int FieldCount() const { return typed_ ? static_cast<int>(fieldCount_) : static_cast<int>(raw.size()); }
    bool keptCell(int col, std::string_view& text) const;
    // Per kept cell: its column and its length (4 bytes each), then its text.
    std::string kept_;
    uint32_t fieldCount_ = 0;
    TypedCellText typed_ = nullptr;
    const void* columns_ = nullptr;
};

enum class ColumnKind { Int, Text };

template <class R>
struct Column {
    int col;  // file column, the key being 0
    ColumnKind kind;
    std::function<void(R&, std::string_view)> set;
    // The text the filled field gives back, and whether it is exactly the cell's; a column
    // without them keeps its cell's text.
    std::function<std::string(const R&)> text = nullptr;
    std::function<bool(const R&, std::string_view)> holds = nullptr;
    // Where a plain column keeps its value (at most one is set), so that a row read from text fills
    // it without an indirect call a cell and without reading the number twice; `set` does the same
    // for the readers that have none of them.
    int R::*intField = nullptr;
    std::string R::*textField = nullptr;
    std::function<int&(R&)> intRef = nullptr;
};

int TableFieldInt(std::string_view text);  // Str2Int, kept out of the header's includes
std::string TableIntText(int value);       // the decimal text of an int
// True, with the value, for a plain decimal text: an optional "-", no leading zero, within int.
bool PlainTableInt(std::string_view text, int& value);
// The cell's value as TableFieldInt reads it; true when the text is plain (so the value gives the
// text back exactly).
inline bool ReadTableInt(std::string_view text, int& value) {
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') {  // most cells
        value = text[0] - '0';
        return true;
    }
    if (PlainTableInt(text, value)) return true;
    value = TableFieldInt(text);
    return false;
}
inline bool TableIntHolds(int field, std::string_view text) {
    if (text.size() == 1) return text[0] >= '0' && text[0] <= '9' && text[0] - '0' == field;  // most cells
    int v = 0;
    return PlainTableInt(text, v) && v == field;
}

template <class R>
Column<R> IntCol(int col, int R::*field) {
    Column<R> c{col, ColumnKind::Int, [field](R& r, std::string_view t) { r.*field = TableFieldInt(t); },
                [field](const R& r) { return TableIntText(r.*field); },
                [field](const R& r, std::string_view t) { return TableIntHolds(r.*field, t); }};
    c.intField = field;
    return c;
}

template <class R>
Column<R> TextCol(int col, std::string R::*field) {
    Column<R> c{col, ColumnKind::Text, [field](R& r, std::string_view t) { r.*field = t; },
                [field](const R& r) { return r.*field; },
                [field](const R& r, std::string_view t) { return r.*field == t; }};
    c.textField = field;
    return c;
}

// For fields that a member pointer cannot name: `ref` returns the int to fill, the same int of
// every record (an array slot, a nested member).
template <class R, class Ref = std::function<int&(R&)>>
Column<R> IntRefCol(int col, Ref ref) {
    Column<R> c{col, ColumnKind::Int, [ref](R& r, std::string_view t) { ref(r) = TableFieldInt(t); },
                [ref](const R& r) { return TableIntText(ref(const_cast<R&>(r))); },
                [ref](const R& r, std::string_view t) { return TableIntHolds(ref(const_cast<R&>(r)), t); }};
    c.intRef = ref;
    return c;
}

template <class R, class Ref = std::function<std::string&(R&)>>
Column<R> TextRefCol(int col, Ref ref) {
    return {col, ColumnKind::Text, [ref](R& r, std::string_view t) { ref(r) = t; },
            [ref](const R& r) { return ref(const_cast<R&>(r)); },
            [ref](const R& r, std::string_view t) { return ref(const_cast<R&>(r)) == t; }};
}

template <class R>
struct TableSpec {
    const char* file;    // under data/csv/
    const char* loader;  // printed with " failed" when the file cannot be read
    std::vector<Column<R>> columns;
    std::function<void(R&)> init = nullptr;        // starting values besides 0 / empty
    std::function<bool(const R&)> keep = nullptr;  // rows that enter the table
    bool inMap = true;
    bool inList = true;
};

// ------------------------------------------------------------------ tables

class TableBase {
public:
    virtual ~TableBase() = default;
    virtual const char* FileName() const = 0;
    virtual const char* LoaderName() const = 0;
    // Reads the file found by GetGameConfigFilePath; -1 (content kept) when it cannot be read.
    int Load();
    // Replaces the content with the rows of this text (the reader's format).
    virtual void Parse(std::string_view text) = 0;
    // Replaces the content with these rows; Take may move the rows' texts out.
    virtual void Fill(const CStaticDataLoader& rows) = 0;
    virtual void Take(CStaticDataLoader& rows) = 0;
    virtual int Size() const = 0;
};

// The largest downloaded table read; a larger one is refused with a message and the packaged
// copy read instead.
inline constexpr unsigned long long kMaxDownloadedTableBytes = 8ull << 20;
// The text block a thread keeps between table reads (the shipped tables are far smaller).
inline constexpr size_t kKeptTableTextBytes = 1u << 20;

// Parses the file for a table; false when it cannot be read.
bool ReadTableFile(const char* file, CStaticDataLoader& out);
// The file's text for a table; false when it cannot be read.
bool ReadTableText(const char* file, std::string& text);
// Called by Table's constructor; defined with TablesManager.
void RegisterTable(TablesManager* owner, TableBase* table);

// One table: records by id (map) and in ascending id order (list); the table owns the records and
// pointers stay valid until the table is loaded again.
template <class R>
class Table : public TableBase {
public:
    explicit Table(const TableSpec<R>& spec) : spec_(spec) {}
    Table(TablesManager* owner, const TableSpec<R>& spec) : spec_(spec) { RegisterTable(owner, this); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const char* FileName() const override { return spec_.file; }
    const char* LoaderName() const override { return spec_.loader; }
    const TableSpec<R>& Spec() const { return spec_; }

    R* ById(int id) const {
        auto it = std::lower_bound(map_.begin(), map_.end(), id, [](const auto& e, int k) { return e.first < k; });
        return it == map_.end() || it->first != id ? nullptr : it->second;
    }
    R* At(int index) const {
        if (index < 0 || index >= static_cast<int>(list_.size())) return nullptr;
        return list_[index];
    }
    int Size() const override { return static_cast<int>(list_.size()); }
    int MapSize() const { return static_cast<int>(map_.size()); }
    // (id, record) in ascending id order.
    const std::vector<std::pair<int, R*>>& Map() const { return map_; }
    const std::vector<R*>& List() const { return list_; }

    void Clear() {
        map_.clear();
        list_.clear();
        store_.clear();
    }

    void Fill(const CStaticDataLoader& rows) override {
        CStaticDataLoader copy = rows;
        Take(copy);
    }

    void Take(CStaticDataLoader& rows) override {
        std::vector<R> recs;
        recs.reserve(rows.m_mapData.size());
        for (auto& [key, fields] : rows.m_mapData) {
            R& rec = recs.emplace_back();
            if (spec_.init) spec_.init(rec);
            rec.nID = key;
            rec.raw = std::move(fields);
            setColumns(rec);
        }
        rows.m_mapData.clear();
        own(std::move(recs));
    }

    // Straight from the text to the records, without the reader's row map in between.
    void Parse(std::string_view text) override {
        const Plan& how = plan();
        std::vector<R> recs;
        recs.reserve(CountTableLines(text));
        std::vector<std::string_view> fields;
        std::vector<char> held;
        bool ascending = true;  // strictly, as a table is usually written
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            int key = 0;
            std::string_view cells;
            if (TableRowKey(text.substr(start, end - start), key, cells)) {
                ascending = ascending && (recs.empty() || recs.back().nID < key);
                R& rec = recs.emplace_back();
                if (spec_.init) spec_.init(rec);
                rec.nID = key;
                if (how.direct) {
                    rec.ReadCells(cells, how.cells.data(), how.cells.size(), reinterpret_cast<char*>(&rec),
                                  &Table::CellText, &spec_);
                } else {
                    SplitTableCells(cells, fields);
                    fillCells(rec, fields, held);
                    rec.SetCells(fields, held, &Table::CellText, &spec_);
                }
            }
            start = end + 1;
        }
        std::vector<size_t> order;
        if (!ascending) {
            // Ascending keys; of rows sharing a key the last one read counts. The records stay
            // where they were read: only the order is sorted.
            std::vector<std::pair<int, size_t>> keyed(recs.size());
            for (size_t i = 0; i < recs.size(); ++i) keyed[i] = {recs[i].nID, i};
            std::sort(keyed.begin(), keyed.end());  // rows sharing a key stay in reading order
            order.reserve(keyed.size());
            for (size_t i = 0; i < keyed.size(); ++i)
                if (i + 1 == keyed.size() || keyed[i + 1].first != keyed[i].first) order.push_back(keyed[i].second);
        }
        own(std::move(recs), ascending ? nullptr : &order);
    }

private:
    void setColumns(R& rec) const {
        const int count = rec.ColumnCount() - 1;
        for (const Column<R>& c : spec_.columns) {
            if (c.col >= 1 && c.col <= count) c.set(rec, rec.raw[size_t(c.col - 1)]);
        }
    }
    // How Parse fills each column. A cell is given back by the first column naming it, when the
    // filled field gives its text back exactly ("007" or "x" in a number column does not). Where
    // that column alone fills its field, this is known as the cell is read; else it is asked of
    // the record once every column is set (a field that two columns fill keeps its cell).
    enum CellFill : char { kBySet, kIntField, kTextField, kIntRef };
    struct ColumnPlan {
        CellFill fill = kBySet;
        bool decides = false;  // the first column naming its cell
        bool early = false;    // decides as the cell is read
    };
    // Where every column fills a field of its own inside the record and names a cell no other
    // column names (every shipped table), a row is read `direct`ly: each cell goes to its field by
    // the field's offset, in the same pass that finds the cell's end.
    struct Plan {
        bool made = false;
        bool direct = false;
        std::vector<ColumnPlan> columns;
        std::vector<TableCell> cells;  // file column k + 1 at [k]
    };
    const Plan& plan() {
        if (plan_.made) return plan_;
        plan_.made = true;
        R probe;
        const auto base = reinterpret_cast<std::uintptr_t>(&probe);
        const size_t n = spec_.columns.size();
        // (field address, column) of every column that fills a field; sorted, a field two
        // columns fill shows as neighbours.
        std::vector<std::pair<std::uintptr_t, size_t>> field;
        field.reserve(n);
        std::vector<TableCell> cells;
        std::vector<char> named;  // file column k + 1 at [k]: some column decides it
        bool allPlain = true, inside = true;
        plan_.columns.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const Column<R>& c = spec_.columns[i];
            ColumnPlan& p = plan_.columns[i];
            std::uintptr_t at = 0;
            size_t size = sizeof(int);
            if (c.intField) {
                p.fill = kIntField;
                at = reinterpret_cast<std::uintptr_t>(&(probe.*c.intField));
            } else if (c.textField) {
                p.fill = kTextField;
                at = reinterpret_cast<std::uintptr_t>(&(probe.*c.textField));
                size = sizeof(std::string);
            } else if (c.intRef) {
                p.fill = kIntRef;
                at = reinterpret_cast<std::uintptr_t>(&c.intRef(probe));  // the same int of every record
            }
            allPlain = allPlain && at;
            if (at) field.emplace_back(at, i);
            // The field's offset serves every record only when it lies within the record.
            const bool within = at >= base && at - base + size <= sizeof(R);
            inside = inside && within;
            if (c.col < 1) continue;  // never read
            const size_t k = size_t(c.col - 1);
            if (cells.size() <= k) {
                cells.resize(k + 1);
                named.resize(k + 1, 0);
            }
            p.decides = !named[k];
            named[k] = 1;
            if (p.decides && within) {
                cells[k].kind = p.fill == kTextField ? TableCell::kText : TableCell::kInt;
                cells[k].offset = static_cast<uint32_t>(at - base);
            }
        }
        std::sort(field.begin(), field.end());
        std::vector<char> shared(n, 0);  // fills a field with another column
        for (size_t k = 1; k < field.size(); ++k)
            if (field[k].first == field[k - 1].first) shared[field[k].second] = shared[field[k - 1].second] = 1;
        // A column filled by `set` may write any field: then every cell is decided once the row is set.
        bool direct = allPlain && inside;
        for (size_t i = 0; i < n; ++i) {
            ColumnPlan& p = plan_.columns[i];
            p.early = p.decides && allPlain && !shared[i];
            direct = direct && !shared[i] && (p.decides || spec_.columns[i].col < 1);
        }
        plan_.direct = direct;
        if (plan_.direct) plan_.cells = std::move(cells);
        return plan_;
    }
    // Fills the record's columns from the row's fields and marks in `held` which cells the record
    // gives back: 1 given back, 2 kept.
    void fillCells(R& rec, const std::vector<std::string_view>& fields, std::vector<char>& held) {
        const std::vector<ColumnPlan>& how = plan().columns;
        held.assign(fields.size(), 0);
        bool late = false;
        const int count = static_cast<int>(fields.size());
        for (size_t i = 0; i < how.size(); ++i) {
            const Column<R>& c = spec_.columns[i];
            if (c.col < 1 || c.col > count) continue;
            const std::string_view t = fields[size_t(c.col - 1)];
            const ColumnPlan& p = how[i];
            bool given = true;
            int v = 0;
            switch (p.fill) {
                case kIntField:
                    given = ReadTableInt(t, v);
                    rec.*c.intField = v;
                    break;
                case kIntRef:
                    given = ReadTableInt(t, v);
                    c.intRef(rec) = v;
                    break;
                case kTextField: rec.*c.textField = t; break;
                case kBySet: c.set(rec, t); break;
            }
            if (p.early) held[size_t(c.col - 1)] = given ? 1 : 2;
            else late = late || p.decides;
        }
        if (!late) return;
        for (size_t i = 0; i < how.size(); ++i) {
            const Column<R>& c = spec_.columns[i];
            if (how[i].early || !how[i].decides || c.col < 1 || c.col > count) continue;
            held[size_t(c.col - 1)] = c.text && c.holds && c.holds(rec, fields[size_t(c.col - 1)]) ? 1 : 2;
        }
    }
    static std::string CellText(const TableRow& row, const void* columns, int col) {
        for (const Column<R>& c : static_cast<const TableSpec<R>*>(columns)->columns)
            if (c.col == col) return c.text ? c.text(static_cast<const R&>(row)) : std::string();
        return {};
    }
    // Takes the records: in ascending, distinct key order, or those that `order` lists (their
    // indices in ascending key order). They are held in one block that never grows afterwards, so
    // the pointers handed out stay valid until the next load.
    void own(std::vector<R> recs, const std::vector<size_t>* order = nullptr) {
        Clear();
        store_ = std::move(recs);
        const size_t count = order ? order->size() : store_.size();
        if (spec_.inMap) map_.reserve(count);
        if (spec_.inList) list_.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            R& r = store_[order ? (*order)[i] : i];
            if (spec_.keep && !spec_.keep(r)) continue;
            if (spec_.inMap) map_.emplace_back(r.nID, &r);
            if (spec_.inList) list_.push_back(&r);
        }
    }

    const TableSpec<R>& spec_;
    Plan plan_;
    std::vector<R> store_;
    std::vector<std::pair<int, R*>> map_;
    std::vector<R*> list_;
};
