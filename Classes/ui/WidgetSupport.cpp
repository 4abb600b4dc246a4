/*
 * Gathers the steps the widgets repeat: wiring a touch listener, adding pictures and menu items,
 * and reading window metrics. The add helpers return whether something was added, which callers
 * use to advance their z-order only on success.
 */
#include "ui/WidgetSupport.h"

#include "engine/Director.h"

namespace ui {

eng::TouchListener* bindTouches(eng::Node* node, std::function<bool(eng::Touch*)> began,
                                std::function<void(eng::Touch*)> moved, std::function<void(eng::Touch*)> ended) {
    eng::TouchListener* l = eng::TouchListener::create();
    l->swallowTouches = true;
    l->onTouchBegan = std::move(began);
    l->onTouchMoved = std::move(moved);
    l->onTouchEnded = std::move(ended);
    node->addEventListener(l);
    return l;
}

eng::Sprite* picture(const char* name, bool fromFrameCache) {
    // Lets addPicture and its callers pass a null name straight through; it ends as false there.
    if (!name) return nullptr;
    return fromFrameCache ? eng::Sprite::createWithSpriteFrameName(name) : eng::Sprite::create(name);
}

bool addPicture(eng::Node* layer, const char* name, bool fromFrameCache, const eng::Vec2& pos, int z, int tag) {
    eng::Sprite* s = picture(name, fromFrameCache);
    if (!s) return false;
    s->setPosition(pos);
    layer->addChild(s, z, tag);
    return true;
}

bool addMenuItem(eng::Node* layer, eng::MenuItem* item, const eng::Vec2& pos, int z) {
    if (!item) return false;
    eng::Menu* m = eng::Menu::createWithItems({item});
    m->setPosition(pos);
    // The menu, not the item, is the layer's child, so pos moves the menu and the item keeps its
    // own position inside it.
    layer->addChild(m, z);
    return true;
}

void takeWindow(eng::Node* widget, const eng::Size& contentSize, eng::Size& winSize, eng::Vec2& origin) {
    eng::Director* d = eng::Director::getInstance();
    winSize = d->getWinSize();
    origin = d->getVisibleOrigin();
    // The widget gets the size the caller asked for, not the window's.
    widget->setContentSize(contentSize);
}

}  // namespace ui
