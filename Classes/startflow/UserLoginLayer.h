#pragma once
// The login screen (ScreenId 11). Building it resets every per-login state: the player and room
// records, the queues, the sockets and both connection threads. Then one start button runs the
// channel's login; once the channel answers, a small dialog offers the last game server (or the
// list of all of them) and enters the game on its connection. Beside that road runs the account
// road on the login server: the account dialog, the register dialog with its field checks and the
// one-key registration, whose answers come back through the dispatcher as calls on this screen.
//
// Control ids share one space: 5000 start button, 2000 / 2001 server choice, 3000 / 3001 register
// dialog, 4001 update dialog, 1002-1005 the register dialog's boxes, 10 a server row's button.
#include <memory>
#include <string>

#include "net/ScreenHosts.h"
#include "ui/BaseLayer.h"
#include "ui/DialogHost.h"
#include "ui/ScreenHooks.h"

class ButtonSprite;
class CellListCtronller;
class LoginDialogLayer;
namespace eng {
class EditBox;
}

class UserLoginLayer : public BaseLayer,
                       public LoginScreenHost,
                       public DialogEventHandler,
                       public MessageDialogHost {
public:
    static constexpr int kTag = 11;
    static constexpr int kStartButtonId = 5000;
    static constexpr int kServerCaptionTag = 5000;
    static constexpr float kWaitSeconds = 30;
    static constexpr int kLoginMusic = 9001;

    static eng::Scene* scene();
    static UserLoginLayer* create();
    UserLoginLayer();
    ~UserLoginLayer() override;
    bool init() override;
    void onExit() override;
    void update(float dt) override;
    int InterfaceFunc(int key) override;  // a server-list row

    // ---- dialogs the dispatcher and the pump call (LoginScreenHost)
    void RemoveUserRegisterDialog() override;
    void RemoveRegister() override;
    void RemoveUserRegisterLayer() override {}  // no register layer is made on this screen
    void RemoveWaitingDialog() override;
    void ShowUserSelectServerDialog() override;
    void ShowUserLoginDialogLayer() override;
    void ShowUserRegisterDialog() override;
    void ConnectGameServer() override;
    void ConnectGameServerRegister() override;
    void ConnectServerOneKeyRegister() override;
    void SetRegisterLoginDataInfo() override;
    void ShowWaitingDialog() override;
    void RegisterAutoLogin() override;
    void SetLoginLayerData() override;
    void ShowUpdateDialog(const std::string& url) override;
    void MessageDialog(const std::string& text) override;
    void RemoveMessageDialogLayer() override;

    // ---- the screen's own controls
    void doEventHandler(int id) override;
    void toExtensionsMainLayer(eng::Node* sender);
    void toSelectServerExtensionsMainLayer(eng::Node* sender);
    void ShowRegisterDialog();
    void ShowSelectServerList();
    void ShowProductInfo(int key);
    void ShowSelectServerListEnd();
    void RemoveUserSelectServerDialog();
    void RemoveUpdateDialog();
    void RemoveSelectServerList();
    void ShowMessageDialog();
    // The account dialog's log-in (0) and one-key (2) buttons: the waiting box and a login
    // connection of that kind.
    void StartAccountConnection(int connectType);
    void MyUserLoginAction();
    void UserLoginAction();
    void ShowUserloginDialogAction();
    void LoadSounds();
    void CheckUpdateClient() {}
    void ShowSwitchButton() {}
    void FlashLighting(float) {}
    void SaveRegisterAccount() {}
    void SetLoginOldDataInfo() {}  // fills an account panel this screen does not make
    void AutoLogin();
    void DropStone(eng::Node* node);
    void StartGameEnd(eng::Node*);

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    // ---- for tests and the run log
    ButtonSprite* GetStartButton() const { return m_pStartButton; }
    DialogLayer* GetServerDialog() const { return m_pServerDialog; }
    DialogLayer* GetServerListDialog() const { return m_pServerListDialog; }
    CellListCtronller* GetServerList() const { return m_pServerList; }
    DialogLayer* GetRegisterDialog() const { return m_pRegisterDialog; }
    LoginDialogLayer* GetAccountDialog() const { return m_pAccountDialog; }
    DialogLayer* GetUpdateDialog() const { return m_pUpdateDialog; }
    const std::string& GetUpdateUrl() const { return m_strUpdateUrl; }
    ui::DialogHost& Dialogs() { return *m_dialogs; }
    bool ChannelAnswered() const { return m_bChannelAnswered; }

private:
    void ResetLoginState();
    static void DropDialog(DialogLayer*& dialog);  // removes it with its children; null afterwards
    void AddBackground();
    void PollChannelLogin();
    void EnterGame(bool fromDialog);
    void Register(bool always);
    // The entry's host, name and ids into the game-server globals and the three server settings.
    void TakeServerEntry(const struct _serverInfo& entry);
    std::string ServerCaption(int key) const;
    std::string RegisterBoxText(int tag) const;
    void FailRegisterCheck(const char* key);
    void LoginConnectionFailed();

    eng::Size m_winSize;
    eng::Vec2 m_origin;
    ButtonSprite* m_pStartButton = nullptr;
    DialogLayer* m_pServerDialog = nullptr;
    DialogLayer* m_pServerListDialog = nullptr;
    CellListCtronller* m_pServerList = nullptr;
    DialogLayer* m_pRegisterDialog = nullptr;
    LoginDialogLayer* m_pAccountDialog = nullptr;
    DialogLayer* m_pUpdateDialog = nullptr;
    std::string m_strUpdateUrl;
    std::string m_strRegisterName, m_strRegisterPass;
    bool m_bChannelAnswered = false;
    bool m_bServerPicked = false;
    std::unique_ptr<ui::DialogHost> m_dialogs;
};
