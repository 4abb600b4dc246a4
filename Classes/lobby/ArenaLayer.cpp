/*
 * Runs the room list screen of the arena: it lays out the buttons and the list, asks for the rooms
 * and lets the player filter, create, find or enter one. Rooms arrive through SetRoomInfo and
 * gather in vecRooms; RefreashRoomInfo then turns those that pass nFilter into list rows. Each row
 * is tagged with its index in vecRooms, and a chosen row comes back through InterfaceFunc as that
 * index. Touches on buttons end in RunButtonAction, which opens dialogs and popups, changes the
 * filter or replaces the scene. While a popup is open, bPopupOpen keeps touches away from the
 * buttons below.
 */
#include "lobby/ArenaLayer.h"

#include "battle/BattleGlobals.h"
#include "battle/units/TankNBodySprite.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/Label.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/MapTables.h"
#include "lobby/LobbyGlobals.h"
#include "lobby/RoomDialogs.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/NetGlobals.h"
#include "startflow/GuideLayer.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/CellListCtronller.h"
#include "ui/ChatBoardLayer.h"
#include "ui/DialogHost.h"
#include "ui/GuideStep.h"
#include "ui/ShownRow.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace {

// The press factor multiplies a button's own scale, so a button at 0.8 grows to 0.88 and returns
// to 0.8 on release.
constexpr float kPressScale = 1.1f;
constexpr float kPressSeconds = 0.1f;
constexpr float kFirstRequestSeconds = 0.5f;
constexpr int kPopupZ = 50;
constexpr int kDialogZ = 10;
constexpr int kListZ = 5;
const Color3B kRowText{142, 86, 49};

// The registry is a local static, built on first use, so factories can be registered before any
// arena exists. It is shared by all arenas.
lobby::PopupRegistry& popups() {
    static lobby::PopupRegistry r;
    return r;
}

MessageCommand* requests() { return Singleton<MessageCommand>::instance(); }
float S() { return nScaleUIPercent; }

// The popups of the room list by the id of the button that opens them, with their tags.
const lobby::PopupOpening* PopupOf(int kind) {
    // Each entry holds the button id, the popup's tag and its z order. The button id doubles as
    // the popup's kind, so the getters below can look a popup up by the same constant.
    static const lobby::PopupOpening kPopups[] = {
        {ArenaLayer::kBackpack, 16, kPopupZ},
        {ArenaLayer::kSkillShop, 31, kPopupZ},
        {ArenaLayer::kShop, 30, kPopupZ},
        {ArenaLayer::kChat, 55, kPopupZ},
    };
    for (const lobby::PopupOpening& p : kPopups)
        if (p.kind == kind) return &p;
    // Ids without a popup end here, and ShowPopDialogLayer then does nothing.
    return nullptr;
}

void AddRowText(Node* row, const std::string& text, const Vec2& pos) {
    Label* l = Label::createWithSystemFont(text, "", 20);
    if (!l) return;
    // With the anchor at the left middle, pos is where the text starts, so longer texts grow to
    // the right and keep their left edge.
    l->setAnchorPoint(Vec2(0, 0.5f));
    l->setColor(kRowText);
    l->setPosition(pos);
    row->addChild(l, 1);
}

}  // namespace

void ArenaLayer::RegisterPopup(int kind, lobby::PopupFactory factory) { popups().Register(kind, std::move(factory)); }
void ArenaLayer::ClearPopups() { popups().Clear(); }

// A layer that cannot be created is left out and the scene is still returned. Only a failed Scene
// gives null.
Scene* ArenaLayer::scene() {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    EventLayer::AddTo(s);
    if (ArenaLayer* arena = create()) s->addChild(arena, 2, kScreenArena);
    if (GuideLayer* guide = GuideLayer::create()) s->addChild(guide, GuideLayer::kLobbyZOrder, GuideLayer::kTag);
    return s;
}

ArenaLayer* ArenaLayer::create() { return makeRef<ArenaLayer>(); }

