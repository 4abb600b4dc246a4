/*
 * Draws the share panel and passes a tap on one of its two buttons to the WeChat share call. A
 * touch that starts above the panel asks the parent menu to remove it; a touch that ends on a
 * button sends the share.
 */
#include "screens/ShareLayer.h"

#include "foundation/GlobalData.h"
#include "foundation/HostBridge.h"
#include "foundation/TablesManager.h"
#include "startflow/MainMenuExtLayer.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

ShareLayer* ShareLayer::create() { return eng::makeRef<ShareLayer>(); }

bool ShareLayer::init() {
    if (!MenuPopupLayer::init()) return false;
    setTag(kTag);
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    const float s = nScaleUIPercent;
    float height = 0;
    if (eng::Sprite* bg = eng::Sprite::create("comm/share/fenxiang.png")) {
        bg->setAnchorPoint({0, 0});
        bg->setPosition(0, 0);
        bg->setScale(s);
        addChild(bg, 0);
        // Without the picture the height stays 0 and both buttons sit on the bottom edge.
        height = bg->getContentSize().height;
    }
    struct Spec {
        const char* picture;
        int id;
        float x;
    };
    for (const Spec& b : {Spec{"comm/share/fenxiang_pengyouquan.png", kFeedId, 220},
                          Spec{"comm/share/fenxiang_weixin.png", kChatFriendId, 350}})
        if (ButtonSprite* made = AddButton(b.picture, b.id, {0, 0}, 10)) {
            made->setScaleValue(s);
            // Replaces the position AddButton gave: at scale 0.5 the feed button stands at x 110,
            // halfway up the scaled picture.
            made->setPosition(b.x * s, height / 2 * s);
        }
    scheduleUpdate();
    return true;
}

std::string ShareLayer::ShareAddress() {
    // A record that exists wins even when its address is empty.
    if (const _share_url* r = Singleton<TablesManager>::instance()->GetMapShareUrlInfo(kShareRecord)) return r->strUrl;
    return strShareUrl;
}

bool ShareLayer::TouchBegan(eng::Touch* t) {
    const float y = t->getLocation().y;
    // The limit scales with the panel: at scale 0.5 it is 74. Under another parent nothing closes.
    if (!TouchedButton(t) && y >= kPanelTop * nScaleUIPercent && y <= m_winSize.height)
        if (auto* host = dynamic_cast<MainMenuExtLayer*>(getParent())) host->RemoveShareLayer();
    return true;
}

void ShareLayer::TouchEnded(eng::Touch* t) {
    ButtonSprite* hit = TouchedButton(t);
    ui::showAllNormal(m_buttons);
    if (!hit) return;
    FinishGuideStep(kGuideFinishMenuItem);
    // The local string keeps the characters alive that c_str hands to the call.
    const std::string address = ShareAddress();
    doWXShareAction(strShareTitle.c_str(), strShareDesc.c_str(), "abc", "cba", address.c_str(),
                    hit->nButtonID == kFeedId ? 1 : 0);
}
