#pragma once
// A running scene on the headless engine over a scratch packaged root: small pictures and tables
// written per test, touches injected through the dispatcher, frames stepped, sounds recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Backend.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Input.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "support/engine_caches.h"
#include "support/scratch_dir.h"
#include "ui/ScreenHooks.h"

namespace uitest {

// A layer below the widgets that records the touches reaching it.
class Below : public eng::Layer {
public:
    static Below* create() { return eng::makeRef<Below>(); }
    bool init() override {
        if (!Layer::init()) return false;
        auto* l = eng::TouchListener::create();
        l->swallowTouches = true;
        l->onTouchBegan = [this](eng::Touch*) {
            ++began;
            return true;
        };
        addEventListener(l);
        return true;
    }
    int began = 0;
};

// The main-menu layer as the button bars see it: records the touched buttons' tags.
class MainMenuStandIn : public eng::Layer, public ButtonBarHost {
public:
    static MainMenuStandIn* create() { return eng::makeRef<MainMenuStandIn>(); }
    void ClickButtonEvent(int tag) override { clicks.push_back(tag); }
    std::vector<int> clicks;
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::StartHeadlessEngine());
        ResetGlobalData();
        auto* fu = eng::FileUtils::getInstance();
        fu->setDataRoot(root().string());
        std::filesystem::create_directories(root() / "w");
        strWritePath = (root() / "w").string() + "/";
        director()->reset();
        director()->setWinSize({1136, 640});
        scene = eng::Scene::create();
        director()->runWithScene(scene);
    }
    void TearDown() override {
        director()->reset();
        clearCaches();
        eng::FileUtils::getInstance()->reset();
        ResetGlobalData();
    }
    static void clearCaches() { testsupport::ClearEngineCaches(); }
    static eng::Director* director() { return eng::Director::getInstance(); }
    static void frames(int n) { director()->stepFrames(n); }
    static TablesManager* tables() { return Singleton<TablesManager>::instance(); }
    static eng::RecordingAudio* audio() { return eng::Audio::recording(); }
    const std::filesystem::path& root() const { return scratch_.path(); }

    void writeText(const std::string& rel, const std::string& body) const {
        std::filesystem::create_directories((root() / rel).parent_path());
        std::ofstream(root() / rel, std::ios::binary) << body;
    }
    // A w×h PNG of one colour under the packaged root.
    void png(const std::string& rel, int w, int h, eng::Color4B c = {200, 120, 40, 255}) const {
        std::filesystem::create_directories((root() / rel).parent_path());
        auto fill = [&](eng::Renderer& r) {
            eng::Vec2 corners[4] = {{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}};
            eng::Vec2 uvs[4];
            r.drawQuad(nullptr, corners, uvs, c);
        };
        ASSERT_TRUE(eng::renderToPng(fill, eng::Size(float(w), float(h)), (root() / rel).string()));
    }
    // A table under the packaged data/csv/ folder (header line, then the rows).
    void csv(const std::string& name, const std::vector<std::string>& rows) const {
        std::string body = "id,\n";
        for (const auto& r : rows) body += r + "\n";
        writeText("data/csv/" + name, body);
    }

    // Touches at GL points.
    static eng::EventDispatcher* input() { return director()->getEventDispatcher(); }
    static void tap(eng::Vec2 p) {
        input()->touchBegan(1, p);
        input()->touchEnded(1, p);
    }
    // The sound files played as effects so far.
    static std::vector<std::string> effectsPlayed() {
        std::vector<std::string> out;
        for (const auto& c : audio()->calls())
            if (c.op == "playEffect") out.push_back(std::filesystem::path(c.path).filename().string());
        return out;
    }
    // The file name a sprite shows.
    static std::string shown(const eng::Sprite* s) {
        if (!s || !s->getTexture()) return {};
        return std::filesystem::path(s->getTexture()->getPath()).filename().string();
    }

    eng::Scene* scene = nullptr;

private:
    testsupport::ScratchDir scratch_{"tb_ui"};
};

}  // namespace uitest
