#pragma once
// An item of a picker: a sprite-frame picture with the item's id that shows a focus frame while
// selected. Available to the screens; nothing creates it yet.
#include "engine/Sprite.h"

class ItemSprite : public eng::Sprite {
public:
    // Null when the normal frame is not in the frame cache. Frame names keep 31 characters.
    static ItemSprite* InitItemSprite(int itemId, const char* normalFrame, const char* focusFrame);

    int GetItemID() const { return nItemID; }
    // The focus frame (true) or the normal frame (false); a missing frame changes nothing.
    void SetItemSelectFoucs(bool focus);

    char strNormalFrame[32] = {};
    char strFocusFrame[32] = {};

private:
    ItemSprite() = default;
    int nItemID = 0;
};
