#pragma once
// What the toolkit's widgets call on the screens above them. Screens implement these; the
// widgets find them by node tag or owner pointer and check the type before calling.

// The login screen: receives the buttons pressed in its dialogs.
class DialogEventHandler {
public:
    virtual ~DialogEventHandler() = default;
    virtual void doEventHandler(int buttonId) = 0;
};

// A screen that shows the one-button message box and removes it when asked.
class MessageDialogHost {
public:
    virtual ~MessageDialogHost() = default;
    virtual void RemoveMessageDialogLayer() = 0;
};

// The main-menu layer: receives the buttons touched in its button bars.
class ButtonBarHost {
public:
    virtual ~ButtonBarHost() = default;
    virtual void ClickButtonEvent(int buttonTag) = 0;
};
