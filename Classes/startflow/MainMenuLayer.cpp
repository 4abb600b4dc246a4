/*
 * Builds the main-menu town scene and turns taps on its buildings into requests to the popup host.
 * The scene factory puts the event layer, town, host and tutorial into one scene, and the town
 * finds the host again by tag at each touch instead of keeping a pointer. On init the town loads
 * sprite frames and player settings, resets battle globals, lays out the table and then marks the
 * plates with new content. Layout offsets count from the screen centre and go through one placing
 * helper. After that, the frame update only keeps the clouds moving, while touches walk the list
 * of retained buildings.
 */
#include "startflow/MainMenuLayer.h"

#include <cmath>
#include <cstdio>

#include "battle/BattleGlobals.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/Utility.h"
#include "net/EventLayer.h"
#include "net/NetGlobals.h"
#include "startflow/GuideLayer.h"
#include "startflow/MainMenuExtLayer.h"
#include "startflow/MenuGlobals.h"
#include "startflow/PPSprite.h"
#include "ui/EffectSprite.h"
#include "ui/WidgetSupport.h"

namespace {
constexpr int kArenaEffect = 1108;

// Looks the host up in the running scene on each call, so it follows scene changes. The result is
// null when no scene runs or when the child with that tag is missing or of another type, so
// callers must test it.
MainMenuExtLayer* Host() {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    return s ? dynamic_cast<MainMenuExtLayer*>(s->getChildByTag(MainMenuExtLayer::kTag)) : nullptr;
}

// A missing host counts as no popup, which leaves the town open to touches.
bool PopupShown() {
    MainMenuExtLayer* host = Host();
    return host && host->ShowDialogLayerValue();
}
}  // namespace

// Each layer is added only if its create succeeds, so a scene can come back without its town, host
// or tutorial. Null is returned only when the scene itself can't be made.
eng::Scene* MainMenuLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    if (!s) return nullptr;
    EventLayer::AddTo(s);
    if (MainMenuLayer* town = create()) s->addChild(town, kZOrder, kTag);
    if (MainMenuExtLayer* host = MainMenuExtLayer::create()) s->addChild(host, MainMenuExtLayer::kZOrder, MainMenuExtLayer::kTag);
    if (GuideLayer* guide = GuideLayer::create()) s->addChild(guide, GuideLayer::kMenuZOrder, GuideLayer::kTag);
    return s;
}

MainMenuLayer* MainMenuLayer::create() { return eng::makeRef<MainMenuLayer>(); }

MainMenuLayer::MainMenuLayer() {
    nCreateMapID = 0;
    GamePlayMode = 0;
}

// Gives back the reference AddBuilding took for each listed building. The geyser isn't in the list
// and has none to release.
MainMenuLayer::~MainMenuLayer() {
    for (PPSprite* b : m_buildings) b->release();
}

bool MainMenuLayer::init() {
    if (!BaseLayer::init()) return false;
    nPlayerInPlayerTag = kTag;
    nHeroID = CPlayerData.nHeroID;
    auto* frames = eng::SpriteFrameCache::getInstance();
    // The frames must be loaded before AddBackGround, because the guards are created by frame
    // name.
    frames->addSpriteFramesWithFile("IronquilSand.plist");
    frames->addSpriteFramesWithFile("data/res/resources/IronquilResourceIcon.plist");
    // Runs before PlayBackgroundMusic below, so the stored volume values are in the globals by the
    // time the music starts.
    SetDefaultValue();
    nPVELiLianDegree = 0;
    nEchoSqueID = 1;
    nLilianScore = 0;
    nGameBattleResult = 0;
    bGameStatus = 0;
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, [this](eng::Touch* t) { TouchMoved(t); },
        [this](eng::Touch* t) { TouchEnded(t); });
    // Place reads m_winSize, so it has to be set before AddBackGround positions anything.
    m_winSize = eng::Director::getInstance()->getWinSize();
    m_origin = eng::Director::getInstance()->getVisibleOrigin();
    AddBackGround();
    std::printf("PlayerID:%llu\n", static_cast<unsigned long long>(CPlayerData.nPlayerID));
    std::printf("m_szRoleName:%s\n", CPlayerData.strRoleName);
    for (int i = 0; i < 51; ++i) std::printf("attr[%d]:%d\n", i, CPlayerData.nAttr[i]);
    PlayBackgroundMusic(kMusic);
    CBattleRoom.clear();
    nPVELilianBloodValue = 0;
    nPVELilianDefValue = 0;
    nCreateMapID = 0;
    nPVELiLianID = 0;
    scheduleUpdate();
    // Needs the plates that AddBackGround added: MarkPlate finds them by tag and does nothing for
    // a plate that isn't there.
    SetClientUpdateOpenFlag();
    eng::gamelog::write("screen", "MainMenuLayer buildings=" + std::to_string(m_buildings.size()));
    return true;
}

