#pragma once
// The digest list of the resource update ("md5.csv"): one line per data file, digest text, "|",
// file key; ";" starts a comment line. Keys name files below the writable "data/" folder, so a key
// that could leave it (absolute, "..", a backslash, a NUL) is refused, and so is an empty one.
#include <map>
#include <string>
#include <vector>

using DigestMap = std::map<std::string, std::string>;  // key -> digest text
using DigestKeys = std::vector<std::string>;           // keys in file order, repeats kept

// A key the updater may fetch and write: relative, not empty, no "..", no backslash, no NUL.
bool IsSafeDigestKey(const std::string& key);

class MdValueDict {
public:
    // Lines are read as a 1024-byte line buffer reads them; a line longer than that names no
    // file we could fetch (its key would be cut), so all of it is left out.
    static constexpr size_t kLineBuffer = 1024;

    // Reads the list text: the map keeps the first digest of a key, the vector every accepted
    // line's key in order. Returns the number of lines left out (refused or empty keys).
    static int ReadDigestList(const std::string& text, DigestMap& map, DigestKeys& keys);
    // The same from a file: 0, or -1 when it does not open (nothing added).
    static int LoadMapFile(DigestMap& map, DigestKeys& keys, const std::string& path);
    // The list as the updater writes it: ascending byte order of the keys, "digest|key\n".
    static std::string WriteDigestList(const DigestMap& map);
};
