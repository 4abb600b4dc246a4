/*
 * Shows each story page as a scene of its own. scene() creates the layer, gives it the page number
 * and then has it build the picture and buttons; a button press replaces the running scene with
 * one for the neighbouring page or, after the last page, with the loading screen. No state passes
 * from page to page except the number given to scene().
 */
#include "startflow/StoryLayer.h"

#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Transition.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"
#include "ui/WidgetSupport.h"

eng::Scene* StoryLayer::scene(int page) {
    eng::Scene* s = eng::Scene::create();
    if (!s) return nullptr;
    if (StoryLayer* layer = create()) {
        s->addChild(layer, kLayerZ);
        // The number must be set before the build step, which takes the picture's name and the
        // need for a previous button from it.
        layer->SetStoryPage(page);
        layer->RunTransitionAction();
    }
    return s;
}

StoryLayer* StoryLayer::create() { return eng::makeRef<StoryLayer>(); }

StoryLayer::~StoryLayer() {
    for (eng::Node* n : m_nodes) n->release();
}

bool StoryLayer::init() {
    if (!BaseLayer::init()) return false;
    m_winSize = eng::Director::getInstance()->getWinSize();
    m_origin = eng::Director::getInstance()->getVisibleOrigin();
    ui::bindTouches(this, [this](eng::Touch* t) { return TouchBegan(t); });
    scheduleUpdate();
    return true;
}

void StoryLayer::onExit() {
    unscheduleUpdate();
    removeAllChildren();
    // The items belonged to the children just removed, so the pointers are cleared to keep the
    // getters from handing out dead ones.
    m_pPrev = m_pNext = nullptr;
    eng::Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

void StoryLayer::SetStoryPage(int page) {
    m_nPage = page;
    m_pPrev = m_pNext = nullptr;
}

void StoryLayer::RunTransitionAction() {
    m_winSize = eng::Director::getInstance()->getWinSize();
    m_origin = eng::Director::getInstance()->getVisibleOrigin();
    const float s = nScaleUIPercent;
    const std::string picture = "story/story_" + std::to_string(m_nPage) + ".png";
    // A missing picture leaves the page blank but still with its buttons, so the story can go on.
    if (eng::Sprite* page = eng::Sprite::create(picture)) {
        page->setScale(s);
        page->setPosition(m_winSize.width / 2, m_winSize.height / 2);
        addChild(page, 1);
    }
    auto button = [this, s](const char* file, int tag, bool rightSide) -> eng::MenuItem* {
        eng::MenuItemImage* item =
            eng::MenuItemImage::create(file, file, [this](eng::Node* sender) { toExtensionsMainLayer(sender); });
        if (!item) return nullptr;
        item->setTag(tag);
        item->setScale(s);
        eng::Menu* menu = eng::Menu::createWithItems({item});
        const eng::Size size = item->getContentSize();
        const float halfW = size.width * s / 2, halfH = size.height * s / 2;
        // The menu point is the button's centre, so half the scaled size is added to the margin of
        // 10: a button 100 wide at scale 0.5 has halfW 25 and sits at x = 35 on the left, or at
        // width - 35 on the right.
        menu->setPosition(rightSide ? m_winSize.width - halfW - 10 : halfW + 10, halfH + 10);
        addChild(menu, 2);
        return item;
    };
    // Page 1 gets no previous button, so the handler's m_nPage - 1 does not fall below 1.
    if (m_nPage > 1) m_pPrev = button("story/prev_page.png", kPrevTag, false);
    m_pNext = button("story/next_page.png", kNextTag, true);
}

void StoryLayer::toExtensionsMainLayer(eng::Node* sender) {
    if (!sender) return;
    auto* director = eng::Director::getInstance();
    switch (sender->getTag()) {
    case kPrevTag:
        if (eng::Scene* prev = scene(m_nPage - 1))
            director->replaceScene(eng::TransitionPageTurn::create(kTurnSeconds, prev, true));
        break;
    case kNextTag:
        // From page 4 this turns to page 5; on page 5 the test fails and role creation is loaded,
        // without the page sound or the turning effect.
        if (m_nPage < kLastPage) {
            PlaySoundsEffect(kPageSound, false);
            if (eng::Scene* next = scene(m_nPage + 1))
                director->replaceScene(eng::TransitionPageTurn::create(kTurnSeconds, next, false));
        } else if (eng::Scene* next = TransitionLoadingLayer::scene(kScreenRoleCreate)) {
            director->replaceScene(next);
        }
        break;
    default: break;
    }
}

// The main menu is above this floor: it is reached through the loading screen's registry.
void StoryLayer::StartGameEnd(void*) {
    if (eng::Scene* next = TransitionLoadingLayer::scene(kScreenMainMenu)) eng::Director::getInstance()->replaceScene(next);
}
