// The login screen's game-server choice: the small dialog with the last server, the list of all
// of them, and entering the game on the chosen one.
#include <cstdlib>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/Label.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "net/EventLayer.h"
#include "net/NetGlobals.h"
#include "net/NetMsgEvent.h"
#include "net/NetThreads.h"
#include "startflow/LoginDialogLayer.h"
#include "startflow/NetowrkSelectLayer.h"
#include "startflow/UserLoginLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/CellListCtronller.h"

using namespace eng;

namespace {

TablesManager* Tables() { return Singleton<TablesManager>::instance(); }

// atoi gives 0 when the setting is empty or not a number, so 0 stands for "nothing saved yet" and
// the callers fall back to server 1.
int SavedServerKey() { return std::atoi(Tables()->GetUserConfigValue("ServerID").c_str()); }

Label* Caption(const std::string& text, float size) { return Label::createWithSystemFont(text, "", size); }

}  // namespace

// The key is looked up in the server table, so key 3 with the name X gives "3区: X". An unknown key
// gives an empty string, which ShowUserSelectServerDialog uses as its test for a saved server that
// no longer exists.
std::string UserLoginLayer::ServerCaption(int key) const {
    const _serverInfo* e = Tables()->GetMapServerInfo(key);
    return e ? std::to_string(key) + "区: " + e->strServerName : std::string();
}

// The two text globals hold at most 31 bytes, while the saved name stays uncut. The saved
// "ServerID" is nID, the table key that SavedServerKey later hands to GetMapServerInfo. It is not
// nServerID, which goes to GameServerID, and mixing the two would reopen the wrong entry.
// UserConfigSave comes last so that it covers all three settings.
void UserLoginLayer::TakeServerEntry(const _serverInfo& e) {
    strGameServer = e.strServerHost.substr(0, 31);
    strGameServerName = e.strServerName.substr(0, 31);
    GameServerHefuID = e.nMergedServerID;
    GameServerID = e.nServerID;
    GameServerPort = e.nServerPort;
    TablesManager* t = Tables();
    t->SetUserConfig("ServerID", std::to_string(e.nID));
    t->SetUserConfig("ServerName", e.strServerName);
    t->SetUserConfig("ServerPort", std::to_string(e.nServerPort));
    t->UserConfigSave();
}

void UserLoginLayer::ShowUserSelectServerDialog() {
    RemoveUserRegisterDialog();
    // A repeated call must not stack a second dialog, and an open server list takes precedence
    // over this one.
    if (m_pServerListDialog || m_pServerDialog) return;
    nSelectServerID = SavedServerKey();
    std::string caption = ServerCaption(nSelectServerID);
    // An empty caption covers both a first run (key 0) and a saved key that has left the table.
    // nSelectServerID moves along with the caption, because EnterGame later connects by that
    // number and not by the text.
    if (caption.empty()) {
        nSelectServerID = 1;
        caption = ServerCaption(1);
    }
    DialogLayer* d = DialogLayer::create(Size(320, 160));
    if (!d) return;
    d->SetDialogBackground("bulletbk.png", false);
    d->SetParentTag(kTag);
    if (ButtonSprite* b = ButtonSprite::InitButtonFile("login/login_server_bk.png", "login/login_server_bk.png",
                                                       "login/login_server_bk.png")) {
        b->nButtonID = 2000;
        d->AddButtonSprite(b, Vec2(160, 80 + 58), 1, 2000);
    }
    // The tag is how ShowProductInfo finds this label again to rewrite it after a choice in the
    // list.
    if (Label* l = Caption(caption, 26)) d->AddLabel(l, Vec2(160, 80 + 58), 2, kServerCaptionTag);
    if (ButtonSprite* b = ButtonSprite::InitButtonFile("login/enter_game1.png", "login/enter_game2.png",
                                                       "login/enter_game2.png")) {
        b->nButtonID = 2001;
        d->AddButtonSprite(b, Vec2(160, 80 - 30), 1, 2001);
    }
    const float s = nScaleUIPercent;
    // With the anchor in the lower left corner the scale grows to the right and upwards, so half
    // of the scaled width is taken off to centre the dialog. At a window width of 960 and a scale
    // of 1.5 the left edge is 480 - 240 = 240 and the right edge 720.
    d->setAnchorPoint(Vec2(0, 0));
    d->setPosition(m_winSize.width / 2 - 160 * s, 30 * s);
    d->setScale(s);
    addChild(d, 5);
    m_pServerDialog = d;
    gamelog::write("screen", "UserLoginLayer server-choice " + std::to_string(nSelectServerID));
}

