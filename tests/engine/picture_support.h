#pragma once
// Helpers for picture tests: a scratch directory as the data root, pictures written through the
// engine's own capture path, and pixels read back from a PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "support/scratch_dir.h"

namespace picture {

inline uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | a;
}
constexpr uint32_t kRed = 0xff0000ff, kGreen = 0x00ff00ff, kBlue = 0x0000ffff, kBlack = 0x000000ff,
                   kWhite = 0xffffffff;

// A scratch data root, emptied of cached pictures and frames before and after.
class ScratchRoot : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(eng::initEngineHeadless());
        clearCaches();
        eng::FileUtils::getInstance()->reset();
        eng::FileUtils::getInstance()->setDataRoot(dir_.string());
    }
    void TearDown() override {
        clearCaches();
        eng::FileUtils::getInstance()->reset();
    }
    static void clearCaches() {
        eng::SpriteFrameCache::getInstance()->removeAll();
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::AutoreleasePool::instance().drain();
    }
    std::string path(const std::string& rel) const { return (dir_ / rel).string(); }
    void writeText(const std::string& rel, const std::string& body) const {
        std::ofstream(dir_ / rel, std::ios::binary) << body;
    }
    // A w×h PNG filled with one colour, made by the engine's software renderer.
    void writeSolidPng(const std::string& rel, int w, int h, eng::Color4B c) const {
        auto fill = [&](eng::Renderer& r) {
            eng::Vec2 corners[4] = {{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}};
            eng::Vec2 uvs[4];
            r.drawQuad(nullptr, corners, uvs, c);
        };
        ASSERT_TRUE(eng::renderToPng(fill, eng::Size(float(w), float(h)), path(rel)));
    }
    testsupport::ScratchDir scratch_{"tb_pic"};
    const std::filesystem::path& dir_ = scratch_.path();
};

// Renders `draw` into a w×h PNG and reads it back as a texture (top row 0).
inline eng::RefPtr<eng::Texture2D> capture(const std::string& png, int w, int h,
                                          const std::function<void(eng::Renderer&)>& draw) {
    if (!eng::renderToPng(draw, eng::Size(float(w), float(h)), png)) return {};
    eng::Texture2D* t = eng::TextureCache::getInstance()->addImage(png);
    return eng::RefPtr<eng::Texture2D>(t);
}

// The pixel at a GL point (origin bottom-left) of a captured picture.
inline uint32_t at(const eng::Texture2D* t, int x, int y) { return t->getPixel(x, t->getPixelsHigh() - 1 - y); }

}  // namespace picture
