/*
 * Stores three frame names and resolves them in the frame cache by name: the first at creation for
 * the starting picture, then all three again when DoAction builds the loop. The frames must
 * therefore still be cached when DoAction is called.
 */
#include "ui/ButtonGearSprite.h"

#include <vector>

#include "engine/Actions.h"
#include "foundation/GlobalData.h"
#include "ui/WidgetSupport.h"

using namespace eng;

ButtonGearSprite* ButtonGearSprite::InitGearSprite(const char* frame1, const char* frame2, const char* frame3) {
    SpriteFrame* f = frame1 ? SpriteFrameCache::getInstance()->getSpriteFrameByName(frame1) : nullptr;
    ButtonGearSprite* s = new ButtonGearSprite();
    if (!ui::keepIfMade(s, f && s->initWithSpriteFrame(f))) return nullptr;
    const char* names[3] = {frame1, frame2, frame3};
    for (int i = 0; i < 3; ++i) SetFixedText(s->strFrames[i], names[i] ? names[i] : "");
    return s;
}

void ButtonGearSprite::DoAction() {
    std::vector<SpriteFrame*> frames;
    for (const auto& name : strFrames)
        if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) frames.push_back(f);
    // With no frame found there is nothing to animate, and the sprite keeps its present picture.
    if (frames.empty()) return;
    runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(frames, kFrameSeconds))));
}
