/*
 * Keeps the button's pictures as centred children and its picture names in fixed buffers.
 * InitButtonSprite must come first because it reads the size that places the children. The icon
 * and labels are reached later through kept pointers, and their setters do nothing while the
 * pointer is null. The pressed look is a swap of the button's own picture, using names stored
 * beforehand by SetButtonBackPhone.
 */
#include "battle/PlayButtonSprite.h"
#include "battle/HudSprite.h"

#include <cstring>

#include "ui/WidgetSupport.h"

namespace {

void copyName(char (&field)[256], const std::string& name) {
    // strncpy writes no terminator when the name fills its limit. Clearing the field and copying
    // at most 255 bytes keeps the last byte 0, so a 300-byte name is cut to 255.
    std::memset(field, 0, sizeof field);
    std::strncpy(field, name.c_str(), sizeof field - 1);
}

}  // namespace

PlayButtonSprite* PlayButtonSprite::InitButtonSprite(const std::string& frame) {
    auto* b = new PlayButtonSprite();
    if (!FinishHudSprite(b, b->initWithSpriteFrame(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)))) return nullptr;
    b->fWidth = b->getContentSize().width;
    b->fHeight = b->getContentSize().height;
    return b;
}

eng::Sprite* PlayButtonSprite::addCentred(eng::Sprite* s, int z) {
    if (!s) return nullptr;
    s->setPosition({fWidth / 2, fHeight / 2});
    addChild(s, z);
    return s;
}

void PlayButtonSprite::AddBackPhoto(const std::string& frame, int z) {
    addCentred(ui::picture(frame.c_str(), true), z);
}

void PlayButtonSprite::addShadePhoto(const std::string& frame, int z) {
    // The old shade pointer is kept when the new picture cannot be loaded.
    if (eng::Sprite* s = addCentred(ui::picture(frame.c_str(), true), z)) pShade = s;
}

void PlayButtonSprite::addIconPhoto(const std::string& name, int z, bool fromFrame) {
    eng::Sprite* s = ui::picture(name.c_str(), fromFrame);
    if (!s) return;
    // Only the first call uses z and adds a node. After that the freshly loaded sprite merely
    // supplies its frame or texture, so the position, order and pointer of the icon do not change.
    if (!pIcon) {
        pIcon = addCentred(s, z);
        return;
    }
    // Later icons keep the node and take the new picture.
    if (s->getSpriteFrame()) pIcon->setSpriteFrame(s->getSpriteFrame());
    else pIcon->setTexture(s->getTexture());
}

void PlayButtonSprite::SetIconPhoto(const std::string& name, bool fromFrame) {
    if (!pIcon) return;
    if (fromFrame) pIcon->setSpriteFrame(name);
    else pIcon->setTexture(name);
}

void PlayButtonSprite::ClearIconPhoto() {
    if (!pIcon) return;
    // The frame is looked up before it is set, so when it is missing the icon keeps its present
    // picture.
    if (eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("bulletbk.png")) pIcon->setSpriteFrame("bulletbk.png");
}

// The name is stored even if its picture fails to load. When it loads, the new node becomes the
// icon that SetIconPhoto and ClearIconPhoto change.
void PlayButtonSprite::addDefaultPhoto(const std::string& name, int z, bool fromFrame) {
    copyName(strDefaultPhoto, name);
    if (eng::Sprite* s = addCentred(ui::picture(name.c_str(), fromFrame), z)) pIcon = s;
}

void PlayButtonSprite::addPressPhoto(const std::string& name) { copyName(strPressPhoto, name); }

void PlayButtonSprite::SetButtonBackPhone(const char* normal, const char* select, const char* disable) {
    // A null argument keeps the stored name; an empty string clears it, and setButtonStatus then
    // leaves the picture alone for that state.
    if (normal) copyName(strNormalPhoto, normal);
    if (select) copyName(strSelectPhoto, select);
    if (disable) copyName(strDisablePhoto, disable);
}

void PlayButtonSprite::setButtonStatus(bool selected) {
    const char* name = selected ? strSelectPhoto : strNormalPhoto;
    if (!*name) return;
    // bFrameCache says how both names are read: as atlas frames when true, as texture files when
    // false.
    if (bFrameCache) setSpriteFrame(name);
    else setTexture(name);
}

void PlayButtonSprite::setScaleValue(float f) {
    fScaleValue = f;
    setScale(f);
}

// The font name is ignored; the label is created with an empty one.
void PlayButtonSprite::SetButtonLable(const std::string& text, const std::string&, float size) {
    pLabel = eng::Label::createWithSystemFont(text, "", size);
    if (!pLabel) return;
    pLabel->setPosition({fWidth / 2, fHeight / 2});
    addChild(pLabel);
}

void PlayButtonSprite::setLabelString(const std::string& text) {
    if (pLabel) pLabel->setString(text);
}

void PlayButtonSprite::SetButtonLableColor(const eng::Color3B& colour) {
    if (pLabel) pLabel->setColor(colour);
}

void PlayButtonSprite::AddItemCountLabel() {
    if (eng::Sprite* badge = ui::picture("item_button_quantity.png", true)) {
        // Placed from the right edge: on a button 100 wide the badge is centred at (90, 20) and
        // the number at (88, 22), one level above it. The number is created even without the badge
        // picture.
        badge->setPosition({fWidth - 10, 20});
        addChild(badge, 1);
    }
    pCountLabel = eng::Label::createWithSystemFont("", "", 23);
    if (!pCountLabel) return;
    pCountLabel->setPosition({fWidth - 12, 22});
    addChild(pCountLabel, 2);
}

void PlayButtonSprite::SetItemCountLabel(int n) {
    // A count of 0 is shown as "0"; ClearItemCountLabel is what blanks it.
    if (pCountLabel) pCountLabel->setString(std::to_string(n));
}

void PlayButtonSprite::ClearItemCountLabel() {
    if (pCountLabel) pCountLabel->setString("");
}
