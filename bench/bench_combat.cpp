// The battle frame of the scene benchmark with N weapon bullets kept in flight: the same
// 26 x 26 map, eight room heroes (in grass or pressing on bricks) and thirty standing monsters,
// with bullets fired by the heroes topped up before every frame, so that contacts, damage and
// removals run in the measured frame.
// Reports the mean (Google Benchmark's time), the worst frame (worst_us) and the bullets flying;
// the baseline is the same field's frame before any bullet flies, timed first in the same run:
// ratio = the frame with N bullets / the frame without.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "battle_bench_field.h"
#include "bench_ratio.h"

namespace {

// Fires from the heroes in turn until `bullets` fly.
void topUpBullets(GamePalyLayer* layer, int& next, int bullets) {
    for (int tries = 0; tries < 16 && int(layer->vecBulletThrow.size()) < bullets; ++tries) {
        if (layer->vecHeroList.empty()) return;
        TankSprite* hero = layer->vecHeroList[size_t(next++) % layer->vecHeroList.size()].get();
        hero->nTankRotaion = 2 + next % 4;
        layer->SendBulletBomb(hero->nPlayerID, 6, 1, hero->getPosition());
    }
}

void BM_BattleFrameWithBullets(benchmark::State& state) {
    GamePalyLayer* layer = benchfield::build({.roomMaster = true, .monstersStand = true});
    eng::Director* d = eng::Director::getInstance();
    const int bullets = int(state.range(0));
    benchratio::SideBySide side;
    for (int i = 0; i < 600; ++i) side.base([&] { d->stepFrames(1); });
    int next = 0;
    double worst = 0, flying = 0;
    for (auto _ : state) {
        state.PauseTiming();
        topUpBullets(layer, next, bullets);
        flying += double(layer->vecBulletThrow.size());
        state.ResumeTiming();
        worst = std::max(worst, side.ours([&] { d->stepFrames(1); }));
    }
    side.report(state);
    state.counters["worst_us"] = worst * 1e6;
    state.counters["bullets"] = state.iterations() ? flying / double(state.iterations()) : 0;
    d->reset();
}
BENCHMARK(BM_BattleFrameWithBullets)->Arg(0)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