// Removing the children before the purge means clouds, plates and guards no longer hold their
// pictures when the caches are cleared. Listed buildings outlive this step, since m_buildings
// keeps a reference until the destructor.
void MainMenuLayer::onExit() {
    eng::Audio::get().stopBackgroundMusic(false);
    BaseLayer::onExit();
    removeAllChildren();
    eng::Director::getInstance()->purgeCachedData();
}

void MainMenuLayer::update(float) { CheckCloudMoveing(); }

// Unpacks five settings from one word, lowest bits first: music volume (8 bits, in percent),
// effect volume (8, in percent), joystick size (8), type (4) and control (4). For example
// 0x21503264 gives music 1.0, effects 0.5, size 80, type 1 and control 2. With a word of 0 or less
// the globals keep their values, so the top bit is never set here and control stays within 0 to 7.
void MainMenuLayer::SetDefaultValue() {
    const int word = CPlayerData.nAttr[45];
    if (word <= 0) return;
    const unsigned w = static_cast<unsigned>(word);
    fBackgroundMusicSoundValue = static_cast<float>(w & 0xff) / 100.0f;
    fEffectSoundValue = static_cast<float>((w >> 8) & 0xff) / 100.0f;
    nJoyStickSize = static_cast<int>((w >> 16) & 0xff);
    nJoyStickType = static_cast<int>((w >> 24) & 0xf);
    nJoyStickCtrl = static_cast<int>((w >> 28) & 0xf);
}

// Turns a design offset from the screen centre into a position, scaling the offset but not the
// centre. On a 1280 x 720 window at scale 0.5, {401, 71} becomes {840.5, 395.5}.
eng::Vec2 MainMenuLayer::Place(eng::Vec2 offset) const {
    const float s = nScaleUIPercent;
    return {m_winSize.width / 2 + offset.x * s, m_winSize.height / 2 + offset.y * s};
}

// A null sprite is skipped, so a building that failed to load is simply absent. The rest scale is
// stored because the touch code enlarges the building and must return to it. Type 0 leaves the
// sprite's type untouched, and only listed buildings are retained and can be tapped.
void MainMenuLayer::AddBuilding(PPSprite* b, const char* name, eng::Vec2 offset, int z, int type, bool listed) {
    if (!b) return;
    const float s = nScaleUIPercent;
    b->SetSpriteName(name);
    if (type) b->SetSpriteType(type);
    b->SetRestScale(s);
    b->setScale(s);
    b->setPosition(Place(offset));
    addChild(b, z);
    if (!listed) return;
    b->retain();
    m_buildings.push_back(b);
}

void MainMenuLayer::AddPlate(const char* picture, eng::Vec2 offset, int z, int tag) {
    eng::Sprite* plate = eng::Sprite::create(picture);
    if (!plate) return;
    plate->setScale(nScaleUIPercent);
    plate->setPosition(Place(offset));
    addChild(plate, z, tag);
}

