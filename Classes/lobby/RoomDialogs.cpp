/*
 * Runs the room list's modal prompts on one shared base. InitDialog builds the picture, the
 * buttons and the touch listener, and each subclass's init then adds its boxes through AddBox. A
 * press enlarges a button; the release restores the buttons and either calls the subclass's
 * Confirm or, for cancel, removes the dialog. Confirm shows the waiting box before it sends its
 * request and leaves the dialog open.
 */
#include "lobby/RoomDialogs.h"

#include "engine/Actions.h"
#include "lobby/LobbyShell.h"
#include "engine/Director.h"
#include "engine/widgets/EditBox.h"
#include "foundation/GlobalData.h"
#include "foundation/Utility.h"
#include "lobby/ArenaLayer.h"
#include "net/MessageCommand.h"
#include "startflow/ScreenId.h"
#include "ui/ButtonSprite.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace {
constexpr float kPressScale = 1.1f;
constexpr float kPressSeconds = 0.2f;
constexpr int kBoxZ = 10;

MessageCommand* requests() { return Singleton<MessageCommand>::instance(); }
}  // namespace

RoomDialog::~RoomDialog() {
    // vecButtons keeps references of its own beside the parent's, so they have to be given back
    // here.
    lobby::ReleaseButtons(vecButtons);
}

void RoomDialog::onExit() {
    Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

bool RoomDialog::InitDialog(const char* picture) {
    if (!BaseLayer::init()) return false;
    sizeWin = Director::getInstance()->getWinSize();
    ptOrigin = Director::getInstance()->getVisibleOrigin();
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    const float w = sizeWin.width, h = sizeWin.height;
    ui::addPicture(this, picture, false, Vec2(w / 2, h / 2), 5);
    struct Spec {
        const char* picture;
        int id;
        float dx;
    };
    // The offsets count from the window's centre: in a 960 by 640 window confirm sits at (400,
    // 240) and cancel at (560, 240).
    for (const Spec& b : {Spec{"comm/union/union_pop_up_box_yes.png", kConfirm, -80},
                          Spec{"comm/union/union_creat_no.png", kCancel, 80}})
        // The host scales the dialog: its buttons rest at their own size.
        if (ButtonSprite* button = lobby::AddScreenButton(this, vecButtons, b.picture, b.id, Vec2(w / 2 + b.dx, h / 2 - 80), 10))
            button->setScaleValue(1.0f);
    return true;
}

EditBox* RoomDialog::AddBox(float width, float dx, float dy, bool password, bool email) {
    EditBox* box = EditBox::create(Size(width, 30));
    // A null box is tolerated later: the Confirm methods then send an empty text in its place.
    if (!box) return nullptr;
    box->setFont("", 30);
    box->setFontColor({255, 255, 255});
    box->setPlaceHolder("");
    box->setPlaceholderFontColor({255, 255, 255});
    box->setMaxLength(32);
    box->setInputMode(email ? EditBox::InputMode::EmailAddress : EditBox::InputMode::SingleLine);
    // A room password is typed masked.
    if (password) box->setInputFlag(EditBox::InputFlag::Password);
    box->setPosition(sizeWin.width / 2 + dx, sizeWin.height / 2 + dy);
    addChild(box, kBoxZ);
    return box;
}

ButtonSprite* RoomDialog::GetButton(int id) const { return lobby::FindButton(vecButtons, id); }

void RoomDialog::ShowWaiting() {
    // Without a running arena screen no box appears, yet the callers still send their request.
    if (ArenaLayer* arena = FindScreenHost<ArenaLayer>(kScreenArena)) arena->ShowWaiting();
}

bool RoomDialog::TouchBegan(Touch* t) {
    const Vec2 p = convertTouchToNodeSpace(t);
    for (ButtonSprite* b : vecButtons)
        if ((b->nButtonID == kConfirm || b->nButtonID == kCancel) && b->getBoundingBox().containsPoint(p)) {
            // The target comes from the resting scale, 1.0 after InitDialog, so repeated presses
            // end at 1.1 and do not build up.
            b->runAction(ScaleTo::create(kPressSeconds, b->getScaleValue() * kPressScale));
            return true;
        }
    return nOpen != 0;
}

// The lifting point decides, not the starting one: a touch that slides off confirm before the
// release sends nothing.
void RoomDialog::TouchEnded(Touch* t) {
    RefPtr<RoomDialog> keep(this);  // cancel removes the dialog
    const Vec2 p = convertTouchToNodeSpace(t);
    // Walking a copy keeps the loop valid should a handler change vecButtons.
    const std::vector<ButtonSprite*> buttons = vecButtons;
    for (ButtonSprite* b : buttons) {
        // Each button shrinks back before its hit test, so a press that slid away is undone as
        // well.
        b->runAction(ScaleTo::create(kPressSeconds, b->getScaleValue()));
        if (!b->getBoundingBox().containsPoint(p)) continue;
        if (bEndsGuideStep) FinishGuideStep(kGuideFinishButton);
        if (b->nButtonID == kConfirm) {
            Confirm();
        } else if (b->nButtonID == kCancel) {
            nOpen = 0;
            removeFromParent();
            return;
        }
    }
}

// ---- create a room

CreateRoomDialog* CreateRoomDialog::create() { return makeRef<CreateRoomDialog>(); }

bool CreateRoomDialog::init() {
    if (!InitDialog("comm/pvp_room/pvp_room_create.png")) return false;
    pPassword = AddBox(200, 30, 34, true, true);
    bEndsGuideStep = true;
    return true;
}

void CreateRoomDialog::Confirm() {
    ShowWaiting();
    // Marks the local record as a team room, the type for which CheckCanPlayNow wants players on
    // both sides, before the request goes out.
    CBattleRoom.bRoomFlag = 1;
    requests()->ProcessCreateRoomPacket("", pPassword ? pPassword->getText() : "", 0);
}

// ---- a room's password

EntryRoomPassDialog* EntryRoomPassDialog::create() { return makeRef<EntryRoomPassDialog>(); }

bool EntryRoomPassDialog::init() {
    if (!InitDialog("comm/pvp_room/pvp_room_create.png")) return false;
    pPassword = AddBox(180, 22, 34, true, false);
    return true;
}

void EntryRoomPassDialog::Confirm() {
    ShowWaiting();
    // nRoomID is -1 until SetRoomID is called, so the opener has to set it before the player can
    // confirm.
    requests()->ProcessEneterRoomPacket(nRoomID, pPassword ? pPassword->getText() : "");
}

// ---- find a room by its number

FindEnryRoomDialog* FindEnryRoomDialog::create() { return makeRef<FindEnryRoomDialog>(); }

bool FindEnryRoomDialog::init() {
    if (!InitDialog("comm/pvp_room/pvp_room_search.png")) return false;
    pRoomNumber = AddBox(180, 35, 70, false, false);
    pPassword = AddBox(180, 35, 0, true, true);
    return true;
}

// The typed number replaces whatever SetRoomID stored.
void FindEnryRoomDialog::Confirm() {
    // Read as the number it starts with: "12a" asks for room 12, no digits for room 0.
    nRoomID = Str2Int(pRoomNumber ? pRoomNumber->getText() : "");
    ShowWaiting();
    requests()->ProcessEneterRoomPacket(nRoomID, pPassword ? pPassword->getText() : "");
}
