// One battle frame of N units: the battle layer's per-frame calls on each unit (idle bob, slot
// ticks, speed and attack figures) and the engine step that runs their actions. The baseline is
// the frame of the first 100 of them alone: ratio = the frame of N units / (N / 100 times the
// frame of 100), 1 when the cost grows with the count. The baseline is timed in bursts spread
// over our run: for each burst the other units leave the layer (untimed) and come back after it,
// so that both sides see the same drift of the machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/GamePalyLayer.h"
#include "bench_ratio.h"
#include "battle/units/TankSprite.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"

namespace {

void BM_UnitFrame(benchmark::State& state) {
    eng::initEngineHeadless();
    auto* fu = eng::FileUtils::getInstance();
    fu->reset();
    fu->setDataRoot(std::string(TB_PACKAGED_DIR) + "/");
    static bool loaded = Singleton<TablesManager>::instance()->LoadTables() >= 0;
    benchmark::DoNotOptimize(loaded);
    auto* director = eng::Director::getInstance();
    director->reset();
    eng::Scene* scene = eng::Scene::create();
    GamePalyLayer* layer = GamePalyLayer::create();
    scene->addChild(layer, 0, GamePalyLayer::kSceneTag);
    director->runWithScene(scene);
    const int count = int(state.range(0));
    const int ids[3] = {100001, 200001, 300002};
    constexpr int kBase = 100;
    // 2,000 baseline frames in all, in eight bursts; after every change of the set of units the
    // frame is left to settle (a bob lasts up to 37 frames) before it is timed again.
    constexpr int kBaseFrames = 2000, kBursts = 8, kSettleFrames = 60;
    struct Placed {
        TankSprite* unit;
        int i;  // its place in the order of creation: position and facing
    };
    std::vector<Placed> units;
    size_t shown = 0;  // the frame's units are units[0, shown)
    auto place = [&](const Placed& p) {
        layer->addChild(p.unit);
        p.unit->setPosition(float(p.i * 37 % 1100), float(p.i * 53 % 600));
        p.unit->ShowTankRotation(2 + p.i % 4);
    };
    for (int i = 0; i < count; ++i) {
        TankSprite* unit = TankSprite::initHeroType(ids[i % 3]);
        if (!unit) continue;
        units.push_back({unit, i});
        place(units.back());
    }
    const size_t baseCount = std::min(units.size(), size_t(kBase));
    auto frame = [&] {
        for (size_t k = 0; k < shown; ++k) {
            TankSprite* unit = units[k].unit;
            unit->doBodyAction(unit->GetTankMove() ? 0.1f : 0.2f);
            unit->AddMonsterCd();
            benchmark::DoNotOptimize(unit->GetHeroSpeedValue() + unit->GetHeroAttackValue());
        }
        director->stepFrames(1);
    };
    auto settle = [&] {
        for (int i = 0; i < kSettleFrames; ++i) frame();
    };
    benchratio::SideBySide side;
    // The units past the first 100 leave with their actions stopped and come back as they were
    // placed, so that the baseline's frames step no action of theirs.
    auto baseBurst = [&] {
        for (size_t k = baseCount; k < units.size(); ++k) units[k].unit->removeFromParentAndCleanup(true);
        shown = baseCount;
        settle();
        for (int i = 0; i < kBaseFrames / kBursts; ++i) side.base(frame);
        for (size_t k = baseCount; k < units.size(); ++k) place(units[k]);
        shown = units.size();
        settle();
    };
    baseBurst();
    const int64_t perBurst = std::max<int64_t>(1, int64_t(state.max_iterations) / kBursts);
    int64_t sinceBurst = 0;
    for (auto _ : state) {
        if (sinceBurst == perBurst) {
            state.PauseTiming();
            baseBurst();
            state.ResumeTiming();
            sinceBurst = 0;
        }
        side.ours(frame);
        ++sinceBurst;
    }
    side.report(state, double(count) / kBase);
    state.SetItemsProcessed(state.iterations() * int64_t(units.size()));
    // The units are in none of the layer's lists and the empty field's battle is long decided
    // (release_sprite leaves units alone then): the benchmark gives back the references it took.
    for (const Placed& p : units) {
        p.unit->removeFromParent();
        p.unit->release();
    }
    director->reset();
}
BENCHMARK(BM_UnitFrame)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
