#include "foundation/StaticDataLoader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/Utility.h"

CStaticDataLoader::CStaticDataLoader(std::string path) { LoadStaticData(std::move(path)); }

bool ReadStaticFile(const std::string& path, std::string& text) {
    // Through the engine's lookup, never the working directory: a lookup that found nothing hands
    // back the bare relative name, and that must fail here rather than open a stray file.
    const std::string full = eng::FileUtils::getInstance()->locate(path);
    FILE* f = full.empty() ? nullptr : std::fopen(full.c_str(), "rb");
    if (!f) {
        std::printf("CStaticDataLoader::LoadStaticData %s failed\n", path.c_str());
        return false;
    }
    text.clear();
    char buf[16384];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return true;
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

bool SplitTableRow(std::string_view line, int& key, std::vector<std::string_view>& fields) {
    fields.clear();
    // Files edited on Windows end their lines with CR LF; the CR is not data.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t comma = line.find(',');
    const std::string keyText(line.substr(0, comma));
    if (!IsNumber(keyText)) return false;
    key = Str2Int(keyText);
    // Field by field as GetNextSection walks a row, scanning instead of erasing the consumed text.
    size_t pos = comma == std::string_view::npos ? line.size() : comma + 1;
    for (;;) {
        size_t end = line.find(',', pos);
        if (end == std::string_view::npos) end = line.size();
        bool restEmpty = end + 1 >= line.size();
        if (end == pos && restEmpty) break;  // an empty field with nothing after it ends the row
        fields.push_back(line.substr(pos, end - pos));
        if (end >= line.size()) break;
        pos = end + 1;
    }
    return true;
}

void CStaticDataLoader::parseLine(std::string_view line) {
    thread_local std::vector<std::string_view> cut;
    int key = 0;
    if (!SplitTableRow(line, key, cut)) return;
    m_mapData[key] = std::vector<std::string>(cut.begin(), cut.end());
}

// ------------------------------------------------------------------ records

std::string_view TableRow::ColView(int col) const {
    if (col <= 0 || col > FieldCount()) return {};
    if (cellEnds_.empty()) return raw[size_t(col - 1)];
    const uint32_t begin = col == 1 ? 0 : cellEnds_[size_t(col - 2)];
    return std::string_view(cells_).substr(begin, cellEnds_[size_t(col - 1)] - begin);
}

void TableRow::SetCells(const std::vector<std::string_view>& fields) {
    raw.clear();
    cells_.clear();
    cellEnds_.clear();
    size_t total = 0;
    for (std::string_view f : fields) total += f.size();
    cells_.reserve(total);
    cellEnds_.reserve(fields.size());
    for (std::string_view f : fields) {
        cells_.append(f);
        cellEnds_.push_back(static_cast<uint32_t>(cells_.size()));
    }
}

int TableRow::ColInt(int col) const { return col == 0 ? nID : TableFieldInt(ColView(col)); }

// Short fields (all but a few) convert without touching the heap.
int TableFieldInt(std::string_view text) { return Str2Int(std::string(text)); }

// The file a table is read from; empty (message printed) when the name is refused.
static std::string tableFilePath(const char* file) {
    std::string path = GetGameConfigFilePath(file);
    if (path.empty()) {
        std::printf("CStaticDataLoader::LoadStaticData %s refused\n", file);
        return {};
    }
    auto* fu = eng::FileUtils::getInstance();
    std::string full = fu->fullPathForFilename(path);
    // A table is held in memory whole: an oversized download is refused, the packaged one read.
    std::error_code ec;
    const auto size = std::filesystem::file_size(full, ec);
    if (!ec && size > kMaxDownloadedTableBytes && !strWritePath.empty() && full.rfind(strWritePath, 0) == 0) {
        std::printf("CStaticDataLoader: downloaded %s is %llu bytes, over the %llu-byte limit; the packaged one is kept\n",
                    file, static_cast<unsigned long long>(size), static_cast<unsigned long long>(kMaxDownloadedTableBytes));
        full = fu->fullPathForFilename(std::string("data/csv/") + file);
    }
    return full;
}

bool ReadTableFile(const char* file, CStaticDataLoader& out) {
    const std::string path = tableFilePath(file);
    return !path.empty() && out.LoadStaticData(path) == 1;
}

bool ReadTableText(const char* file, std::string& text) {
    const std::string path = tableFilePath(file);
    return !path.empty() && ReadStaticFile(path, text);
}

int TableBase::Load() {
    std::string text;
    if (!ReadTableText(FileName(), text)) return -1;
    Parse(text);
    return 0;
}