void MainMenuLayer::AddCloud(int i, const char* picture, eng::Vec2 offset) {
    eng::Sprite* cloud = eng::Sprite::create(picture);
    if (!cloud) return;
    const float s = nScaleUIPercent;
    const eng::Vec2 at = Place(offset);
    cloud->setPosition(at);
    addChild(cloud, 0);
    // Stored only on success; a cloud whose picture is missing stays null, and CheckCloudMoveing
    // skips it.
    m_clouds[i] = cloud;
    const float end = m_winSize.width + 200 * s;
    const float seconds = m_cloudSeconds[i] * (end - s * offset.x) / end;
    cloud->runAction(eng::MoveTo::create(seconds, {end, s * offset.y}));
}

void MainMenuLayer::AddEffect(int effectId, eng::Vec2 offset) {
    EffectSprite* e = EffectSprite::initEffectType(1, effectId, 0, true);
    if (!e) return;
    e->setPosition(Place(offset));
    addChild(e, 2);
}

void MainMenuLayer::AddGuard(const char* frame, eng::Vec2 offset) {
    eng::Sprite* g = eng::Sprite::createWithSpriteFrameName(frame);
    if (!g) return;
    g->setScale(nScaleUIPercent);
    g->setPosition(Place(offset));
    addChild(g, 4);
}

void MainMenuLayer::AddBackGround() {
    const float s = nScaleUIPercent;
    struct Table {
        const char* picture;
        int z;
    };
    // The clouds share z 0 with the first picture, so the second one at z 1 covers them where they
    // overlap.
    for (const Table& table : {Table{"SandUI/shapan0.png", 0}, Table{"SandUI/shapan.png", 1}}) {
        eng::Sprite* sand = eng::Sprite::create(table.picture);
        if (!sand) continue;
        sand->setScale(s);
        sand->setPosition(Place({0, 0}));
        addChild(sand, table.z);
    }
    bGameFinished = 0;
    AddCloud(0, "SandUI/effect_cloud_0.png", {-451, 300});
    AddCloud(1, "SandUI/effect_cloud_1.png", {-154, 259});
    AddCloud(2, "SandUI/effect_cloud_0.png", {423, 292});
    AddEffect(772, {404, -33});
    AddEffect(771, {-85, -278});
    AddEffect(773, {-21, 190});

    // The type number of each building is the id TouchEnded passes to the host. The four plates
    // that can carry a marker use that same number as their tag; the others get -1 because nothing
    // looks them up. The order of these calls is also the hit-test order: where two boxes overlap,
    // the building added earlier takes the tap.
    AddBuilding(m_pHome = HomeSprite::initHomeSprite(), "Home", {401, 71}, 2, 16, true);
    AddPlate("SandUI/sandbox_name_house.png", {404, -6}, 2, -1);
    AddBuilding(m_pArena = ArenaBuildSprite::initBuildSprite(), "Arena", {-6, -46}, 3, 19, true);
    AddPlate("SandUI/sandbox_name_arena.png", {-15, -136}, 3, -1);
    AddBuilding(m_pMail = MailBuildSprite::initBuildSprite(), "Mail", {142, 58}, 2, 37, true);
    AddPlate("SandUI/sandbox_name_mailbox.png", {142, 20}, 2, kMailPlate);
    AddBuilding(m_pCastle = CastleBuildSprite::initBuildSprite(), "Castle", {-30, 183}, 2, 32, true);
    AddPlate("SandUI/sandbox_name_castle.png", {-102, 62}, 2, -1);
    AddBuilding(m_pMine = MineBuildSprite::initBuildSprite(), "Mine", {-205, 35}, 2, 31, true);
    AddPlate("SandUI/sandbox_name_technology.png", {-252, -11}, 2, kMinePlate);
    AddBuilding(m_pHeroBuild = HeroBuildSprite::initBuildSprite(), "HeroBuild", {-350, -98}, 2, 38, true);
    AddPlate("SandUI/sandbox_name_union.png", {-345, -240}, 2, kHeroPlate);
    AddBuilding(m_pShop = ShopBuildSprite::initBuildSprite(), "Shop", {333, -161}, 2, 30, true);
    AddPlate("SandUI/sandbox_name_shop.png", {334, -283}, 2, kShopPlate);
    AddBuilding(m_pNotice = NoticeBuildSprite::initBuildSprite(), "Notice", {-146, -277}, 2, 36, true);
    AddPlate("SandUI/sandbox_name_bulletin.png", {-152, -300}, 2, -1);
    AddBuilding(m_pRocket = RocketSprite::initBuildSprite(), "Rocket", {292, 195}, 2, 35, true);
    AddPlate("SandUI/sandbox_name_spaceship.png", {292, 145}, 2, -1);
    // Not listed, so it's scenery that never reacts to a tap.
    AddBuilding(m_pGeyser = GeyserBuildSprite::initBuildSprite(), "Geyser", {10, -236}, 4, 0, false);

    if (m_pArena) {
        // As a child of the arena the effect is placed in the arena's own content coordinates, and
        // it grows and shrinks with the building when tapped.
        if (EffectSprite* e = EffectSprite::initEffectType(1, kArenaEffect, 0, false)) {
            const eng::Size a = m_pArena->getContentSize();
            e->setPosition(a.width / 2, a.height / 2);
            m_pArena->addChild(e, 100);
        }
    }
    AddGuard("guard_0.png", {-160, -78});
    AddGuard("guard_1.png", {147, -79});
    // The two moves cancel out, 10 up and 10 down in two seconds, so the rocket hovers without
    // drifting however long it repeats.
    if (m_pRocket)
        m_pRocket->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::MoveBy::create(1.0f, {0, 10}), eng::MoveBy::create(1.0f, {0, -10}))));
}

