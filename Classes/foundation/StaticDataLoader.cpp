#include "foundation/StaticDataLoader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/Utility.h"

CStaticDataLoader::CStaticDataLoader(std::string path) { LoadStaticData(std::move(path)); }

eng::FileUtils::ReadResult ReadStaticPath(const std::string& path, std::string& text, size_t maxBytes, size_t* size) {
    // Through the engine's lookup, never the working directory: a name found nowhere is not read
    // rather than open a stray file. A full path (the tables' own) is opened as it stands; the
    // open file must be a regular one.
    using eng::FileUtils;
    if (path.empty()) return FileUtils::ReadResult::NotFound;
    return path[0] == '/' ? FileUtils::readPath(path, text, maxBytes, size)
                          : FileUtils::getInstance()->readFile(path, text, maxBytes, size);
}

bool ReadStaticFile(const std::string& path, std::string& text) {
    const bool ok = ReadStaticPath(path, text) == eng::FileUtils::ReadResult::Read;
    if (!ok) std::printf("CStaticDataLoader::LoadStaticData %s failed\n", path.c_str());
    return ok;
}

int CStaticDataLoader::LoadStaticData(std::string path) {
    std::string text;
    if (!ReadStaticFile(path, text)) return 0;
    LoadStaticText(text);
    return 1;
}

template <class Fn>
static void forEachLine(std::string_view text, Fn fn) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        fn(text.substr(start, end - start));
        start = end + 1;
    }
}

int CStaticDataLoader::LoadStaticText(const std::string& text) {
    m_mapData.clear();
    forEachLine(text, [this](std::string_view line) { parseLine(line); });
    return 1;
}

int CStaticDataLoader::LoadStaticFileText(std::string text) {
    m_mapData.clear();
    int lineNo = 0;
    forEachLine(text, [this, &lineNo](std::string_view line) {
        ++lineNo;
        std::string utf;
        if (!Gb18030ToUtf8(std::string(line), utf)) {
            std::printf("CStaticDataLoader: line %d is not GB18030 text, skipped\n", lineNo);
            return;
        }
        parseLine(utf);
    });
    return 1;
}

bool TableRowKey(std::string_view line, int& key, std::string_view& cells) {
    // Files edited on Windows end their lines with CR LF; the CR is not data.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t comma = line.find(',');
    if (!PlainTableInt(line.substr(0, comma), key)) return false;  // what IsNumber accepts, read as Str2Int does
    cells = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    return true;
}

// The rule that ends a row: an empty field with nothing after it.
static bool rowEndsAt(const char* text, size_t pos, size_t size) {
    return (pos == size || text[pos] == ',') && pos + 1 >= size;
}

void SplitTableCells(std::string_view cells, std::vector<std::string_view>& fields) {
    fields.clear();
    // Field by field as GetNextSection walks a row, scanning instead of erasing the consumed text.
    const char* const text = cells.data();
    const size_t size = cells.size();
    for (size_t pos = 0; !rowEndsAt(text, pos, size);) {
        size_t end = pos;  // fields are short: a plain scan beats a library search per field
        while (end < size && text[end] != ',') ++end;
        fields.emplace_back(text + pos, end - pos);
        if (end >= size) break;
        pos = end + 1;
    }
}

bool SplitTableRow(std::string_view line, int& key, std::vector<std::string_view>& fields) {
    std::string_view cells;
    if (!TableRowKey(line, key, cells)) {
        fields.clear();
        return false;
    }
    SplitTableCells(cells, fields);
    return true;
}

size_t CountTableLines(std::string_view text) {
    size_t lines = 1;
    for (const char *at = text.data(), *end = at + text.size();
         (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)))) != nullptr; ++at)
        ++lines;
    return lines;
}

void CStaticDataLoader::parseLine(std::string_view line) {
    thread_local std::vector<std::string_view> cut;
    int key = 0;
    if (!SplitTableRow(line, key, cut)) return;
    m_mapData[key] = std::vector<std::string>(cut.begin(), cut.end());
}

// ------------------------------------------------------------------ records

