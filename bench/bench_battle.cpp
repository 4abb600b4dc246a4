// One running battle frame without drawing: a 26 x 26 map with blocks on a third of its cells,
// eight room heroes walking and thirty monsters standing, the frame's logic and the physics step.
// Reports the mean (Google Benchmark's time) and the worst frame (counter worst_us).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/units/TankSprite.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"

namespace {

constexpr int kHero = 100001;
constexpr int kMonster = 200001;

// Blocks on every third cell, except the heroes' and monsters' rows (every fourth row stays open).
std::string fullMap() {
    std::string text = "26,26,bench,\n";
    for (int line = 0; line < 26; ++line) {
        const int row = 25 - line;
        for (int c = 0; c < 26; ++c) text += row % 4 != 1 && (c + row) % 3 == 0 ? (c % 2 ? "1," : "2,") : "0,";
        text += "\n";
    }
    return text;
}

void BM_BattleFrame(benchmark::State& state) {
    eng::initEngineHeadless();
    eng::Audio::install(std::make_unique<eng::RecordingAudio>());
    auto* fu = eng::FileUtils::getInstance();
    fu->reset();
    fu->setDataRoot(std::string(TB_PACKAGED_DIR) + "/");
    fu->setSearchPaths({"iphoneHD"});
    // The table and map loaders trace to stdout; keep the report clean.
    std::fflush(stdout);
    const int out = dup(1), quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    static bool loaded = false;
    if (!loaded) Singleton<TablesManager>::instance()->LoadTables();
    loaded = true;
    ResetBattleGlobals();
    GamePlayMode = 2;
    CBattleRoom.clear();
    CPlayerData.clear();
    CPlayerData.nPlayerID = 5000;
    for (int i = 0; i < 8; ++i) {
        _RoomPlayerInfo& seat = CBattleRoom.seats[i];
        seat.nPlayerID = 5000 + i;
        seat.nHeroID = kHero;
        seat.nWeaponID = 1;
        seat.nStartCell = ((i < 4 ? 1 : 25 - 2) << 16) | (3 + 5 * (i % 4));
        seat.nMoveState = uint8_t(2 + i % 4);
    }
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setWinSize({1136, 640});
    eng::Scene* scene = GamePalyLayer::scene();
    director->runWithScene(scene);
    auto* layer = dynamic_cast<GamePalyLayer*>(scene->getChildByTag(GamePalyLayer::kSceneTag));
    layer->bGamePlayerStart = true;
    director->stepFrames(125);  // the start delay and the empty preload list
    layer->nMapCols = layer->nMapRows = 26;
    layer->LoadMapGridText(fullMap());
    layer->CreateBackground();
    for (int m = 0; m < 30; ++m) {
        TankSprite* monster = TankSprite::initHeroType(kMonster);
        if (!monster) break;
        monster->bMonsterActive = 1;
        monster->setPosition(layer->GetMapXYPosition((m * 7) % 26, 1 + 4 * (m % 6)));
        layer->addChild(monster, 4);
        layer->vecMonsterList.emplace_back(monster);
    }
    director->stepFrames(2);
    std::fflush(stdout);
    dup2(out, 1);
    close(out);
    close(quiet);

    double worst = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        director->stepFrames(1);
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
        worst = std::max(worst, us);
    }
    state.counters["worst_us"] = worst;
    state.counters["blocks"] = double(layer->vecBlocks.size());
    state.counters["units"] = double(layer->vecHeroList.size() + layer->vecMonsterList.size());
    director->reset();
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