// The button list is given back here and not in onExit, so vecButtons is still filled after onExit
// has removed the children.
ArenaLayer::~ArenaLayer() {
    lobby::ReleaseButtons(vecButtons);
}

ButtonSprite* ArenaLayer::AddButton(const char* picture, int id, const Vec2& pos, int z) {
    return lobby::AddScreenButton(this, vecButtons, picture, id, pos, z);
}

bool ArenaLayer::init() {
    if (!BaseLayer::init()) return false;
    // These values are globals shared with other screens. Resetting them on entry means ids and
    // room data from an earlier battle or map do not carry over into the next choice.
    nScaleBombModeUIPercent = 1.0f;
    nPlayPvpID = nGamePlayPVPID = nCreateMapID = 0;
    CBattleRoom.clear();
    GamePlayMode = 2;
    nPlayerInPlayerTag = kScreenArena;
    sizeWin = Director::getInstance()->getWinSize();
    ptOrigin = Director::getInstance()->getVisibleOrigin();
    // Starting the clock at the current time makes update wait a full period before its own
    // request. The early request comes from the timer at the end of init.
    ttLastListRequest = EventLayer::Now();
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    dialogs_ = std::make_unique<ui::DialogHost>(this, ui::WaitingStyle::Spinner(), 200);
    // ShowPopDialogLayer sets bPopupOpen and this callback is what clears it here. Without it
    // TouchBegan would go on refusing touches after the popup is gone.
    dialogs_->onPopupsClosed = [this] { bPopupOpen = false; };
    const float w = sizeWin.width, h = sizeWin.height, s = S();

    ui::addPicture(this, "comm/pvp_room/pvp_room.png", false, Vec2(w / 2, h / 2), 0);
    if (ButtonSprite* back = AddButton("comm/pveui/pve_ui_return.png", kReturn, Vec2(), 10)) {
        // The position depends on the picture's size, so the button is made at the origin first
        // and moved once the size is known.
        const Size bs = back->getContentSize();
        back->setPosition(bs.width / 2 + 10 * s, h - s * bs.height / 2 - 10 * s);
    }
    pChatBoard = lobby::AddChatCorner(this, kChat, vecButtons);
    struct Side {
        const char* picture;
        int id;
        float y;
        int z;
    };
    // The y values are distances from the screen centre before scaling. With a height of 640 and a
    // scale of 1, kAllRooms lands at 320 + 255 = 575 and kCreate at 320 - 259 = 61.
    const Side side[] = {
        {"comm/pvp_room/pvp_room_quanbu.png", kAllRooms, 255, 10},
        {"comm/pvp_room/pvp_room_sheji.png", kShootingRooms, 192, 10},
        {"comm/pvp_room/pvp_room_baopo.png", kBombRooms, 129, 10},
        {"comm/pvp_room/pvp_room_skill.png", kSkillShop, 66, 10},
        {"comm/pvp_room/pvp_room_shop.png", kShop, 1, 10},
        {"comm/pvp_room/pvp_room_backpack.png", kBackpack, -64, 10},
        {"comm/pvp_room/pvp_room_find_room.png", kFind, -129, 2},
        {"comm/pvp_room/pvp_room_fast.png", kQuickEnter, -194, 2},
        {"comm/pvp_room/pvp_room_create_room.png", kCreate, -259, 2},
    };
    for (const Side& b : side) AddButton(b.picture, b.id, Vec2(w / 2 + 386 * s, h / 2 + b.y * s), b.z);
    AddButton("comm/pvp_room/pvp_room_up.png", kListUp, Vec2(w / 2 - 84 * s, h / 2 + 285 * s), 2);
    ButtonSprite* down = AddButton("comm/pvp_room/pvp_room_down.png", kListDown, Vec2(w / 2 - 84 * s, h / 2 - 285 * s), 2);
    nRoomMode = 1;

    if ((pList = CellListCtronller::create(Size(736 * s, 492 * s)))) {
        pList->SetPrentLayerTag(kScreenArena);
        pList->ShowTableViewList(22, 1, 370 * s, 120 * s, 2);
        pList->setAnchorPoint(Vec2(0, 0));
        // The list is anchored at its lower left corner, so half its size (736 / 2 = 368 and 492 /
        // 2 = 246) is taken off to centre it. The further 84 shifts it left, onto the same
        // vertical line as the up and down buttons.
        pList->setPosition(w / 2 - 368 * s - 84 * s, h / 2 - 246 * s);
        pList->pParentLayer = this;
        addChild(pList, kListZ);
    }
    scheduleUpdate();
    ShowChatMessage();
    // The first list request, half a second in (on the down button, as any node would do).
    Node* timer = down ? static_cast<Node*>(down) : static_cast<Node*>(this);
    timer->runAction(Sequence::create(
        {DelayTime::create(kFirstRequestSeconds), CallFuncN::create([this](Node* n) { DoEventRequest(n); })}));
    return true;
}

