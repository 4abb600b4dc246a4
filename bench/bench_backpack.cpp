// Opening the backpack with 100 goods in its slots: the popup made (figure, bars, slots, the grid's
// 100 rows) and its first frame, beside a raw baseline that makes the same pictures as plain
// sprites on a plain layer and steps the same frame (ratio = backpack / raw). The goal is one frame
// at 60 per second: `open_ms` at most 16.7.
#include <benchmark/benchmark.h>

#include "bench_popup.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "screens/BackpackLayer.h"
#include "ui/CellListCtronller.h"

namespace {

constexpr const char* kBox = "comm/backpack/backpack_box1.png";

void FillHundredSlots() {
    CPlayerData.clear();
    CPlayerData.nHeroID = 100001;
    CPlayerData.nAttr[27] = 100;
    CPlayerData.nAttr[15] = 1;
    CPlayerData.nAttr[19] = 200;
    for (int i = 0; i < 100; ++i) CPlayerData.products[i] = {1 + i % 3, 1, 1, 0, 0, 0, 0};  // weapons 1-3
}

// What the grid shows for those slots, made without the backpack: 100 boxes, each with its icon
// and its highlight button, and the window's background, added to a plain layer.
eng::Layer* RawGrid() {
    eng::Layer* layer = eng::Layer::create();
    if (eng::Sprite* bg = eng::Sprite::create("comm/backpack/backpack.png")) layer->addChild(bg, 0);
    for (int i = 0; i < 100; ++i) {
        eng::Sprite* row = eng::Sprite::create(kBox);
        if (!row) continue;
        const _weapon_data_Info* w = Singleton<TablesManager>::instance()->GetMapWeaponDataInfo(1 + i % 3);
        if (eng::Sprite* icon = eng::Sprite::create(IconSprite::GetIconSpritePath((w->strIconPicture + ".png").c_str())))
            row->addChild(icon, 1);
        if (eng::Sprite* b = eng::Sprite::create("SandUIMore/backpack_box2_0.png")) row->addChild(b, 10);
        row->setPosition(float(i % 5) * 73, float(i / 5) * 75);
        layer->addChild(row, 5, i);
    }
    return layer;
}

void BM_OpenBackpackHundredSlots(benchmark::State& state) {
    benchpopup::StartQuietly();
    FillHundredSlots();
    benchpopup::OpenSideBySide(
        state, BackpackLayer::kTag,
        [](eng::Scene* scene) {
            BackpackLayer* bag = BackpackLayer::create();
            scene->addChild(bag, 2, BackpackLayer::kTag);
            return bag->GetList() ? bag->GetList()->GetCount() : 0;
        },
        RawGrid);
}
BENCHMARK(BM_OpenBackpackHundredSlots)->Unit(benchmark::kMillisecond);

}  // namespace
