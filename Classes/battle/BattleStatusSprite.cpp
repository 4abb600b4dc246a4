/*
 * Lays digit pictures side by side using the background's size as the cell: initSpriteType
 * measures it, and SetNumber rebuilds the whole row from that width.
 */
#include "battle/BattleStatusSprite.h"
#include "battle/HudSprite.h"

BattleStatusSprite* BattleStatusSprite::initSpriteType(const std::string& path) {
    auto* s = new BattleStatusSprite();
    if (!FinishHudSprite(s, s->initWithFile(path + "/numbk.png"))) return nullptr;
    s->strPath = path;
    s->fWidth = s->getContentSize().width;
    s->fHeight = s->getContentSize().height;
    return s;
}

void BattleStatusSprite::SetNumber(const std::string& a, const std::string& b) {
    ClearAllChild();
    int slot = 0;
    auto place = [&](const std::string& name) {
        eng::Sprite* s = eng::Sprite::create(strPath + "/" + name + ".png");
        if (!s) return;  // a missing picture takes no slot
        // Slot 0 is centred on the background and each next one lies a full width to the right: a
        // width of 20 gives x = 10, 30, 50.
        s->setPosition({fWidth / 2 + slot * fWidth, fHeight / 2});
        addChild(s, 1);
        ++slot;
    };
    auto digits = [&](const std::string& text) {
        // A character that is no digit is drawn as 0.
        for (char ch : text) place(std::to_string(ch >= '0' && ch <= '9' ? ch - '0' : 0));
    };
    digits(a);
    place("split");
    digits(b);
}