// Called each frame. A cloud with no running action has finished its trip, so it jumps back beyond
// the left edge and starts again at the same height. On a window 1280 wide, cloud 0 goes from -200
// to 1480 in 60 seconds, about 28 units a second, while cloud 1 goes from -400 in 100 seconds,
// about 19.
void MainMenuLayer::CheckCloudMoveing() {
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* cloud = m_clouds[i];
        if (!cloud || cloud->getNumberOfRunningActions() > 0) continue;
        const float y = cloud->getPositionY();
        cloud->setPosition(i == 0 ? -200.0f : -400.0f, y);
        cloud->runAction(eng::MoveTo::create(m_cloudSeconds[i], {m_winSize.width + 200, y}));
    }
}

void MainMenuLayer::MarkPlate(int plateTag) {
    eng::Node* plate = getChildByTag(plateTag);
    // The marker test makes repeated calls harmless: SetClientUpdateOpenFlag can run again without
    // stacking markers.
    if (!plate || plate->getChildByTag(kMarkerTag)) return;
    eng::Sprite* marker = eng::Sprite::create("SandUI/sandbox_new.png");
    if (!marker) return;
    const eng::Size p = plate->getContentSize();
    marker->setPosition(p.width / 2 + 33, p.height / 2 + 10);
    plate->addChild(marker, kMarkerZ, kMarkerTag);
    eng::gamelog::write("screen", "MainMenuLayer marker " + std::to_string(plateTag));
}

// Only adds markers; taking one away is the job of ClearPromptFlag. The mail plate doesn't use the
// prompt word but needs one mail with a status above 0, so the loop stops at the first.
void MainMenuLayer::SetClientUpdateOpenFlag() {
    if (GetIntBit(nClientPromptFlag, 1)) MarkPlate(kShopPlate);
    if (GetIntBit(nClientPromptFlag, 2)) MarkPlate(kMinePlate);
    if (GetIntBit(nClientPromptFlag, 3)) MarkPlate(kHeroPlate);
    for (const _PlayerMailInfo& mail : CPlayerData.mails)
        if (mail.nStatus > 0) {
            MarkPlate(kMailPlate);
            break;
        }
}

// The kind is both the index into kPlates and the bit number, so the table order must match the
// bits read in SetClientUpdateOpenFlag. Kind 2 unmarks plate 31 and clears bit 2. Kind 0 doesn't
// change the mails, so the mail marker returns on the next check while one still has a status
// above 0.
void MainMenuLayer::ClearPromptFlag(int kind) {
    static constexpr int kPlates[4] = {kMailPlate, kShopPlate, kMinePlate, kHeroPlate};
    if (kind < 0 || kind > 3) return;
    if (eng::Node* plate = getChildByTag(kPlates[kind])) plate->removeChildByTag(kMarkerTag);
    SetIntBit(nClientPromptFlag, kind, false);
}

