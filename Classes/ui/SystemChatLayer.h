#pragma once
// The button bar once more, with its spacing unscaled and engine menu items placed the way a
// dialog places them. Available to the screens; nothing creates it yet.
#include "engine/Menu.h"
#include "ui/MenuButtonLayer.h"

class SystemChatLayer : public MenuButtonLayer {
public:
    static SystemChatLayer* create(const eng::Size& size);
    bool init(const eng::Size& size);

    using MenuButtonLayer::AddMenuButton;
    // The item in a menu of its own at pos, at the bar's running z-order; a null item adds nothing.
    void AddMenuButton(eng::MenuItem* item, const eng::Vec2& pos);
};
