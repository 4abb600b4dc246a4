// The boss-war and friend-war popups: one body over the two settings.
#include "lobby/RoomWarLayer.h"

#include "battle/units/TankNBodySprite.h"
#include "engine/Director.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/ScreenHosts.h"
#include "startflow/MainMenuExtLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/CellListCtronller.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace {
constexpr const char* kRowPicture = "comm/friends_war/friends_war_list.png";

// The offset counts from the popup's centre, and id is a Button value that TouchEnded switches on.
struct ButtonSpec {
    const char* normal;
    const char* pressed;
    Vec2 offset;
    int id, z;
};
// TouchBegan tests the buttons in this order and stops at the first hit, whatever their z. Entries
// with the same picture twice show a press through PressButton instead of a picture change.
const ButtonSpec kButtons[] = {
    {"closeBtn.png", "closeBtn.png", {342, 220}, 0, 10},
    {"comm/friends_war/friends_war_left1.png", "comm/friends_war/friends_war_left2.png", {-304, 11}, 1, 2},
    {"comm/friends_war/friends_war_right1.png", "comm/friends_war/friends_war_right2.png", {304, 11}, 2, 2},
    {"comm/pvp_room/pvp_room_fast.png", "comm/pvp_room/pvp_room_fast.png", {-250, -212}, 5, 2},
    {"comm/pvp_room/pvp_room_create_room.png", "comm/pvp_room/pvp_room_create_room.png", {-108, -212}, 3, 2},
    {"comm/pvp_room/pvp_room_find_room.png", "comm/pvp_room/pvp_room_find_room.png", {34, -212}, 4, 2},
};

// Null for an unknown mode, and the row then simply goes without an icon.
const char* ModeIcon(int mode) {
    switch (mode) {
        case 1: return "comm/pvp_room/pvp_room_time_icon.png";
        case 2: return "comm/pvp_room/pvp_room_props_icon.png";
        case 3: return "comm/pvp_room/pvp_room_boss_icon.png";
        case 4: return "comm/pvp_room/pvp_room_classic_icon.png";
        default: return nullptr;
    }
}

// Anchored at the middle of its left edge, so longer text grows to the right from the given point.
Label* RowLabel(Node* row, const std::string& text, Vec2 at, int tag) {
    Label* l = Label::createWithSystemFont(text, "", 20);
    if (!l) return nullptr;
    l->setTextColor({142, 73, 53, 255});
    l->setAnchorPoint({0, 0.5f});
    l->setPosition(at);
    row->addChild(l, 3, tag);
    return l;
}
}  // namespace

template <class Settings>
RoomWarLayer<Settings>* RoomWarLayer<Settings>::create() {
    return makeRef<RoomWarLayer<Settings>>();
}

template <class Settings>
bool RoomWarLayer<Settings>::init() {
    if (!MenuPopupLayer::init()) return false;
    // The global game mode is switched as soon as the popup opens, before any room is chosen.
    GamePlayMode = Settings::kGameMode;
    ClearRoomInfo();
    ShowWaiting();
    Singleton<MessageCommand>::instance()->ProcessGetRoomListPacket(0, Settings::kRoomType);
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    ui::addPicture(this, Settings::kBackground, false, Centre({0, 0}), 0);
    for (const ButtonSpec& spec : kButtons) {
        ButtonSprite* b = ButtonSprite::InitButtonFile(spec.normal, spec.pressed, spec.pressed);
        if (!b) continue;
        b->nButtonID = spec.id;
        b->setPosition(Centre(spec.offset));
        addChild(b, spec.z);
        // m_buttons holds its own reference beside the parent's, so its pointers do not depend on
        // the child list.
        b->retain();
        m_buttons.push_back(b);
    }
    // With the anchor at the corner, the position is the list's lower left: it spans -285.5 to
    // 299.5 across and -173 to 193 up from the centre. If creation fails the popup still opens,
    // and RefreashRoomInfo does nothing.
    if ((m_pList = CellListCtronller::create(Size(585, 366)))) {
        m_pList->SetPrentLayerTag(19);
        m_pList->ShowTableViewList(22, 1, 289, 90, 2);
        m_pList->setAnchorPoint({0, 0});
        m_pList->setPosition(Centre({-285.5f, -173}));
        addChild(m_pList, 5);
    }
    scheduleUpdate();
    return true;
}

template <class Settings>
void RoomWarLayer<Settings>::onExit() {
    unscheduleUpdate();
    MenuPopupLayer::onExit();
    // Both point at child nodes and hold no reference of their own, so they are dropped on
    // leaving; a null m_pHero also keeps update idle.
    m_pHero = nullptr;
    m_pDesc = nullptr;
}

template <class Settings>
void RoomWarLayer<Settings>::update(float) {
    if (m_pHero && m_pHero->GetTankMove() == 0) m_pHero->doBodyAction(0.2f);
}

template <class Settings>
void RoomWarLayer<Settings>::ShowWaiting() {
    // The box belongs to the main menu. Without that host nothing is shown, but the callers still
    // send their request.
    if (auto* host = FindScreenHost<MainMenuExtLayer>(MainMenuExtLayer::kTag)) host->ShowWaitingDialog();
}

// The page number moves before any answer arrives, and there is no upper limit. From page 0,
// direction 2 asks for page 1 and direction 1 then asks for page 0; another 1 falls through to the
// return and sends nothing.
template <class Settings>
void RoomWarLayer<Settings>::ShowMoreRoomInfoData(int direction) {
    if (direction == 1 && m_nPage > 0) {
        --m_nPage;
    } else if (direction == 2) {
        ++m_nPage;
    } else {
        return;
    }
    ShowWaiting();
    Singleton<MessageCommand>::instance()->ProcessGetRoomListPacket(m_nPage, Settings::kRoomType);
}

