#include "startflow/MdValueDict.h"

#include <fstream>
#include <sstream>

bool IsSafeDigestKey(const std::string& key) {
    if (key.empty() || key[0] == '/') return false;
    if (key.find("..") != std::string::npos) return false;
    if (key.find('\\') != std::string::npos) return false;
    return key.find('\0') == std::string::npos;
}

namespace {

// One line without its "\n": field A before the first "|", field B after it up to the next "|",
// cut at the first "\r".
void ReadLine(const std::string& line, DigestMap& map, DigestKeys& keys, int& refused) {
    if (!line.empty() && line[0] == ';') return;
    const size_t bar = line.find('|');
    if (bar == std::string::npos) {
        ++refused;
        return;
    }
    std::string digest = line.substr(0, bar);
    std::string key = line.substr(bar + 1);
    key = key.substr(0, key.find('|'));
    key = key.substr(0, key.find('\r'));
    if (!IsSafeDigestKey(key)) {
        ++refused;
        return;
    }
    map.emplace(key, digest);
    keys.push_back(key);
}

}  // namespace

int MdValueDict::ReadDigestList(const std::string& text, DigestMap& map, DigestKeys& keys) {
    int refused = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        // A buffer of 1024 holds 1023 bytes with the "\n" among them.
        if (end - at + (last ? 0 : 1) > kLineBuffer - 1) {
            ++refused;
        } else {
            ReadLine(text.substr(at, end - at), map, keys, refused);
        }
        at = end + 1;
    }
    return refused;
}

int MdValueDict::LoadMapFile(DigestMap& map, DigestKeys& keys, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    std::stringstream text;
    text << in.rdbuf();
    ReadDigestList(text.str(), map, keys);
    return 0;
}

std::string MdValueDict::WriteDigestList(const DigestMap& map) {
    std::string out;
    for (const auto& [key, digest] : map) {
        std::string line = digest + "|" + key + "\n";
        if (line.size() > kLineBuffer - 1) continue;  // it could not be read back whole
        out += line;
    }
    return out;
}
