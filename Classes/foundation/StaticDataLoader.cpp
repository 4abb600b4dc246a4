#include "foundation/StaticDataLoader.h"

#include <algorithm>
#include <cstdio>

#include "engine/FileUtils.h"
#include "foundation/ResourcePath.h"
#include "foundation/Utility.h"

CStaticDataLoader::CStaticDataLoader(std::string path) { LoadStaticData(std::move(path)); }

int CStaticDataLoader::LoadStaticData(std::string path) {
    // Through the engine's lookup, never the working directory: a lookup that found nothing hands
    // back the bare relative name, and that must fail here rather than open a stray file.
    std::string text;
    if (!eng::FileUtils::getInstance()->getContents(path, text)) {
        std::printf("CStaticDataLoader::LoadStaticData %s failed\n", path.c_str());
        return 0;
    }
    LoadStaticText(text);
    return 1;
}

template <class Fn>
static void forEachLine(const std::string& text, Fn fn) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        fn(text.substr(start, end - start));
        start = end + 1;
    }
}

int CStaticDataLoader::LoadStaticText(const std::string& text) {
    m_mapData.clear();
    forEachLine(text, [this](std::string line) { parseLine(std::move(line)); });
    return 1;
}

int CStaticDataLoader::LoadStaticFileText(std::string text) {
    m_mapData.clear();
    int lineNo = 0;
    forEachLine(text, [this, &lineNo](const std::string& line) {
        ++lineNo;
        std::string utf;
        if (!Gb18030ToUtf8(line, utf)) {
            std::printf("CStaticDataLoader: line %d is not GB18030 text, skipped\n", lineNo);
            return;
        }
        parseLine(std::move(utf));
    });
    return 1;
}

void CStaticDataLoader::parseLine(std::string line) {
    // Files edited on Windows end their lines with CR LF; the CR is not data.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t comma = line.find(',');
    std::string key = line.substr(0, comma);
    if (!IsNumber(key)) return;
    // Field by field as GetNextSection walks a row, scanning instead of erasing the consumed text.
    std::vector<std::string> fields;
    fields.reserve(static_cast<size_t>(std::count(line.begin(), line.end(), ',')));
    size_t pos = comma == std::string::npos ? line.size() : comma + 1;
    for (;;) {
        size_t end = line.find(',', pos);
        if (end == std::string::npos) end = line.size();
        bool restEmpty = end + 1 >= line.size();
        if (end == pos && restEmpty) break;  // an empty field with nothing after it ends the row
        fields.emplace_back(line, pos, end - pos);
        if (end >= line.size()) break;
        pos = end + 1;
    }
    m_mapData[Str2Int(key)] = std::move(fields);
}

// ------------------------------------------------------------------ records

const std::string& TableRow::ColText(int col) const {
    static const std::string empty;
    if (col == 0 || col < 0 || col > static_cast<int>(raw.size())) return empty;
    return raw[col - 1];
}

int TableRow::ColInt(int col) const { return col == 0 ? nID : Str2Int(ColText(col)); }

int TableFieldInt(const std::string& text) { return Str2Int(text); }

bool ReadTableFile(const char* file, CStaticDataLoader& out) {
    std::string path = GetGameConfigFilePath(file);
    if (path.empty()) {
        std::printf("CStaticDataLoader::LoadStaticData %s refused\n", file);
        return false;
    }
    return out.LoadStaticData(eng::FileUtils::getInstance()->fullPathForFilename(path)) == 1;
}

int TableBase::Load() {
    CStaticDataLoader rows;
    if (!ReadTableFile(FileName(), rows)) return -1;
    Take(rows);
    return 0;
}