void UserLoginLayer::RemoveUserSelectServerDialog() { DropDialog(m_pServerDialog); }

void UserLoginLayer::ShowSelectServerList() {
    RemoveUserRegisterDialog();
    if (m_pServerListDialog) return;
    const Size size(501, 587);
    DialogLayer* d = DialogLayer::create(size);
    if (!d) return;
    d->SetDialogBackground("login/login_select_server_server.png", false);
    d->SetTouchedValue(true);
    int key = SavedServerKey();
    if (key == 0) key = 1;
    // The heading names the saved server, not the row being touched; without a table entry the
    // list opens with no heading.
    if (const _serverInfo* e = Tables()->GetMapServerInfo(key))
        if (Label* l = Caption(std::to_string(key) + "区:" + e->strServerName, 28))
            d->AddLabel(l, Vec2(size.width / 2, size.height / 2 + 230), 10, -1);
    if ((m_pServerList = CellListCtronller::create(Size(410, 370)))) {
        m_pServerList->SetPrentLayerTag(kTag);
        m_pServerList->pParentLayer = this;
        m_pServerList->ShowTableViewList(22, 1, 410, 57, 1);
        // Places the 410 x 370 list inside the 501 x 587 picture: x = 250.5 - 205 = 45.5 and y =
        // 293.5 - 265 = 28.5, which leaves the room above it for the heading.
        m_pServerList->setPosition(size.width / 2 - 410 / 2, size.height / 2 - (370 / 2 + 80));
        d->addChild(m_pServerList, 20);
        const char* rowPic = "login/login_select_server_server_1.png";
        // The walk goes by position and stops at the first null entry. A row whose picture fails
        // to load is left out and the walk goes on.
        for (int i = 0; _serverInfo* e = Tables()->GetVecServerInfo(i); ++i) {
            Sprite* row = Sprite::create(rowPic);
            if (!row) continue;
            const Size rs = row->getContentSize();
            if (ButtonSprite* b = ButtonSprite::InitButtonFile(rowPic, "login/login_select_server_server_2.png", rowPic)) {
                b->setPosition(rs.width / 2, rs.height / 2);
                row->addChild(b, 1, CellListCtronller::kHighlightTag);
            }
            if (Label* l = Caption(std::to_string(e->nID) + "区:", 28)) {
                l->setAnchorPoint(Vec2(0, 0.5f));
                l->setPosition(90, rs.height / 2);
                row->addChild(l, 2);
            }
            if (Label* l = Caption(" " + e->strServerName, 28)) {
                l->setAnchorPoint(Vec2(0, 0.5f));
                l->setPosition(155, rs.height / 2);
                row->addChild(l, 2);
            }
            // Tag and nItemID both carry the table key, the same number that ShowProductInfo and
            // toSelectServerExtensionsMainLayer look up, so a row's position in the list never
            // matters.
            row->setTag(e->nID);
            row->retain();  // the list releases it
            auto* cell = new _CellInfo();
            cell->nItemID = e->nID;
            cell->pNode = row;
            m_pServerList->InsertStringMessage(cell);
        }
    }
    const float s = nScaleUIPercent;
    d->setAnchorPoint(Vec2(0, 0));
    d->setScale(s);
    d->setPosition(m_winSize.width / 2 - size.width / 2 * s, m_winSize.height / 2 - size.height / 2 * s);
    addChild(d, 21);
    m_pServerListDialog = d;
    gamelog::write("screen", "UserLoginLayer server-list " + std::to_string(Tables()->GetVecServerSize()));
}

