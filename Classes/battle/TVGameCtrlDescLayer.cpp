/*
 * Shows the controller's layout picture and waits for a touch or a key to go on to the start
 * flow's first scene. Touches are handled here, but keys go through the TVGameController that
 * scene() adds on top. The two cooperate through globals: init sets nPlayerInPlayerTag,
 * ShowCtrlDesc raises bTvClickEnterGame, and DoKeyDownEvent leaves the screen only when both are
 * set.
 */
#include "battle/TVGameCtrlDescLayer.h"

#include "battle/TVGameController.h"
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "foundation/AppDelegate.h"
#include "foundation/GlobalData.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace {

constexpr const char* kDescPicture = "ctrl/ctrl.png";

void showNetworkSelection() {
    // An unset hook or a null scene leaves the help screen running.
    if (auto& first = GetStartupHooks().firstScene)
        if (Scene* s = first()) Director::getInstance()->replaceScene(s);
}

}  // namespace

Scene* TVGameCtrlDescLayer::scene() {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    if (TVGameCtrlDescLayer* help = create()) s->addChild(help, 2, kSceneTag);
    fTVScrollButtonHeight = kScrollButtonHeight;
    if (TVGameController* controller = TVGameController::create())
        s->addChild(controller, 3, TVGameController::kSceneTag);
    return s;
}

TVGameCtrlDescLayer* TVGameCtrlDescLayer::create() { return makeRef<TVGameCtrlDescLayer>(); }

bool TVGameCtrlDescLayer::init() {
    Director* director = Director::getInstance();
    sizeScreen = sizeWin = director->getWinSize();
    if (!initWithColor(Color4B{255, 255, 255, 255}, sizeWin.width, sizeWin.height)) return false;
    ptVisibleOrigin = director->getVisibleOrigin();
    // Must equal TVGameController::kHelpScreen. Leaving by touch does not reset it, so onExit
    // clearing bTvClickEnterGame is what stops later keys from being taken as help screen keys.
    nPlayerInPlayerTag = kSceneTag;
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    ui::addPicture(this, "whitebk.png", false, Vec2(sizeScreen.width / 2, sizeScreen.height / 2), -1);
    ShowCtrlDesc();
    gamelog::write("screen", "TVGameCtrlDescLayer");
    return true;
}

void TVGameCtrlDescLayer::onExit() {
    bTvClickEnterGame = false;  // the picture is gone: keys are the next screen's again
    Director::getInstance()->purgeCachedData();
    LayerColor::onExit();
}

void TVGameCtrlDescLayer::ShowCtrlDesc() {
    // A missing picture does not fail init: the flag is not raised, and a touch still leads on.
    if (!(pDescPicture = Sprite::create(kDescPicture))) return;
    pDescPicture->setScale(nScaleUIPercent);
    pDescPicture->setPosition(sizeScreen.width / 2, sizeScreen.height / 2);
    addChild(pDescPicture, 1);
    bTvClickEnterGame = true;
}

void TVGameCtrlDescLayer::ShowCtrlDescEnd(Node*) {
    if (pDescPicture && pDescPicture->setTexture(kDescPicture)) bTvClickEnterGame = true;
}

// Reached because TouchBegan answers true and so claims the touch.
void TVGameCtrlDescLayer::TouchEnded(Touch*) { showNetworkSelection(); }
