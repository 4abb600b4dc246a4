#include "engine/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace eng {

namespace {

std::string withSlash(const std::string& dir) {
    if (dir.empty() || dir.back() == '/') return dir;
    return dir + "/";
}

bool isAbsolute(const std::string& p) { return !p.empty() && p.front() == '/'; }

// A regular file this process may read (a directory opens on Linux but cannot be read). Asked
// of the file's status and access rights rather than by opening it: most probes are of
// downloaded copies that are not there, and one system call answers those.
bool readable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

// Kept absolute, so every full path handed out can be used again as it is, whatever the
// working directory.
std::string absoluteDir(const std::string& dir) {
    if (dir.empty() || isAbsolute(dir)) return withSlash(dir);
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(dir, ec);
    return withSlash(ec ? dir : abs.lexically_normal().string());
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::holdProbes() {
    std::lock_guard<std::mutex> lock(probedLock_);
    ++holds_;
}

void FileUtils::releaseProbes() {
    std::lock_guard<std::mutex> lock(probedLock_);
    if (holds_ > 0) --holds_;
    if (holds_ == 0) {
        probed_.clear();
        ++probedGeneration_;
    }
}

void FileUtils::filesChanged() const {
    std::lock_guard<std::mutex> lock(probedLock_);
    probed_.clear();
    ++probedGeneration_;
}

unsigned long FileUtils::probeEpoch() const {
    std::lock_guard<std::mutex> lock(probedLock_);
    return holds_ > 0 ? probedGeneration_ + 1 : 0;
}

void FileUtils::setDataRoot(const std::string& dir) {
    filesChanged();
    root_ = absoluteDir(dir);
}

void FileUtils::setWritablePath(const std::string& dir) {
    filesChanged();
    writable_ = absoluteDir(dir);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    filesChanged();
    search_ = paths;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    filesChanged();
    if (front)
        search_.insert(search_.begin(), path);
    else
        search_.push_back(path);
}

std::string FileUtils::locate(const std::string& name) const {
    if (name.empty()) return "";
    unsigned long generation;
    {
        std::lock_guard<std::mutex> lock(probedLock_);
        if (holds_ > 0) {
            auto it = probed_.find(name);
            if (it != probed_.end()) return it->second;
        }
        generation = probedGeneration_;
    }
    std::string full = isAbsolute(name) ? (readable(name) ? name : "") : search(name);
    std::lock_guard<std::mutex> lock(probedLock_);
    if (holds_ > 0 && generation == probedGeneration_) probed_.emplace(name, full);
    return full;
}

std::string FileUtils::search(const std::string& name) const {
    // Search paths keep the form they were given in, so a later data root still applies to them.
    for (const std::string& sp : search_) {
        std::string dir = isAbsolute(sp) ? withSlash(sp) : root_ + withSlash(sp);
        if (readable(dir + name)) return dir + name;
    }
    // The data root answers last, so a search path naming a folder the package does not have
    // (the game's own resource folder name) still finds the packaged files.
    if (readable(root_ + name)) return root_ + name;
    return "";
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty() || isAbsolute(name)) return name;
    std::string found = locate(name);
    return found.empty() ? name : found;
}

// A relative name is looked up over the search paths only, never against the current directory.
bool FileUtils::isFileExist(const std::string& path) const { return !locate(path).empty(); }

bool FileUtils::getContents(const std::string& path, std::string& out) const {
    std::string full = locate(path);
    if (full.empty()) return false;
    std::ifstream in(full, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    out = ss.str();
    return true;
}

std::string FileUtils::getStringFromFile(const std::string& path) const {
    std::string s;
    getContents(path, s);
    return s;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    if (fullPath.empty()) return false;
    // Written beside the target and renamed over it, so a failed write never leaves half a file.
    std::string tmp = fullPath + ".tmp";
    {
        std::ofstream outFile(tmp, std::ios::binary | std::ios::trunc);
        if (!outFile) return false;
        outFile.write(data.data(), std::streamsize(data.size()));
        outFile.flush();
        if (!outFile) {
            outFile.close();
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), fullPath.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    filesChanged();  // the new file may stand before one found earlier, or be one not found
    return true;
}

void FileUtils::reset() {
    {
        std::lock_guard<std::mutex> lock(probedLock_);
        holds_ = 0;
    }
    filesChanged();
    root_.clear();
    writable_.clear();
    search_.clear();
}

}  // namespace eng
