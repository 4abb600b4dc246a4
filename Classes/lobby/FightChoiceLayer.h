#pragma once
// The PVE world map (scene 35, tag 35): seven region buttons over a painted map, padlocks on the
// regions beyond the player's current task, the copy list of an open region as a popup, and a
// chat corner whose button opens the chat popup. It hosts its own popups, waiting box and message
// box (a DialogHost); popups, the list widget and the answers find it by its tag.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "net/ScreenHosts.h"
#include "ui/BaseLayer.h"
#include "ui/PopupHost.h"
#include "ui/ScreenHooks.h"

class ButtonSprite;
class ChatBoardLayer;
class MenuButtonSprite;
class PveSelectLayer;
namespace eng {
class EditBox;
}
namespace ui {
class DialogHost;
}

class FightChoiceLayer : public BaseLayer,
                         public PopupHost,
                         public ScreenMessageHost,
                         public MessageDialogHost,
                         public ChatBoardHost {
public:
    static constexpr int kTag = 35;
    static constexpr int kChatPopupId = 8;
    static constexpr int kChatTag = 55;
    static constexpr int kPopupZ = 100;
    static constexpr int kMessageZ = 101;
    static constexpr int kChatInputZ = 120;
    static constexpr int kTapSound = 9200;
    static constexpr int kMusic = 9002;
    // Children of a locked region button.
    static constexpr int kDimTag = 100, kPadlockTag = 101;

    // The chat popup belongs to a later screen; it registers how it is made.
    using PopupFactory = std::function<eng::Node*()>;
    static void RegisterChatPopup(PopupFactory factory);

    static eng::Scene* scene();
    static FightChoiceLayer* create();
    FightChoiceLayer();
    ~FightChoiceLayer() override;
    bool init() override;
    void onExit() override;
    void update(float) override {}

    // ---- popups: ids 1 to 7 the copy list of that region, 8 the chat popup
    void ShowDialogLayer(int id);
    void RemoveDialogLayer() override;
    void ShowDialogLayerScaleEnd(void*);
    void SetSceneUnSelect();
    void ShowBackShade();
    void HideBackShade();

    // ---- waiting box and message box
    void ShowWaitingDialog();
    void ShowWaiting();
    void RemoveWaitingDialog() override;
    void MessageDialog(const char* text);
    void MessageDialog(const std::string& text) override { MessageDialog(text.c_str()); }
    void ShowMessageDialog();
    void RemoveMessageDialogLayer() override;

    // ---- chat
    void ReloadChatDialog() override;
    void ShowChatMessage();

    // ---- the lock rule, evaluated once at init
    void CheckLockStatus();
    bool RegionOpen(int region) const;

    // Copies of the copy list's callbacks that no item of this screen is bound to.
    void toExtensionsMainLayer(eng::Node* item);
    void toExtensionsMainLayer1(eng::Node* item);

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    // ---- for tests
    ui::DialogHost& Dialogs() { return *m_pHost; }
    bool IsPopupOpen() const { return m_bPopupOpen; }
    int GetReachedRegion() const { return m_nReachedRegion; }
    ButtonSprite* GetButton(int id) const;
    const std::vector<ButtonSprite*>& GetButtons() const { return m_buttons; }
    PveSelectLayer* GetCopyList() const;
    eng::Node* GetChatPopup() const;
    MenuButtonSprite* GetChatButton() const { return m_pChatButton; }
    ChatBoardLayer* GetChatBoard() const { return m_pChatBoard; }
    eng::EditBox* GetChatInput() const { return m_pChatInput; }
    const std::string& GetMessageText() const { return m_strMessage; }

private:
    void AddPictures();
    void AddRegionButtons();
    void AddChatCorner();
    void OpenCopyList();
    void OpenChat();
    void AddChatInput(eng::Node* popup);
    void SharkEye(float);
    void SharkShootingWater(float);
    void sharkSpriteAction(float) {}

    eng::Size m_winSize, m_visibleSize;
    eng::Vec2 m_origin;
    std::vector<ButtonSprite*> m_buttons;  // retained: return (0) and regions 1 to 7
    bool m_bPopupOpen = false;
    MenuButtonSprite* m_pChatButton = nullptr;
    ChatBoardLayer* m_pChatBoard = nullptr;
    eng::EditBox* m_pChatInput = nullptr;
    std::string m_strMessage;
    int m_nReachedRegion = 0;
    std::unique_ptr<ui::DialogHost> m_pHost;  // popups (keys 1 and 8), shade, waiting and message box
};
