// The battle frame of a copy with thirty monsters walking: each frame every monster ticks, decides
// (the line of fire, a chase or a wander, its shots) and walks; attacking blocks keep their
// two-second beat. Set beside the same field's frame while the thirty stand inactive, before.
// Reports the mean (time), ours_us / base_us / ratio, and the worst frame (worst_us).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "battle_bench_field.h"
#include "bench_ratio.h"
#include "battle/units/BlockSprite.h"

namespace {

constexpr int kMonsters = 30;
constexpr int kTurrets[4][3] = {{4, 5, 5}, {5, 20, 9}, {7, 9, 13}, {11, 16, 21}};  // obstacle, column, row

GamePalyLayer* buildCopy() {
    benchfield::QuietStdout quiet;
    benchfield::startEngine();
    CBattleRoom.clear();
    CPlayerData.clear();
    CPlayerData.nPlayerID = 7;
    CPlayerData.nHeroID = 100001;
    GamePlayMode = 0;
    nPlayMapID = 0;            // the field below is laid by hand
    nGamePlayPVEID = 424242;   // no monster list: the thirty are placed by hand
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setWinSize({1136, 640});
    eng::Scene* scene = GamePalyLayer::scene();
    director->runWithScene(scene);
    auto* layer = dynamic_cast<GamePalyLayer*>(scene->getChildByTag(GamePalyLayer::kSceneTag));
    layer->nMonsterGroupCount = kMonsters;  // the copy is not won while the thirty stand
    for (int i = 0; i < 600 && !layer->bGameRunning; ++i) director->stepFrames(1);
    layer->nMapCols = layer->nMapRows = 26;
    layer->LoadMapGridText(benchfield::fullMap());
    layer->CreateBackground();
    for (const auto& t : kTurrets) layer->addPhysicsItemInPostion(t[0], t[1], t[2]);
    layer->SetStartPlayGame();
    if (TankSprite* hero = layer->GetMyHero()) hero->nHeroMaxBlood = hero->nHeroBlood = 1 << 30;
    for (int m = 0; m < kMonsters; ++m) {
        TankSprite* monster = TankSprite::initHeroType(200001);
        if (!monster) break;
        monster->nHeroColor = 2;
        monster->nHeroMaxBlood = monster->nHeroBlood = 1 << 30;
        monster->nChaseChance = 50;
        monster->nSpeedValue = 40;
        monster->nSearchRange = 5;
        monster->nWeaponRange = 5;
        monster->nWeaponFlyTime = 80;
        monster->nWeaponSlotID[0] = 10;
        monster->nWeaponSlotCD[0] = monster->nWeaponSlotBaseCD[0] = 60;
        monster->setPosition(layer->GetMapXYPosition((m * 7) % 26, 1 + 4 * (m % 6)));
        layer->addChild(monster, 4);
        layer->vecMonsterList.emplace_back(monster);
    }
    director->stepFrames(2);
    return layer;
}

void BM_MonsterFrame(benchmark::State& state) {
    GamePalyLayer* layer = buildCopy();
    eng::Director* d = eng::Director::getInstance();
    benchratio::SideBySide side;
    for (int i = 0; i < 600; ++i) side.base([&] { d->stepFrames(1); });
    for (const auto& m : layer->vecMonsterList) m->bMonsterActive = 1;
    double worst = 0;
    int walking = 0, frames = 0;
    for (auto _ : state) {
        worst = std::max(worst, side.ours([&] { d->stepFrames(1); }));
        state.PauseTiming();
        for (const auto& m : layer->vecMonsterList) walking += m->GetTankMove() != 0;
        ++frames;
        state.ResumeTiming();
    }
    side.report(state);
    state.counters["worst_us"] = worst * 1e6;
    state.counters["monsters"] = double(layer->vecMonsterList.size());
    state.counters["walking"] = frames ? double(walking) / frames : 0;
    state.counters["blocks"] = double(layer->vecBlocks.size());
    d->reset();
}
BENCHMARK(BM_MonsterFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
