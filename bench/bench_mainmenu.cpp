// A main-menu town frame with the first tutorial step shown beside the same town without it: the
// step's veil (an inverted clipping node cut on the CPU) is made again every frame while it shows.
// Each side is one frame of logic, with (argument 1) or without (0) its draw on SDL's software
// renderer, alternately on one running town (ratio = with the step / without).
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include "battle_bench_field.h"
#include "bench_town.h"
#include "bench_ratio.h"
#include "engine/Renderer.h"
#include "engine/backend/SdlRenderer.h"
#include "startflow/GuideLayer.h"
#include "startflow/MainMenuLayer.h"
#include "startflow/MenuGlobals.h"
#include "startflow/StartFlowScenes.h"
#include "ui/GuideStep.h"

namespace {

void BM_TownFrameWithTutorialStep(benchmark::State& state) {
    benchtown::RunTown([] {
        nGuideTaskID = nNextGuideTaskID = 1;
        nGuideTaskFinished = 0;
    });
    eng::Director::getInstance()->stepFrames(3);
    eng::Director* director = eng::Director::getInstance();
    const eng::Size size(1136, 640);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, int(size.width), int(size.height), 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sr = SDL_CreateSoftwareRenderer(target);
    benchratio::SideBySide side;
    {
        eng::SdlRenderer renderer(sr, size);
        const bool draw = state.range(0) != 0;
        auto frame = [&] {
            director->stepFrames(1);
            if (!draw) return;
            SDL_RenderClear(sr);
            director->getRunningScene()->visit(renderer, eng::Affine{});
            SDL_RenderFlush(sr);
        };
        GuideLayer* guide = dynamic_cast<GuideLayer*>(director->getRunningScene()->getChildByTag(GuideLayer::kTag));
        for (auto _ : state) {
            state.PauseTiming();
            isUserGuide = 1;
            frame();  // the step's first frame puts up its highlight and veil
            state.ResumeTiming();
            side.ours(frame);  // a shown step's frame: the veil made again
            state.PauseTiming();
            if (guide) guide->RemoveAllGuideData();
            isUserGuide = 0;  // no step: the pump leaves the tutorial alone
            side.base(frame);
            state.ResumeTiming();
        }
    }
    side.report(state);
    state.counters["step_shown"] = bGuildTask ? 1 : 0;
    SDL_DestroyRenderer(sr);
    SDL_FreeSurface(target);
    director->reset();
    isUserGuide = 1;
    nGuideTaskFinished = 1;
}
BENCHMARK(BM_TownFrameWithTutorialStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
