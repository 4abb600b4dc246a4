#pragma once
// A picture of the running scene under the build's gallery/ folder, for a look at what a test drove.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/Backend.h"
#include "engine/Director.h"

namespace testsupport {

inline void GalleryPicture(const char* name) {
    const std::filesystem::path shot = std::filesystem::path(TB_BINARY_DIR) / "gallery" / name;
    std::filesystem::create_directories(shot.parent_path());
    std::filesystem::remove(shot);
    auto backend = eng::createHeadlessBackend();
    ASSERT_TRUE(backend->open("gallery", eng::Size(1136, 640)));
    eng::Director::getInstance()->setBackend(backend.get());
    const bool saved = eng::Director::getInstance()->saveScreenshot(shot.string());
    eng::Director::getInstance()->setBackend(nullptr);
    ASSERT_TRUE(saved) << name;
}

}  // namespace testsupport
