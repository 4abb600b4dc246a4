#pragma once
// What the pump and the dispatcher call on the screens that host message boxes and waiting boxes,
// found by node tag among the running scene's children. The screens implement these; the network
// code never includes a screen's header.
#include <string>

class ScreenMessageHost {
public:
    virtual ~ScreenMessageHost() = default;
    virtual void MessageDialog(const std::string& text) = 0;
    virtual void RemoveWaitingDialog() {}
    virtual void RemoveMessageDialogLayer() {}
};

// The login screen (tag 11), as the local events reach it.
class LoginScreenHost : public ScreenMessageHost {
public:
    virtual void RemoveUserRegisterDialog() {}
    virtual void RemoveRegister() {}
    virtual void RemoveUserRegisterLayer() {}
    virtual void ShowUserSelectServerDialog() {}
    virtual void ShowUserLoginDialogLayer() {}
    virtual void ShowUserRegisterDialog() {}
    virtual void ConnectGameServer() {}
    virtual void ConnectGameServerRegister() {}
    virtual void ConnectServerOneKeyRegister() {}
};

enum ScreenHostTag {
    kTagMainMenuHost = 42,
    kTagPveWorld = 35,
    kTagRoom = 9,
    kTagLogin = 11,
    kTagRoleCreate = 14,
    kTagArena = 19,
};

// The running scene's child with that tag, as a host of kind T, or null.
template <class T>
T* FindScreenHost(int tag);