// Returns true only when a building was hit. Old touched flags are cleared first, because
// TouchEnded leaves them set when a popup has opened during the touch, so at most one building is
// flagged at a time.
bool MainMenuLayer::TouchBegan(eng::Touch* t) {
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    if (PopupShown()) return false;
    for (PPSprite* b : m_buildings) b->SetTouched(false);
    stopAllActions();
    for (PPSprite* b : m_buildings) {
        if (!b->getBoundingBox().containsPoint(p)) continue;
        b->runAction(eng::ScaleTo::create(0.1f, 1.1f * b->GetRestScale()));
        b->SetTouched(true);
        return true;
    }
    return false;
}

// Keeps the horizontal part of the latest move only, not the sum of the drag.
void MainMenuLayer::TouchMoved(eng::Touch* t) { m_fDragStep = (t->getLocation() - t->getPreviousLocation()).x; }

void MainMenuLayer::TouchEnded(eng::Touch* t) {
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    MainMenuExtLayer* host = Host();
    if (host && host->ShowDialogLayerValue()) return;
    for (PPSprite* b : m_buildings) {
        b->runAction(eng::ScaleTo::create(0.1f, b->GetRestScale()));
        if (!b->IsTouched()) continue;
        b->SetTouched(false);
        // Lifting the finger outside the pressed building cancels the tap: the flag is already
        // cleared and the building shrinks back, but nothing opens.
        if (!b->getBoundingBox().containsPoint(p)) continue;
        // The guide moves on to its next task before the host is called, so whatever the host
        // opens already sees the new task id. Clearing the flag makes this happen once per pending
        // task.
        if (bGuildTask) {
            nPrevGuideTaskID = nGuideTaskID;
            nGuideTaskID = nNextGuideTaskID;
            bGuildTask = false;
        }
        PlaySoundsEffect(kTapSound, false);
        if (host) host->ShowDialogLayer(b->GetSpriteType());
        return;
    }
    m_fDragStep = 0;
}

void MainMenuLayer::ShowPopLayer(int) {
    if (nExitGamePlayer == 9) ShowDialogLayer(19);
    nExitGamePlayer = 0;
}

// The arctangent equals asin(a / 600), the angle whose sine is half the drag over a radius of 600.
// A drag of 120 gives a = 60 and adds about 10.02 to the rotation. The drag must stay below 1200
// either way, or the root has no positive argument.
void MainMenuLayer::panForTranslation(const eng::Vec2& d) {
    const float a = d.x / 2;
    setRotation(getRotation() + 100.0f * std::atan(a / std::sqrt(600.0f * 600.0f - a * a)));
}

// This scene has no popup host, so Host() returns null here and a tap on the embedded town gives
// its animation and sound without opening anything.
eng::Scene* MainMenuBackLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    if (!s) return nullptr;
    EventLayer::AddTo(s);
    if (MainMenuBackLayer* layer = create()) s->addChild(layer, 2, MainMenuLayer::kTag);
    return s;
}

MainMenuBackLayer* MainMenuBackLayer::create() { return eng::makeRef<MainMenuBackLayer>(); }

bool MainMenuBackLayer::init() {
    if (!BaseLayer::init()) return false;
    m_visibleSize = eng::Director::getInstance()->getVisibleSize();
    m_origin = eng::Director::getInstance()->getVisibleOrigin();
    if ((m_pTown = MainMenuLayer::create())) {
        m_pTown->setPosition(m_origin.x + m_visibleSize.width / 2, m_origin.y + m_visibleSize.height / 2);
        addChild(m_pTown, 2, MainMenuLayer::kTag);
    }
    scheduleUpdate();
    return true;
}

void MainMenuBackLayer::onExit() {
    unscheduleUpdate();
    eng::Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

void MainMenuBackLayer::panForTranslation(const eng::Vec2& d) { setPosition(getPosition() + d); }
