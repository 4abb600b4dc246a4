/*
 * Gives popups one way to hit-test, press and release their buttons. A touch start goes through
 * PressTouched to the first button hit; a touch end goes through ReleaseTouched, which resets the
 * whole list and hands back an id for the popup to act on. Hits are tested in list order, so where
 * two buttons overlap the earlier one in m_buttons wins.
 */
#include "screens/TownPopupLayer.h"

#include <algorithm>

#include "engine/Actions.h"
#include "engine/Input.h"
#include "engine/Director.h"
#include "foundation/TablesManager.h"
#include "net/EventLayer.h"
#include "net/ScreenHosts.h"
#include "startflow/MainMenuExtLayer.h"
#include "ui/GuideStep.h"

ButtonSprite* TownPopupLayer::AddPictureButton(const char* normal, const char* pressed, int id, eng::Vec2 offset,
                                               int z) {
    ButtonSprite* b = AddButton(normal, id, offset, z);
    if (b) b->SetButtonBackPhone(normal, pressed, pressed);
    return b;
}

ButtonSprite* TownPopupLayer::TouchedButton(eng::Touch* t, std::initializer_list<int> ids) const {
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    for (ButtonSprite* b : m_buttons) {
        if (ids.size() && std::find(ids.begin(), ids.end(), b->nButtonID) == ids.end()) continue;
        if (b->getBoundingBox().containsPoint(p)) return b;
    }
    return nullptr;
}

bool TownPopupLayer::PressTouched(eng::Touch* t, std::initializer_list<int> ids) {
    PressButton(TouchedButton(t, ids));
    return true;
}

int TownPopupLayer::ReleaseTouched(eng::Touch* t) {
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    int hit = -1;
    for (ButtonSprite* b : m_buttons) {
        b->setButtonStatus(false);
        ReleaseButton(b);
        // No early return on a hit, since the buttons after it must still be reset. The test on
        // hit keeps the first match: overlapping ids 0 and 3, listed in that order, give 0.
        if (hit < 0 && b->getBoundingBox().containsPoint(p)) hit = b->nButtonID;
    }
    return hit;
}

eng::Label* TownPopupLayer::AddInkLabel(const std::string& text, float size, eng::Vec2 anchor, eng::Vec2 at, int z,
                                        eng::Size box) {
    // Width alone decides: the default box has none, so the label gets no fixed dimensions.
    eng::Label* l = box.width > 0 ? eng::Label::createWithSystemFont(text, "", size, box)
                                  : eng::Label::createWithSystemFont(text, "", size);
    if (!l) return nullptr;
    l->setTextColor(kInk);
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    addChild(l, z);
    return l;
}

MainMenuExtLayer* TownPopupLayer::MenuHost() { return FindScreenHost<MainMenuExtLayer>(MainMenuExtLayer::kTag); }

void TownPopupLayer::CloseThroughMenuHost() {
    // Finished before the host removes its popups, and even when no host is found.
    FinishGuideStep(kGuideFinishButton);
    if (MainMenuExtLayer* host = MenuHost()) host->RemoveDialogLayer();
}

void TownPopupLayer::ShowLanguageMessage(const char* key) {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    // Without the pump the message is dropped and the key is not looked up.
    if (s && s->getChildByTag(EventLayer::kTag)) EventLayer::ShowMessageDialog(GetLanguageValue(key));
}
