/*
 * Runs the waiting room before a battle: eight seat tables, the hero figures standing at them, a
 * set of buttons, popups and the wait for a match. The shared CBattleRoom record holds the seats
 * and settings, and the methods that change a seat write the record and then bring tables, figures
 * and badges in line with it. Touches end in a button id or a seat index, and room changes mostly
 * go out as a request under a waiting box, not as a direct change on screen. init must build the
 * tables first, because locks, badges and the layout switch index them by seat.
 */
#include "lobby/CreateRoomLayer.h"

#include "battle/BattleGlobals.h"
#include "battle/units/TankNBodySprite.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/MapTables.h"
#include "lobby/LobbyGlobals.h"
#include "lobby/RoomRules.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/NetGlobals.h"
#include "startflow/GuideLayer.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/ChatBoardLayer.h"
#include "ui/DialogHost.h"
#include "ui/EffectSprite.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace {

constexpr float kPressScale = 1.1f;
constexpr float kPressSeconds = 0.1f;
// Tables and figures use the same time, so a figure stays above its table during a layout change.
constexpr float kSeatMoveSeconds = 0.5f;
constexpr float kFirstRequestSeconds = 0.5f;
constexpr int kClickSound = 9200;
constexpr int kMatchEffect = 951;
constexpr int kReadyHintEffect = 1130;
// An action tag on the screen, not an effect id, although it has the same number as kMatchEffect.
constexpr int kMatchWaitTag = 951;

// Seat offsets from the window centre, unscaled: the team layout and the four-seat layout.
const Vec2 kTeamSeats[8] = {{-142, -35}, {-251, 67}, {-97, 124}, {-220, 211},
                            {103, -35},  {223, 67},  {74, 124},  {202, 211}};
// Seats 0 and 2 are left of the centre here and 1 and 3 right of it, while in the team layout 0 to
// 3 are left and 4 to 7 right. A layout change therefore carries seats 1 and 3 across the screen.
const Vec2 kFourSeats[4] = {{-142, 25}, {103, 25}, {-97, 182}, {74, 182}};
// Added to x after scaling, in plain points, for seats 4 to 7 in the four-seat layout. At scale 1
// seat 4 then stands 103 + 1024 = 1127 points right of the centre.
constexpr float kOffScreen = 1024;

struct Decoration {
    int effect;
    float x, y;
};
constexpr Decoration kDecorations[] = {{874, -529, -208.5f}, {875, 528, -210}, {868, -335, 117},
                                       {868, 327, 113},      {867, -299, -152}, {867, 297, -154}};
// The two effects of a seat table; x holds the z order.
constexpr Decoration kTableEffects[] = {{872, 3, 0}, {873, 0, 0}};
// Seat spots are figure positions; the table goes this much lower, times the UI scale. At scale 1
// seat 0 has its figure 35 points below the centre and its table 120 below.
constexpr float kTableBelowFigure = 85;

// Built on first use and shared by every room screen, so factories registered before a room exists
// stay in force until ClearPopups.
lobby::PopupRegistry& popups() {
    static lobby::PopupRegistry r;
    return r;
}

MessageCommand* requests() { return Singleton<MessageCommand>::instance(); }
TablesManager* tables() { return Singleton<TablesManager>::instance(); }
float S() { return nScaleUIPercent; }

// The ids are zeroed first, so an unknown item gives four zeros rather than leftovers from the
// caller's array.
void ClothesOf(int itemId, int (&ids)[4]) {
    ids[0] = ids[1] = ids[2] = ids[3] = 0;
    if (const _item_data_Info* item = tables()->GetMapItemDataInfo(itemId)) {
        ids[0] = item->nClothesEffectID1;
        ids[1] = item->nClothesEffectID2;
        ids[2] = item->nClothesEffectID3;
        ids[3] = item->nClothesEffectID4;
    }
}

}  // namespace

void CreateRoomLayer::RegisterPopup(int kind, PopupFactory factory) { popups().Register(kind, std::move(factory)); }
void CreateRoomLayer::ClearPopups() { popups().Clear(); }

// A child that cannot be created is left out and the scene is still returned; only a failed scene
// gives null. The room's tag is the same kScreenRoom value that init puts in nPlayerInPlayerTag.
Scene* CreateRoomLayer::scene() {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    EventLayer::AddTo(s);
    if (CreateRoomLayer* room = create()) s->addChild(room, 2, kScreenRoom);
    if (GuideLayer* guide = GuideLayer::create()) s->addChild(guide, GuideLayer::kLobbyZOrder, GuideLayer::kTag);
    return s;
}

CreateRoomLayer* CreateRoomLayer::create() { return makeRef<CreateRoomLayer>(); }

CreateRoomLayer::CreateRoomLayer() = default;

// Gives back the extra reference taken on each figure, table and button, and on a match effect
// still showing. The ready hint, labels and map preview are not released here, because only their
// parent node holds them.
CreateRoomLayer::~CreateRoomLayer() {
    for (TankNBodySprite* f : vecFigures) f->release();
    for (Sprite* t : vecTables) t->release();
    lobby::ReleaseButtons(vecButtons);
    if (pMatchEffect) pMatchEffect->release();
}

// The button also goes into vecButtons, the list that the touch methods and GetButton search.
ButtonSprite* CreateRoomLayer::AddButton(const char* picture, int id, const Vec2& pos, int z) {
    return lobby::AddScreenButton(this, vecButtons, picture, id, pos, z);
}

