#pragma once
// The start flow on the headless engine over the real packaged root, with a scratch writable
// directory and a scratch folder searched first (tables written per test go there). Frames are
// stepped; touches injected; sounds recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Sprite.h"
#include "foundation/AppDelegate.h"
#include "foundation/GlobalData.h"
#include "support/file_text.h"
#include "foundation/TablesManager.h"
#include "startflow/StartFlowScenes.h"
#include "startflow/TransitionLoadingLayer.h"
#include "support/engine_caches.h"
#include "support/scratch_dir.h"

namespace sftest {

class StartFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::StartHeadlessEngine());
        ResetGlobalData();
        auto* fu = eng::FileUtils::getInstance();
        fu->setDataRoot(TB_PACKAGED_DIR);
        std::filesystem::create_directories(writable());
        std::filesystem::create_directories(overlay());
        fu->setWritablePath(writable().string());
        fu->setSearchPaths({overlay().string() + "/", "iphoneHD"});
        strWritePath = fu->getWritablePath();
        director()->reset();
        director()->setWinSize({1136, 640});
        RegisterStartFlowScenes();
    }
    void TearDown() override {
        director()->reset();
        TransitionLoadingLayer::ClearScenes();
        GetStartupHooks() = {};
        eng::platform::setRandom(nullptr);
        eng::platform::setClock(nullptr);
        clearCaches();
        eng::FileUtils::getInstance()->reset();
        ResetGlobalData();
    }
    static void clearCaches() { testsupport::ClearEngineCaches(); }

    static eng::Director* director() { return eng::Director::getInstance(); }
    static TablesManager* tables() { return Singleton<TablesManager>::instance(); }
    static eng::Scene* running() { return director()->getRunningScene(); }
    static void frames(int n) { director()->stepFrames(n); }
    static TransitionLoadingLayer* loading() { return TransitionLoadingLayer::Find(running()); }
    // The first child of the running scene of type T.
    template <class T>
    static T* screen() {
        if (!running()) return nullptr;
        for (eng::Node* c : running()->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    // Steps frames until done() holds, with short real pauses so peers on other threads can
    // answer; false after the bound.
    static bool stepUntil(const std::function<bool()>& done, int maxMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    static void tap(eng::Vec2 p) {
        director()->getEventDispatcher()->touchBegan(1, p);
        director()->getEventDispatcher()->touchEnded(1, p);
        frames(1);
    }
    // The world-space centre of a node.
    static eng::Vec2 centre(const eng::Node* n) {
        const eng::Size s = n->getContentSize();
        return n->convertToWorldSpace({s.width / 2, s.height / 2});
    }
    static int effectsPlayed(const std::string& file) {
        int n = 0;
        for (const auto& c : eng::Audio::recording()->calls())
            if (c.op == "playEffect" && std::filesystem::path(c.path).filename() == file) ++n;
        return n;
    }

    std::filesystem::path writable() const { return scratch_.path() / "w"; }
    std::filesystem::path overlay() const { return scratch_.path() / "o"; }
    static void write(const std::filesystem::path& p, const std::string& text) { testsupport::WriteText(p, text); }
    static std::string read(const std::filesystem::path& p) { return testsupport::ReadText(p); }
    // A table searched before the packaged one.
    void table(const std::string& name, const std::string& text) const { write(overlay() / "data/csv" / name, text); }

private:
    testsupport::ScratchDir scratch_{"tb_startflow"};
};

}  // namespace sftest
