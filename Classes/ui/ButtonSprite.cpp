/*
 * Loads button, icon and digit pictures and swaps them as state changes. The picture-button
 * factories share makeFrom, which records whether names refer to files or cached frames, and
 * showPicture later relies on that record to find the other pictures. Icons, counts and
 * decorations are child sprites or labels whose z values fix what covers what. Their pointers
 * start null, are filled on first use and are then updated in place, so setters can be called
 * repeatedly.
 */
#include "ui/ButtonSprite.h"

#include <cstring>

#include "engine/Actions.h"
#include "engine/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/Utility.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace {

void copyName(char (&field)[256], const char* name) {
    if (name) SetFixedText(field, name);
}

// Factories: a sprite showing the first picture, from a file or from the frame cache.
template <class T>
T* makeFrom(T* p, const char* name, bool fromFrameCache) {
    bool ok = false;
    if (name) {
        if (fromFrameCache) {
            SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
            ok = f && p->initWithSpriteFrame(f);
        } else {
            ok = p->initWithFile(name);
        }
    }
    // Until autorelease is called nothing else owns the object, so a failed load has to delete it
    // here.
    if (!ok) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    // Remembers the source of the first picture, so the pressed and normal names must come from
    // that same source. The size below is that of the first picture and isn't refreshed when the
    // picture changes.
    p->bFileCached = fromFrameCache;
    p->fWidth = p->getContentSize().width;
    p->fHeight = p->getContentSize().height;
    return p;
}

// A picture centred on its owner.
void addCentred(Sprite* owner, Sprite* s, int z) {
    s->setPosition(owner->getContentSize().width / 2, owner->getContentSize().height / 2);
    owner->addChild(s, z);
}

}  // namespace

// ------------------------------------------------------------------ LabelledSprite

void LabelledSprite::SetButtonBackPhone(const char* normal, const char* pressed, const char* disabled) {
    copyName(strNormalPic, normal);
    copyName(strPressedPic, pressed);
    copyName(strDisabledPic, disabled);
}

void LabelledSprite::showPicture(bool pressed) {
    const char* name = pressed ? strPressedPic : strNormalPic;
    if (bFileCached) {
        if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) setSpriteFrame(f);
    } else {
        setTexture(std::string(name));
    }
}

void LabelledSprite::setScaleValue(float s) {
    // Kept apart from the node's live scale so that a press animation can find its way back to the
    // rest size.
    fScaleValue = s;
    setScale(s);
}

void LabelledSprite::SetButtonLable(const char* text, const char*, float size) {
    pLabel = Label::createWithSystemFont(text ? text : "", "", size);
    pLabel->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(pLabel);
}

void LabelledSprite::setLabelString(const char* text) {
    if (pLabel) pLabel->setString(text ? text : "");
}

void LabelledSprite::SetButtonLableColor(const Color3B& c) {
    if (pLabel) pLabel->setColor(c);
}

// ------------------------------------------------------------------ ButtonSprite

ButtonSprite* ButtonSprite::InitButtonFile(const char* normal, const char* pressed, const char* disabled) {
    ButtonSprite* b = makeFrom(new ButtonSprite(), normal, false);
    if (b) b->SetButtonBackPhone(normal, pressed, disabled);
    return b;
}

ButtonSprite* ButtonSprite::InitButtonSprite(const char* normal, const char* pressed, const char* disabled) {
    ButtonSprite* b = makeFrom(new ButtonSprite(), normal, true);
    if (b) b->SetButtonBackPhone(normal, pressed, disabled);
    return b;
}

void ButtonSprite::setButtonStatus(bool pressed) {
    bButtonStatus = pressed;
    showPicture(pressed);
}

// ------------------------------------------------------------------ IconSprite

IconSprite* IconSprite::InitButtonFile(const char* normal, const char* pressed, const char* disabled) {
    IconSprite* b = makeFrom(new IconSprite(), normal, false);
    if (b) b->SetButtonBackPhone(normal, pressed, disabled);
    return b;
}

IconSprite* IconSprite::InitButtonSprite(const char* normal, const char* pressed, const char* disabled) {
    IconSprite* b = makeFrom(new IconSprite(), normal, true);
    if (b) b->SetButtonBackPhone(normal, pressed, disabled);
    return b;
}

