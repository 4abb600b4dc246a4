/*
 * Builds a picker picture from a cached frame and swaps between two stored frame names, looking
 * the name up afresh at each switch.
 */
#include "ui/ItemSprite.h"

#include "foundation/GlobalData.h"
#include "ui/WidgetSupport.h"

using namespace eng;

ItemSprite* ItemSprite::InitItemSprite(int itemId, const char* normalFrame, const char* focusFrame) {
    SpriteFrame* f = normalFrame ? SpriteFrameCache::getInstance()->getSpriteFrameByName(normalFrame) : nullptr;
    ItemSprite* s = new ItemSprite();
    // A null name leaves here too, before SetFixedText could receive it, and keepIfMade deletes
    // the half-made sprite.
    if (!ui::keepIfMade(s, f && s->initWithSpriteFrame(f))) return nullptr;
    s->nItemID = itemId;
    SetFixedText(s->strNormalFrame, normalFrame);
    SetFixedText(s->strFocusFrame, focusFrame ? focusFrame : "");
    return s;
}

void ItemSprite::SetItemSelectFoucs(bool focus) {
    const char* name = focus ? strFocusFrame : strNormalFrame;
    if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) setSpriteFrame(f);
}
