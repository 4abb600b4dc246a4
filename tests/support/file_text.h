#pragma once
// Whole files as text for tests: written with their folders made, read back (empty when missing).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testsupport
