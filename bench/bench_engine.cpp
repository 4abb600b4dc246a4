// One frame of a busy scene: 2,000 sprites under 20 layers, each moving, turning and calling
// back through a repeating sequence, a tenth changing z every frame; then drawn through a
// renderer that only counts triangles.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace {

using namespace eng;

// Stands in for a real backend, so that the measured frame holds the scene's traversal and vertex
// work but no rasterising.
class CountingRenderer : public Renderer {
public:
    void drawTriangles(const Texture2D*, const Vertex*, int nv, const int*, int ni) override {
        // Indexed geometry counts by its indices, the rest by its vertices: a quad of 4 vertices
        // and 6 indices adds 2.
        triangles += (ni ? ni : nv) / 3;
    }
    Size outputSize() const override { return {1136, 640}; }
    long triangles = 0;
};

// The actions hold this object's address, so it must stay in place while the scene runs; the
// destructor resets the director before the counter goes away.
struct BusyScene {
    Scene* scene;
    std::vector<Node*> sprites;
    long callbacks = 0;

    explicit BusyScene(int count) {
        Director::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        std::vector<uint32_t> pixels(16 * 16, 0x80c0ffffu);
        Texture2D* tex = Texture2D::createWithRGBA(pixels.data(), 16, 16, "");
        std::vector<Layer*> layers;
        for (int i = 0; i < 20; ++i) {
            layers.push_back(Layer::create());
            scene->addChild(layers.back(), i);
        }
        for (int i = 0; i < count; ++i) {
            Sprite* s = Sprite::createWithTexture(tex);
            // A grid 50 wide: sprite 1999 lands at column 49, row 39, that is (1078, 624), still
            // within the 1136 x 640 output.
            s->setPosition(float(i % 50) * 22, float(i / 50) * 16);
            layers[size_t(i % 20)]->addChild(s, i % 7);
            // Thirteen durations from 0.2 to 0.8 s keep the sequences from all ending in the same
            // frame.
            float d = 0.2f + float(i % 13) * 0.05f;
            // The second move undoes the first, so a sprite stays near its grid place however long
            // the run is.
            s->runAction(RepeatForever::create(Sequence::create(
                MoveBy::create(d, {8, 4}), RotateBy::create(d, 30), MoveBy::create(d, {-8, -4}),
                CallFunc::create([this] { ++callbacks; }))));
            if (i % 3 == 0) s->runAction(RepeatForever::create(FadeTo::create(d, 100)));
            sprites.push_back(s);
        }
    }
    ~BusyScene() { Director::getInstance()->reset(); }

    void frame(CountingRenderer& r, long n) {
        // The z of a picked sprite steps by one a frame and wraps from 6 to 0, staying in the
        // range given at the start: sprite 10 has 3 at n = 0, then 4.
        for (size_t i = 0; i < sprites.size(); i += 10) sprites[i]->setLocalZOrder(int((n + long(i)) % 7));
        // The step is fixed, so a slow machine gets the same animation work per iteration as a
        // fast one.
        Director::getInstance()->drawScene(Director::kFrameDt);
        scene->visit(r, Affine{});
    }
};

void BM_EngineFrame2000Sprites(benchmark::State& state) {
    BusyScene busy(int(state.range(0)));
    CountingRenderer r;
    long n = 0;
    for (auto _ : state) busy.frame(r, n++);
    state.counters["triangles/frame"] = double(r.triangles) / double(n);
    // A total over the run, which grows with the iteration count, unlike the triangles.
    state.counters["callbacks"] = double(busy.callbacks);
}
BENCHMARK(BM_EngineFrame2000Sprites)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
