#pragma once
// Files: the writable directory (always ends with "/"), search paths over the packaged root,
// full-path lookup (absolute paths unchanged), whole-file reads, existence by opening for reading.
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils* getInstance();

    void setDataRoot(const std::string& dir);  // the packaged root; relative search paths start here
    const std::string& getDataRoot() const { return root_; }
    void setWritablePath(const std::string& dir);  // adds the trailing "/"
    const std::string& getWritablePath() const { return writable_; }

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return search_; }

    // The first search path (then the data root) that has the file; absolute paths come back as
    // they are; a file found nowhere comes back unchanged.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& path) const;
    bool getContents(const std::string& path, std::string& out) const;  // resolved through search paths
    std::string getStringFromFile(const std::string& path) const;  // empty when missing
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    void reset();

private:
    std::string locate(const std::string& name) const;  // the readable file, or "" when none
    std::string search(const std::string& name) const;
    void forgetFound() const;
    std::string root_, writable_;
    std::vector<std::string> search_;
    // Relative names already found under the search paths: a battle asks for the same pictures
    // every frame, and packaged files do not go away while the game runs. Files not found are
    // asked again each time (a download may bring them); a change of roots or paths forgets all.
    mutable std::mutex foundLock_;
    mutable std::unordered_map<std::string, std::string> found_;
};

}  // namespace eng
