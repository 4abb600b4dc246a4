// One running battle frame without drawing: a 26 x 26 map with blocks on a third of its cells,
// eight room heroes (four hidden in grass, four pushing on bricks, so the contact rules of a
// lasting contact run every step) and thirty monsters standing, the frame's logic and the
// physics step.
// Reports the mean (Google Benchmark's time) and the worst frame (counter worst_us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "battle_bench_field.h"

namespace {

void BM_BattleFrame(benchmark::State& state) {
    GamePalyLayer* layer = benchfield::build({});
    eng::Director* director = eng::Director::getInstance();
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
    int hidden = 0;
    for (const auto& hero : layer->vecHeroList) hidden += hero->bHidingInBlock;
    state.counters["hidden"] = hidden;
    director->reset();
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
