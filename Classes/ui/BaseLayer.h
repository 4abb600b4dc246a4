#pragma once
// The base of every screen and popup layer, and the two dialog layers built on it.
#include <vector>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class ButtonSprite;

// Child widgets report a choice to the screen that owns them through these hooks.
class BaseLayer : public eng::Layer {
public:
    static BaseLayer* create();
    virtual int InterfaceFunc(int id);  // stores id as the selected id
    virtual void InterfaceFunc1(int) {}
    virtual void InterfaceFunc2(int) {}
    int GetSelectID() const { return m_nSelectID; }

protected:
    int m_nSelectID = 0;
};

// A popup built by its owner from pictures, menu items, text boxes, labels and buttons.
class DialogLayer : public BaseLayer {
public:
    static constexpr int kTag = 41;
    static DialogLayer* create(const eng::Size& size);
    bool init(const eng::Size& size);
    ~DialogLayer() override;

    void SetParentTag(int tag) { m_nParentTag = tag; }
    int GetParentTag() const { return m_nParentTag; }
    void SetParentLayer(eng::Node* layer) { m_pParentLayer = layer; }
    eng::Node* GetParentLayer() const { return m_pParentLayer; }
    void SetTouchedValue(bool modal) { m_bTouched = modal; }
    void SetWaitingType(int kind) { m_nWaitingType = kind; }
    int GetWaitingType() const { return m_nWaitingType; }

    void SetDialogBackground(const char* name, bool fromFrameCache);
    void AddDialogPhoto(const char* name, bool fromFrameCache, const eng::Vec2& pos, int tag);
    void AddMenuButton(eng::MenuItem* item, const eng::Vec2& pos);
    void AddEditBox(eng::Node* box, const eng::Vec2& pos, int tag);
    void AddSprite(eng::Sprite* sprite, const eng::Vec2& pos, int z, int tag);
    void AddButtonSprite(ButtonSprite* button, const eng::Vec2& pos, int z, int tag);
    void AddLabel(eng::Label* label, const eng::Vec2& pos, int z, int tag);
    void doEventHandler(int buttonId);

    const std::vector<ButtonSprite*>& GetButtons() const { return m_buttons; }

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);
    void onExit() override;
    void update(float) override {}

private:
    int m_nWaitingType = 0;
    eng::Size m_size;
    int m_nZOrder = 0;
    eng::Node* m_pParentLayer = nullptr;
    std::vector<ButtonSprite*> m_buttons;  // retained
    bool m_bTouched = false;
    int m_nParentTag = 0;
};

// The one-button message box. Hosts create it with new, run init and release it.
class MessageDialogLayer : public eng::Layer {
public:
    static constexpr int kTag = 66;
    MessageDialogLayer() = default;
    ~MessageDialogLayer() override;
    bool init() override;
    void setMessageText(const char* text, int length);
    eng::Label* getMessageLabel() const { return m_pLabel; }
    const std::vector<ButtonSprite*>& GetButtons() const { return m_buttons; }

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);
    void onExit() override;
    void update(float) override {}

    // The screens that can host the box, asked in this order when it is closed.
    static constexpr int kHostTags[6] = {42, 11, 14, 9, 35, 19};

private:
    eng::Size m_winSize;
    eng::Vec2 m_origin;
    std::vector<ButtonSprite*> m_buttons;  // retained
    bool m_bTouched = true;
    eng::Label* m_pLabel = nullptr;
};
