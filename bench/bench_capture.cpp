// A headless screenshot of a full-window scene: 2,000 turned, tinted 16 x 16 sprites and a
// label, rendered by SDL's software renderer into an offscreen picture (the PNG write included).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/Application.h"
#include "engine/Backend.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace {

using namespace eng;

void BM_HeadlessCapture(benchmark::State& state) {
    initEngineHeadless();
    const int count = int(state.range(0));
    RefPtr<Scene> scene(Scene::create());
    std::vector<uint32_t> pixels(16 * 16, 0xc08040ffu);
    Texture2D* tex = Texture2D::createWithRGBA(pixels.data(), 16, 16, "");
    for (int i = 0; i < count; ++i) {
        Sprite* s = Sprite::createWithTexture(tex);
        s->setPosition(Vec2(float(i * 37 % 1136), float(i * 53 % 640)));
        s->setRotation(float(i % 360));
        s->setColor({uint8_t(i), 200, 255});
        scene->addChild(s);
    }
    scene->addChild(Label::createWithSystemFont("坦克大战", "", 48));
    AutoreleasePool::instance().drain();
    std::string png = (std::filesystem::temp_directory_path() / ("tb_bench_" + std::to_string(getpid()) + ".png")).string();
    for (auto _ : state) {
        bool ok = renderToPng([&](Renderer& r) { scene->visit(r, Affine{}); }, Size(1136, 640), png);
        benchmark::DoNotOptimize(ok);
    }
    std::filesystem::remove(png);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_HeadlessCapture)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