// Only stores the room; rows change when RefreashRoomInfo runs. A second room at the same index
// replaces the first.
template <class Settings>
void RoomWarLayer<Settings>::SetRoomInfo(const _war_room_info& room, int index) {
    if (index < 0 || index >= kSlots) return;
    m_rooms[index] = room;
    m_used[index] = true;
}

// Empties the slots but not the rows on screen. A refill runs this first, then SetRoomInfo for
// each room, then RefreashRoomInfo; otherwise slots the new page does not fill would keep old
// rooms.
template <class Settings>
void RoomWarLayer<Settings>::ClearRoomArray() {
    m_rooms.fill({});
    m_used.fill(false);
}

template <class Settings>
void RoomWarLayer<Settings>::RefreashRoomInfo() {
    if (!m_pList) return;
    m_pList->ClearDataList();
    for (int i = 0; i < kSlots; ++i) {
        // Gaps close up in the list: with slots 0 and 2 used there are two rows, tagged 0 and 2.
        if (!m_used[i]) continue;
        const _war_room_info& room = m_rooms[i];
        Sprite* row = Sprite::create(kRowPicture);
        if (!row) continue;
        const Size rs = row->getContentSize();
        RowLabel(row, "房间ID: " + std::to_string(room.nRoomID), {10, rs.height - 20}, kRoomIdTag);
        RowLabel(row, std::to_string(room.nPlayerCount) + "/" + std::to_string(room.nSeatCount), {10, 20},
                 kCountTag);
        ui::addPicture(row,
                       room.nStatus == 1 ? "comm/pvp_room/pvp_room_waiting.png" : "comm/pvp_room/pvp_room_fighting.png",
                       false, {rs.width - 40, rs.height / 2}, 3, kBadgeTag);
        RowLabel(row, room.nRoomType != 0 ? "自由" : "随机", {rs.width / 2, 20}, kKindTag);
        if (const char* icon = ModeIcon(room.nPlayMode))
            ui::addPicture(row, icon, false, {rs.width / 2 + 60, rs.height / 2}, 3, kModeTag);
        auto* cell = new _CellInfo();
        // The cell carries the room's number while the row's tag carries its slot, so the two must
        // not be mixed up.
        cell->nItemID = room.nRoomID;
        row->setTag(i);
        // The row has no parent yet, and the cell stores a plain pointer; this reference keeps the
        // row alive for the list.
        row->retain();
        cell->pNode = row;
        m_pList->InsertStringMessage(cell);
    }
}

template <class Settings>
void RoomWarLayer<Settings>::EntryRoomClick(int) {
    ShowPhysicalEnough();
}

template <class Settings>
void RoomWarLayer<Settings>::AddHero() {
    // One hero at most: a later call keeps the present one even if the player's hero id has
    // changed since.
    if (m_pHero) return;
    m_pHero = TankNBodySprite::initHeroType(CPlayerData.nHeroID);
    if (!m_pHero) return;
    m_pHero->ShowTankRotation(5);
    m_pHero->setPosition(Centre({0, 0}));
    addChild(m_pHero, 6);
}

// The label is made on the first call and reused afterwards, so a new id replaces the old text.
template <class Settings>
void RoomWarLayer<Settings>::ShowItemDesc(int id) {
    if (!m_pDesc && (m_pDesc = Label::createWithSystemFont("", "", 20))) addChild(m_pDesc, 6);
    if (m_pDesc) m_pDesc->setString(std::to_string(id));
}

template <class Settings>
void RoomWarLayer<Settings>::ShowPhysicalEnough() {
    EventLayer::ShowMessageDialog(GetLanguageValue("PhysicalEnough"));
}

// Claims the touch even when no button is hit, so TouchEnded follows for each one. Page buttons
// swap to their pressed picture, the others use PressButton.
template <class Settings>
bool RoomWarLayer<Settings>::TouchBegan(Touch* t) {
    const Vec2 p = convertToNodeSpace(t->getLocation());
    for (ButtonSprite* b : m_buttons) {
        if (!b->getBoundingBox().containsPoint(p)) continue;
        if (b->nButtonID == kPrevious || b->nButtonID == kNext)
            b->setButtonStatus(true);
        else
            PressButton(b);
        break;
    }
    return true;
}

template <class Settings>
void RoomWarLayer<Settings>::TouchEnded(Touch* t) {
    const Vec2 p = convertToNodeSpace(t->getLocation());
    const std::vector<ButtonSprite*> buttons = m_buttons;
    // All buttons are reset before any action, because the close and default branches return
    // without reaching the last loop.
    for (ButtonSprite* b : buttons) {
        b->setButtonStatus(false);
        ReleaseButton(b);
    }
    for (ButtonSprite* b : buttons) {
        if (!b->getBoundingBox().containsPoint(p)) continue;
        FinishGuideStep(kGuideFinishButton);
        switch (b->nButtonID) {
            case kClose:
                if (auto* host = FindScreenHost<MainMenuExtLayer>(MainMenuExtLayer::kTag)) host->RemoveDialogLayer();
                // Returns at once, so no member is touched after the host was asked to remove the
                // dialog.
                return;
            case kPrevious:
            // The button id doubles as the direction: kPrevious and kNext have to stay 1 and 2.
            case kNext: ShowMoreRoomInfoData(b->nButtonID); break;
            default: ShowPhysicalEnough(); return;
        }
    }
    for (ButtonSprite* b : buttons) {
        ReleaseButton(b);
        b->setButtonStatus(false);
    }
}

// The template's bodies live in this file, so a further settings type needs its own line here and
// a matching extern line in the header, or its users will not link.
template class RoomWarLayer<BossWarSettings>;
template class RoomWarLayer<FriendWarSettings>;
