/*
 * Lays buttons out one after another and reports the one a touch ends on. AddMenuButton places a
 * record's node by the number of records already held, then keeps the record; both touch handlers
 * search those records through buttonAt. Pictures and edit boxes share a running z-order, while
 * buttons stay at z 1 and effects at z 0.
 */
#include "ui/MenuButtonLayer.h"

#include <cstdio>

#include "engine/Director.h"
#include "engine/Sprite.h"
#include "foundation/GlobalData.h"
#include "ui/ScreenHooks.h"
#include "ui/WidgetSupport.h"

using namespace eng;

MenuButtonLayer* MenuButtonLayer::create(const Size& size) { return makeRef<MenuButtonLayer>(size); }

bool MenuButtonLayer::init(const Size& size) {
    if (!Layer::init()) return false;
    m_size = size;
    ui::takeWindow(this, size, m_winSize, m_origin);
    setTag(kTag);
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, {}, [this](Touch* t) { TouchEnded(t); });
    // Replaces the member's default with the scaled spacing, so a caller's own spacing has to be
    // set after create.
    m_fDistance = 200 * nScaleUIPercent;
    m_nMenuType = 1;
    scheduleUpdate();
    return true;
}

void MenuButtonLayer::SetBackground(const char* file) {
    Sprite* s = file ? Sprite::create(file) : nullptr;
    if (!s) return;
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(0, 0);
    addChild(s, 0);
}

void MenuButtonLayer::SetDialogBackground(const char* name, bool fromFrameCache) {
    // The z-order moves on only when a picture was added, so a missing one uses up no level.
    if (ui::addPicture(this, name, fromFrameCache, Vec2(m_size.width / 2, m_size.height / 2), m_nZOrder)) ++m_nZOrder;
}

void MenuButtonLayer::AddDialogPhoto(const char* name, bool fromFrameCache, const Vec2& pos, int tag) {
    if (ui::addPicture(this, name, fromFrameCache, pos, m_nZOrder, tag)) ++m_nZOrder;
}

void MenuButtonLayer::AddEditBox(Node* box, const Vec2& pos, int tag) {
    if (!box) return;
    box->setPosition(pos);
    addChild(box, m_nZOrder++, tag);
}

void MenuButtonLayer::AddMenuButton(_CellInfo* record, int tag) {
    if (!record || !record->pNode) return;
    Node* node = record->pNode;
    if (node->getParent()) {
        // The engine keeps a node under one parent; a record without its node in the bar would
        // take a slot and answer touches at a place where nothing of it is shown.
        std::fprintf(stderr, "MenuButtonLayer::AddMenuButton: the node of button %d already has a parent, refused\n",
                     tag);
        return;
    }
    // n is the count before this record joins, so the first button gets n = 0.
    const float n = float(m_buttons.size()), d = m_fDistance, s = m_fStart;
    const float w = m_size.width, h = m_size.height;
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    if (m_nMenuType == 1) {
        // With h = 600, s = 20 and d = 100, position type 0 puts the centres at 530, 430, 330;
        // another type at 70, 170, 270.
        node->setPosition(w / 2, m_nPositionType == 0 ? h - s - d / 2 - n * d : s + d / 2 + n * d);
    } else if (m_nMenuType == 2) {
        node->setPosition(m_nPositionType == 0 ? s + d / 2 + n * d : w - s - d / 2 - n * d, h / 2);
    }
    addChild(node, 1, tag);
    m_buttons.push_back(record);
}

void MenuButtonLayer::AddEffect(Node* effect, int tag, int skip) {
    if (skip || !effect) return;
    // The button must already be in the bar, and the effect takes its position once, without
    // following later moves.
    Node* at = getChildByTag(tag);
    if (!at) return;
    effect->setPosition(at->getPosition());
    addChild(effect, 0);
}

_CellInfo* MenuButtonLayer::buttonAt(Touch* t) const {
    // Bounding boxes are in the parent's space, so the touch is brought into this layer's space
    // first.
    const Vec2 p = convertTouchToNodeSpace(t);
    for (_CellInfo* r : m_buttons) {
        if (r->pNode && r->pNode->getBoundingBox().containsPoint(p)) return r;
    }
    return nullptr;
}

// False off the buttons, so the bar claims only touches that start on one.
bool MenuButtonLayer::TouchBegan(Touch* t) { return buttonAt(t) != nullptr; }

// Searches again at the release point: sliding off the buttons cancels the press, and ending on
// another button reports that one.
void MenuButtonLayer::TouchEnded(Touch* t) {
    _CellInfo* r = buttonAt(t);
    if (!r) return;
    if (auto* host = dynamic_cast<ButtonBarHost*>(m_pParentLayer)) host->ClickButtonEvent(r->pNode->getTag());
}
