/*
 * Puts a web page inside a popup: init reads the address from the tables, AddWebView loads it, and
 * a release on the close button asks the main menu's host to remove its popups. Both popups share
 * the web view member and the button list. The bulletin also finishes a guide step on closing and
 * calls RemoveNotice both there and on exit.
 */
#include "screens/WebPageLayers.h"

#include "engine/Director.h"
#include "foundation/GlobalData.h"
#include "foundation/HostBridge.h"
#include "foundation/TablesManager.h"
#include "startflow/MainMenuExtLayer.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

void WebPageLayer::AddWebView(const std::string& url, eng::Vec2 anchor, eng::Vec2 at, eng::Size size, bool fit,
                              int z) {
    // On failure m_pWebView stays null and the popup opens without a page.
    if (!(m_pWebView = eng::WebView::create())) return;
    m_pWebView->setAnchorPoint(anchor);
    m_pWebView->setPosition(at);
    m_pWebView->setContentSize(size);
    m_pWebView->setScalesPageToFit(fit);
    // Loaded before the popup is added and scaled in, so the host is handed the page's window frame.
    m_pWebView->loadURL(url);
    addChild(m_pWebView, z);
}

// ------------------------------------------------------------------ customer service

ClientServiceLayer* ClientServiceLayer::create() { return eng::makeRef<ClientServiceLayer>(); }

bool ClientServiceLayer::init() {
    if (!MenuPopupLayer::init()) return false;
    setTag(kTag);
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    const float s = nScaleUIPercent, w = m_winSize.width, h = m_winSize.height;
    const std::string url = Singleton<TablesManager>::instance()->GetGameKeyValue("ClientSerivce");
    // The strip left at the top holds the close button.
    AddWebView(url, {0.5f, 0}, {w / 2, 0}, eng::Size(w, h - 85 * s), true, 10);
    if (ButtonSprite* close = AddButton("closeBtn.png", kCloseId, {0, 0}, 100)) {
        close->setAnchorPoint({1, 1});
        close->setPosition(w - 50 * s, h - 30 * s);
    }
    return true;
}

bool ClientServiceLayer::TouchBegan(eng::Touch* t) { return PressTouched(t, {kCloseId}); }

void ClientServiceLayer::TouchEnded(eng::Touch* t) {
    ButtonSprite* hit = TouchedButton(t, {kCloseId});
    for (ButtonSprite* b : m_buttons) {
        b->setButtonStatus(false);
        // The function returns straight after the host call, because the popup and its button list
        // may be gone by then.
        if (b == hit) {
            if (MainMenuExtLayer* host = MenuHost()) host->RemoveDialogLayer();
            return;
        }
        ReleaseButton(b);
    }
}

// ------------------------------------------------------------------ bulletin

NoticeLayer* NoticeLayer::create() { return eng::makeRef<NoticeLayer>(); }

bool NoticeLayer::init() {
    if (!MenuPopupLayer::init()) return false;
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    ui::addPicture(this, "SandUIMore/bulletin.png", false, Centre({0, 0}), 0);
    AddButton("closeBtn.png", kCloseId, {342, 220}, 10);
    const std::string url = Singleton<TablesManager>::instance()->GetGameKeyValue("notice");
    // The page has the higher z but does not cover the close button's centre: at scale 1 it spans
    // 293 to either side and from -217 to 177 vertically, while the button is centred at (342,
    // 220).
    AddWebView(url, {0.5f, 0.5f}, Centre({0, -20}), eng::Size(586, 394), false, 100);
    scheduleUpdate();
    return true;
}

void NoticeLayer::onExit() {
    // Also run here so that leaving without the close button is covered; after a close it can run
    // a second time.
    RemoveNotice();
    unscheduleUpdate();
    eng::Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

bool NoticeLayer::TouchBegan(eng::Touch* t) { return PressTouched(t, {kCloseId}); }

void NoticeLayer::TouchEnded(eng::Touch* t) {
    if (ReleaseTouched(t) != kCloseId) return;
    FinishGuideStep(kGuideFinishButton);
    // Comes before the host call, after which this popup may no longer exist.
    RemoveNotice();
    if (MainMenuExtLayer* host = MenuHost()) host->RemoveDialogLayer();
}