bool CreateRoomLayer::init() {
    if (!BaseLayer::init()) return false;
    nScaleBombModeUIPercent = 1.0f;
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    sizeWin = Director::getInstance()->getWinSize();
    ptOrigin = Director::getInstance()->getVisibleOrigin();
    nPlayerInPlayerTag = kScreenRoom;
    nRoomPageNumber = 0;
    nEchoSqueID = 0;
    nGameBattleResult = 0;
    // The message, waiting and popup methods use dialogs_ without a null check, so it has to exist
    // before any of them can run.
    dialogs_ = std::make_unique<ui::DialogHost>(this);
    // bPopupOpen makes TouchBegan refuse touches, so it must drop when the popups close or the
    // room would stay deaf.
    dialogs_->onPopupsClosed = [this] { bPopupOpen = false; };
    const float w = sizeWin.width, h = sizeWin.height, s = S(), p = nScalePercent;

    ui::addPicture(this, "comm/pvp/pvpbk.png", false, Vec2(w / 2, h / 2), 0);
    pUnionMapLabel = Label::createWithSystemFont("", "", 25);
    if (pUnionMapLabel) {
        pUnionMapLabel->setScale(s);
        pUnionMapLabel->setColor(Color3B{142, 143, 45});
        pUnionMapLabel->setPosition(w - 100 * s, h / 2 + 266 * s);
        addChild(pUnionMapLabel, 5);
    }
    if (ButtonSprite* back = AddButton("comm/pveui/pve_ui_return.png", 0, Vec2(), 5)) {
        const Size bs = back->getContentSize();
        back->setPosition(bs.width / 2 + 10 * s, h - s * bs.height / 2 - 10 * s);
    }
    AddButton("comm/pvp/pvp_button_backpack.png", 3, Vec2(w - 88 * s, h / 2 - 56 * s - 70 * p), 5);
    AddButton("comm/pvp/pvp_button_play.png", 5, Vec2(w - 88 * s, h / 2 - 227 * s), 5);
    // The chat corner gets vecButtons as well, so what it adds there is hit-tested together with
    // the room's own buttons.
    pChatBoard = lobby::AddChatCorner(this, kChat, vecButtons);
    for (const Decoration& d : kDecorations)
        if (EffectSprite* e = EffectSprite::initEffectType(1, d.effect, 0, true)) {
            e->setPosition(w / 2 + d.x * s, h / 2 + d.y * s);
            addChild(e, 3);
        }

    // The seat tables, in seat order at their team spots.
    for (int i = 0; i < lobby::kSeatCount; ++i) {
        // A missing picture is replaced by an empty sprite, not skipped: vecTables must have one
        // entry per seat, since its index is the seat number.
        Sprite* table = ui::picture("comm/pvp/pvp_table.png", false);
        if (!table) table = Sprite::create();
        table->setScale(s);
        const Vec2 spot = SeatSpot(i, true);
        table->setPosition(spot.x, spot.y - kTableBelowFigure * s);
        const Size ts = table->getContentSize();
        for (const Decoration& d : kTableEffects)
            if (EffectSprite* e = EffectSprite::initEffectType(2, d.effect, 0, false)) {
                e->setPosition(ts.width / 2, ts.height / 2);
                table->addChild(e, static_cast<int>(d.x));
            }
        if (Sprite* lock = ui::picture("comm/pvp/pvp_table_lock.png", false)) {
            lock->setAnchorPoint(Vec2(0.5f, 0));
            lock->setPosition(ts.width / 2, ts.height / 2);
            // Lock and badge start hidden; SetSeatStatus shows the lock and RefreshHeroStatus the
            // badge, each finding its sprite by tag.
            lock->setVisible(false);
            table->addChild(lock, 10, kTableLockTag);
        }
        if (Sprite* badge = ui::picture("comm/pvp/pvp_pve.png", false)) {
            badge->setAnchorPoint(Vec2(0.5f, 0));
            badge->setPosition(ts.width / 2, ts.height / 2 - 80 * s);
            badge->setVisible(false);
            table->addChild(badge, 10, kTableBadgeTag);
        }
        // The table of seat 7 is drawn over the decorations at z 3 and the others under them;
        // figures at z 5 stand above all tables.
        addChild(table, i == 7 ? 4 : 2);
        table->retain();
        vecTables.push_back(table);
    }

    if (GamePlayMode == 2) {
        if (Sprite* title = ui::picture("comm/pvp/pvp_pvp.png", false)) {
            title->setScale(s);
            title->setPosition(w / 2 - 150 * s - title->getContentSize().width / 2, h / 2 + 266 * s);
            addChild(title, 3);
        }
        AddButton("comm/pvp/pvp_button_moshi.png", 11, Vec2(w - 88 * s, h / 2 + 110 * s - 70 * p), 5);
        AddButton("comm/pvp/pvp_button_shop.png", 10, Vec2(w - 88 * s, h / 2 + 27 * s - 70 * p), 5);
        AddButton("comm/pvp/pvp_button_map.png", 4, Vec2(w - 88 * s, h / 2 + 193 * s - 70 * p), 5);
        if (Sprite* vs = ui::picture("comm/pvp/pvp_vs.png", false)) {
            vs->setScale(s);
            vs->setPosition(w / 2 - 9 * s, h / 2 + 19 * s);
            addChild(vs, 1);
        }
        // Kept out of vecButtons, so it takes no touches; it is a button only for its two looks,
        // which ShowRoomGameMode switches.
        pModeIndicator = ButtonSprite::InitButtonFile("comm/pvp/pvp_sheji.png", "comm/pvp/pvp_baopo.png",
                                                      "comm/pvp/pvp_baopo.png");
        if (pModeIndicator) {
            pModeIndicator->setScaleValue(s);
            pModeIndicator->setPosition(w - 310 * s, h / 2 + 266 * s);
            addChild(pModeIndicator, 1);
            ShowRoomGameMode();
        }
        nLayoutFlag = CBattleRoom.bRoomFlag;
        // The tables were built at their team spots, so only flag 0, the four-seat layout, needs a
        // move. It is done at once and before any figure exists, because MakeFigure places figures
        // by nLayoutFlag.
        if (CBattleRoom.bRoomFlag == 0) ShowPlayerSeat(0, true);
    }

    // The room number; the record keeps all sixteen bits.
    Label* number = Label::createWithSystemFont(std::to_string(CBattleRoom.nRoomID), "", 30);
    if (Sprite* roomId = ui::picture("comm/pvp/pvp_roomid.png", false)) {
        roomId->setScale(0.3f * s);
        // Positions are centres, so half the drawn width (0.3 / 2 = 0.15 of the picture) is taken
        // off to fix the right edge 20 points left of the middle. At scale 1 a picture 200 wide is
        // centred at -50 and ends at -20, ten points before the digits begin.
        roomId->setPosition(w / 2 - 20 * s - 0.15f * s * roomId->getContentSize().width, h / 2 + 266 * s);
        addChild(roomId, 3);
    }
    if (number) {
        // Digits run rightwards from beside the label picture, so a long id never covers it.
        number->setAnchorPoint(Vec2(0, 0.5f));
        number->setPosition(w / 2 - 10 * s, h / 2 + 266 * s);
        addChild(number, 3);
        // The action belongs to the label, which lives inside this layer, so the callback cannot
        // outlive the room through it.
        number->runAction(Sequence::create(
            {DelayTime::create(kFirstRequestSeconds), CallFuncN::create([this](Node* n) { DoEventRequest(n); })}));
    }

    // The cast keeps the low sixteen bits as a signed number, so 65535 would become -1.
    nPlayPvpID = nGamePlayPVPID = static_cast<int16_t>(CBattleRoom.nRoomPvpID);
    if (const _pvp_data_Info* pvp = tables()->GetMapPVPDataInfo(nPlayPvpID)) nCreateMapID = pvp->nCol3;
    // The record already holds these values; the call is made to show the lock pictures on the new
    // tables.
    for (int i = 0; i < lobby::kSeatCount; ++i)
        if (CBattleRoom.seats[i].bSeatLock) SetSeatStatus(i, CBattleRoom.seats[i].bSeatLock);
    // Needs both the tables and button 5, so it comes after all of them are made.
    RefreshHeroStatus();
    // Must follow the lines that set nPlayPvpID, because an unknown map sets that id back to 0.
    setselectMapSprite(nCreateMapID);
    ShowSystemNotice();
    ShowModeSwitchButton();
    // The heartbeat clock starts with the screen.
    ttLastHeartBeat = EventLayer::Now();
    scheduleUpdate();
    return true;
}

