#pragma once
// Menus with image items. An item claims a touch that begins inside it, shows its selected
// picture while pressed and fires when the touch ends inside it. A menu refuses a touch when it or
// an ancestor is hidden, or when it is disabled.
#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng {

class Sprite;
class TouchListener;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Node* sender)>;
    bool initWithCallback(const Callback& cb);
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void setCallback(const Callback& cb) { cb_ = cb; }
    Rect rect() const;  // in the parent's space

protected:
    Callback cb_;
    bool selected_ = false, enabled_ = true;
};

// Shows one of two (three) child nodes: normal, selected, disabled.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, const Callback& cb);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, const Callback& cb);
    bool initWithNodes(Node* normal, Node* selected, Node* disabled, const Callback& cb);
    void selected() override;
    void unselected() override;
    void setEnabled(bool e) override;
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImg_; }
    Node* getDisabledImage() const { return disabled_; }
    void setNormalImage(Node* n);
    void setSelectedImage(Node* n);
    void setDisabledImage(Node* n);

protected:
    void updateImages();
    void swapImage(Node*& slot, Node* n);
    Node* normal_ = nullptr;
    Node* selectedImg_ = nullptr;
    Node* disabled_ = nullptr;
};

class MenuItemImage : public MenuItemSprite {
public:
    // Null when the normal picture is missing.
    static MenuItemImage* create(const std::string& normal, const std::string& selected, const Callback& cb);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, const Callback& cb);
};

class Menu : public Node {
public:
    static Menu* create();
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    bool init() override;
    ~Menu() override;
    void onExit() override;
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVerticallyWithPadding(float padding);
    void setSwallowTouches(bool s);
    MenuItem* getSelectedItem() const { return selectedItem_; }

private:
    MenuItem* itemForTouch(const Vec2& world);
    bool onBegan(Touch* t);
    void onMoved(Touch* t);
    void onEnded(Touch* t, bool cancelled);
    void setSelectedItem(MenuItem* item);
    bool enabled_ = true;
    MenuItem* selectedItem_ = nullptr;
    TouchListener* listener_ = nullptr;
};

}  // namespace eng