void IconSprite::placeIcon(Sprite* s, int z) {
    s->setScale(fSpriteScale);
    addCentred(this, s, z);
}

void IconSprite::AddIconPhoto(const char* name, bool fromFrameCache) {
    // The count rises even if the picture fails to load, so z follows the number of calls: the
    // first picture goes to z 1 and the third to z 3, whether or not the second loaded.
    ++nIconCount;
    if (Sprite* s = ui::picture(name, fromFrameCache)) placeIcon(s, nIconCount);
}

std::string IconSprite::GetIconSpritePath(const char* file) {
    auto* fu = FileUtils::getInstance();
    const std::string name = file ? file : "";
    // A file under the writable path wins over the one of the same name in the game's own
    // resources, so a downloaded icon replaces a bundled one. If neither exists, the result is
    // whatever the second lookup returns.
    const std::string downloaded = fu->fullPathForFilename(strWritePath + "/data/res/icon/" + name);
    if (fu->isFileExist(downloaded)) return downloaded;
    return fu->fullPathForFilename("data/res/icon/" + name);
}

void IconSprite::SetIconPhoto(const char* name, bool) {
    if (!name) return;
    const std::string path = GetIconSpritePath((std::string(name) + ".png").c_str());
    if (!pIcon) {
        pIcon = Sprite::create(path);
        if (pIcon) placeIcon(pIcon, 2);
    } else if (pIcon->setTexture(path)) {
        pIcon->setScale(fSpriteScale);
    }
}

void IconSprite::SetIconPhoto(const char* name) {
    if (!name) return;
    const std::string frame = std::string(name) + ".png";
    if (!pIcon) {
        pIcon = Sprite::createWithSpriteFrameName(frame);
        if (pIcon) placeIcon(pIcon, 2);
    } else if (pIcon->setSpriteFrame(frame)) {
        pIcon->setScale(fSpriteScale);
    }
}

void IconSprite::SetLabelCount(int count) {
    if (!pCountLabel) {
        pCountLabel = Label::createWithSystemFont("", "", 20);
        // Anchoring the label by its bottom right corner pins it to the tile's corner, so longer
        // counts grow to the left and stay inside the tile's right edge.
        pCountLabel->setAnchorPoint(Vec2(1, 0));
        pCountLabel->setPosition(fWidth, 0);
        addChild(pCountLabel, 3);
    }
    pCountLabel->setString(Int2Str(count));
}

void IconSprite::SetLabelClean() {
    if (pCountLabel) {
        pCountLabel->setString("");
    } else {
        pCountLabel = Label::createWithSystemFont("", "", 20);
        addChild(pCountLabel, 5);
    }
    if (pIcon) {
        pIcon->removeFromParentAndCleanup(true);
        // The pointer must be cleared along with the child, since a null pIcon is what makes the
        // next SetIconPhoto create a new sprite.
        pIcon = nullptr;
    }
}

// ------------------------------------------------------------------ MenuButtonSprite

MenuButtonSprite* MenuButtonSprite::InitMenuButtonSprite(const char* file) {
    MenuButtonSprite* b = makeFrom(new MenuButtonSprite(), file, false);
    // The name is copied directly because this class hides SetButtonBackPhone with a version that
    // does nothing.
    if (b) copyName(b->strNormalPic, file);
    return b;
}

void MenuButtonSprite::addIcon(Sprite* s) { addCentred(this, s, nIconCount); }

void MenuButtonSprite::AddIconPhoto(const char* frameName) {
    ++nIconCount;
    if (Sprite* s = ui::picture(frameName, true)) addIcon(s);
}

void MenuButtonSprite::AddIconPhotoPng(const char* fileName) {
    ++nIconCount;
    if (Sprite* s = ui::picture(fileName, false)) addIcon(s);
}

void MenuButtonSprite::SetIconPhoto(const char* name) {
    if (!name) return;
    const std::string frame = std::string(name) + ".png";
    if (!pIcon) {
        pIcon = Sprite::createWithSpriteFrameName(frame);
        if (pIcon) addCentred(this, pIcon, 2);
    } else {
        pIcon->setSpriteFrame(frame);
    }
}