void CreateRoomLayer::onExit() {
    unscheduleUpdate();
    Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

void CreateRoomLayer::update(float) {
    const time_t now = EventLayer::Now();
    // Strictly greater: a gap of exactly kHeartBeatSeconds does not send yet. DoEventRequest
    // restarts the same clock.
    if (now - ttLastHeartBeat > kHeartBeatSeconds) {
        ttLastHeartBeat = now;
        requests()->ProcessPlayerRoomHeartBeatPacket(CBattleRoom.nRoomID);
    }
    // Only figures standing still get the idle body movement.
    for (TankNBodySprite* f : vecFigures)
        if (f->GetTankMove() == 0) f->doBodyAction(0.2f);
}

// Gives the figure's position for a seat and needs a seat from 0 to 7, as it indexes the offsets
// unchecked. In a 960 by 640 window at scale 1, seat 1 is at (229, 387) in the team layout and
// (583, 345) in the four-seat one, while seat 5 goes from (703, 387) to (1727, 387).
Vec2 CreateRoomLayer::SeatSpot(int seat, bool teamLayout) const {
    const float s = S();
    Vec2 off = kTeamSeats[seat];
    float shift = 0;
    if (!teamLayout) {
        if (seat < 4) off = kFourSeats[seat];
        else shift = kOffScreen;
    }
    return Vec2(sizeWin.width / 2 + s * off.x + shift, sizeWin.height / 2 + s * off.y);
}

// Null for a number that is no seat and also while the tables are not built yet.
Sprite* CreateRoomLayer::GetSeatTable(int seat) const {
    return lobby::IsSeat(seat) && seat < static_cast<int>(vecTables.size()) ? vecTables[seat] : nullptr;
}

// vecFigures is in order of arrival, not of seats, so the seat must be searched for; an empty seat
// gives null.
TankNBodySprite* CreateRoomLayer::GetSeatFigure(int seat) const {
    for (TankNBodySprite* f : vecFigures)
        if (f->nSeatIndex == seat) return f;
    return nullptr;
}

ButtonSprite* CreateRoomLayer::GetButton(int id) const { return lobby::FindButton(vecButtons, id); }

// ---- message box, waiting box and popups

void CreateRoomLayer::MessageDialog(const std::string& text) { dialogs_->ShowMessage(text); }
void CreateRoomLayer::RemoveMessageDialogLayer() { dialogs_->RemoveMessage(); }
void CreateRoomLayer::ShowWaitingDialog() { dialogs_->ShowWaiting(); }
void CreateRoomLayer::RemoveWaitingDialog() { dialogs_->RemoveWaiting(); }

// A kind that is not in this table is ignored. The touch block is set only when the popup really
// opened; otherwise nothing would ever close to lift it.
void CreateRoomLayer::ShowPopDialogLayer(int kind) {
    static const lobby::PopupOpening kPopups[] = {{kChat, 55, 100}, {kShop, 30, 100}, {kBackpack, 16, 100}};
    for (const lobby::PopupOpening& p : kPopups)
        if (p.kind == kind && lobby::OpenLobbyPopup(*dialogs_, popups(), p)) bPopupOpen = true;
}

Node* CreateRoomLayer::GetChatDialogLayer() const { return dialogs_->GetPopup(kChat); }
Node* CreateRoomLayer::GetShopLayer() const { return dialogs_->GetPopup(kShop); }
Node* CreateRoomLayer::GetSelectMapLayer() const { return dialogs_->GetPopup(kMapPicker); }
Node* CreateRoomLayer::GetCopyPicker() const { return dialogs_->GetPopup(kCopyPicker); }
void CreateRoomLayer::ShowChatMessage() { lobby::FillChatBoard(pChatBoard); }
void CreateRoomLayer::ReloadChatDialog() { lobby::RefreshChat(pChatBoard, GetChatDialogLayer()); }

void CreateRoomLayer::ShowPlayerInfoDialogLayer(uint64_t id, const std::string& name, int level, int vipLevel, int sex,
                                                int heroId, int seat, int wins, int losses) {
    // One card at a time: a second request while a card is open changes nothing, not even to show
    // another player.
    if (dialogs_->GetPopup(kPlayerCard)) return;
    PlaySoundsEffect(kClickSound, false);
    Node* card = popups().Make(kPlayerCard);
    if (!card) return;
    // ShowPlayerInfoData takes the VIP level before the level, the reverse of this method's own
    // order. Both are plain ints here, so a swap would compile unnoticed.
    if (auto* filled = dynamic_cast<PlayerCard*>(card))
        filled->ShowPlayerInfoData(id, name, vipLevel, level, sex, heroId, seat, wins, losses);
    if (dialogs_->OpenPopup(kPlayerCard, card, 10, -1)) bPopupOpen = true;
}

void CreateRoomLayer::RemoveDialogLayer() { dialogs_->ClosePopups(); }

// Clears the touch block itself instead of relying on the host's onPopupsClosed.
void CreateRoomLayer::RemovePlayerInfoDialogLayer() {
    bPopupOpen = false;
    dialogs_->RemovePopup(kPlayerCard);
}

// Leaves bPopupOpen alone, since ShowMapPicker does not set it. Both kinds are removed, so the
// caller need not know which picker the game mode opened.
void CreateRoomLayer::RemoveMapDialogLayer() {
    dialogs_->RemovePopup(kMapPicker);
    dialogs_->RemovePopup(kCopyPicker);
}

// Null when the popup is not open, and also when the registered factory made a node of another
// type.
BackpackView* CreateRoomLayer::GetBackpackView() { return dynamic_cast<BackpackView*>(dialogs_->GetPopup(kBackpack)); }

BuyToastView* CreateRoomLayer::GetShopView() { return dynamic_cast<BuyToastView*>(dialogs_->GetPopup(kShop)); }

// The map button: the PVP map picker, or in co-op and union PVE rooms the copy picker, each from
// its registered factory. Both stand at once at their scale, without the popup's growth: the map
// picker at the UI scale, the copy list at 1.15 times it; RemoveMapDialogLayer takes them away.
void CreateRoomLayer::ShowMapPicker() {
    const bool copy = GamePlayMode == 3 || GamePlayMode == 6;
    const int kind = copy ? kCopyPicker : kMapPicker;
    if (dialogs_->GetPopup(kind)) return;
    Node* picker = popups().Make(kind);
    if (!picker) return;
    picker->setPosition(0, 0);
    const float k = copy ? 1.15f : 1.0f;
    ui::PopupMotion still{k, 0, k, 0, k, 0, 0};
    dialogs_->OpenPopup(kind, picker, 100, -1, still);
    // Set after opening, so this scale is the one that stands: at a UI scale of 0.8 the copy list
    // gets 1.15 * 0.8 = 0.92 and the map picker 0.8.
    picker->setScale(k * S());
    if (!copy)
        if (auto* p = dynamic_cast<MenuPopup*>(picker)) p->SetScaleValue(S());
}

// ---- seats

void CreateRoomLayer::ShowPlayerSeat(int type, bool now) {
    // A change that arrives during a move is dropped, not queued.
    if (bSeatsMoving) return;
    if (now) {
        // This branch ignores type and sets the four-seat layout. It moves only tables, which is
        // enough for init, its caller here, because no figures exist at that point.
        for (int i = 0; i < lobby::kSeatCount; ++i) {
            const Vec2 spot = SeatSpot(i, false);
            vecTables[i]->setPosition(spot.x, spot.y - kTableBelowFigure * S());
        }
        nLayoutFlag = 0;
        return;
    }
    if (type == nLayoutFlag) return;
    nLayoutFlag = type;
    // The record must follow the layout, because button 1 reads bRoomFlag to decide whether a
    // change is still to be asked for.
    CBattleRoom.bRoomFlag = static_cast<uint8_t>(type);
    bSeatsMoving = true;
    for (int i = 0; i < lobby::kSeatCount; ++i) {
        const Vec2 spot = SeatSpot(i, type != 0);
        // Shared by every move below, so one change calls HeroMoveend eight times for the tables
        // and up to four more for figures.
        auto end = [this] { HeroMoveend(nullptr); };
        vecTables[i]->runAction(Sequence::create(
            {MoveTo::create(kSeatMoveSeconds, Vec2(spot.x, spot.y - kTableBelowFigure * S())), CallFunc::create(end)}));
        // Seats 0 to 3 are the ones with a place on screen in both layouts. The figure goes to the
        // spot itself, while its table stops kTableBelowFigure lower.
        if (i < 4)
            if (TankNBodySprite* f = GetSeatFigure(i))
                f->runAction(Sequence::create({MoveTo::create(kSeatMoveSeconds, spot), CallFunc::create(end)}));
    }
}

void CreateRoomLayer::SetRoomType(int type) { ShowPlayerSeat(type, false); }

// A seat's figure facing down at its spot, dressed in the seat's clothes (always dressed: four zeros
// for an unknown item); null when the hero table does not know the hero.
TankNBodySprite* CreateRoomLayer::MakeFigure(int seat, int heroType, bool alwaysDress) const {
    if (!tables()->GetHeroInfo(heroType)) return nullptr;
    TankNBodySprite* f = TankNBodySprite::initHeroType(heroType);
    if (!f) return nullptr;
    // The seat is not checked here; the callers test it with IsSeat first.
    const int item = CBattleRoom.seats[seat].nClothesItemID;
    if (alwaysDress || tables()->GetMapItemDataInfo(item)) {
        int clothes[4];
        ClothesOf(item, clothes);
        f->AddClothesEffect(clothes[0], clothes[1], clothes[2], clothes[3]);
    }
    f->setScale(S());
    f->SetBulletType(0);
    f->ShowTankRotation(5);
    f->doFootAction(5);
    f->nSeatIndex = seat;
    // Uses the layout now in force, so a figure made after a change stands at its new spot at
    // once.
    f->setPosition(SeatSpot(seat, nLayoutFlag != 0));
    // The figure comes back without an extra reference. The caller adds it to the layer, retains
    // it and puts it in vecFigures, whose clean-up releases exactly that reference.
    return f;
}

// Puts a figure on an empty seat; it does not remove one already there, and GetSeatFigure would
// keep finding the older one. The clothes come from the seat's record, so that has to be filled in
// before this call.
void CreateRoomLayer::SetSeatHeroData(int seat, int heroType, const char*, uint64_t) {
    if (!lobby::IsSeat(seat)) return;
    TankNBodySprite* f = MakeFigure(seat, heroType, false);
    if (!f) return;
    const Vec2 spot = f->getPosition();
    // The arrival effect is a child of the room at z 8 and plays over the figure without moving
    // with it; the side effect below is the figure's child and goes where it goes.
    if (EffectSprite* arrive = EffectSprite::initEffectType(1, 869, 0, true)) {
        arrive->setPosition(spot);
        addChild(arrive, 8);
    }
    // Seats 4 to 7 get effect 870 and seats 0 to 3 get 871, the split between the two sides of the
    // team layout.
    if (EffectSprite* side = EffectSprite::initEffectType(2, seat >= 4 ? 870 : 871, 0, true)) {
        const Size fs = f->getContentSize();
        side->setPosition(fs.width / 2, fs.height / 2 - 40);
        f->addChild(side, 6);
    }
    addChild(f, 5);
    f->retain();
    vecFigures.push_back(f);
}

// Removes the figures only; the seats in CBattleRoom keep their players.
void CreateRoomLayer::ClearSeatHeroData() {
    for (TankNBodySprite* f : vecFigures) {
        f->removeFromParent();
        f->release();
    }
    vecFigures.clear();
}

void CreateRoomLayer::ClearSeatHero(int seat) {
    for (auto it = vecFigures.begin(); it != vecFigures.end(); ++it)
        if ((*it)->nSeatIndex == seat) {
            (*it)->removeFromParent();
            (*it)->release();
            // erase makes the iterator invalid, so the loop has to end here.
            vecFigures.erase(it);
            break;
        }
    RefreshHeroStatus();
}

void CreateRoomLayer::RevmoveSeatHero(int seat) {
    if (!lobby::IsSeat(seat)) return;
    // The record is cleared only when a figure stood on the seat. ClearSeatHero refreshes while
    // the record is still full, so the refresh at the end is the one that shows the seat as empty.
    if (GetSeatFigure(seat)) {
        ClearSeatHero(seat);
        CBattleRoom.seats[seat].clear();
    }
    RefreshHeroStatus();
}

// Swaps the figure without the arrival effects of SetSeatHeroData. The old figure goes before the
// new one is made, so a hero unknown to the tables leaves the seat without a figure but with the
// new id in the record.
void CreateRoomLayer::ChangeHero(int seat, int heroType) {
    if (!lobby::IsSeat(seat)) return;
    CBattleRoom.seats[seat].nHeroID = heroType;
    ClearSeatHero(seat);
    TankNBodySprite* f = MakeFigure(seat, heroType, true);
    if (!f) return;
    addChild(f, 5);
    f->retain();
    vecFigures.push_back(f);
}

// Redraws every badge and the player's own start button from the record. It changes no seat data,
// so it can be called after any change and repeated freely.
void CreateRoomLayer::RefreshHeroStatus() {
    for (int i = 0; i < lobby::kSeatCount && i < static_cast<int>(vecTables.size()); ++i) {
        auto* badge = dynamic_cast<Sprite*>(vecTables[i]->getChildByTag(kTableBadgeTag));
        if (!badge) continue;
        const char* picture = lobby::BadgePicture(lobby::SeatBadge(CBattleRoom.seats[i]));
        badge->setVisible(picture != nullptr);
        if (picture) badge->setTexture(std::string(picture));
    }
    const lobby::StartButton own = lobby::OwnStartButton(CBattleRoom, CPlayerData.nPlayerID);
    ButtonSprite* start = GetButton(5);
    // With no picture for the current state, both the button and the ready hint stay as they were.
    if (const char* picture = lobby::StartButtonPicture(own)) {
        if (start) {
            start->SetButtonBackPhone(picture, picture, picture);
            start->setButtonStatus(false);
        }
        if (lobby::ShowsReadyHint(own)) ShowReadyClickEffect();
        else RemoveReadyClickEffect();
    }
}

// Stands at the same offsets as button 5, one z step above it, so the two positions must be
// changed together.
void CreateRoomLayer::ShowReadyClickEffect() {
    if (pReadyHint) return;
    pReadyHint = EffectSprite::initEffectType(1, kReadyHintEffect, 0, true);
    if (!pReadyHint) return;
    pReadyHint->setPosition(sizeWin.width - 88 * S(), sizeWin.height / 2 - 227 * S());
    addChild(pReadyHint, 6);
}

void CreateRoomLayer::RemoveReadyClickEffect() {
    if (!pReadyHint) return;
    pReadyHint->removeFromParent();
    // Only the parent held the effect, so the pointer is dead after removal; null also lets the
    // hint be shown again.
    pReadyHint = nullptr;
}

void CreateRoomLayer::SetHeroStatus(int seat, int ready) {
    if (!lobby::IsSeat(seat)) return;
    CBattleRoom.seats[seat].nSeatStatus = static_cast<uint8_t>(ready);
    RefreshHeroStatus();
}

void CreateRoomLayer::SetSeatStatus(int seat, int locked) {
    if (!lobby::IsSeat(seat)) return;
    CBattleRoom.seats[seat].bSeatLock = static_cast<uint8_t>(locked);
    if (Node* lock = GetSeatTable(seat) ? GetSeatTable(seat)->getChildByTag(kTableLockTag) : nullptr)
        lock->setVisible(locked != 0);
}

// The record takes the item even if no figure is on the seat, so a figure made later by MakeFigure
// wears it.
void CreateRoomLayer::RefreshHeroClosthes(int seat, int itemId) {
    if (!lobby::IsSeat(seat)) return;
    CBattleRoom.seats[seat].nClothesItemID = itemId;
    int clothes[4];
    ClothesOf(itemId, clothes);
    if (TankNBodySprite* f = GetSeatFigure(seat)) f->AddClothesEffect(clothes[0], clothes[1], clothes[2], clothes[3]);
}

bool CreateRoomLayer::isRoomMaster() const { return lobby::IsRoomMaster(CBattleRoom, CPlayerData.nPlayerID); }
int CreateRoomLayer::GetRoomSeatID() const { return lobby::MySeat(CBattleRoom, CPlayerData.nPlayerID); }
bool CreateRoomLayer::isAllReady() const { return lobby::IsAllReady(CBattleRoom); }
bool CreateRoomLayer::CheckCanPlayNow() const { return lobby::CheckCanPlayNow(CBattleRoom); }

// ---- settings shown

void CreateRoomLayer::ShowRoomGameMode() {
    // Any bomb mode other than 0 selects the second look. The indicator exists only in game mode
    // 2, hence the null check.
    if (pModeIndicator) pModeIndicator->setButtonStatus(CBattleRoom.nBombMode != 0);
}

// Shows the map's preview, or map_screen_0.png for an unknown map. In that case nPlayPvpID also
// becomes 0, and that is the id the start button later passes on.
void CreateRoomLayer::setselectMapSprite(int mapId) {
    std::string name = "map_screen_0.png";
    if (const _mapDataInfo* map = tables()->GetMapDataInfo(mapId)) {
        name = map->strPreview + ".png";
    } else {
        nPlayPvpID = 0;
    }
    const std::string path = GetGameMapScreenSpritePath(name.c_str());
    if (!pMapPreview) {
        pMapPreview = Sprite::create(path);
        // An empty sprite stands in for a missing picture, so later calls still have something to
        // give a texture to.
        if (!pMapPreview) pMapPreview = Sprite::create();
        pMapPreview->setScale(S());
        pMapPreview->setPosition(sizeWin.width - 120 * S(), sizeWin.height / 2 + 240 * S());
        addChild(pMapPreview, 1);
    } else {
        pMapPreview->setTexture(path);
    }
}

void CreateRoomLayer::ShowSystemNotice() {
    // The length is in bytes, and a text of five or fewer counts as no notice and takes the label
    // away.
    if (strSystemNotice.size() > 5) {
        if (pNoticeLabel) {
            // A new text goes into the running label, which scrolls on from where it is.
            pNoticeLabel->setString(strSystemNotice);
            return;
        }
        pNoticeLabel = Label::createWithSystemFont(strSystemNotice, "", 30);
        if (!pNoticeLabel) return;
        const float w = sizeWin.width, h = sizeWin.height, s = S();
        pNoticeLabel->setAnchorPoint(Vec2(0, 1));
        pNoticeLabel->setScale(s);
        pNoticeLabel->setColor(Color3B{249, 75, 92});
        pNoticeLabel->setPosition(w + 100 * s, h);
        addChild(pNoticeLabel, 100, 9999);
        // Scrolls left for 20 seconds, then jumps back to the start. With a window 960 wide at
        // scale 1 it goes from 1060 to -1920, about 149 points a second; as x is the text's left
        // edge, a notice up to two windows wide is fully gone before the jump.
        pNoticeLabel->runAction(RepeatForever::create(
            Sequence::create({MoveTo::create(20, Vec2(-2 * w, h)),
                              CallFunc::create([this, w, h, s] { pNoticeLabel->setPosition(w + 100 * s, h); })})));
    } else if (pNoticeLabel) {
        pNoticeLabel->removeFromParent();
        pNoticeLabel = nullptr;
    }
}

void CreateRoomLayer::ShowModeSwitchButton() {
    // The old button is always taken down first, so the method can be called again whenever the
    // room master or the mode may have changed.
    if (pModeSwitch) {
        // It leaves the list before its reference is released, or the touch loops would meet a
        // dead pointer.
        std::erase(vecButtons, pModeSwitch);
        pModeSwitch->removeFromParent();
        pModeSwitch->release();
        pModeSwitch = nullptr;
    }
    if (GamePlayMode != 2 || !isRoomMaster()) return;
    // Has the same id 11 as the mode button made in init, so both lead to the same request.
    pModeSwitch = AddButton("comm/pvp/pvp_button_qiehuan.png", 11,
                            Vec2(sizeWin.width / 2 - 7 * S(), sizeWin.height / 2 - 203 * S()), 1);
}

// ---- touches and actions

bool CreateRoomLayer::TouchBegan(Touch* t) {
    // No touch starts while a match is being sought or a popup is open.
    if (pMatchEffect || bPopupOpen) return false;
    const Vec2 p = convertTouchToNodeSpace(t);
    for (TankNBodySprite* f : vecFigures)
        if (f->getBoundingBox().containsPoint(p)) return true;
    for (ButtonSprite* b : vecButtons) {
        if (b->nButtonID > 11 || !b->getBoundingBox().containsPoint(p)) continue;
        // A button closed to this player ends the search, so a table beneath it does not get the
        // touch instead.
        if (!lobby::ButtonTakesTouch(b->nButtonID, isRoomMaster())) return false;
        // Grows from the button's own scale value, not its current scale, so quick repeated
        // presses do not add up: a button of 0.8 goes to 0.88 each time.
        b->runAction(ScaleTo::create(kPressSeconds, b->getScaleValue() * kPressScale));
        return true;
    }
    for (Sprite* table : vecTables)
        if (table->getBoundingBox().containsPoint(p)) return true;
    return false;
}

void CreateRoomLayer::TouchEnded(Touch* t) {
    const Vec2 p = convertTouchToNodeSpace(t);
    for (TankNBodySprite* f : vecFigures)
        if (f->getBoundingBox().containsPoint(p)) {
            const int s = f->nSeatIndex;
            if (lobby::IsSeat(s)) {
                const _RoomPlayerInfo& seat = CBattleRoom.seats[s];
                ShowPlayerInfoDialogLayer(seat.nPlayerID, seat.strPlayerName, seat.nPlayerLevel, seat.nVipLevel,
                                          seat.nSex, seat.nHeroID, s, seat.nWins, seat.nLosses);
            }
            break;
        }
    // All buttons shrink back, because the finger may be lifted somewhere other than where it
    // pressed.
    for (ButtonSprite* b : vecButtons) b->runAction(ScaleTo::create(kPressSeconds, b->getScaleValue()));
    const std::vector<ButtonSprite*> buttons = vecButtons;  // an action may change the list
    for (ButtonSprite* b : buttons) {
        if (!b->getBoundingBox().containsPoint(p)) continue;
        FinishGuideStep(kGuideFinishButton);
        PlaySoundsEffect(kClickSound, false);
        bool stop = false;
        RunButtonAction(b->nButtonID, stop);
        // Leaving, starting and match seeking end the touch here, so nothing lying under the same
        // point acts as well.
        if (stop) return;
    }
    // From here on the touch concerns seat locks, which only the room master may change.
    if (!isRoomMaster()) return;
    for (int i = 0; i < static_cast<int>(vecTables.size()); ++i)
        if (vecTables[i]->getBoundingBox().containsPoint(p)) {
            ShowWaitingDialog();
            // Only asks for the change; the record and the lock picture stay as they are until
            // SetSeatStatus is called.
            requests()->ProcessPlayerArenaSeatLockPacket(i, lobby::SeatLockStatus(CBattleRoom.seats[i]),
                                                         CBattleRoom.nRoomID);
            return;
        }
}

void CreateRoomLayer::RunButtonAction(int id, bool& stop) {
    switch (id) {
        case 0: LeaveRoom(); stop = true; break;
        case 1:
            // Asks only for the change from the team layout to the four-seat one, and not while
            // seats are still moving.
            if (isRoomMaster() && CBattleRoom.bRoomFlag != 0 && !bSeatsMoving) {
                ShowWaitingDialog();
                requests()->ProcessModifyRoomTypePacket(CBattleRoom.nRoomID, 0);
            }
            break;
        case 3: ShowPopDialogLayer(kBackpack); break;
        case 4: ShowMapPicker(); break;
        case 5: {
            // The rule function reads the record and decides between start, match, ready and
            // nothing; this switch only sends the matching packet with the values it returned.
            const lobby::StartAction a = lobby::StartButtonAction(CBattleRoom, CPlayerData.nPlayerID, GamePlayMode,
                                                                  nPlayPvpID, nSelectMapType);
            switch (a.kind) {
                case lobby::StartAction::kStart:
                    ShowWaitingDialog();
                    requests()->ProcessPlayerGamePacket(CBattleRoom.nRoomID, a.roomKind, a.pvpId, a.mapType);
                    stop = true;
                    break;
                case lobby::StartAction::kMatch:
                    // The effect goes up before the request, so further touches are already
                    // refused when the packet leaves.
                    ShowRoomWaitingForMatch();
                    requests()->ProcessPlayerMatchPVPRoomPacket(CBattleRoom.nRoomID, a.roomKind);
                    stop = true;
                    break;
                case lobby::StartAction::kReady:
                    ShowWaitingDialog();
                    requests()->ProcessPlayerHeroReadyPacket(a.seat, CBattleRoom.nRoomID, a.status);
                    break;
                case lobby::StartAction::kNothing: break;
            }
            break;
        }
        case 9: ShowPopDialogLayer(kChat); break;
        case 10: ShowPopDialogLayer(kShop); break;
        case 11:
            if (isRoomMaster()) {
                ShowWaitingDialog();
                requests()->ProcessPlayerSwitchRoomGameMode(CBattleRoom.nRoomID, lobby::NextRoomGameMode(CBattleRoom.nBombMode));
            }
            break;
        default: break;
    }
}

void CreateRoomLayer::LeaveRoom() {
    nExitGamePlayer = 9;
    const int seat = GetMyRoomSeatID();
    // A negative seat means the player sits nowhere, so there is no exit to send; the screen
    // changes to the arena in either case, without waiting for a reply.
    if (seat >= 0) {
        ShowWaitingDialog();
        requests()->ProcessExitRoomPacket(CBattleRoom.nRoomID, seat);
    }
    if (Scene* next = TransitionLoadingLayer::scene(kScreenArena)) Director::getInstance()->replaceScene(next);
}

void CreateRoomLayer::ShowRoomWaitingForMatch() {
    if (pMatchEffect) return;
    pMatchEffect = EffectSprite::initEffectType(1, kMatchEffect, 0, true);
    if (!pMatchEffect) return;
    pMatchEffect->setPosition(sizeWin.width / 2, sizeWin.height / 2);
    addChild(pMatchEffect, 30);
    // Keeps the effect alive for pMatchEffect even if it leaves its parent; MatchRoomEnd or the
    // destructor gives the reference back.
    pMatchEffect->retain();
    // The delay runs on the screen: the effect's own animation may stop its actions.
    Action* wait = runAction(Sequence::create(
        {DelayTime::create(static_cast<float>(nMatchTimeSeconds)), CallFunc::create([this] { MatchRoomEnd(nullptr); })}));
    if (wait) wait->setTag(kMatchWaitTag);
}

void CreateRoomLayer::MatchRoomEnd(void*) {
    if (!pMatchEffect) return;
    EffectSprite* e = pMatchEffect;
    // Cleared before the clean-up, so a second call, from the timer or elsewhere, returns at the
    // top and sends no second close request.
    pMatchEffect = nullptr;
    e->removeAllChildren();
    e->removeFromParent();
    // Gives up the reference taken in ShowRoomWaitingForMatch, but only later, so the effect stays
    // valid until the current calls are done.
    e->autorelease();
    if (GamePlayMode == 2) requests()->ProcessPlayerCloseMatchPVPRoomPacket(CBattleRoom.nRoomID, 0);
}

void CreateRoomLayer::DoEventRequest(Node*) {
    ShowWaitingDialog();
    requests()->ProcessGetRoomPlayerInfoPacket(CBattleRoom.nRoomID);
    // The heartbeat interval counts anew from this request.
    ttLastHeartBeat = EventLayer::Now();
}

// Both copies of the id are set in every mode. Mode 2 then asks for the map with a request, mode 4
// only updates the map id and the label from the union table, and other modes do nothing more.
void CreateRoomLayer::SetSelectClick(int pvpId) {
    nPlayPvpID = nGamePlayPVPID = pvpId;
    if (GamePlayMode == 2) {
        ShowWaitingDialog();
        requests()->ProcessPlayerSelectMapPacket(pvpId, CBattleRoom.nRoomID);
    } else if (GamePlayMode == 4) {
        if (const auto* u = tables()->GetMapUnionPVPDataInfo(pvpId)) {
            nCreateMapID = u->nCol3;
            if (pUnionMapLabel) pUnionMapLabel->setString(u->strCol2);
        }
    }
}
