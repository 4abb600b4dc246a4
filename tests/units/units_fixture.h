#pragma once
// A running battle scene (a battle layer at tag 1) on the headless engine, over a scratch packaged
// root that holds the shipped tables and, at the sizes the packaged art list gives, the pictures
// the units open, coloured by part so that a picture of them reads. The root and the tables are
// made once per test program.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "support/packaged_tables.h"
#include "battle/GamePalyLayer.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Backend.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "ui/ui_fixture.h"

namespace unitstest {

namespace fs = std::filesystem;

// Picture sizes of the packaged art list, by path.
inline const std::map<std::string, eng::Size>& artSizes() {
    static const std::map<std::string, eng::Size> sizes = [] {
        std::map<std::string, eng::Size> out;
        std::ifstream in(fs::path(TB_SOURCE_DIR) / "data" / "manifest.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream ss(line);
            std::string path, size;
            float w = 0, h = 0;
            char x = 0;
            if (!(ss >> path >> size) || path[0] == '#' || !path.ends_with(".png")) continue;
            std::istringstream dims(size);
            if (dims >> w >> x >> h && x == 'x') out[path] = {w, h};
        }
        return out;
    }();
    return sizes;
}

inline eng::Color4B partColour(const std::string& path);
// Side views are darker than the front, the back lighter, so each facing's files show.
inline eng::Color4B colourFor(const std::string& path) {
    eng::Color4B c = partColour(path);
    auto has = [&](const char* s) { return path.find(s) != std::string::npos; };
    float k = has("left") ? 0.6f : has("right") ? 0.8f : (has("back") || has("_up_")) ? 1.15f : 1.0f;
    auto scale = [k](uint8_t v) { return uint8_t(std::min(255.0f, v * k)); };
    return {scale(c.r), scale(c.g), scale(c.b), c.a};
}
inline eng::Color4B partColour(const std::string& path) {
    auto has = [&](const char* s) { return path.find(s) != std::string::npos; };
    if (has("weapon")) return {200, 40, 40, 255};
    if (has("head")) return {240, 170, 90, 255};
    if (has("biaoqing") || has("eye")) return {250, 240, 60, 255};
    if (has("kuzi")) return {40, 160, 60, 255};
    if (has("foot")) return {70, 50, 40, 255};
    if (has("body")) return {50, 90, 210, 255};
    if (has("blood_red") || has("biood_red")) return {220, 30, 30, 255};
    if (has("biood_blue")) return {30, 80, 230, 255};
    if (has("biood_frame")) return {30, 30, 30, 255};
    if (has("scene/")) return {150, 110, 70, 255};
    if (has("sheep")) return {245, 245, 245, 255};
    if (has("flag")) return {230, 60, 160, 255};
    if (has("chat")) return {255, 250, 235, 255};
    if (has("hero_base_")) return {90, 90, 90, 60};  // a faint shadow under the unit
    return {0, 0, 0, 0};  // other base pictures and highlights stay clear
}

// A w×h PNG of one RGBA colour (alpha kept, so clear pictures stay clear).
inline bool writePng(const fs::path& file, const eng::Size& size, eng::Color4B c) {
    fs::create_directories(file.parent_path());
    const uint32_t w = uint32_t(size.width), h = uint32_t(size.height);
    std::string raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw += '\0';  // no filter
        for (uint32_t x = 0; x < w; ++x) raw += {char(c.r), char(c.g), char(c.b), char(c.a)};
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                 uLong(raw.size())) != Z_OK)
        return false;
    packed.resize(packedSize);
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    auto chunk = [&](const char* type, const std::string& body) {
        std::string typed = std::string(type, 4) + body;
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size())));
        return be32(uint32_t(body.size())) + typed + be32(crc);
    };
    std::string png = "\x89PNG\r\n\x1a\n";
    png += chunk("IHDR", be32(w) + be32(h) + std::string{8, 6, 0, 0, 0});  // 8-bit RGBA
    png += chunk("IDAT", packed);
    png += chunk("IEND", "");
    std::ofstream(file, std::ios::binary) << png;
    return fs::file_size(file) == png.size();
}

// The shared scratch root, built on first use and removed when the program ends.
inline const fs::path& sharedRoot() {
    static const fs::path root = [] {
        fs::path r = fs::path(TB_BINARY_DIR) / "test-scratch" / ("units_" + std::to_string(getpid()));
        fs::remove_all(r);
        fs::create_directories(r / "w");
        fs::create_directories(r / "data");
        fs::copy(fs::path(TB_SOURCE_DIR) / "data" / "csv", r / "data" / "csv", fs::copy_options::recursive);
        static const char* const kPrefixes[] = {
            "data/hero/zuzu/", "data/hero/slime/", "data/hero/robot/", "data/hero/water/", "data/hero/snowman/",
            "data/res/gameEffect/hero_base_", "data/res/gameEffect/effect_sheep", "data/res/gameEffect/effect_flag",
            "data/res/gameEffect/effect_radar", "data/res/scene/block_", "comm/blood/", "comm/chat/", "herobk.png",
            "effectbk.png", "block1x1.png"};
        for (const auto& [path, size] : artSizes())
            for (const char* p : kPrefixes)
                if (path.rfind(p, 0) == 0) {
                    writePng(r / path, size, colourFor(path));
                    break;
                }
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::path(TB_BINARY_DIR) / "test-scratch" / ("units_" + std::to_string(getpid())), ec);
        });
        return r;
    }();
    return root;
}

class UnitsTest : public uitest::UiTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(eng::initEngineHeadless());
        useRoot();
        testsupport::LoadTablesOnce();
    }
    static void useRoot() {
        testsupport::UsePackagedRoot(sharedRoot().string() + "/");
        auto* fu = eng::FileUtils::getInstance();
        fu->setWritablePath((sharedRoot() / "w").string());
        strWritePath = fu->getWritablePath();
    }
    void SetUp() override {
        uitest::UiTest::SetUp();
        useRoot();
        // the battle scene loads this frame from its atlas before any sheep appears
        if (eng::Texture2D* tex = eng::TextureCache::getInstance()->addImage("block1x1.png"))
            eng::SpriteFrameCache::getInstance()->addSpriteFrame(
                eng::SpriteFrame::create(tex, eng::Rect(0, 0, float(tex->getPixelsWide()), float(tex->getPixelsHigh()))),
                "block1x1.png");
        layer = GamePalyLayer::create();
        scene->addChild(layer, 0, GamePalyLayer::kSceneTag);
        frames(1);
    }
    // The size the art list gives a packaged path.
    static eng::Size art(const std::string& path) {
        auto it = artSizes().find(path);
        EXPECT_NE(it, artSizes().end()) << path;
        return it == artSizes().end() ? eng::Size() : it->second;
    }

    GamePalyLayer* layer = nullptr;
};

// Gives back the factory's extra reference when a test is done with a unit or block.
template <class T>
struct Owned {
    explicit Owned(T* p) : ptr(p) {}
    ~Owned() {
        if (ptr) ptr->release();
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return ptr; }
    T* get() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    T* ptr;
};

}  // namespace unitstest