void ArenaLayer::onExit() {
    // The children go first: the popups and dialogs above the list must not outlive their host.
    removeAllChildren();
    // The list and the chat board went with the children, so their pointers are cleared.
    // RefreashRoomInfo and the scroll buttons test pList, which makes a late call harmless to
    // them.
    pList = nullptr;
    pChatBoard = nullptr;
    Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

void ArenaLayer::update(float) {
    const time_t now = EventLayer::Now();
    // The clock counts whole seconds and the test is strict: with a period of 5 the request leaves
    // once the difference reaches 6. The time is stored before sending so that the following
    // frames do not send again.
    if (now - ttLastListRequest > kRefreshSeconds) {
        ttLastListRequest = now;
        requests()->ProcessGetRoomListPacket(0, 0);
    }
}

void ArenaLayer::DoEventRequest(Node*) {
    // This request shows the waiting box, unlike the periodic one in update, which must not
    // interrupt the player.
    ShowWaiting();
    requests()->ProcessGetRoomListPacket(0, 0);
}

ButtonSprite* ArenaLayer::GetButton(int id) const { return lobby::FindButton(vecButtons, id); }

// ---- the rooms

void ArenaLayer::SetRoomInfo(const _pvp_room_info& info, int) { vecRooms.push_back(info); }

// Returns null for an index outside the list. The pointer leads into vecRooms, so it must not be
// kept: the next SetRoomInfo may move the elements.
const _pvp_room_info* ArenaLayer::GetRoomListInfo(int i) const {
    return i < 0 || i >= RoomCount() ? nullptr : &vecRooms[static_cast<size_t>(i)];
}

namespace {

constexpr const char* kRowPicture = "comm/pvp_room/pvp_room_list.png";

// One row of the list: the row picture at once, its texts and pictures when the list first shows
// it (a list of 200 rooms shows a dozen).
void DressRoomRow(Sprite& row, const _pvp_room_info& room) {
    // All positions are measured from the row's own centre and are not multiplied by S(), because
    // RefreashRoomInfo scales the whole row.
    const Size n = row.getContentSize();
    const float nw = n.width, nh = n.height;
    // This button covers the row with the same picture in all its states and carries the list's
    // highlight tag. It sits at z 0 so that the texts and pictures are drawn above it.
    if (ButtonSprite* b = ButtonSprite::InitButtonFile(kRowPicture, kRowPicture, kRowPicture)) {
        b->setPosition(nw / 2, nh / 2);
        row.addChild(b, 0, CellListCtronller::kHighlightTag);
    }
    AddRowText(&row, "房间ID: " + std::to_string(room.nRoomID), Vec2(nw / 2 - 65, nh / 2 + 18));
    AddRowText(&row, std::to_string(room.nPlayerCount) + "/" + std::to_string(room.nSeatCount),
               Vec2(nw / 2 + 25, nh / 2 - 18));
    // Status 1 shows as waiting, 2 and 4 as fighting. For other values the pointer stays null and
    // the row has no status picture.
    const char* status = room.nStatus == 1                          ? "comm/pvp_room/pvp_room_waiting.png"
                         : room.nStatus == 2 || room.nStatus == 4 ? "comm/pvp_room/pvp_room_fighting1.png"
                                                                    : nullptr;
    if (status) ui::addPicture(&row, status, false, Vec2(nw / 2 + 115, nh / 2), 1);
    // The mode numbers are the ones nFilter is compared with: 0 for shooting and 1 for burst.
    // Another number leaves the text empty.
    const std::string mode = room.nRoomGameMode == 0   ? GetLanguageValue("ShootingMode")
                             : room.nRoomGameMode == 1 ? GetLanguageValue("BurstMode")
                                                        : std::string();
    AddRowText(&row, mode, Vec2(nw / 2 - 63, nh / 2 - 21));
    const _pvp_data_Info* pvp = Singleton<TablesManager>::instance()->GetMapPVPDataInfo(room.nPvpID);
    // A room whose map is not in the table falls back to the picture "comm/pvp/0.png".
    const std::string map = "comm/pvp/" + (pvp ? pvp->ListPicture() : std::string("0")) + ".png";
    if (Sprite* picture = ui::picture(map.c_str(), false)) {
        // Half the picture's width plus 5 keeps the gap to the row's left edge constant for a
        // centred sprite: a picture 90 wide is placed at x = 50.
        picture->setPosition(picture->getContentSize().width / 2 + 5, nh / 2 - 2);
        row.addChild(picture, 11);
    }
}

}  // namespace

void ArenaLayer::RefreashRoomInfo() {
    if (!pList) return;
    // The rows are rebuilt from scratch out of vecRooms, so a change of filter needs no new
    // request.
    pList->ClearDataList();
    // The row picture is looked up once per rebuild (a downloaded one is seen at the next list).
    Texture2D* picture = TextureCache::getInstance()->addImage(kRowPicture);
    std::vector<_CellInfo*> rows;
    for (int i = 0; i < RoomCount(); ++i) {
        const _pvp_room_info& room = vecRooms[static_cast<size_t>(i)];
        // Filter 2 lets every room through; otherwise the room's mode must equal the filter. With
        // filter 0 a room of mode 1 is skipped.
        if (nFilter != 2 && nFilter != room.nRoomGameMode) continue;
        // The room is captured by value because the row is dressed later, when it is first shown.
        // By then vecRooms may have changed and a reference would dangle.
        ui::ShownRow* row = ui::ShownRow::create(picture, [room](Sprite& r) { DressRoomRow(r, room); });
        if (!row) continue;
        // The tag is the index in vecRooms, not the row's place in the list. With filter 1 and
        // rooms of modes 0, 1, 1 the two rows carry tags 1 and 2, and EntryRoomClick still finds
        // the right rooms.
        row->setTag(i);
        row->setScale(S());
        // The cell stores a bare pointer, so the extra reference keeps the row alive until the
        // list has taken it over.
        row->retain();
        auto* cell = new _CellInfo;
        cell->nItemID = i;
        cell->pNode = row;
        rows.push_back(cell);
    }
    pList->InsertStringMessages(rows);
    gamelog::write("screen", "ArenaLayer rooms " + std::to_string(rows.size()) + " of " + std::to_string(RoomCount()));
}

int ArenaLayer::InterfaceFunc(int tag) {
    EntryRoomClick(tag);
    return 0;
}

// Checks run in a fixed order: a stale index is ignored, a room in battle is refused, a locked
// room asks for its password, and only then is the entry request sent.
void ArenaLayer::EntryRoomClick(int i) {
    const _pvp_room_info* room = GetRoomListInfo(i);
    if (!room) return;
    gamelog::write("input", "ArenaLayer room " + std::to_string(room->nRoomID));
    if (room->nStatus == 2) {
        Scene* s = Director::getInstance()->getRunningScene();
        // The message is shown only if the child with tag 0 really is the EventLayer. Either way
        // the room is not entered.
        if (s && dynamic_cast<EventLayer*>(s->getChildByTag(0)))
            EventLayer::ShowMessageDialog(GetLanguageValue("TheGameCanNotJoin"));
        return;
    }
    // The double cast keeps the low eight bits, so a room type of -1 is stored as 255. It happens
    // before the password branch so that both ways of entering find the flag set.
    CBattleRoom.bRoomFlag = static_cast<uint8_t>(static_cast<int8_t>(room->nRoomType));
    if (room->nNeedPassword == 1) {
        // The tag marks an open dialog; without this test a second tap would stack another one on
        // top.
        if (getChildByTag(kPasswordDialogTag)) return;
        if (EntryRoomPassDialog* d = EntryRoomPassDialog::create()) {
            d->SetRoomID(room->nRoomID);
            OpenDialog(d, kPasswordDialogTag, false);
        }
        return;
    }
    ShowWaiting();
    requests()->ProcessEneterRoomPacket(room->nRoomID, "");
}

// The create and find dialogs are scaled here with S(), while the password dialog is added at its
// own scale.
void ArenaLayer::OpenDialog(Node* dialog, int tag, bool scaled) {
    if (scaled) dialog->setScale(S());
    addChild(dialog, kDialogZ, tag);
    gamelog::write("screen", "ArenaLayer dialog " + std::to_string(tag));
}

// ---- boxes and popups

void ArenaLayer::ShowWaiting() { dialogs_->ShowWaiting(); }
void ArenaLayer::RemoveWaitDialog() { dialogs_->RemoveWaiting(); }
void ArenaLayer::MessageDialog(const std::string& text) { dialogs_->ShowMessage(text); }
void ArenaLayer::RemoveMessageDialogLayer() { dialogs_->RemoveMessage(); }
void ArenaLayer::RemoveDialogLayer() { dialogs_->ClosePopups(); }

void ArenaLayer::ShowPopDialogLayer(int kind) {
    const lobby::PopupOpening* what = PopupOf(kind);
    // The flag is set only when the popup really opened. Setting it after a failed attempt would
    // block the buttons with nothing there to close.
    if (what && lobby::OpenLobbyPopup(*dialogs_, popups(), *what)) bPopupOpen = true;
}

Node* ArenaLayer::GetShopLayer() const { return dialogs_->GetPopup(kShop); }
Node* ArenaLayer::GetBackpackLayer() const { return dialogs_->GetPopup(kBackpack); }
Node* ArenaLayer::GetMineLayer() const { return dialogs_->GetPopup(kSkillShop); }
Node* ArenaLayer::GetChatDialogLayer() const { return dialogs_->GetPopup(kChat); }
// The cast gives null both when no popup is open and when the registered factory made another
// type, so callers have to test the result.
BackpackView* ArenaLayer::GetBackpackView() { return dynamic_cast<BackpackView*>(GetBackpackLayer()); }
BuyToastView* ArenaLayer::GetShopView() { return dynamic_cast<BuyToastView*>(GetShopLayer()); }
BuyToastView* ArenaLayer::GetMineView() { return dynamic_cast<BuyToastView*>(GetMineLayer()); }

void ArenaLayer::ShowChatMessage() { lobby::FillChatBoard(pChatBoard); }
void ArenaLayer::ReloadChatDialog() { lobby::RefreshChat(pChatBoard, GetChatDialogLayer()); }

void ArenaLayer::AddHero() {
    // Only the first successful call adds a figure; a later change of nHeroID does not replace it.
    // After a failed creation pHero is still null and the next call tries again.
    if (pHero) return;
    pHero = TankNBodySprite::initHeroType(nHeroID);
    if (!pHero) return;
    pHero->SetBulletType(0);
    pHero->setScale(1.2f);
    pHero->ShowTankRotation(5);
    pHero->doFootAction(5);
    pHero->setPosition(sizeWin.width / 2 - 345, sizeWin.height / 2 + 127.5f);
    addChild(pHero, 4);
}

// ---- touches

bool ArenaLayer::TouchBegan(Touch* t) {
    if (bPopupOpen) return false;
    const Vec2 p = convertTouchToNodeSpace(t);
    for (ButtonSprite* b : vecButtons) {
        // Ids above kBombRooms get no press effect but are not lost: the touch is still accepted,
        // and TouchEnded runs their action.
        if (b->nButtonID > kBombRooms || !b->getBoundingBox().containsPoint(p)) continue;
        if (b->nButtonID == kChat) continue;
        if (b->nButtonID == kListDown || b->nButtonID == kListUp) {
            // Scrolling happens on the press itself, and returning false declines the rest of the
            // touch.
            if (pList) b->nButtonID == kListDown ? pList->ScrollDown() : pList->ScrollUp();
            b->setButtonStatus(true);
            return false;
        }
        b->runAction(ScaleTo::create(kPressSeconds, b->getScaleValue() * kPressScale));
        return true;
    }
    // A touch that hits no button is accepted too, because TouchEnded chooses the button by where
    // the finger lifts.
    return true;
}

void ArenaLayer::TouchEnded(Touch* t) {
    const Vec2 p = convertTouchToNodeSpace(t);
    // All buttons are reset, not just the one under the finger, since the touch may have left the
    // button it enlarged.
    for (ButtonSprite* b : vecButtons) {
        b->setButtonStatus(false);
        b->runAction(ScaleTo::create(kPressSeconds, b->getScaleValue()));
    }
    const std::vector<ButtonSprite*> buttons = vecButtons;  // an action may replace the scene
    for (ButtonSprite* b : buttons) {
        // The release point alone decides: pressing one button and lifting over another runs the
        // second one's action.
        if (!b->getBoundingBox().containsPoint(p)) continue;
        FinishGuideStep(kGuideFinishButton);
        gamelog::write("input", "ArenaLayer button " + std::to_string(b->nButtonID));
        bool stop = false;
        RunButtonAction(b->nButtonID, stop);
        // Without stop the loop goes on, so overlapping buttons under the same point each run
        // their action.
        if (stop) return;
    }
}

void ArenaLayer::RunButtonAction(int id, bool& stop) {
    auto load = [](int target) {
        // If the loading scene cannot be made, the current screen stays.
        if (Scene* next = TransitionLoadingLayer::scene(target)) Director::getInstance()->replaceScene(next);
    };
    switch (id) {
        case kReturn: load(kScreenMainMenu); stop = true; break;
        // The mode is not the button id: ids 2, 3, 4 and 5 give modes 2, 1, 3 and 4.
        case 2: nRoomMode = 2; break;
        case 3: nRoomMode = 1; break;
        case 4: nRoomMode = 3; break;
        case 5: nRoomMode = 4; break;
        case kCreate:
            if (!getChildByTag(kCreateDialogTag))
                if (CreateRoomDialog* d = CreateRoomDialog::create()) OpenDialog(d, kCreateDialogTag, true);
            break;
        case kFind:
            if (!getChildByTag(kFindDialogTag))
                if (FindEnryRoomDialog* d = FindEnryRoomDialog::create()) OpenDialog(d, kFindDialogTag, true);
            stop = true;
            break;
        case kQuickEnter:
            ShowWaiting();
            // Passing nFilter makes quick entry follow the filter chosen for the list.
            requests()->ProcessPlayerQuickEnterRoomPacket(0, nFilter);
            break;
        // Steps through 0, 1, 2 and back to 0.
        case 10: nCounter = (nCounter + 1) % 3; break;
        case 11: load(kScreenMapEditor); break;
        case kBackpack: ShowPopDialogLayer(kBackpack); stop = true; break;
        case kSkillShop: ShowPopDialogLayer(kSkillShop); break;
        case kShop: ShowPopDialogLayer(kShop); break;
        case kChat: ShowPopDialogLayer(kChat); stop = true; break;
        case kAllRooms:
        case kShootingRooms:
        case kBombRooms:
            // Translates the button into the numbers used by nRoomGameMode: 0 for shooting, 1 for
            // bomb, with 2 meaning no filter. It must be set before the rebuild, which reads it.
            nFilter = id == kAllRooms ? 2 : id == kShootingRooms ? 0 : 1;
            RefreashRoomInfo();
            stop = true;
            break;
        default: break;  // 1, 9, 15, 16
    }
}
