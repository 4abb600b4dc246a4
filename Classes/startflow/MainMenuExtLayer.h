#pragma once
// The main menu's second layer (scene child 42, z 3): the popup host and the menu controls.
//
// As host it opens every popup of the main menu by its ScreenId over a dark shade (ids 19 and 35
// change scene instead), refuses popups whose "build.csv" open level the player has not reached,
// closes all popups together, and shows the waiting box, the message box, the challenge dialog and
// short floating feedback. The dialogs sit on the toolkit's DialogHost with the main menu's
// settings. Popups of later screens register their factory here by id.
//
// As controls it carries the player panel, the side buttons, the two sliding button bars with their
// arrow, the chat corner, the scrolling system notice, the red-dot prompts and a few small dialogs.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "net/ScreenHosts.h"
#include "ui/BaseLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/CellInfo.h"
#include "ui/PopupHost.h"
#include "ui/ScreenHooks.h"

class ChatBoardLayer;
namespace eng {
class EditBox;
}
class MenuButtonLayer;
namespace ui {
class DialogHost;
}

class MainMenuExtLayer : public BaseLayer,
                         public PopupHost,
                         public PopupHostView,
                         public MessageDialogHost,
                         public ButtonBarHost {
public:
    static constexpr int kTag = 42;
    static constexpr int kZOrder = 3;
    static constexpr int kPopupZ = 100;
    static constexpr int kMessageId = 66;
    static constexpr int kChallengeAccept = 10, kChallengeRefuse = 11;
    static constexpr int kNoticeTag = 9999;
    static constexpr int kArrowMarkTag = 999;
    static constexpr int kPromptFrames = 120;
    static constexpr int kTapSound = 9200;
    static constexpr int kChatPopup = 55;
    static constexpr int kSignInPopup = 48;
    static constexpr int kServicePopup = 52;
    static constexpr int kNoticePopup = 36;

    // How a popup id is made; registered by the screens that own the popups.
    using PopupFactory = std::function<eng::Node*()>;
    static void RegisterPopup(int id, PopupFactory factory);
    static void ClearPopups();
    static bool IsPopupRegistered(int id);
    // The share panel (a screen of a later floor).
    static PopupFactory& ShareLayerFactory();

    static MainMenuExtLayer* create();
    MainMenuExtLayer();
    ~MainMenuExtLayer() override;
    bool init() override;
    void onExit() override;
    void update(float dt) override;

    // ---- popup host
    void ShowDialogLayer(int id);
    void RemoveDialogLayer() override;
    void ShowDialogLayerScaleEnd(void*);
    void ShowBackShade();
    void HideBackShade();
    bool ShowDialogLayerValue() const { return m_bDialogShown; }
    void MessageDialog(const char* text);
    void MessageDialog(const std::string& text) override { MessageDialog(text.c_str()); }
    void RemoveMessageDialogLayer() override;
    void ShowWaitingDialog() override { ShowWaitingDialog(0); }
    void ShowWaitingDialog(int waitingType);
    void ShowWaitingDialogEnd(int waitingType);
    void RemoveWaitingDialog() override;
    void SetShowDialogValue() override;
    void ShowPlayerChallengeDialog();
    void toExtensionsMainLayer1(eng::Node* item);
    void ShowOpenLevelAction(int level);
    void GetGemAction(int amount) override;
    void ShowBuySucessfull();
    void ExchangeBuySucessfull();
    void GiveGiftSucessfull();
    // The open popup of that id, or null (the typed accessors of later screens cast it).
    eng::Node* GetPopupLayer(int id) const;
    eng::Node* GetMessageDialogLayer() const;
    eng::Node* GetArenaLayer() const { return nullptr; }  // id 19 changes scene instead
    bool IsWaiting() const;
    eng::Node* GetWaitingDialog() const;
    DialogLayer* GetChallengeDialog() const { return m_pChallenge; }
    eng::Sprite* GetShade() const;
    bool ShadeShown() const;
    eng::EditBox* GetChatInputBox() const { return m_pChatInput; }

    // ---- controls
    void AddAllButton();
    void ClickButtonEvent(int id) override;
    void ShowButtonAction(void* = nullptr);
    void GamePrompt();
    int CheckPromptEffect(int tag) const;
    void RemovePromptEffect(int tag) override;
    void ShowHeroInfo();
    void RefreshPlayerInfo() override;
    // The open popups the record syncs refresh (mail 37, backpack 16, friends 33), or null.
    MailView* GetMailView() override;
    BackpackView* GetBackpackView() override;
    FriendView* GetFriendView() override;
    void ChangeHero() override;
    void ShowSystemNotice();
    void SetLabelStartPostion();
    void ShowChatMessage();
    void ShowShareLayer();
    void RemoveShareLayer();
    void ShowVideoDialog();
    void ShowSystemTaskDialog();
    void ShowSystemChatDialog();
    void ShowShopUiDialog() {}
    void RemoveShopUiDialog() {}
    void CheckKingTalkAction() {}
    void RemoveAndroidWebView();
    void RemoveWebViewButton();
    void toClientServiceExtenMainLayer(eng::Node* item);
    void ShowChatDialogEnd(void* popup);

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    const std::vector<ButtonSprite*>& GetSideButtons() const { return m_sideButtons; }
    ButtonSprite* GetSideButton(int id) const;
    MenuButtonLayer* GetBar(int n) const { return n == 1 ? m_pBar1 : m_pBar2; }
    eng::Vec2 GetBarRest(int n) const { return n == 1 ? m_bar1Rest : m_bar2Rest; }
    ButtonSprite* GetArrowButton() const { return m_pArrow; }
    eng::Node* GetChatBoxButton() const { return m_pChatButton; }
    ChatBoardLayer* GetChatBoard() const { return m_pChatBoard; }
    eng::Label* GetNoticeLabel() const { return m_pNotice; }
    eng::Sprite* GetVipBadge() const { return m_pVip; }
    eng::Sprite* GetPortrait() const { return m_pPortrait; }
    eng::Label* GetNumberLabel(int i) const { return m_pNumbers[i]; }
    eng::Node* GetShareLayer() const { return m_pShare; }
    DialogLayer* GetVideoDialog() const { return m_pVideo; }
    DialogLayer* GetSystemTaskDialog() const { return m_pSystemTask; }
    DialogLayer* GetSystemChatDialog() const { return m_pSystemChat; }
    const std::vector<eng::RefPtr<eng::Node>>& GetPromptEffects() const { return m_prompts; }

private:
    std::unique_ptr<ui::DialogHost> MakeDialogHost();
    void OpenPopup(int id);
    void OpenMessageBox();
    void AddChatInputBox(eng::Node* popup);
    void OpenNoticePage();
    void FinishBarStep(bool shown);
    void AddSideButton(const char* picture, float x, float y, int id);
    void AddBarButton(MenuButtonLayer* bar, const char* picture, int id);
    void AddPrompt(int bit, const struct _prompt_info& mark);
    void AddPromptEffect(int effectId, int tag, eng::Node* parent, const eng::Vec2& at, int z, float scale);
    eng::Vec2 ArrowPosition() const;
    void Float(eng::Node* piece, int z, float lift, bool fade);
    void ShowSmallDialog(DialogLayer*& member, eng::Size size, const char* picture, int closeTag,
                         eng::Vec2 closeAt);
    void RemoveSmallDialog(DialogLayer*& member);

    eng::Size m_winSize;
    eng::Vec2 m_origin;
    std::unique_ptr<ui::DialogHost> m_pHost;  // popups, shade, waiting and message box
    bool m_bDialogShown = false;
    DialogLayer* m_pChallenge = nullptr;
    bool m_bChallengeShown = false;
    uint64_t m_nChallengerID = 0;  // who the dialog answers, kept when it is built
    std::string m_strChallenger;
    std::string m_strMessage;
    eng::EditBox* m_pChatInput = nullptr;

    std::vector<eng::RefPtr<eng::Node>> m_prompts;
    std::vector<ButtonSprite*> m_sideButtons;  // retained
    std::vector<std::unique_ptr<_CellInfo>> m_barCells;
    MenuButtonLayer* m_pBar1 = nullptr;
    MenuButtonLayer* m_pBar2 = nullptr;
    eng::Vec2 m_bar1Rest, m_bar2Rest;
    ButtonSprite* m_pArrow = nullptr;
    eng::Node* m_pChatButton = nullptr;
    DialogLayer* m_pSystemChat = nullptr;
    DialogLayer* m_pSystemTask = nullptr;
    DialogLayer* m_pVideo = nullptr;
    DialogLayer* m_pClientService = nullptr;
    eng::Node* m_pFriendsMenu = nullptr;
    eng::Sprite* m_pPortrait = nullptr;
    eng::Sprite* m_pVip = nullptr;
    eng::Label* m_pNumbers[3] = {};
    ChatBoardLayer* m_pChatBoard = nullptr;
    eng::Label* m_pNotice = nullptr;
    int m_nFrames = 0;
    eng::Node* m_pShare = nullptr;
    eng::Node* m_pNoticeClose = nullptr;  // nothing in this edition fills these two
    eng::Node* m_pNoticePicture = nullptr;
};
