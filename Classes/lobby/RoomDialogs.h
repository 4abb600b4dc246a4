#pragma once
// The room list's three small dialogs: create a room (1014), enter a room that has a password and
// find a room by its number (both 1010). One look: a centred picture, one or two edit boxes, a
// confirm (0) and a cancel (1) button. Room passwords are typed into masked boxes and never
// logged. Each dialog swallows every touch while open; confirm shows the room list's waiting box,
// which covers the dialog until the answer (or its time-out), so a second tap sends nothing.
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "ui/BaseLayer.h"

class ButtonSprite;
namespace eng {
class EditBox;
}

class RoomDialog : public BaseLayer {
public:
    enum Button { kConfirm = 0, kCancel = 1 };
    ~RoomDialog() override;
    void onExit() override;
    void update(float) override {}

    // The room list's waiting box (the running scene's child 19).
    void ShowWaiting();
    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    ButtonSprite* GetButton(int id) const;
    bool IsOpen() const { return nOpen != 0; }

protected:
    // The picture centred at z 5, the two buttons, the touch listener.
    bool InitDialog(const char* picture);
    // A white, size-30, 32-character edit box at (w/2 + dx, h/2 + dy), z 10.
    eng::EditBox* AddBox(float width, float dx, float dy, bool password, bool email);
    virtual void Confirm() = 0;
    // Set by the create dialog: a touched button first ends a waiting tutorial step.
    bool bEndsGuideStep = false;

    eng::Size sizeWin;
    eng::Vec2 ptOrigin;
    std::vector<ButtonSprite*> vecButtons;  // retained
    int nOpen = 1;
};

class CreateRoomDialog : public RoomDialog {
public:
    static CreateRoomDialog* create();
    bool init() override;
    eng::EditBox* GetPasswordBox() const { return pPassword; }

private:
    void Confirm() override;
    eng::EditBox* pPassword = nullptr;
};

class EntryRoomPassDialog : public RoomDialog {
public:
    static EntryRoomPassDialog* create();
    bool init() override;
    int SetRoomID(int id) {
        nRoomID = id;
        return 0;
    }
    int GetRoomID() const { return nRoomID; }
    eng::EditBox* GetPasswordBox() const { return pPassword; }

private:
    void Confirm() override;
    eng::EditBox* pPassword = nullptr;
    int nRoomID = -1;
};

class FindEnryRoomDialog : public RoomDialog {
public:
    static FindEnryRoomDialog* create();
    bool init() override;
    int SetRoomID(int id) {
        nRoomID = id;
        return 1;
    }
    eng::EditBox* GetRoomNumberBox() const { return pRoomNumber; }
    eng::EditBox* GetPasswordBox() const { return pPassword; }

private:
    void Confirm() override;
    eng::EditBox* pRoomNumber = nullptr;
    eng::EditBox* pPassword = nullptr;
    int nRoomID = -1;
};
