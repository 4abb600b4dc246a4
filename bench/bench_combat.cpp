// The battle frame of the scene benchmark with twenty weapon bullets kept in flight: the same
// 26 x 26 map, eight room heroes and thirty standing monsters, with bullets fired by the heroes
// topped up before every frame, so that contacts, damage and removals run in the measured frame.
// Reports the mean (Google Benchmark's time), the worst frame (worst_us) and the bullets flying.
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

constexpr int kBullets = 20;

// A third of the cells hold bricks or steel, every fourth row open for the units.
std::string combatMap() {
    std::string text = "26,26,bench,\n";
    for (int line = 0; line < 26; ++line) {
        const int row = 25 - line;
        for (int c = 0; c < 26; ++c) text += row % 4 != 1 && (c + row) % 3 == 0 ? (c % 2 ? "1," : "2,") : "0,";
        text += "\n";
    }
    return text;
}

GamePalyLayer* buildRoomBattle() {
    eng::initEngineHeadless();
    eng::Audio::install(std::make_unique<eng::RecordingAudio>());
    auto* files = eng::FileUtils::getInstance();
    files->reset();
    files->setDataRoot(std::string(TB_PACKAGED_DIR) + "/");
    files->setSearchPaths({"iphoneHD"});
    static bool tablesLoaded = false;
    if (!tablesLoaded) Singleton<TablesManager>::instance()->LoadTables();
    tablesLoaded = true;
    ResetBattleGlobals();
    GamePlayMode = 2;
    CBattleRoom.clear();
    CPlayerData.clear();
    CPlayerData.nPlayerID = 5000;
    for (int i = 0; i < 8; ++i) {
        _RoomPlayerInfo& s = CBattleRoom.seats[i];
        s.nPlayerID = 5000 + i, s.nHeroID = 100001, s.nWeaponID = 1;
        s.nStartCell = ((i < 4 ? 1 : 23) << 16) | (3 + 5 * (i % 4));
        s.nMoveState = uint8_t(2 + i % 4);
    }
    CBattleRoom.seats[0].bRoomMaster = 1;  // damage and removals run on this device
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setWinSize({1136, 640});
    eng::Scene* scene = GamePalyLayer::scene();
    d->runWithScene(scene);
    auto* layer = dynamic_cast<GamePalyLayer*>(scene->getChildByTag(GamePalyLayer::kSceneTag));
    layer->bGamePlayerStart = true;
    d->stepFrames(125);
    layer->nMapCols = layer->nMapRows = 26;
    layer->LoadMapGridText(combatMap());
    layer->CreateBackground();
    for (int m = 0; m < 30; ++m) {
        TankSprite* monster = TankSprite::initHeroType(200001);
        if (!monster) break;
        monster->nHeroColor = 2;
        monster->nHeroMaxBlood = monster->nHeroBlood = 1 << 30;  // they stand the whole run
        monster->setPosition(layer->GetMapXYPosition((m * 7) % 26, 1 + 4 * (m % 6)));
        layer->addChild(monster, 4);
        layer->vecMonsterList.emplace_back(monster);
    }
    d->stepFrames(2);
    return layer;
}

// Fires from the heroes in turn until kBullets fly.
void topUpBullets(GamePalyLayer* layer, int& next) {
    for (int tries = 0; tries < 16 && int(layer->vecBulletThrow.size()) < kBullets; ++tries) {
        if (layer->vecHeroList.empty()) return;
        TankSprite* hero = layer->vecHeroList[size_t(next++) % layer->vecHeroList.size()].get();
        hero->nTankRotaion = 2 + next % 4;
        layer->SendBulletBomb(hero->nPlayerID, 6, 1, hero->getPosition());
    }
}

void BM_BattleFrameWithBullets(benchmark::State& state) {
    std::fflush(stdout);
    const int out = dup(1), quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);  // the loaders trace to stdout
    GamePalyLayer* layer = buildRoomBattle();
    std::fflush(stdout);
    dup2(out, 1);
    close(out);
    close(quiet);
    eng::Director* d = eng::Director::getInstance();
    int next = 0;
    double worst = 0, flying = 0;
    for (auto _ : state) {
        state.PauseTiming();
        topUpBullets(layer, next);
        flying += double(layer->vecBulletThrow.size());
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        d->stepFrames(1);
        worst = std::max(worst, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    }
    state.counters["worst_us"] = worst;
    state.counters["bullets"] = state.iterations() ? flying / double(state.iterations()) : 0;
    d->reset();
}
BENCHMARK(BM_BattleFrameWithBullets)->Unit(benchmark::kMicrosecond);

}  // namespace
