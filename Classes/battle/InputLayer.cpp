/*
 * Builds the battle HUD and turns touches, stick pushes and key codes into control events. These
 * inputs meet in SetButtonPushEvent, which applies the common refusals and then either acts on the
 * field at once (useLocally) or sends a message to the room (useInRoom). InputLayerInit must build
 * the parts first, and input stays shut until StartPlayGameEnd sets bGameStarted. Two memories
 * steer movement: nLastJoyDirection keeps a held stick from sending the same direction every
 * frame, and the seat's nMoveState tells a turn while walking from a fresh start.
 */
#include "battle/InputLayer.h"

#include <cmath>
#include <cstdlib>

#include "Protocol/Game.pb.h"
#include "Protocol/Packing.h"
#include "battle/BattleStatusSprite.h"
#include "battle/BossBloodSprite.h"
#include "battle/HudField.h"
#include "battle/IronquilBlood.h"
#include "battle/JoyStickCtrl.h"
#include "battle/PVPStartSprite.h"
#include "battle/PlayButtonSprite.h"
#include "battle/RadarSprite.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Input.h"
#include "foundation/AppDelegate.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "net/MessageCommand.h"
#include "net/NetGlobals.h"
#include "net/NetMsgEvent.h"
#include "ui/ButtonSprite.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace {

// These are indexes into CPlayerData.nAttr. The three item slots are consecutive from
// kFirstSlotAttr, so control type 8 reads entry 20 and type 10 reads entry 22.
constexpr int kWeaponAttr = 15, kSkillAttr = 17, kVipAttr = 1, kFirstSlotAttr = 20;
constexpr int kCrossBombItem = 500, kFlyBombItem = 400;
constexpr int kFireRecoverFrames = 20;

// These modes send their events to the room. In the others SetButtonPushEvent takes the local
// path.
bool roomMode() { return GamePlayMode >= 2 && GamePlayMode <= 6; }
bool bombMode() { return CBattleRoom.nBombMode != 0; }
// Control types and button ids share one numbering: 1 is stop, 2 to 5 are directions, 6 is the
// weapon, 7 the skill and 8 to 10 the item slots. Range tests across the file, such as type <= 5
// for movement, depend on it.
bool isItem(int type) { return type >= 8 && type <= 10; }
bool usesSkillOrItem(int type) { return type >= 7 && type <= 10; }
bool isMove(int type) { return type >= 2 && type <= 5; }

// Returns a reference so that useLocally can write the changed slot back. The type must be 8 to
// 10, because nothing here checks the index.
int& slotWord(int type) { return CPlayerData.nAttr[kFirstSlotAttr + type - 8]; }
wire::ItemWord slotOf(int type) { return wire::unpackItemWord(slotWord(type)); }

// Null for a seat outside 0 to 7, which covers the -1 of a hero without a seat, so callers test
// the result before writing.
_RoomPlayerInfo* seatRecord(int seat) { return seat >= 0 && seat <= 7 ? &CBattleRoom.seats[seat] : nullptr; }

TablesManager* tables() { return Singleton<TablesManager>::instance(); }

// The button picture of an item row, or "" without the row.
std::string itemButtonPicture(int itemId) {
    _item_data_Info* item = tables()->GetMapItemDataInfo(itemId);
    return item ? InputLayer::GetButtonSpritePath(item->strButtonPicture + ".png") : std::string();
}

// The game's direction for a push on the screen: a field shown turned sends the opposite one.
int fieldDirection(int screenDirection, int colorFlag) {
    return colorFlag == 1 ? screenDirection : wire::otherSideDirection(screenDirection);
}

}  // namespace

InputLayer* GetRunningInputLayer() {
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<InputLayer*>(scene->getChildByTag(InputLayer::kSceneTag)) : nullptr;
}

InputLayer* InputLayer::create() { return makeRef<InputLayer>(); }

bool InputLayer::init() {
    if (!BaseLayer::init()) return false;
    sizeWin = sizeScreen = Director::getInstance()->getWinSize();
    ptVisibleOrigin = Director::getInstance()->getVisibleOrigin();
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    return true;
}

