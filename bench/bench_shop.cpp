// Opening the shop over a product table of 500 weapons, every one open to the player: the popup
// made (background, tabs, labels, the grid's 500 rows with icon and highlight button) and its first
// frame, beside a raw baseline that makes the same pictures as plain sprites on a plain layer and
// steps the same frame (ratio = shop / raw). The goal is one frame at 60 per second: `open_ms` at
// most 16.7.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "battle_bench_field.h"
#include "bench_popup.h"
#include "engine/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "screens/ShopLayer.h"
#include "ui/CellListCtronller.h"

namespace {

constexpr int kProducts = 500;
constexpr int kWeapons = 6;  // the packaged weapons 1-6

// A product table of 500 weapons laid over the packaged root; the tables are loaded from it.
class FiveHundredProducts {
public:
    FiveHundredProducts() : dir_(std::filesystem::temp_directory_path() / "tb_bench_shop") {
        std::filesystem::create_directories(dir_ / "data/csv");
        std::ofstream out(dir_ / "data/csv/product.csv");
        out << "nID,strName,nProductType,nGoodsID,nCol4,nCol5,nPrice,nHidden,nNeedLevel,nCol9,nNeedVipLevel,"
               "nOnSale,strDesc,\n";
        for (int i = 0; i < kProducts; ++i)
            out << 10000 + i << ",W" << i << ",1," << 1 + i % kWeapons << ",0,0," << 100 + i << ",0,1,0,0,1,D,\n";
        out.close();
        Use({dir_.string() + "/", "iphoneHD"});
    }
    ~FiveHundredProducts() {
        Use({"iphoneHD"});
        std::filesystem::remove_all(dir_);
    }

private:
    static void Use(const std::vector<std::string>& paths) {
        benchfield::QuietStdout quiet;
        eng::FileUtils::getInstance()->setSearchPaths(paths);
        Singleton<TablesManager>::instance()->LoadTables();
    }
    std::filesystem::path dir_;
};

// What the grid shows for those products, made without the shop: 500 boxes, each with its icon
// and its highlight button, and the window's background, added to a plain layer.
eng::Layer* RawGrid() {
    eng::Layer* layer = eng::Layer::create();
    if (eng::Sprite* bg = eng::Sprite::create("comm/shop/shop.png")) layer->addChild(bg, 0);
    for (int i = 0; i < kProducts; ++i) {
        eng::Sprite* row = eng::Sprite::create(ProductScreenLayer::kCellPicture);
        if (!row) continue;
        const _weapon_data_Info* w = Singleton<TablesManager>::instance()->GetMapWeaponDataInfo(1 + i % kWeapons);
        if (eng::Sprite* icon = eng::Sprite::create(GetGameIconSpritePath((w->strIconPicture + ".png").c_str()))) {
            icon->setScale(0.75f);
            row->addChild(icon, 4);
        }
        if (eng::Sprite* b = eng::Sprite::create(ProductScreenLayer::kOverlayPicture)) row->addChild(b, 10);
        row->setPosition(float(i % 5) * 73, float(i / 5) * 102);
        layer->addChild(row, 5, i);
    }
    return layer;
}

void BM_OpenShopFiveHundredProducts(benchmark::State& state) {
    benchpopup::StartQuietly();
    FiveHundredProducts table;
    CPlayerData.clear();
    CPlayerData.nAttr[0] = 1;
    benchpopup::OpenSideBySide(
        state, ShopLayer::kTag,
        [](eng::Scene* scene) {
            ShopLayer* shop = ShopLayer::create();
            scene->addChild(shop, 2, ShopLayer::kTag);
            return shop->GetList() ? shop->GetList()->GetCount() : 0;
        },
        RawGrid);
}
BENCHMARK(BM_OpenShopFiveHundredProducts)->Unit(benchmark::kMillisecond);

}  // namespace
