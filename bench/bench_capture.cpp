// A headless screenshot of a full-window scene: 2,000 turned, tinted 16 x 16 sprites and a
// label, rendered by SDL's software renderer into an offscreen picture (the PNG write included).
// And the draw alone: the same sprites through the engine's renderer, beside the same quads
// handed straight to SDL_RenderGeometry on the same software renderer (ratio = engine / raw).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <SDL2/SDL.h>

#include <vector>

#include "bench_ratio.h"
#include "engine/Application.h"
#include "engine/Backend.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/backend/SdlRenderer.h"

namespace {

using namespace eng;

const std::vector<uint32_t>& spritePixels() {
    // Static because the raw baseline's surface points into this memory instead of copying it.
    static const std::vector<uint32_t> pixels(16 * 16, 0xc08040ffu);
    return pixels;
}

RefPtr<Scene> spriteScene(int count) {
    RefPtr<Scene> scene(Scene::create());
    Texture2D* tex = Texture2D::createWithRGBA(spritePixels().data(), 16, 16, "");
    for (int i = 0; i < count; ++i) {
        Sprite* s = Sprite::createWithTexture(tex);
        // Spreads the sprites over the window by remainder: i = 40 lands at x = 1480 % 1136 = 344
        // and y = 2120 % 640 = 200.
        s->setPosition(Vec2(float(i * 37 % 1136), float(i * 53 % 640)));
        s->setRotation(float(i % 360));
        // The cast wraps at 256, so sprite 300 gets red 44.
        s->setColor({uint8_t(i), 200, 255});
        scene->addChild(s);
    }
    return scene;
}

void BM_HeadlessCapture(benchmark::State& state) {
    initEngineHeadless();
    const int count = int(state.range(0));
    RefPtr<Scene> scene = spriteScene(count);
    scene->addChild(Label::createWithSystemFont("坦克大战", "", 48));
    // Drops the setup's autoreleased references before timing starts; the RefPtr keeps the scene,
    // and with it the children, alive.
    AutoreleasePool::instance().drain();
    // The process id keeps two runs at once from writing the same picture.
    std::string png = (std::filesystem::temp_directory_path() / ("tb_bench_" + std::to_string(getpid()) + ".png")).string();
    for (auto _ : state) {
        bool ok = renderToPng([&](Renderer& r) { scene->visit(r, Affine{}); }, Size(1136, 640), png);
        benchmark::DoNotOptimize(ok);
    }
    std::filesystem::remove(png);
    // Counts sprites only, so the rate leaves out the label.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_HeadlessCapture)->Arg(2000)->Unit(benchmark::kMillisecond);

// Keeps what the engine hands a renderer, as SDL vertices (y down), one entry per call.
class RecordingRenderer : public Renderer {
public:
    explicit RecordingRenderer(Size size) : size_(size) {}
    void drawTriangles(const Texture2D*, const Vertex* v, int nv, const int* indices, int ni) override {
        Call c;
        for (int i = 0; i < nv; ++i)
            c.vertices.push_back({{v[i].pos.x, size_.height - v[i].pos.y},
                                  {v[i].color.r, v[i].color.g, v[i].color.b, v[i].color.a},
                                  {v[i].uv.x, v[i].uv.y}});
        // Without indices the list stays empty, and the replay turns that back into a null
        // pointer.
        if (indices) c.indices.assign(indices, indices + ni);
        calls.push_back(std::move(c));
    }
    Size outputSize() const override { return size_; }
    struct Call {
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    std::vector<Call> calls;

private:
    Size size_;
};

// Records the scene's triangles once, then in each iteration draws the scene through the engine
// and replays the recorded triangles through plain SDL. Both sides use one renderer and one
// target, so the difference is the engine's own work.
void BM_DrawSprites(benchmark::State& state) {
    initEngineHeadless();
    const Size size(1136, 640);
    RefPtr<Scene> scene = spriteScene(int(state.range(0)));
    AutoreleasePool::instance().drain();
    RecordingRenderer quads(size);
    // Recorded before the loop, so the baseline pays nothing for visiting the scene.
    scene->visit(quads, Affine{});
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, int(size.width), int(size.height), 32, SDL_PIXELFORMAT_RGBA32);
    // Draws into the target surface, so no window is needed and the surface must outlive the
    // renderer.
    SDL_Renderer* sr = SDL_CreateSoftwareRenderer(target);
    // Borrows the pixels without copying; the cast is there because SDL takes a non-const pointer,
    // and they are only read here.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(spritePixels().data()), 16, 16, 32,
                                                              16 * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Texture* rawTex = SDL_CreateTextureFromSurface(sr, picture);
    SDL_SetTextureBlendMode(rawTex, SDL_BLENDMODE_BLEND);
    benchratio::SideBySide side;
    {
        // The inner scope ends this wrapper before the SDL renderer it uses is destroyed.
        SdlRenderer ours(sr, size);
        auto clear = [&] {
            SDL_SetRenderDrawColor(sr, 0, 0, 0, 255);
            SDL_RenderClear(sr);
        };
        for (auto _ : state) {
            side.ours([&] {
                clear();
                scene->visit(ours, Affine{});
                // SDL queues draw commands; the flush makes the drawing happen inside the measured
                // call.
                SDL_RenderFlush(sr);
            });
            // Keeps the baseline out of the benchmark's own time, which then covers the engine
            // side alone.
            state.PauseTiming();
            side.base([&] {
                clear();
                // Sets the mode for untextured drawing; the textured quads blend by the mode set
                // on rawTex.
                SDL_SetRenderDrawBlendMode(sr, SDL_BLENDMODE_BLEND);
                for (const auto& c : quads.calls)
                    SDL_RenderGeometry(sr, rawTex, c.vertices.data(), int(c.vertices.size()),
                                       c.indices.empty() ? nullptr : c.indices.data(), int(c.indices.size()));
                SDL_RenderFlush(sr);
            });
            state.ResumeTiming();
        }
    }
    side.report(state);
    // The number of draw calls for one visit, which shows how far the engine joins sprites
    // together.
    state.counters["calls"] = double(quads.calls.size());
    // The texture goes before its renderer, since destroying the renderer frees its textures too,
    // and the target goes last.
    SDL_DestroyTexture(rawTex);
    SDL_FreeSurface(picture);
    SDL_DestroyRenderer(sr);
    SDL_FreeSurface(target);
}
BENCHMARK(BM_DrawSprites)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
