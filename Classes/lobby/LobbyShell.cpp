/*
 * Builds the chat corner and picture buttons that lobby screens share, and opens popups through
 * factories registered by kind. A button made here is both a child of the screen and retained into
 * the caller's vector, so the caller must hand that vector to ReleaseButtons when it is done. Chat
 * lines flow one way, from message_list into the board, and each refresh rebuilds the board
 * completely.
 */
#include "lobby/LobbyShell.h"

#include "engine/Director.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "net/NetGlobals.h"
#include "net/ScreenHosts.h"
#include "ui/ButtonSprite.h"
#include "ui/ChatBoardLayer.h"
#include "ui/DialogHost.h"
#include "ui/PopupHost.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace lobby {

namespace {
constexpr int kClickSound = 9200;
}  // namespace

ButtonSprite* AddScreenButton(Node* screen, std::vector<ButtonSprite*>& buttons, const char* picture, int id,
                              const Vec2& pos, int z) {
    ButtonSprite* b = ButtonSprite::InitButtonFile(picture, picture, picture);
    if (!b) return nullptr;
    b->nButtonID = id;
    b->setScaleValue(nScaleUIPercent);
    b->setPosition(pos);
    screen->addChild(b, z);
    // This extra reference keeps the vector's pointer valid even after the screen has dropped its
    // children.
    b->retain();
    buttons.push_back(b);
    return b;
}

ButtonSprite* FindButton(const std::vector<ButtonSprite*>& buttons, int id) {
    for (ButtonSprite* b : buttons)
        if (b->nButtonID == id) return b;
    return nullptr;
}

void ReleaseButtons(std::vector<ButtonSprite*>& buttons) {
    for (ButtonSprite* b : buttons) b->release();
    // Emptying the vector makes a second call harmless, as each button must be released only once.
    buttons.clear();
}

Node* PopupRegistry::Make(int kind) const {
    auto it = factories_.find(kind);
    // An empty std::function counts as unregistered, because calling one would throw.
    return it == factories_.end() || !it->second ? nullptr : it->second(kind);
}

ChatBoardLayer* AddChatCorner(Node* screen, int buttonId, std::vector<ButtonSprite*>& buttons) {
    const float s = nScaleUIPercent;
    ChatBoardLayer* board = nullptr;
    if (Sprite* frame = ui::picture("SandUI/sandbox_button_dialog_box.png", false)) {
        const Size f = frame->getContentSize();
        frame->setScale(s);
        frame->setPosition(f.width / 2 * s, (f.height / 2 + 5) * s);
        screen->addChild(frame, 10);
        if ((board = ChatBoardLayer::create(Size((f.width - 80) * s, f.height * s)))) {
            board->SetMaxCellCount(3);
            board->setAnchorPoint(Vec2(0, 0));
            const Size c = board->getContentSize();
            const Vec2 at = frame->getPosition();
            board->setPosition(s * at.x - s * c.width / 2 + 40 * s, s * at.y - s * c.height / 2);
            screen->addChild(board, 10);
        }
    }
    if (ButtonSprite* chat = ButtonSprite::InitButtonFile("SandUIMore/sandbox_button_dialog.png",
                                                          "SandUIMore/SandUIMore/sandbox_button_dialog.png",
                                                          "createroom_msgSendBtn.png")) {
        chat->nButtonID = buttonId;
        chat->setScaleValue(s);
        chat->setAnchorPoint(Vec2(0, 0));
        chat->setPosition(5, 12 * s);
        screen->addChild(chat, 20);
        chat->retain();
        buttons.push_back(chat);
    }
    // Runs even when no board was made, since FillChatBoard accepts null.
    FillChatBoard(board);
    return board;
}

void FillChatBoard(ChatBoardLayer* board) {
    if (!board) return;
    // Without this, each refresh would append the whole history again.
    board->ClearData();
    for (const _message_data_info& m : message_list)
        board->InsertStringMessage(m.strText.c_str(), m.strName.c_str(), m.nType);
}

void RefreshChat(ChatBoardLayer* board, Node* chatPopup) {
    // The cast gives null for a closed popup or one of another type; the board is refilled either
    // way.
    if (auto* chat = dynamic_cast<AnswerRefreshedPopup*>(chatPopup)) chat->ShowMessageBoard();
    FillChatBoard(board);
}

bool OpenLobbyPopup(ui::DialogHost& host, const PopupRegistry& registry, const PopupOpening& what) {
    PlaySoundsEffect(kClickSound, false);
    // Checked before Make because a factory can have side effects on the screen, such as the chat
    // popup's text box.
    if (host.GetPopup(what.kind)) return false;
    Node* popup = registry.Make(what.kind);
    if (!popup) return false;
    if (auto* menuPopup = dynamic_cast<MenuPopup*>(popup)) menuPopup->SetScaleValue(1.1f * nScaleUIPercent);
    return host.OpenPopup(what.kind, popup, what.z, what.tag);
}

}  // namespace lobby
