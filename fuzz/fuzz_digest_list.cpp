// Digest list text from any bytes: every key kept is one the updater may write below "data/", the
// map and the key vector agree, and the written list reads back to the same map.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "startflow/MdValueDict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DigestMap map;
    DigestKeys keys;
    MdValueDict::ReadDigestList(std::string(reinterpret_cast<const char*>(data), size), map, keys);
    for (const std::string& key : keys) {
        if (!IsSafeDigestKey(key) || !map.count(key)) std::abort();
        if (key.find('\n') != std::string::npos || key.find('\r') != std::string::npos) std::abort();
    }
    if (map.size() > keys.size()) std::abort();
    DigestMap back;
    DigestKeys backKeys;
    MdValueDict::ReadDigestList(MdValueDict::WriteDigestList(map), back, backKeys);
    for (const auto& [key, digest] : back)
        if (map.at(key) != digest) std::abort();
    return 0;
}
