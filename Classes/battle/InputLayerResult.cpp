// The HUD's end-of-battle side: the win and lose banner, the quick-chat panel of room battles,
// the hand-over to the result panel, and the forwards to the attack and speed badge.
#include "battle/BattleResultLayer.h"
#include "battle/HeroAttrSprite.h"
#include "battle/HudField.h"
#include "battle/InputLayer.h"
#include "engine/Actions.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "net/MessageCommand.h"
#include "ui/BaseLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/CellListCtronller.h"
#include "ui/EffectSprite.h"

using namespace eng;

namespace {

// Sizes before scaling. Positions on the screen multiply them by the UI scale, while positions
// inside the dialog use them plain because the dialog is scaled as a whole.
constexpr float kChatWidth = 237, kChatHeight = 348;
constexpr int kWinBanner = 1100, kWinBannerTop = 1103, kLoseBanner = 1101;
// Extra factor for the path without a carrier; the delayed path uses the plain UI scale.
constexpr float kShadeFallbackScale = 1.15f;

TablesManager* tables() { return Singleton<TablesManager>::instance(); }

// One quick-chat row: the row picture with its highlight button and the phrase; null without
// the picture. The row carries the talk id as its tag.
Sprite* chatRow(const _game_talk& talk) {
    Sprite* row = Sprite::create("comm/chat/chat_bk.png");
    if (!row) return nullptr;
    const Size size = row->getContentSize();
    // The button lies at order 3 and the phrase at 5, so the highlight never covers the text.
    // Either may be missing and the row is still returned.
    if (ButtonSprite* b = ButtonSprite::InitButtonFile("comm/chat/chat_bk.png", "comm/chat/chat_bk.png",
                                                       "comm/chat/chat_bk.png")) {
        b->setPosition({size.width / 2, size.height / 2});
        row->addChild(b, 3, CellListCtronller::kHighlightTag);
    }
    if (Label* text = Label::createWithSystemFont(talk.strText, "", 25)) {
        // Anchored at the middle of its left edge, so each phrase starts 5 units in whatever its
        // length.
        text->setAnchorPoint({0, 0.5f});
        text->setTextColor({142, 86, 49, 255});
        text->setPosition({5, size.height / 2});
        row->addChild(text, 5);
    }
    row->setTag(talk.nID);
    return row;
}

}  // namespace

void InputLayer::ShowBattlefieldReport(int kind) {
    // Banners appear in modes 0 and 2 to 6; mode 1 and values outside the range return here.
    if (GamePlayMode == 1 || GamePlayMode < 0 || GamePlayMode > 6) return;
    const float s = nScaleUIPercent, W = sizeScreen.width, H = sizeScreen.height;
    auto show = [this](int effectId, const Vec2& at) {
        if (EffectSprite* e = EffectSprite::initEffectType(1, effectId, 0, true)) {
            e->setPosition(at);
            addChild(e, 10);
        }
    };
    if (kind == 1) {
        // A win plays two effects. With H = 640 and s = 1 they sit at heights 380 and 650, the
        // second 10 beyond the screen height.
        show(kWinBanner, {W / 2, H / 2 + 60 * s});
        show(kWinBannerTop, {W / 2, H + 10});
    } else if (kind == 2) {
        show(kLoseBanner, {W / 2, H / 2 + 60 * s});
    }
}

// ------------------------------------------------------------------ quick chat

void InputLayer::ShowChatDialogBox() {
    const float s = nScaleUIPercent;
    // Places the panel flush with the right edge and centred in height. For a 960 by 640 screen, s
    // = 1 gives (723, 146) and s = 0.5 gives (841.5, 233).
    const Vec2 shown{sizeScreen.width - kChatWidth * s, sizeScreen.height / 2 - kChatHeight / 2 * s};
    // A panel built earlier is just moved back, so the phrases are not loaded again.
    if (pChatDialog) {
        pChatDialog->setPosition(shown);
        return;
    }
    DialogLayer* dialog = DialogLayer::create({kChatWidth, kChatHeight});
    if (!dialog) return;
    dialog->SetTouchedValue(false);
    if (Sprite* box = Sprite::create("comm/chat/chat_box.png")) {
        box->setPosition({kChatWidth / 2, kChatHeight / 2});
        dialog->addChild(box, 0);
    }
    // The zero anchor makes the position mean the corner from which the panel scales, which the
    // arithmetic for showing and hiding relies on.
    dialog->setAnchorPoint({0, 0});
    dialog->setPosition(shown);
    dialog->setScale(s);
    addChild(dialog, 10);
    // Recorded before the list is made, so RemoveChatDialogBox can still take down a dialog that
    // has no list.
    pChatDialog = dialog;

    CellListCtronller* list = CellListCtronller::create({230, 340});
    if (!list) return;
    list->ShowTableViewList(22, 1, 153, 46, 1);
    list->SetCellSizeScale(s);
    list->SetPrentLayerTag(kSceneTag);
    list->setAnchorPoint({0, 0});
    list->setPosition({3.5f, 4});
    list->pParentLayer = this;
    dialog->addChild(list, 5);
    pChatList = list;
    // Runs until the table returns null for an index, so the indices must have no gaps. A phrase
    // whose row picture fails is skipped and the loop goes on.
    for (int i = 0; _game_talk* talk = tables()->GetVecGameTalkDataInfo(i); ++i) {
        Sprite* row = chatRow(*talk);
        if (!row) continue;
        row->retain();  // the list gives the reference back when it is emptied
        auto* cell = new _CellInfo();
        cell->nItemID = talk->nID;
        cell->pNode = row;
        list->InsertStringMessage(cell);
    }
}

