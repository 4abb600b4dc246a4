#pragma once
// The dialogs a host screen keeps for the popups and requests above it: the waiting box (one at a
// time, with a time-out), the message box, the dark shade and a set of popup slots with their open
// and close animations. A host screen holds one DialogHost as a member and forwards its own
// ShowWaitingDialog / MessageDialog / RemoveMessageDialogLayer calls to it; what differs between
// hosts (sizes, z orders, time-outs, what a time-out says) is given as settings and callbacks.
//
// Every node it makes is a child of the owner. Sizes and scales read nScaleUIPercent when the node
// is made. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Node.h"

class DialogLayer;
class MessageDialogLayer;

namespace ui {

// How a host's waiting box looks and how long it waits.
struct WaitingStyle {
    eng::Size size{300, 200};
    const char* picture = nullptr;  // a picture at the box's centre instead of the spinner
    int spinnerEffect = 1102;       // the spinner, for every waiting type but 1
    int spinnerEffectType1 = 1107;  // the spinner of waiting type 1 (waiting for another player)
    int parentTag = 29;             // the owner tag the box's buttons report to
    bool scaled = false;            // scaled by nScaleUIPercent and placed by that scale
    int z = 200;
    float seconds = -1;             // time-out; negative: nWaitTimeSeconds when the box is shown

    // 300 × 200 at the window centre with spinner 1102 (1107 for type 1), z 200, nWaitTimeSeconds.
    static WaitingStyle Spinner();
    // 320 × 180 holding one picture, scaled, z 30, with its own time-out.
    static WaitingStyle Picture(const char* picture, float seconds);
};

// How a popup grows in and shrinks out, in factors of nScaleUIPercent.
struct PopupMotion {
    float grow = 1.15f, growSeconds = 0.2f;     // from scale 0 up to grow …
    float settle = 1.1f, settleSeconds = 0.1f;  // … then to settle
    float shrink = 1.15f, shrinkSeconds = 0.1f; // closing: first to shrink …
    float closeSeconds = 0.1f;                  // … then to 0

    static PopupMotion Popup() { return {}; }
    // The message box: faster both ways.
    static PopupMotion MessageBox() { return {1.15f, 0.08f, 1.1f, 0.08f, 1.1f, 0.08f, 0.08f}; }
};

class DialogHost {
public:
    explicit DialogHost(eng::Node* owner, WaitingStyle waiting = WaitingStyle::Spinner(), int messageZ = 300);
    ~DialogHost();
    DialogHost(const DialogHost&) = delete;
    DialogHost& operator=(const DialogHost&) = delete;

    // ---- waiting box
    // Shows the box unless one is up (then false and nothing changes).
    bool ShowWaiting(int waitingType = 0);
    // Removes the box and clears the waiting state; nothing when none is up.
    void RemoveWaiting();
    bool IsWaiting() const { return bool(waiting_); }
    DialogLayer* GetWaiting() const { return waiting_.get(); }
    int WaitingType() const { return waitingType_; }
    // Runs at the time-out while the box is still up, with its waiting type. Without a handler the
    // box is just removed; a handler removes it itself (RemoveWaiting) when it should go.
    std::function<void(int waitingType)> onWaitingTimeout;
    void SetWaitingStyle(const WaitingStyle& style) { waitingStyle_ = style; }

    // ---- message box (tag 60)
    // Keeps the text and opens the box with it when none is up; an open box keeps its text.
    void ShowMessage(const std::string& text);
    // Shrinks the box away and empties the kept text; a message shown meanwhile opens a new box.
    void RemoveMessage();
    bool IsMessageShown() const { return bool(message_); }
    MessageDialogLayer* GetMessage() const { return message_.get(); }
    const std::string& MessageText() const { return messageText_; }
    static constexpr int kMessageTag = 60;

    // ---- shade ("blockbk.png" at the window centre, z 90, made on first use)
    void ShowShade();
    void HideShade();
    bool ShadeShown() const;

    // ---- popup slots, by key (the popup id)
    // Adds popup under key at z with tag, from scale 0 growing by motion; false (nothing added) when
    // the popup is null or the key already holds an open popup.
    bool OpenPopup(int key, eng::Node* popup, int z, int tag, const PopupMotion& motion = PopupMotion::Popup());
    eng::Node* GetPopup(int key) const;
    bool HasPopups() const { return !popups_.empty(); }
    // Shrinks every open popup; when the first of them has shrunk, every popup still open is removed
    // (in opening order) and onPopupsClosed runs once. Nothing when no popup is open.
    void ClosePopups();
    std::function<void()> onPopupsClosed;
    // Removes one popup at once, without animation.
    void RemovePopup(int key);

private:
    struct Slot {
        int key;
        eng::RefPtr<eng::Node> node;
        PopupMotion motion;
    };
    void WaitingTimedOut();
    void PopupsShrunk();
    float Scale() const;

    eng::Node* owner_;
    WaitingStyle waitingStyle_;
    int messageZ_;
    eng::RefPtr<DialogLayer> waiting_;
    int waitingType_ = 0;
    eng::RefPtr<MessageDialogLayer> message_;
    std::string messageText_;
    eng::RefPtr<eng::Node> shade_;
    std::vector<Slot> popups_;
};

}  // namespace ui