void MenuButtonSprite::SetLabelCount(int count) {
    if (!pCountLabel) {
        pCountLabel = Label::createWithSystemFont("", "", 20);
        pCountLabel->setPosition(fWidth - 20, 20);
        addChild(pCountLabel, 3);
    }
    pCountLabel->setString(Int2Str(count));
}

void MenuButtonSprite::SetLabelClean() {
    if (pCountLabel) pCountLabel->setString("");
}

Sprite* MenuButtonSprite::decoration(int i, const char* file, int z) {
    Sprite* s = ui::picture(file, false);
    // The new picture is loaded before the old one is removed, so a failed load leaves the slot's
    // current decoration in place.
    if (!s) return nullptr;
    if (pBackground[i]) pBackground[i]->removeFromParentAndCleanup(true);
    addCentred(this, s, z);
    pBackground[i] = s;
    return s;
}

// A negative z draws this decoration behind the button's own picture. The other two slots lie
// above it, at z 2 and 3.
void MenuButtonSprite::SetBackgroundPhoto(const char* file) { decoration(0, file, -1); }
void MenuButtonSprite::SetBackgroundPhoto1(const char* file) { decoration(1, file, 2); }
void MenuButtonSprite::SetBackgroundPhoto2(const char* file) {
    if (Sprite* s = decoration(2, file, 3)) s->setFlippedX(false);
}

void MenuButtonSprite::SetPushAction() {
    // Calls made during a running turn are ignored. Otherwise two relative rotations would add up
    // and the decorations would no longer come to rest at their usual angles.
    if (!bPushEnabled) return;
    bPushEnabled = false;
    // Runs when the turn ends, so GetShowStatus reports the old state until then. It also mirrors
    // the third decoration to match the new state.
    auto toggle = CallFunc::create([this] {
        bShow = !bShow;
        bPushEnabled = true;
        if (pBackground[2]) pBackground[2]->setFlippedX(bShow);
    });
    // The direction depends on the current state, so two pushes cancel out: from hidden, slot 0
    // turns by 270 and slot 1 by -270, and the next push reverses both.
    const float turn = bShow ? -270.0f : 270.0f;
    if (pBackground[0]) {
        pBackground[0]->runAction(Sequence::create(RotateBy::create(0.4f, turn), toggle));
    } else {
        // Without a first decoration to carry the sequence, a delay of the same 0.4 seconds keeps
        // the state change at the same moment.
        runAction(Sequence::create(DelayTime::create(0.4f), toggle));
    }
    if (pBackground[1]) pBackground[1]->runAction(RotateBy::create(0.4f, -turn));
}

// ------------------------------------------------------------------ NumberSprite

NumberSprite* NumberSprite::initSpriteType(const char* directory) {
    if (!directory) return nullptr;
    auto* n = new NumberSprite();
    if (!n->initWithFile(std::string(directory) + "/numbk.png")) {
        delete n;
        return nullptr;
    }
    n->autorelease();
    n->strPath = directory;
    // The background picture's size becomes the cell size for every digit, so it sets the spacing
    // whatever the digit pictures measure.
    n->fCellWidth = n->getContentSize().width;
    n->fCellHeight = n->getContentSize().height;
    return n;
}

void NumberSprite::SetNumber(const char* text) {
    removeAllChildrenWithCleanup(true);
    if (!text) return;
    for (size_t i = 0; text[i]; ++i) {
        const char c = text[i];
        // Any character other than a digit is drawn as 0, so "1-2" shows 102.
        const int d = (c >= '0' && c <= '9') ? c - '0' : 0;
        Sprite* s = Sprite::create(strPath + "/" + std::to_string(d) + ".png");
        if (!s) continue;
        // The position comes from the character index, so a digit whose picture is missing leaves
        // an empty cell. With cells 20 wide, "305" has its centres at 10, 30 and 50.
        s->setPosition(fCellWidth / 2 + float(i) * fCellWidth, fCellHeight / 2);
        addChild(s, 1);
    }
}