void InputLayer::onExit() {
    // The code that uses these references tests them for null first, so a call arriving after the
    // layer has left the scene passes over the missing widgets.
    pJoyStick.reset();
    pItemButton1.reset();
    pItemButton2.reset();
    pItemButton3.reset();
    pAttackButton.reset();
    pSkillButton.reset();
    pStopButton.reset();
    pChatButton.reset();
    RemoveChatDialogBox();
    Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

// Takes the slot index 0 to 2, not the control type 8 to 10.
PlayButtonSprite* InputLayer::GetItemButton(int k) const {
    switch (k) {
        case 0: return pItemButton1.get();
        case 1: return pItemButton2.get();
        case 2: return pItemButton3.get();
        default: return nullptr;
    }
}

// ------------------------------------------------------------------ building

void InputLayer::InputLayerInit() {
    addJoystick();
    AddAllbutton();
    AddHeroBloodData();
    AddRadar();
    // The frame step starts only after the widgets exist. Until the countdown ends it returns at
    // once.
    scheduleUpdate();
}

void InputLayer::addJoystick() {
    const float s = nScaleUIPercent;
    nJoyStickRadius = 155;
    JoyStickCtrl* stick = nullptr;
    if (nJoyStickType == 0) {
        if ((stick = JoyStickCtrl::initSpriteType("comm/JoyStick/Joystick_edge.png"))) {
            stick->SetJoyStickType(0);
            // nJoyStickSize is a percentage of the normal size: 80 with a UI scale of 1 gives 0.8.
            // Dividing by 100.0 keeps the fraction even for a whole-number setting.
            stick->setScale(static_cast<float>(s * (nJoyStickSize / 100.0)));
            stick->addRoundSprite("comm/JoyStick/Joystick_button.png");
        }
    } else if ((stick = JoyStickCtrl::initSpriteType("comm/JoyStick/joystick.png"))) {
        stick->SetJoyStickType(1);
        stick->setScale(static_cast<float>(s * (nJoyStickSize / 100.0)));
        stick->addLeftSprite("comm/JoyStick/joystick_left.png");
        stick->addRightSprite("comm/JoyStick/joystick_right.png");
        stick->addUpSprite("comm/JoyStick/joystick_up.png");
        stick->addDownSprite("comm/JoyStick/joystick_down.png");
    }
    if (!stick) return;  // no stick picture: the HUD goes without it
    stick->setPosition({120 * s, 120 * s});
    stick->SetRadius(static_cast<float>(nJoyStickRadius));
    stick->SetInsideRadius(static_cast<float>(nJoyStickDeadRadius));
    addChild(stick, 10);
    // Stored only on success. A missing stick leaves this null, and update then works with a zero
    // velocity.
    pJoyStick = stick;
}

// Joining vecButtons is what makes a button respond, since touchBegan tests that list. The stop
// and chat buttons are not placed through here and are tested on their own.
void InputLayer::placeButton(PlayButtonSprite* b, const Vec2& at, float scale) {
    b->setScaleValue(scale);
    b->setPosition(at);
    addChild(b, 6);
    vecButtons.emplace_back(b);
}

PlayButtonSprite* InputLayer::makeItemButton(int id, int word, const Vec2& at) {
    const float s = nScaleUIPercent;
    PlayButtonSprite* b = PlayButtonSprite::InitButtonSprite("item_button_bk.png");
    if (!b) return nullptr;
    b->nButtonID = id;
    b->addShadePhoto("item_button_pop.png", 10);
    b->AddItemCountLabel();
    const wire::ItemWord slot = wire::unpackItemWord(word);
    // The button is made for an empty slot too, so ShowButtonStatus can fill it later. When the
    // slot has units but the item has no picture, neither the icon nor the count is set.
    if (slot.count != 0) {
        const std::string path = itemButtonPicture(slot.itemId);
        if (!path.empty()) {
            b->addIconPhoto(path, 8, false);
            b->SetItemCountLabel(slot.count);
        }
    } else {
        b->ClearItemCountLabel();
    }
    placeButton(b, at, 0.8f * s);
    return b;
}

void InputLayer::AddAllbutton() {
    const float s = nScaleUIPercent, W = sizeScreen.width;
    pAttackButton.reset();
    pSkillButton.reset();
    pItemButton1.reset();
    pItemButton2.reset();
    pItemButton3.reset();
    const int weaponId = CPlayerData.nAttr[kWeaponAttr];
    const int skillId = CPlayerData.nAttr[kSkillAttr];
    const int slots[3] = {CPlayerData.nAttr[20], CPlayerData.nAttr[21], CPlayerData.nAttr[22]};

    if (PlayButtonSprite* b = PlayButtonSprite::InitButtonSprite("button_attackButton.png")) {
        b->nButtonID = 6;
        b->AddBackPhoto("button_attack_1.png", 1);
        if (Sprite* shade = ui::picture("button_attack_2.png", true)) {
            // The ring has no clock of its own; SetButtonCdStatus sets its percentage from the
            // field on each frame.
            if ((pWeaponCdTimer = ProgressTimer::create(shade))) {
                pWeaponCdTimer->setType(ProgressTimer::Type::Radial);
                pWeaponCdTimer->setPosition({b->fWidth / 2, b->fHeight / 2});
                b->addChild(pWeaponCdTimer, 1);
            }
        }
        b->AddBackPhoto("button_attack_3.png", 3);
        b->addShadePhoto("button_attack_4.png", 10);
        if (_weapon_data_Info* w = tables()->GetMapWeaponDataInfo(weaponId))
            b->addIconPhoto(GetButtonSpritePath(w->strButtonPicture + ".png"), 8, false);
        // Buttons are placed from the right edge with scaled distances: a width of 1000 and a
        // scale of 0.5 put this one at (959.5, 40.5).
        placeButton(b, {W - 81 * s, 81 * s}, 0.7f * s);
        pAttackButton = b;
    }

    // Cross bomb mode has no skill button and changes the attack button's icon instead, so the
    // attack button has to be built before this point.
    if (bombMode()) {
        SetWeaponButtonCrossBomb();
    } else if (PlayButtonSprite* b = PlayButtonSprite::InitButtonSprite("skill_ButtonBk.png")) {
        b->nButtonID = 7;
        b->addShadePhoto("skill_ButtonShadow.png", 10);
        if (_skill_data_Info* k = tables()->GetMapSkillDataInfo(skillId)) {
            const std::string path = GetButtonSpritePath(k->strButtonPicture + ".png");
            b->addIconPhoto(path, 8, false);
            // The ring is cut from the skill's own picture, so it needs both a table row and a
            // path. Without them the button still appears, but with no ring.
            if (Sprite* shade = path.empty() ? nullptr : Sprite::create(path)) {
                if ((pSkillCdTimer = ProgressTimer::create(shade))) {
                    pSkillCdTimer->setType(ProgressTimer::Type::Radial);
                    pSkillCdTimer->setPosition({b->fWidth / 2, b->fHeight / 2});
                    b->addChild(pSkillCdTimer, 14);
                }
            }
            b->AddBackPhoto("skill_cd.png", 11);
        }
        b->AddBackPhoto("skill_ButtonShadow1.png", 15);
        placeButton(b, {W - 48 * s, 224 * s}, 0.8f * s);
        pSkillButton = b;
    }

    pItemButton1 = makeItemButton(8, slots[0], {W - 226 * s, 41 * s});
    pItemButton2 = makeItemButton(9, slots[1], {W - 206 * s, 132 * s});
    pItemButton3 = makeItemButton(10, slots[2], {W - 149 * s, 203 * s});

    // Chat needs both a high enough attribute value and a mode of 2 or more. Otherwise pChatButton
    // gets no button here and touchBegan skips its test.
    if (CPlayerData.nAttr[kVipAttr] >= nGameTalkLevel && GamePlayMode >= 2) {
        if (ButtonSprite* chat =
                ButtonSprite::InitButtonFile("comm/chat/chat_btn.png", "comm/chat/chat_btn.png", "comm/chat/chat_btn.png")) {
            chat->setScale(s);
            chat->setPosition({W - 40 * s, sizeScreen.height / 2 + 50 * s});
            addChild(chat, 10);
            pChatButton = chat;
        }
    }
}

std::string InputLayer::GetButtonSpritePath(const std::string& name) { return GetGameButtonSpritePath(name.c_str()); }

void InputLayer::AddRadar() {
    const float s = nScaleUIPercent, W = sizeScreen.width, H = sizeScreen.height;
    if ((pRadar = RadarSprite::RadarSpriteInit())) {
        pRadar->setVisible(false);
        pRadar->setScale(s);
        pRadar->setPosition({W - 90 * s, H - 103 * s});
        addChild(pRadar, 2);
    }
    if ((pStopShade = ui::picture("play_stop_bk.png", true))) {
        pStopShade->setVisible(false);
        pStopShade->setScale(s);
        pStopShade->setPosition({W - 30 * s, H - 30 * s});
        addChild(pStopShade, 2);
    }
    if (ButtonSprite* stop = ButtonSprite::InitButtonSprite("play_stop_btn.png", "play_stop_btn.png", "play_stop_btn.png")) {
        stop->setScale(s);
        stop->setPosition({W - 30 * s, H - 30 * s});
        addChild(stop, 3);
        pStopButton = stop;
    }
    // Passing false still shows the radar in modes 0 and 1. Mode 2 keeps it hidden until a later
    // call passes true.
    ShowRadar(false);
}

void InputLayer::AddHeroBloodData() {
    if (GamePlayMode == 0 || GamePlayMode == 1) AddHeroBloodSingle();
    else if (roomMode()) AddHeroBlood();
}

void InputLayer::AddHeroBloodSingle() {
    const float s = nScaleUIPercent;
    IronquilBlood* p = IronquilBlood::IronquilBloodInit(CPlayerData.nHeroID);
    if (!p) return;
    p->SetHeroBloodValue(100);
    // SetHeroBloodValue finds the bar by this id, so a bar without it could not be updated.
    p->SetPlayerID(CPlayerData.nPlayerID);
    p->setAnchorPoint({0, 0.5f});
    p->setScale(0.9f * s);
    p->setPosition({0, sizeScreen.height - 70 * s});
    addChild(p, 5);
    vecHeroBlood.push_back(p);
}

void InputLayer::AddHeroBlood() {
    const float s = nScaleUIPercent, H = sizeScreen.height;
    for (int i = 0; i < 8; ++i) {
        const uint64_t id = CBattleRoom.seats[i].nPlayerID;
        // The local player's seat decides the side, with seats 0 to 3 on one and 4 to 7 on the
        // other. Testing for id 0 keeps an empty seat from matching a player id that is not set
        // yet. If no seat matches, bBlueSeats keeps its value.
        if (id != 0 && id == CPlayerData.nPlayerID) {
            bBlueSeats = i < 4;
            break;
        }
    }
    const int first = bBlueSeats ? 0 : 4;
    int allies = 0;
    for (int i = first; i < first + 4; ++i) {
        const _RoomPlayerInfo& seat = CBattleRoom.seats[i];
        if (seat.nPlayerID == 0) continue;
        IronquilBlood* p = IronquilBlood::IronquilBloodInit(seat.nHeroID);
        if (!p) continue;
        p->SetHeroBloodValue(70);
        p->SetPlayerID(seat.nPlayerID);
        p->setAnchorPoint({0, 0.5f});
        if (seat.nPlayerID == CPlayerData.nPlayerID) {
            p->setScale(0.9f * s);
            p->setPosition({0, H - 70 * s});
        } else {
            p->setScale(0.4f * s);
            // Counts the ally bars already made rather than seats, so empty seats leave no gap.
            // With a height of 640 and a scale of 1 the first ally sits at 470 and the second at
            // 370.
            p->setPosition({20, H - 170 * s - 100 * allies * s});
            // strnlen bounds the read to the array, because a name that fills it may have no
            // terminating zero.
            p->SetNameLable(std::string(seat.strPlayerName, strnlen(seat.strPlayerName, sizeof seat.strPlayerName)));
            ++allies;
        }
        addChild(p, 5);
        vecHeroBlood.push_back(p);
    }
}

// ------------------------------------------------------------------ touches

bool InputLayer::TouchBegan(Touch* t) { return touchBegan(convertToNodeSpace(t->getLocation())); }

bool InputLayer::touchBegan(const Vec2& p) {
    HudField* field = FindHudField();
    if (!field) return false;
    // The touch is accepted here without doing anything else, so that lifting the finger can reach
    // DoFirstPerson in TouchEnded. It comes before the bGameStarted test and so works regardless
    // of it.
    if (field->FollowsOtherHero()) return true;
    if (!bGameStarted) return false;
    bJoyMoved = false;
    if (pChatButton && pChatButton->getBoundingBox().containsPoint(p)) ShowChatDialogBox();
    if (pStopButton && pStopButton->getBoundingBox().containsPoint(p)) return true;
    JoyStickCtrl* stick = pJoyStick.get();
    if (stick && stick->getBoundingBox().containsPoint(p)) {
        if (!stick->GetActive()) {
            stick->SetEnableActive();
            stick->JoySticUpdate(p);
        } else {
            // A second finger on the held stick ends the hold; the hero must not run on.
            stick->SetDisableActive();
            stick->ShowJoyStatus(0);
            stick->ClearJoyVelocity();
        }
        return true;
    }
    // With the movable stick a touch in the left half brings the stick under the finger and runs
    // the test again, and the second pass then finds the finger on the stick and activates it. The
    // position comparison ends the recursion: if the second pass still misses, the stick is
    // already at p and no third pass follows.
    if (stick && nJoyStickCtrl != 0 && p.x < sizeScreen.width / 2 && !(stick->getPosition() == p)) {
        bJoyMoved = true;
        stick->setPosition(p);
        stick->setOpacity(255);
        return touchBegan(p);
    }
    std::vector<int> list;
    for (auto& b : vecButtons)
        if (b->getBoundingBox().containsPoint(p)) raiseButton(b->nButtonID, list);
    return false;
}

// Finds the value that belongs to a button (weapon, skill or item id) before the event is pushed.
// In cross bomb mode button 6 sends the bomb item instead of the weapon, and button 7 does
// nothing. FireEvent uses the same path for codes 7 to 10.
void InputLayer::raiseButton(int id, std::vector<int>& list) {
    HudField* field = FindHudField();
    if (!field) return;
    if (id == 6) {
        if (bombMode()) {
            std::vector<int> none;
            SetButtonPushEvent(6, kCrossBombItem, &none);
        } else {
            SetButtonPushEvent(6, CPlayerData.nAttr[kWeaponAttr], nullptr);
        }
    } else if (id == 7) {
        if (bombMode()) return;
        const int skillId = CPlayerData.nAttr[kSkillAttr];
        // The extra values must be in the list before the push, because sendControlEvent copies
        // them into the message during that call.
        field->SetSkillExtValue(7, skillId, &list);
        SetButtonPushEvent(7, skillId, &list);
    } else if (isItem(id)) {
        const wire::ItemWord slot = slotOf(id);
        if (slot.itemId == 0 || slot.count == 0) return;
        field->SetSkillExtValue(id, slot.itemId, &list);
        SetButtonPushEvent(id, slot.itemId, &list);
    }
}

void InputLayer::TouchMoved(Touch* t) {
    if (pJoyStick && pJoyStick->GetActive()) pJoyStick->JoySticUpdate(convertToNodeSpace(t->getPreviousLocation()));
}

// Puts both movement memories back to 1, the stop state. The next direction then differs from the
// last one and is sent as a fresh start, not as a turn.
void InputLayer::ClearHeroEvent() {
    HudField* field = FindHudField();
    if (field)
        if (_RoomPlayerInfo* seat = seatRecord(field->GetMyHeroSeatID())) seat->nMoveState = 1;
    nLastJoyDirection = 1;
}

void InputLayer::TouchEnded(Touch* t) {
    if (pJoyStick && pJoyStick->GetActive()) {
        pJoyStick->setOpacity(150);
        pJoyStick->SetDisableActive();
        pJoyStick->ShowJoyStatus(0);
        // bJoyMoving is left set on purpose of order: update sees a zero velocity while it is
        // still true and sends the single stop event from there.
        pJoyStick->ClearJoyVelocity();
        ClearHeroEvent();
        nPendingDirection = 1;  // a turn still waiting sends a stop
    }
    HudField* field = FindHudField();
    if (!field) return;
    if (field->FollowsOtherHero()) {
        field->DoFirstPerson();
        return;
    }
    const Vec2 p = convertToNodeSpace(t->getLocation());
    if (pStopButton && pStopButton->getBoundingBox().containsPoint(p)) {
        field->SetGameExit();
        // From here on SetHeroBloodValue and the radar calls return early, so late battle updates
        // do not touch the HUD while the scene is being replaced.
        bGameExit = true;
        leaveBattle();
    }
}

// Modes 0 and 1 end with a battle report, the other modes with a request to leave the room. Either
// way the loading scene follows, and when the hook is not installed or makes no scene, the battle
// scene stays.
void InputLayer::leaveBattle() {
    MessageCommand command;
    int screen = 5;
    if (GamePlayMode == 0) {
        command.ProcessPlayerBattleReportPacket(GamePlayMode, 0, 0, -1, 0);
        screen = 35;
    } else if (GamePlayMode == 1) {
        command.ProcessPlayerBattleReportPacket(GamePlayMode, 0, 0, 0, -1);
    } else {
        nExitGamePlayer = 9;
        const int seat = GetMyRoomSeatID();
        // Without a seat of our own there is nothing to give up, so no packet goes out, yet the
        // scene change below still takes place.
        if (seat >= 0) command.ProcessExitRoomPacket(CBattleRoom.nRoomID, seat);
    }
    // The loading screen sits above the battle; the start flow installs how it is made.
    if (auto& loading = GetStartupHooks().loadingScene) {
        if (Scene* next = loading(screen)) Director::getInstance()->replaceScene(next);
    }
}

int InputLayer::GetMyRoomSeatID() const {
    // An empty seat (id 0) is never the local player's, even before the player id is known.
    if (CPlayerData.nPlayerID == 0) return -1;
    for (int i = 0; i < 8; ++i)
        if (CBattleRoom.seats[i].nPlayerID == CPlayerData.nPlayerID) return i;
    return -1;
}

// ------------------------------------------------------------------ frame step

void InputLayer::SetButtonCdStatus() {
    HudField* field = FindHudField();
    if (!field) return;
    if (pWeaponCdTimer) pWeaponCdTimer->setPercentage(static_cast<float>(field->GetMyWeaponCdPercent()));
    if (pSkillCdTimer) pSkillCdTimer->setPercentage(static_cast<float>(field->GetMySkillCdPercent()));
    if (pSkillExtCdTimer) pSkillExtCdTimer->setPercentage(static_cast<float>(field->GetMySkillExtCdPercent()));
}

void InputLayer::update(float) {
    if (!bGameStarted) return;
    // Comes before the hero checks below, so the cooldown rings keep moving while the hero is
    // frozen, recovering from a shot or gone.
    SetButtonCdStatus();
    HudField* field = FindHudField();
    if (!field || !field->PlayerStartGame()) return;
    const int colorFlag = field->GetColorFlag();
    if (!field->GetMyHeroNode()) return;
    const HudHeroState hero = field->GetMyHeroState();
    if (hero.frozen) return;
    // For 20 frames after a shot the stick is ignored. Resetting the last direction to 1 makes a
    // stick still held to one side count as new afterwards, so its direction is sent again without
    // the player letting go.
    if (hero.fireRecover < kFireRecoverFrames) {
        nLastJoyDirection = 1;
        return;
    }
    const Vec2 v = pJoyStick ? pJoyStick->getVelocity() : Vec2();
    const bool held = v.x != 0 || v.y != 0;
    if (held) {
        if (!bJoyMoving) {
            bJoyMoving = true;
            // 0 matches no direction, so the first push of a new hold is always seen as a change.
            nLastJoyDirection = 0;
        }
        if (roomMode()) {
            sendStickDirection(*field, v, colorFlag);
            // In a room the direction goes out only when it changes, while the hero is moved here
            // on every frame the field allows it.
            if (field->GetHeroStatus()) field->moveMyHeroSprite(v);
        } else {
            field->moveMyHeroSprite(v);
        }
    }
    // FireEvent leaves this velocity in place outside room modes, and it moves the hero on each
    // frame until code 1 sets it to zero.
    if (ptTVVelocity.x != 0 || ptTVVelocity.y != 0) field->moveMyHeroSprite(ptTVVelocity);
    // True only on the first frame after the stick is let go, so one stop is pushed rather than
    // one per frame.
    if (!held && bJoyMoving) {
        bJoyMoving = false;
        SetButtonPushEvent(1, 0, nullptr);
        if (HudField* f = FindHudField()) f->setMyheroHideGrass();
        nLastJoyDirection = 1;
    }
}

void InputLayer::sendDirection(int screenDirection, int colorFlag) {
    // The screen direction is remembered, not the turned one that is sent, because the next stick
    // push is compared in screen terms as well.
    nLastJoyDirection = screenDirection;
    SetButtonPushEvent(fieldDirection(screenDirection, colorFlag), 0, nullptr);
}

void InputLayer::sendStickDirection(HudField& field, const Vec2& v, int colorFlag) {
    // While a turn is waiting for its delay, nothing more is sent. doButtonEvent lifts this again.
    if (field.GetMyheroMoveStatus()) return;
    const float ax = std::fabs(v.x), ay = std::fabs(v.y);
    int d = 0;
    // The longer axis wins: (-0.8, 0.3) is left. On an exact diagonal d stays 0, so nothing is
    // sent and the last direction remains in force.
    if (v.x < 0 && ax > ay) d = wire::kLeft;
    else if (v.x > 0 && ax > ay) d = wire::kRight;
    else if (v.y < 0 && ay > ax) d = wire::kDown;
    else if (v.y > 0 && ay > ax) d = wire::kUp;
    if (d != 0 && d != nLastJoyDirection) sendDirection(d, colorFlag);
}

void InputLayer::SetHeroEventRotation(int type) {
    if (type != 1) return;
    // The red side would mirror the stored value first; 1 mirrors to itself.
    nLastJoyDirection = bBlueSeats ? nHeroEventRotation : wire::otherSideDirection(nHeroEventRotation);
}

// ------------------------------------------------------------------ control events

int InputLayer::GetPlayerPostion(int type, int seat, int x, int y) {
    // Each part masked to its width: a unit parked off the field keeps its type and seat.
    return wire::packControlWord({type, seat, x, y});
}

bool InputLayer::CheckHeroStopEvent() {
    HudField* field = FindHudField();
    if (!field || !field->GetMyHeroNode()) return false;
    const HudHeroState h = field->GetMyHeroState();
    // The sheep and caught states are not counted here. In a room they leave walking possible and
    // block only types 6 to 10, which useInRoom tests separately.
    return h.locked || h.hold[0] || h.hold[1] || h.hold[2] || h.frozen || h.sliding;
}

// True means the use must be refused, including for an empty slot or an item without a table row.
// With no hero it returns false, and SetButtonPushEvent drops the event itself a step later.
bool InputLayer::CheckHeroUseItemClash(int type, int) {
    HudField* field = FindHudField();
    if (!field || !field->GetMyHeroNode()) return false;
    if (!isItem(type)) return true;
    const wire::ItemWord slot = slotOf(type);
    if (slot.count == 0 || slot.itemId == 0) return true;
    _item_data_Info* item = tables()->GetMapItemDataInfo(slot.itemId);
    if (!item) return true;
    const int t = item->nEffectType;
    const HudHeroState h = field->GetMyHeroState();
    // These four effects exclude one another: effect 10 is refused while the hero is scaled, but
    // effect 9 passes because it is not in the group.
    const bool exclusive = t == 10 || t == 20 || t == 23 || t == 25;
    return exclusive && (h.stealth || h.invisible || h.scaled || h.flyBomb);
}

// The gate for stick, touch and key input alike. It makes the checks common to both kinds of mode,
// and useLocally or useInRoom then adds its own. A refused event is dropped without any sign to
// the caller.
void InputLayer::SetButtonPushEvent(int type, int value, std::vector<int>* extra) {
    if (bShowResult) return;
    HudField* field = FindHudField();
    if (!field || !field->PlayerStartGame()) return;
    const uint64_t playerId = CPlayerData.nPlayerID;
    const Vec2 position = field->GetMyHeroPostion();
    // The skill also waits for the weapon to be ready. Its own readiness is tested later, in the
    // local or the room path.
    if ((type == 6 || type == 7) && !field->GetWeaponCanUse(playerId)) return;
    // A second cross bomb on the same cell is refused; moving off the bomb stays possible.
    if (bombMode() && type == 6 && field->FindCcrossBombAtSamePostion(position)) return;
    const bool hasHero = field->GetMyHeroNode() != nullptr;
    if (hasHero) {
        const HudHeroState h = field->GetMyHeroState();
        if (h.bombHit) return;
        // With an allowance of 2 and two bombs already on the field, a third is refused until the
        // count falls.
        if (bombMode() && type == 6 && h.bombsPlaced >= h.bombAllowance) return;
    }
    if (isItem(type) && CheckHeroUseItemClash(type, value)) return;
    if (!hasHero) return;
    if (roomMode()) useInRoom(*field, type, value, extra, position);
    else useLocally(*field, type, value, playerId, position);
}

// Carries out an event without the room: it writes the move state, fires through the field and
// takes used items out of the slot itself.
void InputLayer::useLocally(HudField& field, int type, int value, uint64_t playerId, const Vec2& position) {
    const HudHeroState h = field.GetMyHeroState();
    if (h.fireRecover < kFireRecoverFrames) return;
    if (h.flyBomb && type != 6) return;
    // For a stealthed hero, value 143 is dropped and the stealth stays. Another skill or item ends
    // the stealth and goes on to the checks below.
    if (h.stealth && usesSkillOrItem(type)) {
        if (value == 143) return;
        field.EndMyHeroStealth();
    }
    if (usesSkillOrItem(type) && h.companion) return;
    if (h.locked || h.hold[0] || h.hold[1] || h.hold[2] || h.sheep || h.frozen || h.sliding || h.caught) return;
    if (usesSkillOrItem(type) && h.noFire) return;
    if (isMove(type)) {
        // This path writes seat 0, whatever seat the hero's state reports.
        CBattleRoom.seats[0].nFacing = static_cast<uint8_t>(type);
        CBattleRoom.seats[0].nMoveState = static_cast<uint8_t>(type);
    } else if (type == 6) {
        if (field.GetWeaponCanUse(playerId)) {
            field.SendBulletBomb(playerId, 6, value, position);
            // Readiness is cleared straight after firing, so a further press is refused until the
            // field reports the weapon ready again.
            field.ClearWeaponCanUse(playerId);
        }
    } else if (type == 7) {
        if (field.GetSkillCanUse(playerId)) {
            field.SendBulletBomb(playerId, 7, value, position);
            field.ClearSkillCanUse(playerId);
        }
    } else if (isItem(type)) {
        // This is an unpacked copy, so the lower count takes effect only through the write to
        // slotWord below: 3 units become 2, and ShowButtonStatus then draws the new number.
        wire::ItemWord slot = slotOf(type);
        if (slot.count != 0) {
            field.SendBulletBomb(playerId, type, value, position);
            --slot.count;
        }
        // The last unit used clears the id with the count.
        slotWord(type) = slot.count > 0 ? wire::packItemWord(slot) : 0;
    }
    ShowButtonStatus();
}

// Checks the hero's state, keeps the seat's move state up to date and sends the event to the room.
// Unlike useLocally it neither fires through the field nor lowers an item count.
void InputLayer::useInRoom(HudField& field, int type, int value, std::vector<int>* extra, const Vec2& position) {
    const uint64_t playerId = CPlayerData.nPlayerID;
    const HudHeroState h = field.GetMyHeroState();
    if (h.flyBomb && type > 6) return;
    if (h.stealth && usesSkillOrItem(type)) {
        if (value == 143) return;
        field.EndMyHeroStealth();
    }
    if (usesSkillOrItem(type) && h.companion) return;
    if (type >= 6 && type <= 10 && h.caught) return;
    // A held hero sends nothing. The input is cleared and the seat put to stop, so the next
    // direction after release counts as a fresh start.
    if (CheckHeroStopEvent()) {
        ClearJoyinputAction();
        if (_RoomPlayerInfo* seat = seatRecord(h.seat)) seat->nMoveState = 1;
        return;
    }
    if (usesSkillOrItem(type) && h.noFire) return;
    // Readiness is used up only after the hero checks have passed, so a press that the hero's
    // state blocks does not cost the player a shot or a skill.
    if (type >= 6 && type <= 10) {
        if (h.fireRecover < kFireRecoverFrames || h.sheep) return;
        if (type == 7) {
            if (!field.GetSkillCanUse(playerId)) return;
            field.ClearSkillCanUse(playerId);
        } else if (isItem(type)) {
            if (slotOf(type).count == 0) return;
        } else {
            if (!field.GetWeaponCanUse(playerId)) return;
            field.ClearWeaponCanUse(playerId);
        }
    }
    Vec2 at = position;
    int sent = type;
    _RoomPlayerInfo* seat = seatRecord(field.GetMyHeroSeatID());
    // Read before the branches below overwrite it. Without a seat record it is 0, which is no
    // direction, so the branches that write through seat are not entered with a null pointer.
    const int s0 = seat ? seat->nMoveState : 0;
    Node* hero = field.GetMyHeroNode();
    if (isMove(s0) && isMove(type)) {
        // A turn while walking reaches the room as a stop now and the new direction shortly after.
        field.SetMyheroMoveStatus(true);
        // Example: walking in direction 2 and pushing 4 sends a 1 now and sets the state to 1.
        // When the delay ends, doButtonEvent pushes 4, which now finds a standing hero and goes
        // out directly instead of starting another delay.
        nPendingDirection = type;
        Action* turn = Sequence::create(DelayTime::create(kTurnDelay), CallFuncN::create([this](Node* n) { doButtonEvent(n); }));
        turn->setTag(kTurnActionTag);
        hero->runAction(turn);
        sent = 1;
        seat->nMoveState = 1;
    } else if (isMove(s0) && type == 1) {
        seat->nMoveState = 1;
    }
    if (s0 <= 5 && sent <= 5) {
        // Movement events carry the hero node's own position. Weapon, skill and item events keep
        // the position the field gave to SetButtonPushEvent.
        at = hero->getPosition();
        if (seat) seat->nMoveState = static_cast<uint8_t>(sent);
    }
    if (isItem(type)) field.ClearMyHeroItemAim();
    sendControlEvent(field, sent, value, extra, at);
}

// Sends the direction that useInRoom put off, or a stop if TouchEnded replaced it with 1 in the
// meantime. The field's turning mark is cleared last, so stick and keys can steer again.
void InputLayer::doButtonEvent(Node*) {
    if (nPendingDirection > 0) SetButtonPushEvent(nPendingDirection, 0, nullptr);
    nPendingDirection = -1;
    if (HudField* field = FindHudField()) field->SetMyheroMoveStatus(false);
}

void InputLayer::sendControlEvent(HudField& field, int type, int value, std::vector<int>* extra, const Vec2& position) {
    const float s = nScaleUIPercent;
    const HudHeroState h = field.GetMyHeroState();
    wire::ControlEvent e;
    // Dividing by the UI scale takes the screen's size out of the position: 300 at a scale of 0.5
    // is sent as 600. The casts drop any fraction.
    e.word = wire::unpackControlWord(GetPlayerPostion(type, field.GetMyHeroSeatID(), static_cast<int>(position.x / s),
                                                      static_cast<int>(position.y / s)));
    e.eventNumber = MessageCommand::NextEchoSequence();
    // A turned view mirrors the facing before sending, matching what fieldDirection does for the
    // directions.
    e.facing = field.GetColorFlag() == 0 ? wire::otherSideDirection(h.rotation) : h.rotation;
    // Only the low eight bits are sent, so a speed of 300 would go out as 44.
    e.subValue = h.speedValue & 0xFF;
    e.value = value;
    e.roomId = static_cast<uint16_t>(CBattleRoom.nRoomID);
    // Copied into the event, since the caller's list is a local variable. A null pointer leaves
    // the extra part empty.
    if (extra) e.extra.assign(extra->begin(), extra->end());
    com::vurmelox::protocol::game::ProtocolUserCtrlEvent_1039 m;
    wire::fillControlEvent(e, m);
    const std::string body = m.SerializePartialAsString();
    // The same body can go out twice: by UDP with a leading byte of 2, and through the message
    // queue. Each way is used only while its descriptor is above 0, and with neither open the
    // event is dropped.
    if (nUDPSockfd > 0)
        NetMsgEvent::sharedShareEvent()->SetUdpSocketWrite(nUDPSockfd, std::string(1, '\x02') + body, type <= 5 ? 2 : 1);
    if (nConnSockfd > 0) MessageCommand::Queue(MessageCommand::kGame, 1039, MessageCommand::CurrentRoomWord(), body);
}

// Takes codes in the same numbering as the control types and leads them into the same checks as
// touches, so a key press cannot get past a rule that holds for a button.
void InputLayer::FireEvent(int code, float vx, float vy) {
    if (!bGameStarted) return;
    HudField* field = FindHudField();
    if (!field) return;
    const int colorFlag = field->GetColorFlag();
    if (code == 1) {
        SetButtonPushEvent(1, 0, nullptr);
        if (HudField* f = FindHudField()) f->setMyheroHideGrass();
        nLastJoyDirection = 1;
        if (pJoyStick) pJoyStick->ShowJoyStatus(0);
        ptTVVelocity = {};
    } else if (isMove(code)) {
        // Directions 2 to 5 become 1 to 4 here, because 0 is the status used for a released stick.
        if (pJoyStick) pJoyStick->ShowJoyStatus(code - 1);
        if (!roomMode()) {
            ptTVVelocity = {vx, vy};
        } else if (!field->GetMyheroMoveStatus() && nLastJoyDirection != code) {
            sendDirection(code, colorFlag);
        }
    } else if (code == 6) {
        SetButtonPushEvent(6, CPlayerData.nAttr[kWeaponAttr], nullptr);
    } else if (code == 7 || isItem(code)) {
        std::vector<int> list;
        raiseButton(code, list);
    }
}

// ------------------------------------------------------------------ buttons

void InputLayer::ShowButtonStatus() {
    // Redraws the three buttons from the slot words, so CPlayerData remains the one source for ids
    // and counts. Call it after changing a slot, or the old number stays on the button.
    for (int k = 0; k < 3; ++k) {
        PlayButtonSprite* b = GetItemButton(k);
        if (!b) continue;
        const wire::ItemWord slot = slotOf(8 + k);
        if (slot.count != 0) {
            b->SetItemCountLabel(slot.count);
            SetItemButtonIcon(k, slot.itemId, slot.count);
        } else {
            b->ClearItemCountLabel();
            b->ClearIconPhoto();
        }
    }
}

void InputLayer::SetItemButtonIcon(int k, int itemId, int count) {
    PlayButtonSprite* b = GetItemButton(k);
    if (!b) return;
    const std::string path = itemButtonPicture(itemId);
    // Without a picture the button is left as it was, icon and count alike.
    if (path.empty()) return;
    b->addIconPhoto(path, 8, false);
    b->SetItemCountLabel(count);
}

// Changes only the icon. What a press sends is decided in raiseButton from the bomb mode.
void InputLayer::SetWeaponButtonCrossBomb() {
    const std::string path = itemButtonPicture(kCrossBombItem);
    if (pAttackButton && !path.empty()) pAttackButton->SetIconPhoto(path, false);
}

void InputLayer::SetWeaponButtonFlyBomb() {
    const std::string path = itemButtonPicture(kFlyBombItem);
    if (pAttackButton && !path.empty()) pAttackButton->SetIconPhoto(path, false);
}

// Brings back the icon that fits the mode: the cross bomb in bomb mode, otherwise the equipped
// weapon. With weapon id 0, or without a table row, the present icon stays.
void InputLayer::ClearWeaponButtonFlyBomb() {
    if (bombMode()) {
        SetWeaponButtonCrossBomb();
        return;
    }
    const int weaponId = CPlayerData.nAttr[kWeaponAttr];
    _weapon_data_Info* w = weaponId != 0 ? tables()->GetMapWeaponDataInfo(weaponId) : nullptr;
    if (pAttackButton && w) pAttackButton->SetIconPhoto(GetButtonSpritePath(w->strButtonPicture + ".png"), false);
}

// ------------------------------------------------------------------ panels and countdown

void InputLayer::StartPlayGame() {
    const float s = nScaleUIPercent;
    PVPStartSprite* countdown = PVPStartSprite::initSpriteType("effect_knife_merge_empty.png");
    // Both paths below use this callback after the same delay, so the battle opens at the same
    // moment with or without the picture.
    auto end = CallFuncN::create([this](Node* n) { StartPlayGameEnd(n); });
    if (!countdown) {
        // Without the countdown picture the battle still opens for input on time.
        runAction(Sequence::create(DelayTime::create(kCountdownSeconds), end));
        return;
    }
    countdown->setPosition({sizeScreen.width / 2, sizeScreen.height / 2});
    countdown->setScale(s);
    addChild(countdown, 100);
    const Size own = countdown->getContentSize();
    // Positions are measured from the countdown sprite's own centre, not the screen's. A width of
    // 200 at a scale of 1 gives x = -700 for the left part and 900 for the right.
    countdown->AddLeftSprite("effect_knife_left.png", {own.width / 2 - 800 * s, own.height / 2});
    countdown->AddRightSprite("effect_knife_right.png", {own.width / 2 + 800 * s, own.height / 2});
    countdown->DoAction();
    countdown->runAction(Sequence::create(DelayTime::create(kCountdownSeconds), end));
}

void InputLayer::StartPlayGameEnd(Node*) {
    // The field is told before input opens, because SetButtonPushEvent also asks the field whether
    // the game has started. Setting bGameStarted alone would not let events through.
    if (HudField* field = FindHudField()) field->SetStartPlayGame();
    bGameStarted = true;
}

void InputLayer::SetHeroBloodValue(uint64_t playerId, float percent) {
    if (bGameExit) return;
    // In room modes only the local side has bars, so an id from the other side matches none and is
    // ignored.
    for (IronquilBlood* p : vecHeroBlood)
        if (p->GetPlayerID() == playerId) {
            p->SetHeroBloodValue(percent);
            return;
        }
}

void InputLayer::ShowRadar(bool show) {
    // Modes 0 and 1 ignore the argument, and mode 2 follows it. When the result is false the
    // method returns and leaves the present visibility alone.
    const bool visible = GamePlayMode == 0 || GamePlayMode == 1 || (GamePlayMode == 2 && show);
    if (!visible) return;
    if (pRadar) pRadar->setVisible(true);
    if (pStopShade) pStopShade->setVisible(true);
}

void InputLayer::ClearRadarData() {
    // The radar is missing if its picture failed to load, and after leaving the battle it must
    // stay untouched, so the radar calls test both.
    if (pRadar && !bGameExit) pRadar->ClearHeroPoint();
}

void InputLayer::SetMyHeroPostion(const Vec2& p) {
    if (pRadar && !bGameExit) pRadar->SetMyHeroPostion(p);
}

void InputLayer::AddHeroPostion(int view, const Vec2& p, int side) {
    if (pRadar && !bGameExit) pRadar->AddHeroPostion(view, p, side);
}

void InputLayer::ShowMonsterInfo(int a, int b) {
    const float s = nScaleUIPercent;
    // Made on the first call and kept for later ones. If that fails the pointer stays null and the
    // next call tries again.
    if (!pBattleStatus) {
        if (!(pBattleStatus = BattleStatusSprite::initSpriteType("comm/battle"))) return;
        pBattleStatus->setScale(s);
        pBattleStatus->setPosition({sizeScreen.width / 2, sizeScreen.height - 25});
        addChild(pBattleStatus, 10);
    }
    pBattleStatus->SetNumber(std::to_string(a), std::to_string(b));
    // The numbers are updated in every mode, but the display is visible only in modes 0, 1, 5 and
    // 6.
    pBattleStatus->setVisible(GamePlayMode == 0 || GamePlayMode == 1 || GamePlayMode == 5 || GamePlayMode == 6);
}

void InputLayer::AddBossBlood(BossBloodSprite* bar) {
    if (!bar) return;
    const float s = nScaleUIPercent;
    // Half the scaled height is taken off the top edge: a bar 40 high at a scale of 0.5 has its
    // position 10 below the top. The scale itself is not set on the bar here.
    bar->setPosition({sizeScreen.width / 2, sizeScreen.height - bar->getContentSize().height / 2 * s});
    addChild(bar, 10);
}
