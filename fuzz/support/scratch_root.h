#pragma once
// A scratch packaged root for fuzz targets that read files: made once per process with the
// headless engine started and one blank picture the inputs may name, removed at exit.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Application.h"
#include "engine/Backend.h"
#include "engine/Renderer.h"

namespace fuzzsupport {

inline std::filesystem::path& scratchDir() {
    static std::filesystem::path dir;
    return dir;
}

inline const std::filesystem::path& scratchRoot(const char* name, const char* picture, eng::Size size) {
    static const bool made = [&] {
        scratchDir() = std::filesystem::temp_directory_path() /
                       ("tb_fuzz_" + std::string(name) + "_" + std::to_string(getpid()));
        std::filesystem::create_directories(scratchDir());
        eng::initEngineHeadless();
        eng::renderToPng([](eng::Renderer&) {}, size, (scratchDir() / picture).string());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchDir(), ec);
        });
        return true;
    }();
    (void)made;
    return scratchDir();
}

}  // namespace fuzzsupport
