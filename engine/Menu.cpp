/*
 * Turns touches into button presses. The menu's listener feeds onBegan, onMoved and onEnded, which
 * hit-test the menu's direct children and keep the pressed item in selectedItem_; that pointer
 * owns a reference and also marks that a press is under way. Items change state through
 * selected(), unselected() and setEnabled(), where the sprite items switch which child picture is
 * visible. A press ends in activate(), called after the selection is cleared, so that a callback
 * meets a menu with no press in progress.
 */
#include "engine/Menu.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Input.h"
#include "engine/Sprite.h"

namespace eng {

// ---------------------------------------------------------------- items

bool MenuItem::initWithCallback(const Callback& cb) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    cb_ = cb;
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !cb_) return;
    // The callback may replace itself or remove this item.
    Callback cb = cb_;
    RefPtr<Node> keep(this);
    cb(this);
}

void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }

Rect MenuItem::rect() const { return getBoundingBox(); }

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const Callback& cb) {
    return create(normal, selected, nullptr, cb);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const Callback& cb) {
    auto* item = new MenuItemSprite();
    if (!item->initWithNodes(normal, selected, disabled, cb)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemSprite::initWithNodes(Node* normal, Node* selected, Node* disabled, const Callback& cb) {
    if (!normal || !initWithCallback(cb)) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::swapImage(Node*& slot, Node* n) {
    // Putting the same node in again must stop here: addChild() would ignore a node that has a
    // parent, and the removal below would then take away the very picture the slot keeps.
    if (n == slot) return;
    if (n) {
        n->setAnchorPoint({0, 0});
        n->setPosition(0, 0);
        addChild(n);
    }
    if (slot) removeChild(slot, true);
    slot = n;
    updateImages();
}

void MenuItemSprite::setNormalImage(Node* n) {
    if (!n) return;  // an item always has a picture
    swapImage(normal_, n);
    // The item takes the picture's unscaled content size, which is the area itemForTouch() tests;
    // the other two pictures do not change it.
    setContentSize(n->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* n) { swapImage(selectedImg_, n); }
void MenuItemSprite::setDisabledImage(Node* n) { swapImage(disabled_, n); }

// Disabled wins over selected, and a state without a picture of its own falls back to the normal
// one. An item disabled while pressed therefore shows disabled_ if it has one, else normal_.
void MenuItemSprite::updateImages() {
    Node* shown = normal_;
    if (!enabled_ && disabled_) shown = disabled_;
    else if (enabled_ && selected_ && selectedImg_) shown = selectedImg_;
    for (Node* n : {normal_, selectedImg_, disabled_})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool e) {
    MenuItem::setEnabled(e);
    updateImages();
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, const Callback& cb) {
    return create(normal, selected, "", cb);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, const Callback& cb) {
    Sprite* n = Sprite::create(normal);
    if (!n) return nullptr;
    // A missing optional picture leaves that state showing the normal one.
    Sprite* s = selected.empty() ? nullptr : Sprite::create(selected);
    Sprite* d = disabled.empty() ? nullptr : Sprite::create(disabled);
    auto* item = new MenuItemImage();
    if (!item->initWithNodes(n, s, d, cb)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

// ---------------------------------------------------------------- menu

Menu* Menu::create() { return makeRef<Menu>(); }

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    Menu* m = create();
    if (m)
        for (MenuItem* i : items)
            if (i) m->addChild(i);
    return m;
}

bool Menu::init() {
    if (!Node::init()) return false;
    // Window-sized, its origin at the window centre: items are placed around the menu's position.
    Size win = Director::getInstance()->getWinSize();
    setAnchorPoint({0.5f, 0.5f});
    // With the anchor ignored, local (0, 0) lands on the position itself: in a 960 x 640 window
    // the menu sits at (480, 320), and an item placed at (0, 0) is centred on that point.
    setIgnoreAnchorPointForPosition(true);
    setContentSize(win);
    setPosition(win.width / 2, win.height / 2);
    listener_ = TouchListener::create();
    listener_->swallowTouches = true;
    listener_->onTouchBegan = [this](Touch* t) { return onBegan(t); };
    listener_->onTouchMoved = [this](Touch* t) { onMoved(t); };
    listener_->onTouchEnded = [this](Touch* t) { onEnded(t, false); };
    listener_->onTouchCancelled = [this](Touch* t) { onEnded(t, true); };
    // The node's listener list holds the reference; listener_ is a plain pointer beside it, and
    // ~Node() does the release.
    addEventListener(listener_);
    return true;
}

Menu::~Menu() {
    if (selectedItem_) selectedItem_->release();
}

void Menu::onExit() {
    // Off the scene the pressed touch's end never comes: drop the press, or the menu would
    // refuse every touch once it is back.
    if (MenuItem* item = selectedItem_) {
        // setSelectedItem(nullptr) gives up the menu's reference, which may be the last one, and
        // unselected() is still to be called.
        RefPtr<MenuItem> keep(item);
        setSelectedItem(nullptr);
        item->unselected();
    }
    Node::onExit();
}

void Menu::setSwallowTouches(bool s) {
    if (listener_) listener_->swallowTouches = s;
}

void Menu::setSelectedItem(MenuItem* item) {
    if (item == selectedItem_) return;
    if (item) item->retain();  // it may be removed while pressed
    if (selectedItem_) selectedItem_->release();
    selectedItem_ = item;
}

MenuItem* Menu::itemForTouch(const Vec2& world) {
    // Sorted first, then walked from the back, so the item drawn on top gets the touch. Hidden and
    // disabled items are passed over, which lets an enabled one beneath them take it.
    sortAllChildren();
    const auto& cs = getChildren();
    for (auto it = cs.rbegin(); it != cs.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Tested in the item's own space, so a rotated or scaled item is hit by its true shape and
        // not by its bounding box.
        Vec2 local = item->convertToNodeSpace(world);
        Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onBegan(Touch* t) {
    if (!enabled_ || selectedItem_) return false;
    // Drawing stops at a hidden ancestor, but an item's own flag does not tell of that, so the
    // whole chain is checked.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    MenuItem* item = itemForTouch(t->getLocation());
    if (!item) return false;
    setSelectedItem(item);
    item->selected();
    return true;
}

void Menu::onMoved(Touch* t) {
    MenuItem* item = itemForTouch(t->getLocation());
    // Sliding moves the press: from item A to item B, A is unselected and B selected, and a
    // release there fires B. Between items the selection is null.
    if (item == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    setSelectedItem(item);
    if (item) item->selected();
}

void Menu::onEnded(Touch* t, bool cancelled) {
    RefPtr<MenuItem> item(selectedItem_);
    setSelectedItem(nullptr);
    if (!item) return;
    item->unselected();
    // Hit-tested once more, as the item may have been hidden, disabled or moved since the last
    // move. The local RefPtr keeps it alive through unselected() and activate().
    if (!cancelled && itemForTouch(t->getLocation()) == item.get()) item->activate();
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Starting at -padding leaves one gap fewer than there are items. Widths 100 and 60 with
    // padding 20 give 180, so x starts at -90 and the centres land at -40 and 60. Placing by
    // centres relies on the items' middle anchor.
    float width = -padding;
    for (Node* c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2;
    for (Node* c : getChildren()) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

// As in the horizontal case, but downwards: two items 40 high with padding 10 make 90, so y starts
// at 45 and the centres are 25 and -25.
void Menu::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    for (Node* c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2;  // first item on top
    for (Node* c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

}  // namespace eng
