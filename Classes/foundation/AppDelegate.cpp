/*
 * Drives the game through the engine's application callbacks. Launch fills the platform globals
 * and search paths first, then scales the screen, then sets up the managers and runs the first
 * scene. The delegate owns the credential store and lends TablesManager a raw pointer, which the
 * destructor takes back while the store is still alive.
 */
#include "foundation/AppDelegate.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"

AppDelegate::AppDelegate(StoreFactory credentialStore) : storeFactory_(std::move(credentialStore)) {}
AppDelegate::~AppDelegate() {
    // The manager outlives the delegate; it must not keep a pointer to our store.
    Singleton<TablesManager>::instance()->SetCredentialStore(nullptr);
}

void AppDelegate::initGLContextAttrs() {
    eng::GLContextAttrs& a = eng::Application::contextAttrs();
    a.red = 8;
    a.green = 8;
    a.blue = 8;
    a.alpha = 8;
    a.depth = 24;
    a.stencil = 8;
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto* director = eng::Director::getInstance();
    if (!eng::GLView::getInstance()) eng::GLView::create("My Game", director->getWinSize());

    auto* fu = eng::FileUtils::getInstance();
    strWritePath = fu->getWritablePath();

    if (eng::platform::targetPlatform() == eng::platform::TargetPlatform::Android) {
        isAndroidOS = true;
        fu->setSearchPaths({});
        fu->addSearchPath("iphoneHD");
    } else {
        if (eng::platform::targetPlatform() == eng::platform::TargetPlatform::IOS) isiPadDev = true;
        fu->addSearchPath("iphoneHD");
    }
    fu->setSearchPaths({"iphoneHD"});

    // ApplyScreenScale reads isiPadDev, so the platform branch above has to run first.
    const eng::Size frame = eng::GLView::getInstance()->getFrameSize();
    ApplyScreenScale(frame.width, frame.height);

    director->setAnimationInterval(1.0 / 60.0);

    Singleton<RoomManager>::instance()->init();
    TablesManager* tables = Singleton<TablesManager>::instance();
    // A store that already exists is kept. With no factory, or one that returns null, the manager
    // is given a null pointer.
    if (storeFactory_ && !store_) store_ = storeFactory_();
    tables->SetCredentialStore(store_.get());
    tables->init();

    // With no hook or a null scene, launch still succeeds and no scene is started here.
    if (auto& first = GetStartupHooks().firstScene) {
        if (eng::Scene* scene = first()) director->runWithScene(scene);
    }
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    PausePlayBackgroundMusic();

    LeaveRoomForBackground();
}

void AppDelegate::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    ResumePlayBackgroundMusic();
}
