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
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    void parseLine(std::string line);
};

// ------------------------------------------------------------------ records and columns

// The base of every table record: its key and the raw fields of its row.
struct TableRow {
    int nID = 0;
    std::vector<std::string> raw;  // file column k (k >= 1) is raw[k - 1]

    const std::string& ColText(int col) const;  // empty when the row has no such column
    int ColInt(int col) const;                  // Str2Int of ColText
    int ColumnCount() const { return static_cast<int>(raw.size()) + 1; }
};

enum class ColumnKind { Int, Text };

template <class R>
struct Column {
    int col;  // file column, the key being 0
    ColumnKind kind;
    std::function<void(R&, const std::string&)> set;
};

int TableFieldInt(const std::string& text);  // Str2Int, kept out of the header's includes

template <class R>
Column<R> IntCol(int col, int R::*field) {
    return {col, ColumnKind::Int, [field](R& r, const std::string& t) { r.*field = TableFieldInt(t); }};
}

template <class R>
Column<R> TextCol(int col, std::string R::*field) {
    return {col, ColumnKind::Text, [field](R& r, const std::string& t) { r.*field = t; }};
}

// For fields that a member pointer cannot name: `ref` returns the int to fill.
template <class R>
Column<R> IntRefCol(int col, std::function<int&(R&)> ref) {
    return {col, ColumnKind::Int, [ref](R& r, const std::string& t) { ref(r) = TableFieldInt(t); }};
}

template <class R>
Column<R> TextRefCol(int col, std::function<std::string&(R&)> ref) {
    return {col, ColumnKind::Text, [ref](R& r, const std::string& t) { ref(r) = t; }};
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
    // Replaces the content with these rows; Take may move the rows' texts out.
    virtual void Fill(const CStaticDataLoader& rows) = 0;
    virtual void Take(CStaticDataLoader& rows) = 0;
    virtual int Size() const = 0;
};

// Parses the file for a table; false when it cannot be read.
bool ReadTableFile(const char* file, CStaticDataLoader& out);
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
        auto it = map_.find(id);
        return it == map_.end() ? nullptr : it->second;
    }
    R* At(int index) const {
        if (index < 0 || index >= static_cast<int>(list_.size())) return nullptr;
        return list_[index];
    }
    int Size() const override { return static_cast<int>(list_.size()); }
    int MapSize() const { return static_cast<int>(map_.size()); }
    const std::map<int, R*>& Map() const { return map_; }
    const std::vector<R*>& List() const { return list_; }

    void Clear() {
        map_.clear();
        list_.clear();
        owned_.clear();
    }

    void Fill(const CStaticDataLoader& rows) override {
        CStaticDataLoader copy = rows;
        Take(copy);
    }

    void Take(CStaticDataLoader& rows) override {
        Clear();
        for (auto& [key, fields] : rows.m_mapData) {
            auto rec = std::make_unique<R>();
            if (spec_.init) spec_.init(*rec);
            rec->nID = key;
            rec->raw = std::move(fields);
            const int count = static_cast<int>(rec->raw.size());
            for (const Column<R>& c : spec_.columns) {
                if (c.col >= 1 && c.col <= count) c.set(*rec, rec->raw[c.col - 1]);
            }
            if (spec_.keep && !spec_.keep(*rec)) continue;
            R* p = rec.get();
            owned_.push_back(std::move(rec));
            if (spec_.inMap) map_[key] = p;
            if (spec_.inList) list_.push_back(p);
        }
        rows.m_mapData.clear();
    }

private:
    const TableSpec<R>& spec_;
    std::vector<std::unique_ptr<R>> owned_;
    std::map<int, R*> map_;
    std::vector<R*> list_;
};
