#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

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

template <class Take>
std::string FileUtils::search(const std::string& name, Take take) const {
    // Search paths keep the form they were given in, so a later data root still applies to them.
    for (const std::string& sp : search_) {
        std::string full = (isAbsolute(sp) ? withSlash(sp) : root_ + withSlash(sp)) + name;
        if (take(full)) return full;
    }
    // The data root answers last, so a search path naming a folder the package does not have
    // (the game's own resource folder name) still finds the packaged files.
    std::string full = root_ + name;
    return take(full) ? full : "";
}

bool FileUtils::remembered(const std::string& name, std::string& path, unsigned long& generation) const {
    std::lock_guard<std::mutex> lock(probedLock_);
    generation = probedGeneration_;
    if (holds_ == 0) return false;
    auto it = probed_.find(name);
    if (it == probed_.end()) return false;
    path = it->second;
    return true;
}

void FileUtils::remember(const std::string& name, const std::string& path, unsigned long generation) const {
    std::lock_guard<std::mutex> lock(probedLock_);
    if (holds_ > 0 && generation == probedGeneration_) probed_.emplace(name, path);
}

std::string FileUtils::locate(const std::string& name) const {
    if (name.empty()) return "";
    unsigned long generation;
    std::string full;
    if (remembered(name, full, generation)) return full;
    full = isAbsolute(name) ? (readable(name) ? name : "") : search(name, readable);
    remember(name, full, generation);
    return full;
}

FileUtils::ReadResult FileUtils::readPath(const std::string& fullPath, std::string& out, size_t maxBytes,
                                          size_t* size) {
    // Not blocking on a pipe or a device that happens to carry the name: only a regular file is read.
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return ReadResult::NotFound;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadResult::NotFound;
    }
    const size_t expected = static_cast<size_t>(st.st_size);
    if (size) *size = expected;
    if (expected > maxBytes) {
        ::close(fd);
        return ReadResult::TooLarge;
    }
    // Sized from the file with a byte to spare, so that the whole file usually comes in one read:
    // a read that stops at the size the file had is its end. Read into out's own block, so that
    // a caller reading files in turn into one string allocates (and clears) only as it grows.
    out.resize(expected + 1);
    ReadResult result = ReadResult::Read;
    for (size_t got = 0;;) {
        if (got == out.size()) out.resize(out.size() * 2);  // it grew since
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result = ReadResult::Failed;
            break;
        }
        got += static_cast<size_t>(n);
        if (n == 0 || (got == expected && got < out.size())) {
            out.resize(got);
            break;
        }
    }
    ::close(fd);
    if (result == ReadResult::Read && out.size() > maxBytes) result = ReadResult::TooLarge;  // it grew past
    if (result != ReadResult::Read) out.clear();
    return result;
}

FileUtils::ReadResult FileUtils::readFile(const std::string& name, std::string& out, size_t maxBytes,
                                          size_t* size) const {
    if (name.empty()) return ReadResult::NotFound;
    unsigned long generation;
    std::string known;
    if (remembered(name, known, generation))
        return known.empty() ? ReadResult::NotFound : readPath(known, out, maxBytes, size);
    ReadResult result = ReadResult::NotFound;
    // Opening a candidate is its probe: one that is not there costs one call and is passed over.
    auto take = [&](const std::string& full) {
        result = readPath(full, out, maxBytes, size);
        return result != ReadResult::NotFound;
    };
    std::string found;
    if (isAbsolute(name))
        found = take(name) ? name : "";
    else
        found = search(name, take);
    remember(name, found, generation);
    return result;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty() || isAbsolute(name)) return name;
    std::string found = locate(name);
    return found.empty() ? name : found;
}

// A relative name is looked up over the search paths only, never against the current directory.
bool FileUtils::isFileExist(const std::string& path) const { return !locate(path).empty(); }

bool FileUtils::getContents(const std::string& path, std::string& out) const {
    return readFile(path, out) == ReadResult::Read;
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
