#pragma once
// Small sprites screens build their controls from: push buttons, icon tiles, main-menu bar
// buttons and numbers drawn one picture per digit. Factories return an autoreleased sprite, or
// null when the first picture cannot be loaded.
#include <string>

#include "engine/Label.h"
#include "engine/Sprite.h"

// What the picture buttons share: picture names, the rest scale and an optional text label.
class LabelledSprite : public eng::Sprite {
public:
    // A null name leaves its field unchanged; longer names are cut to 255 characters.
    void SetButtonBackPhone(const char* normal, const char* pressed, const char* disabled);
    void SetFileCached(bool cached) { bFileCached = cached; }
    void setScaleValue(float s);
    float getScaleValue() const { return fScaleValue; }
    void SetButtonLable(const char* text, const char* font, float size);
    void setLabelString(const char* text);
    void SetButtonLableColor(const eng::Color3B& c);
    void SetButtonLablePostion(float, float) {}

    char strNormalPic[256] = {};
    char strPressedPic[256] = {};
    char strDisabledPic[256] = {};
    float fScaleValue = 1.0f;
    eng::Label* pLabel = nullptr;
    bool bFileCached = true;  // names are frame-cache names, else picture files
    float fWidth = 0, fHeight = 0;

protected:
    // The pressed or the normal picture; a missing one changes nothing. Never the disabled one.
    void showPicture(bool pressed);
};

// A picture button: shows its normal or pressed picture and carries the id its screen compares.
class ButtonSprite : public LabelledSprite {
public:
    static ButtonSprite* InitButtonFile(const char* normal, const char* pressed, const char* disabled);
    static ButtonSprite* InitButtonSprite(const char* normal, const char* pressed, const char* disabled);

    void setButtonStatus(bool pressed);
    bool getButtonStatus() const { return bButtonStatus; }

    int nButtonID = 0;
    bool bButtonStatus = false;

protected:
    ButtonSprite() = default;
};

// An icon tile over a background picture, with stacked pictures and a count in its corner.
class IconSprite : public LabelledSprite {
public:
    static IconSprite* InitButtonFile(const char* normal, const char* pressed, const char* disabled);
    static IconSprite* InitButtonSprite(const char* normal, const char* pressed, const char* disabled);

    void setButtonStatus(bool pressed) { showPicture(pressed); }
    void SetSpriteScale(float s) { fSpriteScale = s; }
    void AddIconPhoto(const char* name, bool fromFrameCache);
    void SetIconPhoto(const char* name, bool fromFrameCache);  // a file under the icon folder
    void SetIconPhoto(const char* name);                       // a frame of the frame cache
    static std::string GetIconSpritePath(const char* file);
    void SetLabelCount(int count);
    void SetLabelClean();

    eng::Label* pCountLabel = nullptr;
    int nIconCount = 0;
    eng::Sprite* pIcon = nullptr;
    float fSpriteScale = 1.0f;

private:
    IconSprite() = default;
    void placeIcon(eng::Sprite* s, int z);
};

// The picture of a main-menu bar button, with optional icons, a count badge, decorations and a
// push animation.
class MenuButtonSprite : public LabelledSprite {
public:
    static MenuButtonSprite* InitMenuButtonSprite(const char* file);

    void AddIconPhoto(const char* frameName);
    void AddIconPhotoPng(const char* fileName);
    void SetIconPhoto(const char* name);
    void SetLabelCount(int count);
    void SetLabelClean();
    void SetBackgroundPhoto(const char* file);
    void SetBackgroundPhoto1(const char* file);
    void SetBackgroundPhoto2(const char* file);
    void SetPushAction();
    bool GetShowStatus() const { return bShow; }
    void SetButtonBackPhone(const char*, const char*, const char*) {}
    void setButtonStatus(bool pressed) { showPicture(pressed); }

    int nIconCount = 0;
    eng::Label* pCountLabel = nullptr;
    eng::Sprite* pIcon = nullptr;
    eng::Sprite* pBackground[3] = {};
    bool bShow = false;
    bool bPushEnabled = true;

private:
    MenuButtonSprite() = default;
    void addIcon(eng::Sprite* s);
    eng::Sprite* decoration(int i, const char* file, int z);
};

// A number drawn from one picture per digit, in cells of the directory's background size.
class NumberSprite : public eng::Sprite {
public:
    static NumberSprite* initSpriteType(const char* directory);
    void SetNumber(const char* text);
    void SetPath(const char* directory) { strPath = directory ? directory : ""; }
    void ClearAllChild() { removeAllChildrenWithCleanup(true); }

    std::string strPath;
    float fCellWidth = 0, fCellHeight = 0;

private:
    NumberSprite() = default;
};
