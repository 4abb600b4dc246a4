#pragma once
// An attack, skill or item button of the battle HUD: a base picture with back pictures, a shade,
// an icon and an optional count badge. The owner reads the touch; the button only shows.
#include <string>

#include "engine/Label.h"
#include "engine/Sprite.h"

class PlayButtonSprite : public eng::Sprite {
public:
    // Base from an atlas frame; null when the frame is missing. Autoreleased.
    static PlayButtonSprite* InitButtonSprite(const std::string& frame);
    ~PlayButtonSprite() override = default;

    void AddBackPhoto(const std::string& frame, int z);
    void AddBackPhoto2(const std::string& frame) { AddBackPhoto(frame, 1); }
    void addShadePhoto(const std::string& frame, int z);
    void addIconPhoto(const std::string& name, int z, bool fromFrame);
    void addIconPhoto(const std::string& frame, int z) { addIconPhoto(frame, z, true); }
    void SetIconPhoto(const std::string& name, bool fromFrame);
    void ClearIconPhoto();
    void addDefaultPhoto(const std::string& name, int z, bool fromFrame = true);
    void addPressPhoto(const std::string& name);
    void SetButtonBackPhone(const char* normal, const char* select, const char* disable);
    void setButtonStatus(bool selected);
    void setScaleValue(float f);
    float getScaleValue() const { return fScaleValue; }
    void SetButtonLable(const std::string& text, const std::string& font, float size);
    void setLabelString(const std::string& text);
    void SetButtonLableColor(const eng::Color3B& colour);
    void SetButtonLablePostion(float, float) {}
    void AddItemCountLabel();
    void SetItemCountLabel(int n);
    void ClearItemCountLabel();

    eng::Sprite* GetIcon() const { return pIcon; }
    eng::Sprite* GetShade() const { return pShade; }
    eng::Label* GetCountLabel() const { return pCountLabel; }

    char strNormalPhoto[256] = {};
    char strSelectPhoto[256] = {};
    char strDisablePhoto[256] = {};
    char strDefaultPhoto[256] = {};
    char strPressPhoto[256] = {};
    eng::Sprite* pShade = nullptr;
    eng::Sprite* pIcon = nullptr;
    float fScaleValue = 1;
    eng::Label* pLabel = nullptr;
    eng::Label* pCountLabel = nullptr;
    bool bFrameCache = true;
    int nButtonID = 0;  // equals the control event type the button raises
    float fWidth = 0, fHeight = 0;

private:
    eng::Sprite* addCentred(eng::Sprite* s, int z);
};
