#pragma once
// A running battle scene (a battle layer at tag 1) on the headless engine, over a scratch packaged
// root that holds the shipped tables and, at the sizes the art list gives, the pictures the units
// open. The root and the tables are made once per test program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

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

// Picture sizes of the art list, by path.
inline const std::map<std::string, eng::Size>& artSizes() {
    static const std::map<std::string, eng::Size> sizes = [] {
        std::map<std::string, eng::Size> out;
        std::ifstream in(fs::path(TB_SOURCE_DIR) / "data" / "manifest.tables.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream ss(line);
            std::string kind, path;
            float w = 0, h = 0;
            if (ss >> kind >> path >> w >> h && kind == "picture") out[path] = {w, h};
        }
        return out;
    }();
    return sizes;
}

// A colour per part so that a screenshot tells the parts apart.
inline eng::Color4B colourFor(const std::string& path) {
    auto has = [&](const char* s) { return path.find(s) != std::string::npos; };
    if (has("weapon")) return {200, 40, 40, 255};
    if (has("head")) return {240, 170, 90, 255};
    if (has("biaoqing") || has("eye")) return {250, 240, 60, 255};
    if (has("kuzi")) return {40, 160, 60, 255};
    if (has("foot")) return {70, 50, 40, 255};
    if (has("body")) return {50, 90, 210, 255};
    if (has("blood_red") || has("biood_red")) return {220, 30, 30, 255};
    if (has("biood_blue")) return {30, 80, 230, 255};
    if (has("biood")) return {30, 30, 30, 120};
    if (has("scene/")) return {150, 110, 70, 255};
    if (has("sheep")) return {245, 245, 245, 255};
    if (has("flag")) return {230, 60, 160, 255};
    return {128, 128, 128, 90};
}

inline bool writePng(const fs::path& file, const eng::Size& size, eng::Color4B c) {
    fs::create_directories(file.parent_path());
    auto fill = [&](eng::Renderer& r) {
        eng::Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
        eng::Vec2 uvs[4];
        r.drawQuad(nullptr, corners, uvs, c);
    };
    return eng::renderToPng(fill, size, file.string());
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
        static bool loaded = false;
        if (!loaded) {
            ::testing::internal::CaptureStdout();
            tables()->LoadTables();
            ::testing::internal::GetCapturedStdout();
            loaded = true;
        }
    }
    static void useRoot() {
        auto* fu = eng::FileUtils::getInstance();
        fu->reset();
        fu->setDataRoot(sharedRoot().string() + "/");
        fu->setWritablePath((sharedRoot() / "w").string());
        fu->setSearchPaths({"iphoneHD"});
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
