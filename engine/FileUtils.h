#pragma once
// Files: the writable directory (always ends with "/"), search paths over the packaged root,
// full-path lookup (absolute paths unchanged), whole-file reads, existence by opening for reading.
#include <cstddef>
#include <cstdint>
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

    enum class ReadResult { Read, NotFound, TooLarge, Failed };
    // The whole file that locate would find, each candidate tried by opening it (one system call
    // for a candidate that is not there, and no separate check before the read). A file found
    // larger than maxBytes is not read (TooLarge); Failed is a read error. `size` is set to the
    // found file's size. `out` is untouched unless a file is found and read; a read that fails
    // (or a file that grows past maxBytes meanwhile) leaves it empty. The file is read into out's
    // own block.
    ReadResult readFile(const std::string& path, std::string& out, size_t maxBytes = SIZE_MAX,
                        size_t* size = nullptr) const;
    // The same for this very file (an absolute path or one relative to the working directory),
    // without the search paths or the answers a hold remembers.
    static ReadResult readPath(const std::string& fullPath, std::string& out, size_t maxBytes = SIZE_MAX,
                               size_t* size = nullptr);
    std::string getStringFromFile(const std::string& path) const;  // empty when missing
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    void reset();

    std::string locate(const std::string& name) const;  // the readable file, or "" when none

    // While held (the holds are counted), locate remembers its answers, found or not: a battle asks
    // for the same pictures, and for their downloaded copies, every frame, and nothing downloads
    // while it runs. Out of every hold each lookup asks the file system again.
    void holdProbes();
    void releaseProbes();
    // Forgets the remembered answers. Whatever writes a file the game may look up calls it once
    // the file is in place (the updater's downloads, user files), so a hold never hides it.
    void filesChanged() const;
    // Non-zero while held, and the same for as long as the remembered answers stand: what a
    // caller derives from lookups under one epoch stays true until the epoch changes.
    unsigned long probeEpoch() const;

private:
    // Calls `take` with each full path a relative name may have, in lookup order, until it
    // returns true; the path taken, or "".
    template <class Take>
    std::string search(const std::string& name, Take take) const;
    // A remembered answer under a hold: true, with the path ("" for none), when there is one;
    // `generation` is what remember must be handed.
    bool remembered(const std::string& name, std::string& path, unsigned long& generation) const;
    void remember(const std::string& name, const std::string& path, unsigned long generation) const;
    std::string root_, writable_;
    std::vector<std::string> search_;
    // The answers remembered under a hold; a change of roots or search paths forgets them too.
    mutable std::mutex probedLock_;
    mutable std::unordered_map<std::string, std::string> probed_;
    mutable unsigned long probedGeneration_ = 0;  // counts filesChanged, so a probe overtaken by one is not kept
    int holds_ = 0;
};

}  // namespace eng
