#include "ui/PopupHost.h"

#include "engine/Director.h"
#include "engine/Scene.h"

bool ClosePopupThroughHost() {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    if (!s) return false;
    for (int tag : kPopupHostTags)
        if (auto* host = dynamic_cast<PopupHost*>(s->getChildByTag(tag))) {
            host->RemoveDialogLayer();
            return true;
        }
    return false;
}
