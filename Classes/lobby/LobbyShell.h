#pragma once
// What the room screen and the room list share: the chat corner (frame, board and chat button)
// refilled from the chat history, the registry of popups that later screens build for them, and
// the opening of one of those popups. The chat popup's factory also makes its text box on the
// screen (MakeChatInputBox), and the popup takes the box away when it goes.
#include <functional>
#include <map>
#include <vector>

#include "engine/Node.h"

class ButtonSprite;
class ChatBoardLayer;
namespace ui {
class DialogHost;
}

namespace lobby {

// A picture button of a screen (one picture for its three states, scale value nScaleUIPercent)
// added at z and retained into buttons; null when the picture is missing.
ButtonSprite* AddScreenButton(eng::Node* screen, std::vector<ButtonSprite*>& buttons, const char* picture, int id,
                              const eng::Vec2& pos, int z);
// The first button of that id, or null.
ButtonSprite* FindButton(const std::vector<ButtonSprite*>& buttons, int id);
// Lets go of the buttons the screen retained.
void ReleaseButtons(std::vector<ButtonSprite*>& buttons);

// Builds a popup of a kind a screen hosts. Null: the popup is not opened.
using PopupFactory = std::function<eng::Node*(int kind)>;

class PopupRegistry {
public:
    void Register(int kind, PopupFactory factory) { factories_[kind] = std::move(factory); }
    void Clear() { factories_.clear(); }
    eng::Node* Make(int kind) const;

private:
    std::map<int, PopupFactory> factories_;
};

// The chat frame and board at z 10 and the chat button (buttonId, z 20, retained into buttons) in
// the lower left corner of the screen; the board is null when it cannot be made.
ChatBoardLayer* AddChatCorner(eng::Node* screen, int buttonId, std::vector<ButtonSprite*>& buttons);
// The board emptied and refilled from the chat history, oldest last as the history keeps it.
void FillChatBoard(ChatBoardLayer* board);
// A new chat line: the open chat popup and the board.
void RefreshChat(ChatBoardLayer* board, eng::Node* chatPopup);

// One popup of a lobby screen, opened at most once at a time.
struct PopupOpening {
    int kind;
    int tag;
    int z;
};
// After the click sound, opens the popup unless it is open or not made, handing it its list
// scale (1.1 × nScaleUIPercent); true when it opened.
bool OpenLobbyPopup(ui::DialogHost& host, const PopupRegistry& registry, const PopupOpening& what);

}  // namespace lobby
