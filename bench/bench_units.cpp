// One battle frame of N units: the battle layer's per-frame calls on each unit (idle bob, slot
// ticks, speed and attack figures) and the engine step that runs their actions. The baseline is
// the frame of the first 100 of them, timed before the rest join: ratio = the frame of N units /
// (N / 100 times the frame of 100), 1 when the cost grows with the count.
#include <benchmark/benchmark.h>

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
    std::vector<TankSprite*> units;
    auto add = [&](int upTo) {
        for (int i = int(units.size()); i < upTo; ++i) {
            TankSprite* unit = TankSprite::initHeroType(ids[i % 3]);
            if (!unit) continue;
            layer->addChild(unit);
            unit->setPosition(float(i * 37 % 1100), float(i * 53 % 600));
            unit->ShowTankRotation(2 + i % 4);
            units.push_back(unit);
        }
    };
    auto frame = [&] {
        for (TankSprite* unit : units) {
            unit->doBodyAction(unit->GetTankMove() ? 0.1f : 0.2f);
            unit->AddMonsterCd();
            benchmark::DoNotOptimize(unit->GetHeroSpeedValue() + unit->GetHeroAttackValue());
        }
        director->stepFrames(1);
    };
    benchratio::SideBySide side;
    add(kBase);
    for (int i = 0; i < 2000; ++i) side.base(frame);
    add(count);
    for (auto _ : state) side.ours(frame);
    side.report(state, double(count) / kBase);
    state.SetItemsProcessed(state.iterations() * int64_t(units.size()));
    // The units are in none of the layer's lists and the empty field's battle is long decided
    // (release_sprite leaves units alone then): the benchmark gives back the references it took.
    for (TankSprite* unit : units) {
        unit->removeFromParent();
        unit->release();
    }
    director->reset();
}
BENCHMARK(BM_UnitFrame)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
