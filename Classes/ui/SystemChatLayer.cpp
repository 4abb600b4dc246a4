/*
 * Reuses the button bar's setup with a fixed spacing and stacks menu items on its running z-order.
 */
#include "ui/SystemChatLayer.h"

#include "ui/WidgetSupport.h"

SystemChatLayer* SystemChatLayer::create(const eng::Size& size) { return eng::makeRef<SystemChatLayer>(size); }

bool SystemChatLayer::init(const eng::Size& size) {
    if (!MenuButtonLayer::init(size)) return false;
    // Has to follow the base init, which stores the scaled spacing.
    m_fDistance = 200;
    return true;
}

void SystemChatLayer::AddMenuButton(eng::MenuItem* item, const eng::Vec2& pos) {
    if (ui::addMenuItem(this, item, pos, m_nZOrder)) ++m_nZOrder;
}
