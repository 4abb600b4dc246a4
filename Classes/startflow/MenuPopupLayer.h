#pragma once
// The common form of the main menu's small popups: a swallowing touch listener, a button list with
// a close button (id 0) that asks the host to close, a list widget whose cells follow the host's
// opening scale, and a scene of their own that no screen asks for.
#include <functional>
#include <initializer_list>
#include <vector>

#include "ui/BaseLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/PopupHost.h"

class CellListCtronller;

class MenuPopupLayer : public BaseLayer, public MenuPopup {
public:
    static constexpr int kCloseId = 0;
    ~MenuPopupLayer() override;
    bool init() override;
    void onExit() override;
    void update(float) override {}
    void SetScaleValue(float s) override;

    const std::vector<ButtonSprite*>& GetButtons() const { return m_buttons; }
    CellListCtronller* GetList() const { return m_pList; }
    // The first listed button with that id, or null.
    ButtonSprite* GetButton(int id) const;

    // A scene holding a pump (z 1, tag 0) and the popup (z 2, tag).
    template <class T>
    static eng::Scene* MakeScene(int tag);

protected:
    // A button of one picture for all three states at the window centre plus offset; kept in the list.
    ButtonSprite* AddButton(const char* picture, int id, eng::Vec2 offset, int z);
    // The same with a pressed picture of its own (tabs and options), also shown when disabled.
    ButtonSprite* AddButton(const char* normal, const char* pressed, int id, eng::Vec2 offset, int z);
    // The same with a disabled picture of its own.
    ButtonSprite* AddButton(const char* normal, const char* pressed, const char* disabled, int id, eng::Vec2 offset,
                            int z);
    // The list of rows down the popup's left side, 200 x 428 at (-322, -228) from the centre, one
    // column as wide as the row picture and rows 5 apart; a touched row calls InterfaceFunc.
    void AddSideList(const char* rowPicture, int ownerTag);
    // The first listed button under the point whose id is one of ids.
    ButtonSprite* ButtonAt(const eng::Vec2& point, std::initializer_list<int> ids) const;
    void PressButton(ButtonSprite* b);
    void ReleaseButton(ButtonSprite* b);
    eng::Vec2 Centre(eng::Vec2 offset) const;
    // A success picture at the centre that rises 80 points in 0.5 s, then goes (through end when
    // given); null when the picture does not load.
    eng::Sprite* RiseToast(const char* picture, int z, std::function<void(eng::Node*)> end = {});

    eng::Size m_winSize, m_visibleSize;
    eng::Vec2 m_origin;
    std::vector<ButtonSprite*> m_buttons;  // retained
    CellListCtronller* m_pList = nullptr;
};

bool AddPopupPump(eng::Scene* s);

template <class T>
eng::Scene* MenuPopupLayer::MakeScene(int tag) {
    eng::Scene* s = eng::Scene::create();
    if (!s) return nullptr;
    AddPopupPump(s);
    if (T* popup = T::create()) s->addChild(popup, 2, tag);
    return s;
}
