/*
 * Gives small popups their common window measures, buttons, side list and rising toast. Derived
 * popups build themselves after init, because placement goes through Centre, which needs the
 * window size read there. The AddButton overloads all end in the longest one, which keeps a
 * reference to the button in m_buttons, so lookups by id or point don't depend on the child list.
 * Leaving the stage drops the children and the list, while the button references last until the
 * destructor.
 */
#include "startflow/MenuPopupLayer.h"

#include <algorithm>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "foundation/GlobalData.h"
#include "net/EventLayer.h"
#include "ui/CellListCtronller.h"
#include "ui/WidgetSupport.h"

bool AddPopupPump(eng::Scene* s) { return EventLayer::AddTo(s); }

MenuPopupLayer::~MenuPopupLayer() {
    for (ButtonSprite* b : m_buttons) b->release();
}

bool MenuPopupLayer::init() {
    if (!BaseLayer::init()) return false;
    m_winSize = m_visibleSize = eng::Director::getInstance()->getWinSize();
    m_origin = eng::Director::getInstance()->getVisibleOrigin();
    return true;
}

void MenuPopupLayer::onExit() {
    // The list must be emptied while its pointer is still good; removeAllChildren may free it,
    // which is why m_pList is nulled afterwards.
    if (m_pList) m_pList->ClearDataList();
    unscheduleUpdate();
    removeAllChildren();
    m_pList = nullptr;
    eng::Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

void MenuPopupLayer::SetScaleValue(float s) {
    // Without a list the factor is dropped, not remembered, so AddSideList has to run before the
    // host hands over its scale.
    if (m_pList) m_pList->SetCellSizeScale(s);
}

eng::Sprite* MenuPopupLayer::RiseToast(const char* picture, int z, std::function<void(eng::Node*)> end) {
    eng::Sprite* toast = eng::Sprite::create(picture);
    if (!toast) return nullptr;
    toast->setScale(nScalePercent);
    toast->setPosition(Centre({0, 0}));
    addChild(toast, z);
    // When end is given, nothing here removes the toast, so end has to do it.
    eng::FiniteTimeAction* last = end ? static_cast<eng::FiniteTimeAction*>(eng::CallFunc::create([end, toast] { end(toast); }))
                                      : eng::RemoveSelf::create();
    toast->runAction(eng::Sequence::create(eng::MoveBy::create(0.5f, {0, 80 * nScalePercent}), last));
    return toast;
}

eng::Vec2 MenuPopupLayer::Centre(eng::Vec2 offset) const {
    return {m_winSize.width / 2 + offset.x, m_winSize.height / 2 + offset.y};
}

ButtonSprite* MenuPopupLayer::AddButton(const char* picture, int id, eng::Vec2 offset, int z) {
    return AddButton(picture, picture, id, offset, z);
}

ButtonSprite* MenuPopupLayer::AddButton(const char* normal, const char* pressed, int id, eng::Vec2 offset, int z) {
    return AddButton(normal, pressed, pressed, id, offset, z);
}

ButtonSprite* MenuPopupLayer::AddButton(const char* normal, const char* pressed, const char* disabled, int id,
                                        eng::Vec2 offset, int z) {
    ButtonSprite* b = ButtonSprite::InitButtonFile(normal, pressed, disabled);
    if (!b) return nullptr;
    b->nButtonID = id;
    b->setPosition(Centre(offset));
    addChild(b, z);
    // This reference is released in the destructor and keeps the entry valid after onExit has
    // removed the children.
    b->retain();
    m_buttons.push_back(b);
    return b;
}

ButtonSprite* MenuPopupLayer::GetButton(int id) const {
    for (ButtonSprite* b : m_buttons)
        if (b->nButtonID == id) return b;
    return nullptr;
}

ButtonSprite* MenuPopupLayer::ButtonAt(const eng::Vec2& p, std::initializer_list<int> ids) const {
    // The search follows the order of adding, not z, so where two buttons overlap the earlier one
    // wins.
    for (ButtonSprite* b : m_buttons)
        if (std::find(ids.begin(), ids.end(), b->nButtonID) != ids.end() && b->getBoundingBox().containsPoint(p))
            return b;
    return nullptr;
}

void MenuPopupLayer::PressButton(ButtonSprite* b) {
    // A button whose getScaleValue is 0.8 grows to 0.88; ReleaseButton takes it back to 0.8.
    if (b) b->runAction(eng::ScaleTo::create(0.1f, 1.1f * b->getScaleValue()));
}

void MenuPopupLayer::ReleaseButton(ButtonSprite* b) {
    if (b) b->runAction(eng::ScaleTo::create(0.1f, b->getScaleValue()));
}

void MenuPopupLayer::AddSideList(const char* rowPicture, int ownerTag) {
    eng::Size row;
    // The probe sprite is only measured, never added. If the picture is missing, row keeps its
    // default size.
    if (eng::Sprite* probe = eng::Sprite::create(rowPicture)) row = probe->getContentSize();
    if (!(m_pList = CellListCtronller::create(eng::Size(200, 428)))) return;
    m_pList->ShowTableViewList(22, 1, row.width, row.height + 5, 1);
    m_pList->SetPrentLayerTag(ownerTag);
    m_pList->setAnchorPoint({0, 0});
    m_pList->setPosition(Centre({-322, -228}));
    m_pList->pParentLayer = this;
    addChild(m_pList, 5);
}
