/*
 * Finds the popup host among the running scene's children, and builds the chat box at a scaled
 * offset from the window's centre.
 */
#include "ui/PopupHost.h"

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/widgets/EditBox.h"
#include "foundation/GlobalData.h"

bool ClosePopupThroughHost() {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    if (!s) return false;
    for (int tag : kPopupHostTags)
        if (auto* host = dynamic_cast<PopupHost*>(s->getChildByTag(tag))) {
            // Only the first match is asked; a missing child or one of another type just moves the
            // search on.
            host->RemoveDialogLayer();
            return true;
        }
    return false;
}

eng::EditBox* MakeChatInputBox(const eng::Size& window) {
    const float s = nScaleUIPercent;
    eng::EditBox* box = eng::EditBox::create(eng::Size(455 * s, 31 * s), eng::Node::create());
    if (!box) return nullptr;
    box->setFontColor({142, 73, 53});
    box->setFont("", 30);
    box->setMaxLength(32);
    box->setInputMode(eng::EditBox::InputMode::SingleLine);
    box->setAnchorPoint({0, 0.5f});
    // For a 1136 x 640 window and s = 1 this gives x = 568 - 292.6 = 275.4 and y = 320 - 235.4 =
    // 84.6.
    box->setPosition(window.width / 2 - 266 * s * 1.1f, window.height / 2 - 214 * s * 1.1f);
    return box;
}
