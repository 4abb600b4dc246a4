#pragma once
// The main-menu town on the headless engine over the packaged root, as the town benchmarks run
// it: recording audio, the tables loaded, the start flow's scenes registered, a level-20 player.
#include "battle_bench_field.h"
#include "startflow/MainMenuLayer.h"
#include "startflow/StartFlowScenes.h"

namespace benchtown {

// Everything up to the town's scene; `before` runs just before the scene is made (the caller's
// registrations and tutorial state).
template <class Before>
void RunTown(Before before) {
    benchfield::QuietStdout quiet;
    benchfield::StartOnPackagedRoot();
    ResetGlobalData();
    Singleton<TablesManager>::instance()->LoadTables();
    RegisterStartFlowScenes();
    CPlayerData.clear();
    CPlayerData.nHeroID = 100001;
    CPlayerData.nAttr[0] = 20;
    before();
    eng::Director* d = eng::Director::getInstance();
    d->reset();
    d->setWinSize({1136, 640});
    d->runWithScene(MainMenuLayer::scene());
}

}  // namespace benchtown
