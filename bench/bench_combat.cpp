// The battle frame of the scene benchmark with twenty weapon bullets kept in flight: the same
// 26 x 26 map, eight room heroes and thirty standing monsters, with bullets fired by the heroes
// topped up before every frame, so that contacts, damage and removals run in the measured frame.
// Reports the mean (Google Benchmark's time), the worst frame (worst_us) and the bullets flying.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "battle_bench_field.h"

namespace {

constexpr int kBullets = 20;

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
    GamePalyLayer* layer = benchfield::build({.roomMaster = true, .monstersStand = true});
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
