#pragma once
// Role creation (ScreenId 14): the player picks one of three heroes by portrait, a sex and a name
// (typed, or drawn from "name.csv") and sends the role registration; the dispatcher removes the
// waiting box and moves on when the answer comes. The scene holds the event pump (tag 0), the
// background layer CreateRoleLayerBk (tag 15) and this layer (tag 14).
//
// Buttons: 0-2 the portraits, 3 create, 4 random name, 5 male, 6 female.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/ScreenHosts.h"
#include "ui/BaseLayer.h"
#include "ui/DialogHost.h"
#include "ui/ScreenHooks.h"

class ButtonSprite;
class TankNBodySprite;
namespace eng {
class EditBox;
}

class CreateRoleLayer : public BaseLayer, public ScreenMessageHost, public MessageDialogHost {
public:
    static constexpr int kTag = 14;
    static constexpr int kBackgroundTag = 15;
    static constexpr float kWaitSeconds = 8;
    enum ButtonId { kPortrait0 = 0, kPortrait1 = 1, kPortrait2 = 2, kCreate = 3, kDice = 4, kMale = 5, kFemale = 6 };
    static constexpr int kHeroIds[3] = {100001, 100002, 100003};

    static eng::Scene* scene();
    static CreateRoleLayer* create();
    CreateRoleLayer();
    ~CreateRoleLayer() override;
    bool init() override;
    void onExit() override;
    void update(float dt) override;

    void AddHeroList();
    void ShowHeroInfo(int portrait);
    void ShowSelectHeroInfo(int id) { SetButtonStatus(id, true); }
    void SetButtonStatus(int id, bool pressed);
    std::string GetRandomName();
    std::string GetFamilyNameInfo(int i);
    std::string GetNameInfo(int i);
    void LoadNameTables();
    void ShowHeroMoreAction(float);
    void ShowNikeWeapon(float);
    void ShowNikeWeaponEnd(eng::Node*);
    void StartGameEnd(eng::Node*);

    // The screen's waiting and message boxes (the pump and the dispatcher call these on tag 14).
    void MessageDialog(const std::string& text) override;
    void ShowMessageDialog();
    void RemoveMessageDialogLayer() override;
    void ShowWaitingDialog();
    void RemoveWaitingDialog() override;

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    // ---- for tests
    int GetSex() const { return m_nSex; }
    int GetSelectedPortrait() const { return m_nSelected; }
    int GetShownHeroId() const { return m_nShownHeroId; }
    eng::EditBox* GetNameBox() const { return m_pNameBox; }
    eng::Label* GetDescription() const { return m_pDescription; }
    eng::Sprite* GetHeroPicture(int portrait) const { return m_pHeroes[portrait]; }
    eng::Sprite* GetSelectionFrame() const { return m_pFrame; }
    ButtonSprite* GetButton(int id) const;
    const std::map<int, std::string>& GivenWords() const { return m_given; }
    const std::map<int, std::string>& FamilyWords() const { return m_family; }
    ui::DialogHost& Dialogs() { return *m_dialogs; }

private:
    void AddButton(int id, const char* normal, const char* pressed, eng::Vec2 at, float restScale, int z = 2);
    void AddHeroPicture(int portrait);
    void CreateRole();
    static std::string WordAt(const std::map<int, std::string>& words, int i);

    eng::Size m_winSize;
    eng::Vec2 m_origin;
    int m_nSex = 0;
    std::map<int, std::string> m_given, m_family;
    std::vector<ButtonSprite*> m_buttons;
    std::vector<TankNBodySprite*> m_figures;  // no figure is ever added
    int m_nSelected = 0;
    int m_nShownHeroId = kHeroIds[0];
    eng::EditBox* m_pNameBox = nullptr;
    eng::Label* m_pDescription = nullptr;
    eng::Sprite* m_pHeroes[3] = {};
    eng::Sprite* m_pFrame = nullptr;
    eng::Sprite* m_pDark = nullptr;  // retained
    std::unique_ptr<ui::DialogHost> m_dialogs;
};

// The background behind role creation, with its falling-stone, shake and lightning effects.
class CreateRoleLayerBk : public BaseLayer {
public:
    static CreateRoleLayerBk* create();
    bool init() override;
    void onExit() override;
    void update(float) override {}

    void DropStone(float);
    void DropEnd(eng::Node* stone);
    void DropEnd1(eng::Node* dust);
    void doScreenShake(float);
    void doScreenShakeEnd(eng::Node*);
    void FlashLighting(float);
    void StartGameEnd(eng::Node*);

    eng::Sprite* GetBackground() const { return m_pBackground; }

private:
    eng::Size m_winSize;
    eng::Vec2 m_origin;
    eng::Sprite* m_pBackground = nullptr;  // retained
};
