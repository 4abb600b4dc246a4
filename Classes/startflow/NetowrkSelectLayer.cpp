#include "startflow/NetowrkSelectLayer.h"

#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"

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
    // The screen swallows every touch; one that begins and ends on the same entry picks it.
    auto* touches = eng::TouchListener::create();
    touches->swallowTouches = true;
    touches->onTouchBegan = [this](eng::Touch* t) {
        pressed_ = EntryAt(convertToNodeSpace(t->getLocation()));
        return true;
    };
    touches->onTouchEnded = [this](eng::Touch* t) {
        int entry = EntryAt(convertToNodeSpace(t->getLocation()));
        if (entry >= 0 && entry == pressed_) SelectEntry(entry);
        pressed_ = -1;
    };
    touches->onTouchCancelled = [this](eng::Touch*) { pressed_ = -1; };
    addEventListener(touches);
    eng::gamelog::write("screen", "NetowrkSelectLayer entries=" + std::to_string(tables->GetServerUrlCount()));
    return true;
}

int NetowrkSelectLayer::EntryAt(const eng::Vec2& point) const {
    for (int i = 0; i < Singleton<TablesManager>::instance()->GetServerUrlCount(); ++i) {
        eng::Node* bar = getChildByTag(kEntryTagBase + i);
        if (bar && bar->getBoundingBox().containsPoint(point)) return i;
    }
    return -1;
}

void NetowrkSelectLayer::SelectEntry(int index) {
    const _Server_Data_Info* entry = Singleton<TablesManager>::instance()->GetVecServerUrlInfo(index);
    if (!entry) return;
    nSelectLoginServerID = entry->nID;
    if (eng::Scene* next = TransitionLoadingLayer::scene(kScreenUpdate)) eng::Director::getInstance()->replaceScene(next);
}
