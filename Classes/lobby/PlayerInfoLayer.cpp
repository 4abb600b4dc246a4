/*
 * Shows the card of one player in a seat and turns taps on its buttons into requests or a close.
 * init creates the labels, which ShowPlayerInfoData then fills by index while adding the buttons
 * that depend on whose card it is. The player's values stay in fields because TouchEnded needs
 * them later, when a tap sends the request. The card does not remove itself: closing asks the room
 * screen to do it.
 */
#include "lobby/PlayerInfoLayer.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "foundation/GlobalData.h"
#include "lobby/CreateRoomLayer.h"
#include "lobby/RoomRules.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "startflow/ScreenId.h"
#include "ui/ButtonSprite.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace {
constexpr float kPressScale = 1.1f;
constexpr float kPressSeconds = 0.1f;
constexpr int kCardTag = 64;
}  // namespace

PlayerInfoLayer* PlayerInfoLayer::create() { return makeRef<PlayerInfoLayer>(); }

Scene* PlayerInfoLayer::scene() {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    EventLayer::AddTo(s);
    // The scene is returned even when the card cannot be made.
    if (PlayerInfoLayer* card = create()) s->addChild(card, 2, kCardTag);
    return s;
}

PlayerInfoLayer::~PlayerInfoLayer() {
    // Balances the retain in AddButton.
    for (ButtonSprite* b : vecButtons) b->release();
}

ButtonSprite* PlayerInfoLayer::AddButton(const char* picture, int id, const Vec2& pos) {
    ButtonSprite* b = ButtonSprite::InitButtonFile(picture, picture, picture);
    if (!b) return nullptr;
    b->nButtonID = id;
    b->setPosition(pos);
    addChild(b, 10);
    // onExit removes the children while vecButtons still points at them, so the vector needs its
    // own reference until the destructor.
    b->retain();
    vecButtons.push_back(b);
    return b;
}

bool PlayerInfoLayer::init() {
    if (!BaseLayer::init()) return false;
    sizeWin = Director::getInstance()->getWinSize();
    ptOrigin = Director::getInstance()->getVisibleOrigin();
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    const float w = sizeWin.width, h = sizeWin.height, ox = ptOrigin.x, oy = ptOrigin.y;
    ui::addPicture(this, "comm/friend/pvp_add_friend.png", false, Vec2(w / 2, h / 2), 0);
    AddButton("closeBtn.png", kClose, Vec2(w / 2 + 214, h / 2 + 164));
    // Offsets from the card's centre, in the order of the texts in ShowPlayerInfoData; the two
    // lists must change together.
    const Vec2 spots[6] = {{-99, 105}, {-99, 56}, {-99, 7}, {127, 7}, {-127, -40}, {58, -40}};
    for (const Vec2& at : spots) {
        Label* l = Label::createWithSystemFont("", "", 22);
        if (!l) continue;
        // Anchoring at the left middle keeps the start of each text fixed whatever its length.
        l->setAnchorPoint(Vec2(0, 0.5f));
        l->setColor(Color3B{142, 73, 53});
        l->setPosition(w / 2 + ox + at.x, h / 2 + oy + at.y);
        addChild(l, 5);
        vecLabels.push_back(l);
    }
    return true;
}

void PlayerInfoLayer::onExit() {
    // The children go before the purge, so that cached data only they were using can be dropped
    // too.
    removeAllChildren();
    Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

bool PlayerInfoLayer::isRoomMaster() const { return lobby::IsRoomMaster(CBattleRoom, CPlayerData.nPlayerID); }

void PlayerInfoLayer::ShowPlayerInfoData(uint64_t id, const std::string& name, int vipLevel, int level, int sex,
                                         int heroId, int seat, int wins, int losses) {
    const float w = sizeWin.width, h = sizeWin.height;
    // The player's own card gets neither button. A room master sees add friend and kick side by
    // side, 99 left and right of the centre; anyone else sees add friend alone in the middle.
    if (id != CPlayerData.nPlayerID) {
        if (isRoomMaster()) {
            AddButton("comm/friend/pvp_add_friend_add.png", kAddFriend, Vec2(w / 2 - 99, h / 2 - 103));
            AddButton("comm/friend/pvp_add_friend_out.png", kKick, Vec2(w / 2 + 99, h / 2 - 103));
        } else {
            AddButton("comm/friend/pvp_add_friend_add.png", kAddFriend, Vec2(w / 2, h / 2 - 103));
        }
    }
    nPlayerID = id;
    strName = name;
    nVipLevel = vipLevel;
    nLevel = level;
    nSex = sex;
    nHeroID = heroId;
    nSeat = seat;
    const std::string texts[6] = {name,
                                  sex != 0 ? "女" : "男",
                                  std::to_string(level),
                                  std::to_string(vipLevel),
                                  std::to_string(wins),
                                  std::to_string(losses)};
    // Bounded by both lists, so neither is read past its end.
    for (size_t i = 0; i < vecLabels.size() && i < 6; ++i) vecLabels[i]->setString(texts[i]);
}

// Gives null for the friend and kick ids until ShowPlayerInfoData has added those buttons.
ButtonSprite* PlayerInfoLayer::GetButton(int id) const {
    for (ButtonSprite* b : vecButtons)
        if (b->nButtonID == id) return b;
    return nullptr;
}

bool PlayerInfoLayer::TouchBegan(Touch* t) {
    const Vec2 p = convertTouchToNodeSpace(t);
    for (ButtonSprite* b : vecButtons)
        if (b->getBoundingBox().containsPoint(p)) {
            // Scales from the stored scale value and not the current scale, so quick repeated
            // presses do not add up.
            b->runAction(ScaleTo::create(kPressSeconds, b->getScaleValue() * kPressScale));
            return true;
        }
    return false;
}

void PlayerInfoLayer::TouchEnded(Touch* t) {
    const Vec2 p = convertTouchToNodeSpace(t);
    for (ButtonSprite* b : vecButtons) {
        b->setButtonStatus(false);
        b->runAction(ScaleTo::create(kPressSeconds, b->getScaleValue()));
        // Lifting the finger away from the buttons only restores their look and sends nothing.
        if (!b->getBoundingBox().containsPoint(p)) continue;
        MessageCommand* requests = Singleton<MessageCommand>::instance();
        switch (b->nButtonID) {
            case kAddFriend:
                requests->ProcessPlayerAddNewFriendPacket(nPlayerID, strName, nVipLevel, nLevel, nSex, nHeroID);
                break;
            // The kick names the seat within the current room, not the player id.
            case kKick: requests->ProcessPlayerKickOutFromRoomPacket(CBattleRoom.nRoomID, nSeat); break;
            case kClose:
                // Does nothing when the running scene has no room screen under that tag.
                if (Scene* s = Director::getInstance()->getRunningScene())
                    if (auto* room = dynamic_cast<CreateRoomLayer*>(s->getChildByTag(kScreenRoom))) room->RemoveDialogLayer();
                break;
            default: break;
        }
        // Closing may take this card away together with vecButtons, so the loop must not go on
        // after a button has acted.
        return;
    }
}
