#pragma once
// The battle scene on the headless engine over the packaged data of the build tree: shipped
// tables and maps, generated pictures. Tables load once per program; every test builds the scene
// afresh through GamePalyLayer::scene().
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "support/packaged_tables.h"
#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/units/TankSprite.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Backend.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/Sprite.h"
#include "engine/physics/Physics.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "support/scratch_dir.h"

namespace battletest {

constexpr uint64_t kMe = 7001;
constexpr int kZuzu = 100001;  // speed figure 40, weapon 1
constexpr int kTrainingMap = 2001;
constexpr int kSlime = 200001;  // a plain monster

// A text map of `cols` × `rows` empty cells with the given obstacle ids at (column, row), row 0 at
// the bottom as the battle counts rows.
inline std::string MapFixture(int cols, int rows, const std::vector<std::tuple<int, int, int>>& cells) {
    std::vector<std::vector<int>> grid(rows, std::vector<int>(cols, 0));
    for (auto [c, r, id] : cells) grid[r][c] = id;
    std::string text = std::to_string(cols) + "," + std::to_string(rows) + ",m,\n";
    for (int r = rows - 1; r >= 0; --r) {
        for (int c = 0; c < cols; ++c) text += std::to_string(grid[r][c]) + ",";
        text += "\n";
    }
    return text;
}

class BattleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(eng::initEngineHeadless());
        useRoot();
        testsupport::LoadTablesOnce();
    }
    static void useRoot() { testsupport::UsePackagedRoot(); }
    void SetUp() override {
        ResetGlobalData();
        ResetBattleGlobals();
        eng::Audio::install(std::make_unique<eng::RecordingAudio>());
        useRoot();
        std::filesystem::create_directories(scratch_.path() / "w");
        eng::FileUtils::getInstance()->setWritablePath((scratch_.path() / "w").string());
        strWritePath = eng::FileUtils::getInstance()->getWritablePath();
        director()->reset();
        director()->setWinSize({1136, 640});
        fScreenWidth = 1136;
        CBattleRoom.clear();
        CPlayerData.clear();
        CPlayerData.nPlayerID = kMe;
        CPlayerData.nHeroID = kZuzu;
        eng::platform::setRandom(nullptr);
    }
    void TearDown() override {
        ::testing::internal::CaptureStdout();  // the map loader traces every cell
        director()->reset();
        ::testing::internal::GetCapturedStdout();
        eng::platform::setRandom(nullptr);
        eng::AutoreleasePool::instance().drain();
    }

    // Builds the battle scene, runs it and returns its battlefield.
    GamePalyLayer* start() {
        eng::Scene* scene = GamePalyLayer::scene();
        EXPECT_NE(scene, nullptr);
        director()->runWithScene(scene);
        layer = dynamic_cast<GamePalyLayer*>(scene->getChildByTag(GamePalyLayer::kSceneTag));
        EXPECT_NE(layer, nullptr);
        return layer;
    }
    // Starts a copy of the training map that fights no task, with one monster group, and steps
    // until the battle runs (false when it never does).
    bool startTrainingCopy() {
        GamePlayMode = 0;
        nPlayMapID = kTrainingMap;
        nGamePlayPVEID = 424242;
        start();
        layer->nMonsterGroupCount = 1;
        for (int waited = 0; !layer->bGameRunning && waited < 400; ++waited) frames(1);
        return layer->bGameRunning;
    }
    // Starts the training map in mode 1 and steps until it runs; the local hero, or null.
    TankSprite* startTrainingHero() {
        GamePlayMode = 1;
        nPlayMapID = kTrainingMap;
        start();
        for (int i = 0; i < 400 && !layer->bGameRunning; ++i) frames(1);
        return layer->bGameRunning ? layer->GetMyHero() : nullptr;
    }
    // Steps frames with the map loader's trace kept off the test output.
    static void frames(int n) {
        ::testing::internal::CaptureStdout();
        director()->stepFrames(n);
        ::testing::internal::GetCapturedStdout();
    }
    // Loads map text into the layer and creates its blocks.
    void map(const std::string& text) {
        ::testing::internal::CaptureStdout();
        bool ok = layer->LoadMapGridText(text);
        if (ok) layer->CreateBackground();
        ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok);
    }
    // A unit of a side at a point of the field, turned to the facing unless it is 0. Monsters
    // (side 2) join the monster list, the others the hero list: the field gives them back.
    TankSprite* addUnit(int heroId, int side, const eng::Vec2& at, int facing) {
        TankSprite* u = TankSprite::initHeroType(heroId);
        EXPECT_NE(u, nullptr);
        if (!u) return nullptr;
        u->nHeroColor = side;
        u->setPosition(at);
        layer->addChild(u, 20);
        if (facing != 0) {
            u->SetTankRotation(facing);
            u->ShowTankRotation(facing);
        }
        (side == 2 ? layer->vecMonsterList : layer->vecHeroList).emplace_back(u);
        return u;
    }
    // The layer's contact callback for two bodies that start to touch.
    bool touch(eng::Node* a, eng::Node* b) {
        eng::PhysicsContact c;
        c.bodyA = a->getPhysicsBody();
        c.bodyB = b->getPhysicsBody();
        EXPECT_TRUE(c.bodyA && c.bodyB);
        return layer->cpBeginContact(c);
    }
    // A seat of the room with a player and its start cell.
    static void seat(int i, uint64_t player, int column, int row, int heroId = kZuzu) {
        _RoomPlayerInfo& s = CBattleRoom.seats[i];
        s.nPlayerID = player;
        s.nHeroID = heroId;
        s.nStartCell = (row << 16) | (column & 0xFFFF);
        s.nWeaponID = 1;
    }
    // Random draws answered from a fixed list, in order, then 0.
    void scriptRandom(std::vector<long> draws) {
        auto left = std::make_shared<std::vector<long>>(std::move(draws));
        auto at = std::make_shared<size_t>(0);
        eng::platform::setRandom([left, at] { return *at < left->size() ? (*left)[(*at)++] : 0L; });
    }
    static eng::Director* director() { return eng::Director::getInstance(); }
    static float T() { return GamePalyLayer::TileSize(); }

    // A picture of the running scene as the window shows it, under the build tree.
    static void screenshot(const char* name) {
        const std::filesystem::path shot = std::filesystem::path(TB_BINARY_DIR) / name;
        std::filesystem::remove(shot);
        auto backend = eng::createHeadlessBackend();
        ASSERT_TRUE(backend->open("battle", eng::Size(1136, 640)));
        director()->setBackend(backend.get());
        const bool saved = director()->saveScreenshot(shot.string());
        director()->setBackend(nullptr);
        ASSERT_TRUE(saved);
    }
    // Fires the local hero's weapon whenever it is ready until done() holds; false when it never does.
    bool fireUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            if (layer->GetWeaponCanUse(kMe))
                layer->SendBulletBomb(kMe, 6, layer->GetMyHero()->nWeaponID, layer->GetMyHero()->getPosition());
            frames(1);
        }
        return done();
    }
    // A monster that stands where it is put, with its factory's reference given back on removal.
    TankSprite* standingMonster(int column, int row, int hp = 30) {
        TankSprite* monster = TankSprite::initHeroType(kSlime);
        EXPECT_NE(monster, nullptr);
        if (!monster) return nullptr;
        monster->nHeroColor = 2;
        monster->nHeroMaxBlood = monster->nHeroBlood = hp;
        monster->setPosition(layer->GetMapXYPosition(column, row));
        layer->addChild(monster, 20);
        monster->createcpSpaceObject();
        monster->ShowTankRotation(TankRotation::Left);
        layer->vecMonsterList.emplace_back(monster);
        return monster;
    }

    GamePalyLayer* layer = nullptr;

private:
    testsupport::ScratchDir scratch_{"tb_battle"};
};

}  // namespace battletest