namespace {

// A kept cell: its column and its length (4 bytes each, least significant first), then its text.
void putCell(std::string& out, uint32_t col, std::string_view text) {
    char head[8];
    for (int i = 0; i < 4; ++i) {
        head[i] = static_cast<char>((col >> (8 * i)) & 0xFF);
        head[4 + i] = static_cast<char>((static_cast<uint32_t>(text.size()) >> (8 * i)) & 0xFF);
    }
    out.append(head, sizeof head).append(text);
}

uint32_t getWord(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Reads the number cell at `pos` as TableFieldInt does, in the pass that finds its end; true when
// the text is plain (the value gives it back exactly).
bool readIntCell(const char* text, size_t pos, size_t size, size_t& end, int& value) {
    size_t at = pos;
    const bool minus = at < size && text[at] == '-';
    at += minus;
    const size_t first = at;
    uint64_t v = 0;  // wraps only past 19 digits, which are refused anyway
    while (at < size && static_cast<unsigned char>(text[at] - '0') < 10) v = v * 10 + uint64_t(text[at++] - '0');
    const size_t digits = at - first;
    bool plain = (at == size || text[at] == ',') && digits >= 1 && digits <= 10 &&
                 !(text[first] == '0' && (digits > 1 || minus));
    if (plain) {
        const long long signedValue = minus ? -static_cast<long long>(v) : static_cast<long long>(v);
        plain = signedValue >= INT_MIN && signedValue <= INT_MAX;
        value = static_cast<int>(signedValue);
    }
    while (at < size && text[at] != ',') ++at;
    end = at;
    if (!plain) value = TableFieldInt(std::string_view(text + pos, end - pos));
    return plain;
}

}  // namespace

void TableRow::SetCells(const std::vector<std::string_view>& fields, const std::vector<char>& held,
                        TypedCellText typed, const void* columns) {
    raw.clear();
    kept_.clear();
    size_t bytes = 0;
    for (size_t k = 0; k < fields.size(); ++k)
        if (k >= held.size() || held[k] != 1) bytes += 8 + fields[k].size();
    kept_.reserve(bytes);
    for (size_t k = 0; k < fields.size(); ++k)
        if (k >= held.size() || held[k] != 1) putCell(kept_, static_cast<uint32_t>(k + 1), fields[k]);
    fieldCount_ = static_cast<uint32_t>(fields.size());
    typed_ = typed;
    columns_ = columns;
}

void TableRow::ReadCells(std::string_view cells, const TableCell* plan, size_t planSize, char* record,
                         TypedCellText typed, const void* columns) {
    thread_local std::string kept;  // this row's kept cells, copied out once whole
    kept.clear();
    raw.clear();
    const char* const text = cells.data();
    const size_t size = cells.size();
    uint32_t count = 0;
    for (size_t pos = 0; !rowEndsAt(text, pos, size);) {
        const TableCell cell = count < planSize ? plan[count] : TableCell{};
        size_t end = pos;
        bool keep = true;
        const unsigned digit = static_cast<unsigned char>(text[pos] - '0');
        if (cell.kind == TableCell::kInt && digit < 10 && (pos + 1 == size || text[pos + 1] == ',')) {
            const int value = static_cast<int>(digit);  // a single digit, most cells
            std::memcpy(record + cell.offset, &value, sizeof value);
            end = pos + 1;
            keep = false;
        } else if (cell.kind == TableCell::kInt) {
            int value = 0;
            keep = !readIntCell(text, pos, size, end, value);
            std::memcpy(record + cell.offset, &value, sizeof value);
        } else {
            while (end < size && text[end] != ',') ++end;
            if (cell.kind == TableCell::kText) {
                reinterpret_cast<std::string*>(record + cell.offset)->assign(text + pos, end - pos);
                keep = false;
            }
        }
        ++count;
        if (keep) putCell(kept, count, std::string_view(text + pos, end - pos));
        if (end >= size) break;
        pos = end + 1;
    }
    kept_.assign(kept);
    fieldCount_ = count;
    typed_ = typed;
    columns_ = columns;
}

bool TableRow::keptCell(int col, std::string_view& text) const {
    for (size_t at = 0; at + 8 <= kept_.size();) {
        const uint32_t c = getWord(kept_.data() + at), len = getWord(kept_.data() + at + 4);
        if (c == static_cast<uint32_t>(col)) {
            text = std::string_view(kept_).substr(at + 8, len);
            return true;
        }
        at += 8 + len;
    }
    return false;
}

std::string TableRow::ColText(int col) const {
    if (col <= 0 || col > FieldCount()) return {};
    if (!typed_) return raw[size_t(col - 1)];
    std::string_view text;
    if (keptCell(col, text)) return std::string(text);
    return typed_(*this, columns_, col);
}

int TableRow::ColInt(int col) const {
    if (col == 0) return nID;
    if (col < 0 || col > FieldCount()) return 0;
    if (!typed_) return TableFieldInt(raw[size_t(col - 1)]);
    std::string_view text;
    if (keptCell(col, text)) return TableFieldInt(text);
    return TableFieldInt(typed_(*this, columns_, col));
}

bool PlainTableInt(std::string_view t, int& value) {
    const size_t sign = !t.empty() && t[0] == '-' ? 1 : 0;
    const size_t digits = t.size() - sign;
    if (digits == 0 || digits > 10 || (t[sign] == '0' && (digits > 1 || sign))) return false;
    long long v = 0;
    for (size_t k = sign; k < t.size(); ++k) {
        if (t[k] < '0' || t[k] > '9') return false;
        v = v * 10 + (t[k] - '0');
    }
    if (sign) v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

// Plain numbers, nearly every cell, convert without the heap; the rest as Str2Int reads them.
int TableFieldInt(std::string_view text) {
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') return text[0] - '0';  // most cells
    int v = 0;
    return PlainTableInt(text, v) ? v : Str2Int(std::string(text));
}

std::string TableIntText(int value) { return std::to_string(value); }

// The packaged table itself, read from the packaged root: once the update is done the writable
// folder is a search path too, and a lookup by name would find a refused download again.
static bool readPackagedTable(const char* file, std::string& text) {
    const std::string packaged = std::string("data/csv/") + file;
    const eng::FileUtils* fu = eng::FileUtils::getInstance();
    if (eng::FileUtils::readPath(fu->getDataRoot() + packaged, text) == eng::FileUtils::ReadResult::Read) return true;
    std::printf("CStaticDataLoader::LoadStaticData %s failed\n", packaged.c_str());
    return false;
}

// A table is held in memory whole: a download over the limit is refused and the packaged one read.
static bool refuseDownload(const char* file, unsigned long long size, std::string& text) {
    std::printf("CStaticDataLoader: downloaded %s is %llu bytes, over the %llu-byte limit; the packaged one is kept\n",
                file, size, static_cast<unsigned long long>(kMaxDownloadedTableBytes));
    return readPackagedTable(file, text);
}

// The file as GetGameConfigFilePath finds it (Android first copies the packaged table into the
// writable folder), the writable folder's copy read up to the limit.
static bool readFoundTable(const char* file, std::string& text) {
    bool writable = false;
    const std::string path = eng::FileUtils::getInstance()->fullPathForFilename(GetGameConfigFilePath(file, writable));
    if (path.empty()) {
        std::printf("CStaticDataLoader::LoadStaticData %s refused\n", file);
        return false;
    }
    if (!writable) return ReadStaticFile(path, text);
    size_t size = 0;
    switch (ReadStaticPath(path, text, kMaxDownloadedTableBytes, &size)) {
        case eng::FileUtils::ReadResult::Read: return true;
        case eng::FileUtils::ReadResult::TooLarge: return refuseDownload(file, size, text);
        case eng::FileUtils::ReadResult::NotFound:
        case eng::FileUtils::ReadResult::Failed: break;
    }
    std::printf("CStaticDataLoader::LoadStaticData %s failed\n", path.c_str());
    return false;
}

bool ReadTableFile(const char* file, CStaticDataLoader& out) {
    std::string text;
    if (!ReadTableText(file, text)) return false;
    out.LoadStaticText(text);
    return true;
}

bool ReadTableText(const char* file, std::string& text) {
    if (isAndroidOS || strWritePath.empty() || strWritePath[0] != '/' || !file || !IsSafeResourceName(file))
        return readFoundTable(file ? file : "", text);
    // The same files in the same order, the downloaded copy before the packaged one, but each
    // probed by opening it: a copy that is not there costs one call, and a found file is read at once.
    using eng::FileUtils;
    const FileUtils* fu = FileUtils::getInstance();
    const std::string downloaded = strWritePath + "data/csv/" + file;
    size_t size = 0;
    switch (fu->readFile(downloaded, text, kMaxDownloadedTableBytes, &size)) {
        case FileUtils::ReadResult::Read: return true;
        case FileUtils::ReadResult::NotFound: break;
        case FileUtils::ReadResult::TooLarge: return refuseDownload(file, size, text);
        case FileUtils::ReadResult::Failed:
            std::printf("CStaticDataLoader::LoadStaticData %s failed\n", downloaded.c_str());
            return false;
    }
    const std::string packaged = std::string("data/csv/") + file;
    if (fu->readFile(packaged, text) == FileUtils::ReadResult::Read) return true;
    std::printf("CStaticDataLoader::LoadStaticData %s failed\n", packaged.c_str());
    return false;
}

int TableBase::Load() {
    // One text serves the tables a thread reads in turn, so a load of every table reads into one
    // block; grown past kKeptTableTextBytes by a large table, it is let go again.
    thread_local std::string text;
    const bool read = ReadTableText(FileName(), text);
    if (read) Parse(text);
    if (text.capacity() > kKeptTableTextBytes) std::string().swap(text);
    return read ? 0 : -1;
}
