/*
 * Shows a modal yes/no dialog and carries out the answer when the finger lifts. init builds the
 * question and both buttons from one table, and both touch handlers find their button through the
 * same lookup. Pressing only enlarges a button; the choice is made by what lies under the point of
 * release, so sliding off a button before lifting cancels it. The button list holds its own
 * references, which the destructor gives back.
 */
#include "battle/ExitGameLayer.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "foundation/HostBridge.h"
#include "net/NetThreads.h"
#include "ui/ButtonSprite.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace {

constexpr float kPressScale = 1.1f;
constexpr float kPressSeconds = 0.1f;
constexpr int kNetworkStopMs = 3000;

struct ButtonPlace {
    const char* picture;
    int id;
    float dx;
};
// The ids here decide what TouchEnded does; dx is the offset from the middle of the screen, so the
// two buttons stand 200 units apart.
constexpr ButtonPlace kButtonPlaces[] = {
    {"comm/union/union_pop_up_box_yes.png", ExitGameLayer::kYes, -100},
    {"comm/union/union_creat_no.png", ExitGameLayer::kNo, 100},
};

}  // namespace

ExitGameLayer* ExitGameLayer::create() { return makeRef<ExitGameLayer>(); }

bool ExitGameLayer::init() {
    if (!BaseLayer::init()) return false;
    Director* director = Director::getInstance();
    sizeScreen = sizeWin = director->getWinSize();
    ptVisibleOrigin = director->getVisibleOrigin();
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    const float W = sizeScreen.width, H = sizeScreen.height;
    ui::addPicture(this, "SandUI/tip_box.png", false, Vec2(W / 2, H / 2), 1);
    pQuestion = Label::createWithSystemFont(kQuestion, "", 33, Size(420, 90), TextHAlign::Left, TextVAlign::Top);
    pQuestion->setColor(Color3B{142, 73, 53});
    pQuestion->setPosition(W / 2 + ptVisibleOrigin.x, H / 2 + ptVisibleOrigin.y + 15);
    addChild(pQuestion, 10);
    for (const ButtonPlace& place : kButtonPlaces) {
        ButtonSprite* b = ButtonSprite::InitButtonFile(place.picture, place.picture, place.picture);
        if (!b) continue;
        b->nButtonID = place.id;
        b->setPosition(W / 2 + place.dx, H / 2 - 60);
        addChild(b, 10);
        // The list stores plain pointers, so this reference keeps a button valid even after
        // cleanup removes it from the layer. The destructor's release is its counterpart.
        b->retain();
        vecButtons.push_back(b);
    }
    eng::gamelog::write("screen", "ExitGameLayer");
    return true;
}

ExitGameLayer::~ExitGameLayer() {
    for (ButtonSprite* b : vecButtons) b->release();
}

void ExitGameLayer::onExit() {
    Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

// The point must be in the layer's own space, as a child's bounding box is measured in its
// parent's. Returns null between the buttons.
ButtonSprite* ExitGameLayer::buttonAt(const Vec2& p) const {
    for (ButtonSprite* b : vecButtons)
        if (b->getBoundingBox().containsPoint(p)) return b;
    return nullptr;
}

bool ExitGameLayer::TouchBegan(Touch* t) {
    ButtonSprite* b = buttonAt(convertTouchToNodeSpace(t));
    if (b && (b->nButtonID == kYes || b->nButtonID == kNo))
        b->runAction(ScaleTo::create(kPressSeconds, b->getScaleValue() * kPressScale));
    return true;  // modal: nothing below reacts while it is shown
}

void ExitGameLayer::TouchEnded(Touch* t) {
    RefPtr<ExitGameLayer> keep(this);  // removing itself releases the dialog
    // Both buttons shrink back, not just the one under the finger, because the touch may have left
    // the button it enlarged.
    for (ButtonSprite* b : vecButtons) b->runAction(ScaleTo::create(kPressSeconds, b->getScaleValue()));
    ButtonSprite* b = buttonAt(convertTouchToNodeSpace(t));
    if (!b) return;
    if (b->nButtonID == kYes) {
        // The network layer stops its threads and closes the sockets it owns; none is closed here.
        ResetConnectionState(kNetworkStopMs);
        ExitMyGame();
    } else if (b->nButtonID == kNo) {
        removeFromParentAndCleanup(true);
    }
}