int InputLayer::InterfaceFunc(int rowTag) {
    SendChatMessage(rowTag);
    return 0;
}

void InputLayer::SendChatMessage(int talkId) {
    HudField* field = FindHudField();
    // Without a field or an own hero there is no seat to send for, so no message goes out, but the
    // panel is still hidden.
    if (field && field->GetMyHeroNode())
        Singleton<MessageCommand>::instance()->ProcessPlayerGameChatMessager(CBattleRoom.nRoomID, talkId,
                                                                             field->GetMyHeroSeatID());
    HideChatDialogBox();
}

void InputLayer::HideChatDialogBox() {
    // Changes x alone. On a 960 wide screen a panel at (723, 146) goes to (960, 146), its left
    // edge on the screen's right edge.
    if (pChatDialog) pChatDialog->setPosition({sizeScreen.width, pChatDialog->getPosition().y});
}

void InputLayer::RemoveChatDialogBox() {
    if (!pChatDialog) return;
    // Empty the list while it is still in the tree: removing the dialog's children may destroy it,
    // and the references taken for the rows are given back here.
    if (pChatList) pChatList->ClearDataList();
    pChatDialog->removeAllChildrenWithCleanup(true);
    pChatDialog->removeFromParentAndCleanup(true);
    // Both pointers would otherwise outlive their nodes. The null dialog also makes the next
    // ShowChatDialogBox build a new panel.
    pChatDialog = nullptr;
    pChatList = nullptr;
}

// ------------------------------------------------------------------ result hand-over

void InputLayer::ShowGameResult() {
    // Both end rules and the server's report ask for the result; the first one alone hands over.
    if (pResultLayer || bResultHandedOver) return;
    // Set before the wait begins, because pResultLayer stays null for those 1.5 seconds and could
    // not turn away a second request.
    bResultHandedOver = true;
    const std::string carrierPicture = GetGameEffectSpritePath("effect_knife_merge_empty.png");
    if (Sprite* carrier = carrierPicture.empty() ? nullptr : Sprite::create(carrierPicture)) {
        // The carrier exists to run the timed action, so it is parked far outside the screen.
        carrier->setPosition({-4096, -4096});
        addChild(carrier, 1);
        // The callback holds a plain pointer to this layer. Keep the carrier a child of the layer,
        // or the action could fire after the layer is gone.
        carrier->runAction(Sequence::create(DelayTime::create(kResultDelay),
                                            CallFuncN::create([this](Node* n) { ShowGameResultEnd(n); })));
        return;
    }
    const float s = nScaleUIPercent;
    // Shade at order 90, panel at 100, so the panel stays on top. A missing shade picture does not
    // stop the panel.
    if (!pResultShade && (pResultShade = Sprite::create("blockbk.png"))) {
        pResultShade->setPosition({sizeScreen.width / 2, sizeScreen.height / 2});
        pResultShade->setScale(kShadeFallbackScale * s);
        addChild(pResultShade, 90);
    }
    if ((pResultLayer = BattleResultLayer::create())) {
        pResultLayer->setScale(kShadeFallbackScale * s);
        addChild(pResultLayer, 100, kResultTag);
    }
    bShowResult = true;
}

void InputLayer::ShowGameResultEnd(Node* carrier) {
    const float s = nScaleUIPercent;
    // The null tests let this run when a shade or panel already exists, without adding another.
    if (!pResultShade && (pResultShade = Sprite::create("role/creat_hero_background_dark.png"))) {
        pResultShade->setPosition({sizeScreen.width / 2, sizeScreen.height / 2});
        pResultShade->setScale(s);
        addChild(pResultShade, 90);
    }
    if (!pResultLayer && (pResultLayer = BattleResultLayer::create())) {
        pResultLayer->setScale(s);
        addChild(pResultLayer, 100, kResultTag);
    }
    bShowResult = true;
    // Done last, since it tears down the node whose action is making this call. A null carrier is
    // accepted.
    if (carrier) carrier->removeFromParentAndCleanup(true);
}

void InputLayer::RemoveGameResult() {
    if (!pResultLayer) return;
    pResultLayer->removeAllChildrenWithCleanup(true);
    pResultLayer = nullptr;
}

// ------------------------------------------------------------------ attack and speed badge

void InputLayer::SetHeroAttckValue(int kind, int v) {
    // The new value is set before the effect starts; kind selects the effect and has no bearing on
    // the value.
    if (!pHeroAttr) return;
    pHeroAttr->SetAttackValue(v);
    pHeroAttr->ShowAttackEffect(kind);
}

// The kind is unnamed because no effect is played; it stays in the signature to match the
// overridden method.
void InputLayer::SetHeroAttckValueNoEffect(int, int v) {
    if (pHeroAttr) pHeroAttr->SetAttackValue(v);
}

void InputLayer::SetHeroSpeedValue(int kind, int v) {
    if (!pHeroAttr) return;
    pHeroAttr->SetSpeedValue(v);
    pHeroAttr->ShowSpeedEffect(kind);
}

void InputLayer::SetHeroSpeedValueNoEffect(int, int v) {
    if (pHeroAttr) pHeroAttr->SetSpeedValue(v);
}
