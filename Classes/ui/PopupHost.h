#pragma once
// What a popup calls on the screen that hosts it, and what the host calls on a popup. Popups never
// keep a pointer to their host: they find it among the running scene's children by tag and check
// its type before calling.

namespace eng {
class EditBox;
struct Size;
}

// A screen that opens popups over itself and closes them all together.
class PopupHost {
public:
    virtual ~PopupHost() = default;
    virtual void RemoveDialogLayer() = 0;
};

// A popup as its host opens it.
class MenuPopup {
public:
    virtual ~MenuPopup() = default;
    // The popup's list cells follow the host's opening scale.
    virtual void SetScaleValue(float) {}
    // The chat popup takes the text box the host made for it.
    virtual void SetInpubBox(eng::EditBox*) {}
};

// The hosts a popup asks to close it, first present wins: main menu, world map, room, room list.
constexpr int kPopupHostTags[4] = {42, 35, 9, 19};
// Asks the first present host to close its popups; false when none is found.
bool ClosePopupThroughHost();

// The chat popup's text box as every host makes it for the popup: 455·s × 31·s on an empty
// background, ink (142, 73, 53), font size 30, at most 32 characters, one line, anchored at its
// left middle under the popup's board, in a window of that size. The host adds it to itself.
eng::EditBox* MakeChatInputBox(const eng::Size& window);
