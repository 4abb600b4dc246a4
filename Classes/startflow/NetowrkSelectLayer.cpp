#include "startflow/NetowrkSelectLayer.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "startflow/ScreenId.h"

eng::Scene* NetowrkSelectLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    NetowrkSelectLayer* layer = create();
    if (!s || !layer) return nullptr;
    s->addChild(layer, 0, kScreenNetworkSelect);
    return s;
}

NetowrkSelectLayer* NetowrkSelectLayer::create() { return eng::makeRef<NetowrkSelectLayer>(); }

bool NetowrkSelectLayer::init() {
    if (!Layer::init()) return false;
    nPlayerInPlayerTag = kScreenNetworkSelect;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float s = nScaleUIPercent;
    if (auto* bg = eng::LayerColor::create({24, 40, 64, 255}, win.width, win.height)) addChild(bg, -1);
    // One entry bar per login server, stacked from the middle of the window.
    TablesManager* tables = Singleton<TablesManager>::instance();
    const float barW = 360 * s, barH = 72 * s, gap = 24 * s;
    for (int i = 0; i < tables->GetServerUrlCount(); ++i) {
        auto* bar = eng::LayerColor::create({210, 160, 40, 255}, barW, barH);
        if (!bar) continue;
        bar->setPosition((win.width - barW) / 2, win.height / 2 - i * (barH + gap));
        addChild(bar, 1, kEntryTagBase + i);
        const _Server_Data_Info* entry = tables->GetVecServerUrlInfo(i);
        std::string title = std::to_string(entry->nServerNo) + "  " + entry->strTitle;
        if (auto* label = eng::Label::createWithSystemFont(title, "", 30 * s, eng::Size(barW, barH),
                                                           eng::TextHAlign::Center, eng::TextVAlign::Center)) {
            label->setTextColor({20, 20, 20, 255});
            label->setAnchorPoint({0.5f, 0.5f});
            label->setPosition(barW / 2, barH / 2);
            bar->addChild(label, 1, kTitleTag);
        }
    }
    return true;
}
