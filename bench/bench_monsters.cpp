// The battle frame of a copy with thirty monsters walking: each frame every monster ticks, decides
// (the line of fire, a chase or a wander, its shots) and walks; attacking blocks keep their
// two-second beat. Set beside the same field's frame while the thirty stand inactive, before.
// Reports the mean (time), ours_us / base_us / ratio, and the worst frame (worst_us). The bomb
// variant keeps eight cross bombs exploding among them the whole time.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "battle_bench_field.h"
#include "bench_ratio.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/SkillBulletSprite.h"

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

// The same field's frames with the thirty standing inactive, then the thirty walking: each timed
// frame runs `before` and one frame, `sample` runs after it untimed. Reports the mean, the ratio,
// the worst frame (a block beat) and the field's figures.
template <class Before, class Sample>
void timeFrames(benchmark::State& state, GamePalyLayer* layer, Before before, Sample sample) {
    eng::Director* d = eng::Director::getInstance();
    benchratio::SideBySide side;
    for (int i = 0; i < 600; ++i) side.base([&] { d->stepFrames(1); });
    for (const auto& m : layer->vecMonsterList) m->bMonsterActive = 1;
    double worst = 0;
    for (auto _ : state) {
        worst = std::max(worst, side.ours([&] {
            before();
            d->stepFrames(1);
        }));
        state.PauseTiming();
        sample();
        state.ResumeTiming();
    }
    side.report(state);
    state.counters["worst_us"] = worst * 1e6;
    state.counters["monsters"] = double(layer->vecMonsterList.size());
    state.counters["blocks"] = double(layer->vecBlocks.size());
}

void BM_MonsterFrame(benchmark::State& state) {
    GamePalyLayer* layer = buildCopy();
    int walking = 0, frames = 0;
    timeFrames(state, layer, [] {}, [&] {
        for (const auto& m : layer->vecMonsterList) walking += m->GetTankMove() != 0;
        ++frames;
    });
    state.counters["walking"] = frames ? double(walking) / frames : 0;
    eng::Director::getInstance()->reset();
}
BENCHMARK(BM_MonsterFrame)->Unit(benchmark::kMicrosecond);

// Bomb cells on the open rows, each arm three cells long into the bricks and steel around.
constexpr int kBombs = 8;
constexpr int kBombCells[kBombs][2] = {{2, 5}, {9, 5}, {16, 9}, {23, 9}, {5, 13}, {12, 17}, {19, 21}, {24, 17}};

void BM_BombMonsterFrame(benchmark::State& state) {
    GamePalyLayer* layer = buildCopy();
    TankSprite* hero = layer->GetMyHero();
    if (!hero) {
        state.SkipWithError("no hero to drop the bombs");
        return;
    }
    hero->nBombLength = 3;
    CBattleRoom.nBombMode = 1;
    // One bomb a frame while fewer than eight explode: each centre burns 42 frames, so eight stay
    // staggered through the run.
    int next = 0, dropped = 0, frames = 0;
    size_t exploding = 0;
    auto topUp = [&] {
        if (layer->mapCrossBombFlames.size() >= size_t(kBombs)) return;
        const int* cell = kBombCells[next++ % kBombs];
        layer->SendCorssBomb(hero, layer->GetMapXYPosition(cell[0], cell[1]));
        if (!layer->mapCrossBombs.empty()) layer->SendCorssBombEnd(layer->mapCrossBombs.begin()->first);
        ++dropped;
    };
    timeFrames(state, layer, topUp, [&] {
        exploding += layer->mapCrossBombFlames.size();
        ++frames;
    });
    state.counters["exploding"] = frames ? double(exploding) / frames : 0;
    state.counters["bombs"] = double(dropped);
    CBattleRoom.nBombMode = 0;
    eng::Director::getInstance()->reset();
}
BENCHMARK(BM_BombMonsterFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