int UserLoginLayer::InterfaceFunc(int key) {
    ShowProductInfo(key);
    return 0;
}

// Takes over and saves the picked server at once, then updates the small dialog if it is open
// behind the list. An unknown key changes neither the connection globals nor the settings, but the
// list still closes.
void UserLoginLayer::ShowProductInfo(int key) {
    m_bServerPicked = false;
    nSelectServerID = key;
    if (const _serverInfo* e = Tables()->GetMapServerInfo(key)) {
        TakeServerEntry(*e);
        if (m_pServerDialog)
            if (auto* l = dynamic_cast<Label*>(m_pServerDialog->getChildByTag(kServerCaptionTag)))
                l->setString(std::to_string(GameServerID) + "区:" + strGameServerName);
    }
    gamelog::write("input", "UserLoginLayer server " + std::to_string(key));
    m_bServerPicked = true;
    if (!m_pServerListDialog) return;
    // The touch arrives inside the list's own callback: the list goes a little later.
    m_pServerListDialog->setPosition(-4096, -9000);
    // A second pick within the half second restarts the wait instead of leaving two callbacks
    // queued. The action runs on the dialog itself, so it ends with the dialog.
    m_pServerListDialog->stopAllActions();
    m_pServerListDialog->runAction(
        Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { ShowSelectServerListEnd(); })));
}

void UserLoginLayer::ShowSelectServerListEnd() {
    if (m_bServerPicked) RemoveSelectServerList();
}

void UserLoginLayer::RemoveSelectServerList() {
    // The rows are cleared while the list still exists. The list is a child of the dialog and goes
    // with it, so its pointer is set to null before DropDialog runs.
    if (m_pServerList) m_pServerList->ClearDataList();
    m_pServerList = nullptr;
    DropDialog(m_pServerListDialog);  // may be removed from its own action
}

// Reads the table key from the sender's tag and fills the same globals as TakeServerEntry, but
// writes no settings. The choice is saved when EnterGame(true) uses nSelectServerID;
// EnterGame(false) would replace it with the saved key.
void UserLoginLayer::toSelectServerExtensionsMainLayer(Node* sender) {
    if (!sender) return;
    nSelectServerID = sender->getTag();
    if (const _serverInfo* e = Tables()->GetMapServerInfo(nSelectServerID)) {
        strGameServer = e->strServerHost.substr(0, 31);
        strGameServerName = e->strServerName.substr(0, 31);
        GameServerHefuID = e->nMergedServerID;
        GameServerID = e->nServerID;
        GameServerPort = e->nServerPort;
    }
    RemoveSelectServerList();
}

// Entering from the server dialog shows the waiting box, points the socket table at the server
// and ends an old game connection first; the register dialog's path does none of that.
void UserLoginLayer::EnterGame(bool fromDialog) {
    // Nothing happens while the register dialog is open or before nLoginScuess is set.
    if (m_pRegisterDialog || !nLoginScuess) return;
    // This path goes by the saved setting and overwrites the choice in memory. A missing setting
    // gives 0, which becomes server 1 below.
    if (!fromDialog) nSelectServerID = SavedServerKey();
    if (fromDialog) ShowWaitingDialog();
    if (nSelectServerID == 0) nSelectServerID = 1;
    // A socket number of 0 or more counts as open. The old connection is closed before the address
    // changes and before a new message thread is asked for.
    if (fromDialog && (nConnSockfd >= 0 || isGameThreadCreate)) CloseServerConnections();
    if (const _serverInfo* e = Tables()->GetMapServerInfo(nSelectServerID)) {
        TakeServerEntry(*e);
        if (fromDialog) NetMsgEvent::sharedShareEvent()->SetServerAddr(strGameServer, GameServerPort);
    }
    gamelog::write("input", "UserLoginLayer enter-game " + std::to_string(nSelectServerID));
    // Any result but 0 means the thread did not start. The waiting box is taken away first, so
    // that the player is left with the error message alone.
    if (CreateMessageThread() != 0) {
        RemoveWaitingDialog();
        EventLayer::ShowMessageDialog(GetLanguageValue("ConnectionFailed"));
    }
}
