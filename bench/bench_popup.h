#pragma once
// Opening a popup screen, timed beside a raw baseline: on a running scene with a pump, each
// iteration makes the popup and steps its first frame (ours), then adds the raw layer of the same
// pictures and steps its frame (the baseline); both are removed again outside the timing. Reports
// the side-by-side counters, `open_ms` (ours in milliseconds) and `rows` (the popup's list rows).
#include <benchmark/benchmark.h>

#include <functional>

#include "battle_bench_field.h"
#include "bench_ratio.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "foundation/GlobalData.h"
#include "net/EventLayer.h"

namespace benchpopup {

// The engine on the packaged root with the tables loaded and the globals reset.
inline void StartQuietly() {
    ResetGlobalData();
    benchfield::QuietStdout quiet;
    benchfield::startPackagedEngine();
}

// open adds the popup to the scene under tag and returns its list's row count; raw makes the
// baseline's layer.
inline void OpenSideBySide(benchmark::State& state, int tag, const std::function<int(eng::Scene*)>& open,
                           const std::function<eng::Node*()>& raw) {
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setWinSize({1136, 640});
    eng::Scene* scene = eng::Scene::create();
    EventLayer::AddTo(scene);
    d->runWithScene(scene);
    d->stepFrames(1);
    constexpr int kRawTag = 99;
    benchratio::SideBySide side;
    int rows = 0;
    for (auto _ : state) {
        side.ours([&] {
            rows = open(scene);
            d->stepFrames(1);
        });
        state.PauseTiming();
        scene->removeChildByTag(tag, true);
        d->stepFrames(1);
        state.ResumeTiming();
        side.base([&] {
            scene->addChild(raw(), 2, kRawTag);
            d->stepFrames(1);
        });
        state.PauseTiming();
        scene->removeChildByTag(kRawTag, true);
        d->stepFrames(1);
        state.ResumeTiming();
    }
    side.report(state);
    state.counters["open_ms"] = side.oursMean() * 1e3;
    state.counters["rows"] = rows;
    d->reset();
}

}  // namespace benchpopup
