#pragma once
// Files: the writable directory (always ends with "/"), search paths over the packaged root,
// full-path lookup (absolute paths unchanged), whole-file reads, existence by opening for reading.
#include <string>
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

    std::string locate(const std::string& name) const;  // the readable file, or "" when none

private:
    std::string search(const std::string& name) const;
    std::string root_, writable_;
    std::vector<std::string> search_;
};

}  // namespace eng
