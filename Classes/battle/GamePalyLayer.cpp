/*
 * Runs one battle from its loading screen to its end. scene() stacks the layers over one physics
 * world; init resets the shared battle globals and puts up the loading picture. After two seconds
 * the frame updates begin: they load one picture per frame until the list is done and the start
 * flag is set, then build the field for the current GamePlayMode and go over to running frames. A
 * running frame applies the game's rules, steps the physics, clears hero movement and handles
 * queued events, in that order. Room events wait in a locked list until they are taken out as a
 * batch.
 */
#include "battle/GamePalyLayer.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "battle/BattleGlobals.h"
#include "battle/InputLayer.h"
#include "battle/units/BlockAttackBullet.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/BulletSprite.h"
#include "ui/EffectSprite.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/Platform.h"
#include "engine/Sprite.h"
#include "engine/physics/Physics.h"
#include "engine/widgets/ParticleSystem.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/MapTables.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/NetGlobals.h"
#include "ui/ActionProcessSprite.h"

namespace {

constexpr float kHidden = -4096.0f;  // where preloaded pictures are made, off screen
constexpr int kRoomHeartBeatSeconds = 15;

int nowSeconds() { return static_cast<int>(eng::platform::now()); }

MessageCommand* requests() { return Singleton<MessageCommand>::instance(); }

std::string loadingText() { return GetLanguageValue("LoadingYourLife"); }

// Whether a listed object's removal already gave back its factory's reference.
bool givenBack(const BlockAttackBullet& shot) { return shot.bDestoryFlag; }
// Serves every listed type that keeps its mark in bReleased; the overload above is chosen for
// BlockAttackBullet, which keeps it in bDestoryFlag.
template <class T>
bool givenBack(const T& object) {
    return object.bReleased;
}

}  // namespace

// Returns a reference to one function shared by all battles, so a caller can assign to it. While
// it is empty, scene() adds no guide layer.
std::function<eng::Layer*()>& GamePalyLayer::GuideLayerFactory() {
    static std::function<eng::Layer*()> factory;
    return factory;
}

// The side of a map cell on screen: at a scale of 1.5 a cell is 114 units wide. The field's edges
// in initPhysics are measured with it.
float GamePalyLayer::TileSize() { return 76.0f * nScaleUIPercent; }

GamePalyLayer* GamePalyLayer::create() { return eng::makeRef<GamePalyLayer>(); }

GamePalyLayer::~GamePalyLayer() {
    if (pLoadingParticle) pLoadingParticle->release();
    // Objects still on the field when the battle ends give back their factories' references,
    // once each even when two lists hold them.
    std::set<const eng::Node*> given;
    // Skips an object whose reference went back when it was removed, and one already met in an
    // earlier list; without the set, an object held by two lists would be released twice for a
    // single factory reference.
    auto giveBack = [&given](auto& list) {
        for (auto& object : list)
            if (!givenBack(*object) && given.insert(object.get()).second) object->release();
    };
    giveBack(vecBlocks);
    giveBack(vecHeroList);
    giveBack(vecMonsterList);
    giveBack(vecBulletList);
    giveBack(vecBulletThrow);
    giveBack(vecDropItems);
    giveBack(vecItemThrow);
    giveBack(vecMirrorHeroes);
    giveBack(vecFieldShots);
    giveBack(vecBlockShots);
}

eng::Scene* GamePalyLayer::scene() { return scene(GamePalyLayer::create()); }

// Builds the scene even when the layer is null, leaving it with just the event layer, the HUD and
// a possible guide. Drawing order runs from the event layer (1) through the field (2) and the HUD
// (3) to the guide (4).
eng::Scene* GamePalyLayer::scene(GamePalyLayer* layer) {
    eng::Scene* battle = eng::Scene::create();
    if (!battle) return nullptr;
    eng::PhysicsWorld* world = eng::PhysicsWorld::create(battle);
    if (world) {
        world->setDebugDrawMask(~0);
        // Without gravity a body moves only by the velocities and contacts the battle gives it,
        // not down the screen.
        world->setGravity({0, 0});
    }
    if (EventLayer* pump = EventLayer::create()) battle->addChild(pump, 1, EventLayer::kTag);
    if (InputLayer* hud = InputLayer::create()) battle->addChild(hud, 3, InputLayer::kSceneTag);
    if (layer) {
        // The layer needs both pointers before the running phase: initPhysics registers its
        // contact listener on this world and CpSapceStepRun steps it.
        layer->pBattleScene = battle;
        layer->pPhysicsWorld = world;
        battle->addChild(layer, 2, kSceneTag);
    }
    if (auto& guide = GuideLayerFactory()) {
        if (eng::Layer* overlay = guide()) battle->addChild(overlay, 4, kGuideTag);
    }
    return battle;
}

// Prepares the loading screen and resets what the previous battle left in globals. It builds no
// map, units or physics edges; those wait for GameRunning, after the pictures are loaded.
bool GamePalyLayer::init() {
    if (!eng::Layer::init()) return false;
    ttBlockAction = nowSeconds();
    bPlaySound = true;
    const float s = nScaleUIPercent;

    // The battle globals start over.
    nScaleBombModeUIPercent = 1.0f;
    bGameStatus = 0;
    bGameFinished = 0;
    nGameBattleResult = 0;
    nBattleResult = 0;
    nPlayerOldLevel = CPlayerData.nAttr[0];
    // Seeded before ShowLoadingDesc below draws its first random tip.
    eng::platform::seedRandom(static_cast<long>(eng::platform::now()));

    // The room's bomb mode, fresh block cells and echo sequences, and the own seat.
    nRoomBombMode = CBattleRoom.nBombMode;
    mapBlockSprites.clear();
    for (auto& seat : CBattleRoom.seats) seat.nLastSequence = 0;  // echoes of a new battle start over
    eventGate.Reset();
    InstallRoomEventSinks();
    nMyPlayerID = CPlayerData.nPlayerID;
    // Needs nMyPlayerID from the line above. The seat is -1 when the player sits in none of the
    // room's eight seats.
    nMySeatID = seatOfPlayer(nMyPlayerID);

    // The window's sizes the layout below is measured in.
    eng::Director* director = eng::Director::getInstance();
    sizeVisible = director->getVisibleSize();
    sizeWin = director->getWinSize();
    ptVisibleOrigin = director->getVisibleOrigin();
    const float w = sizeWin.width, h = sizeWin.height;

    // Touches on the field go to the layer's touch handlers.
    auto* touches = eng::TouchListener::create();
    touches->swallowTouches = true;
    touches->onTouchBegan = [this](eng::Touch* t) { return TouchBegan(t); };
    touches->onTouchMoved = [this](eng::Touch* t) { TouchMoved(t); };
    touches->onTouchEnded = [this](eng::Touch* t) { TouchEnded(t); };
    addEventListener(touches);

    // The battle is the running screen.
    nPlayerInPlayerTag = 1;

    // The loading background the loading screen chose, falling back to picture 0.
    std::string background = GetGameBackgroundSpritePath(
        ("resource_loading_" + std::to_string(nLoadingBackgroundIndex) + ".png").c_str());
    pLoadingBackground = background.empty() ? nullptr : eng::Sprite::create(background);
    if (!pLoadingBackground) {
        background = GetGameBackgroundSpritePath("resource_loading_0.png");
        pLoadingBackground = background.empty() ? nullptr : eng::Sprite::create(background);
    }
    if (pLoadingBackground) {
        pLoadingBackground->setPosition(w / 2, h / 2 + 68 * s);
        pLoadingBackground->setScale(s);
        addChild(pLoadingBackground, 1);
    }

    // The loading bar.
    pLoadingBar = ActionProcessSprite::initProcessType("login_excessive1.png", 1);
    if (pLoadingBar) {
        pLoadingBar->AddProcessFile("login_excessive2.png", {0, 0.5f}, {1, 0}, 1);
        pLoadingBar->setAnchorPoint({0.5f, 0.5f});
        pLoadingBar->setPosition(w / 2, h / 2 - 150 * s);
        pLoadingBar->setScale(s);
        addChild(pLoadingBar, 1);
        pLoadingBar->SetProcessValue(0);
    }

    // A spark at the bar's right end.
    pLoadingParticle = eng::ParticleSystem::create("data/res/effect/effect_jindu.plist");
    if (pLoadingParticle) {
        // This extra reference keeps the pointer usable even if onExit removes the children during
        // loading. It is given back by startRunningPhase or, if the battle never got that far, by
        // the destructor.
        pLoadingParticle->retain();
        pLoadingParticle->setScale(s);
        if (pLoadingBar) pLoadingParticle->setPosition(pLoadingBar->GetRightProcessPostion());
        addChild(pLoadingParticle, 2);
    }

    // The loading caption under the bar; its dots run while loading.
    pLoadingLabel = eng::Label::createWithSystemFont(loadingText(), "", 22, eng::Size(130, 30),
                                                     eng::TextHAlign::Center, eng::TextVAlign::Center);
    if (pLoadingLabel) {
        pLoadingLabel->setAnchorPoint({0.5f, 0.5f});
        pLoadingLabel->setScale(s);
        pLoadingLabel->setPosition(w / 2, h / 2 - 150 * s - 40 * s);
        addChild(pLoadingLabel, 1);
    }

    // Who is the room master, and a loading tip.
    SetRoomMasterSeatID();
    ShowLoadingDesc();

    // The loading phase starts: the resource list to load, counted for the bar.
    bGameRunning = false;
    bLoadingPhase = true;
    LoadGameResourceDataFile();
    // Read after the resource list is loaded, since this count is the divisor of the progress
    // percentage.
    nEffectLoadCount = effectLoad.GetFileCount();

    // Loading begins after two seconds, so the loading screen shows first.
    scheduleOnce([this](float dt) { updateStart(dt); }, 2.0f, "updateStart");
    return true;
}

// Shows one tip and moves nLoadingIndex on, so the next call shows the following row and wraps to
// row 0 past the end. Only the index -1 asks for a random start.
void GamePalyLayer::ShowLoadingDesc() {
    TablesManager* tables = Singleton<TablesManager>::instance();
    const int n = tables->GetVecGameLoadingDescDataInfoSize();
    if (nLoadingIndex == -1) {
        // With five rows the start is 1 + (0 to 2), so row 1, 2 or 3. With fewer than three rows
        // the value chosen lies outside the table, and the range check below turns it into row 0.
        if (n >= 3) nLoadingIndex = 1 + int(eng::platform::random() % (n - 2));
        else nLoadingIndex = n == 1 ? 1 : 0x7fffffff;
    }
    if (nLoadingIndex < 0 || nLoadingIndex >= n) nLoadingIndex = 0;
    _loading_game_description* row = tables->GetVecGameLoadingDescDataInfo(nLoadingIndex);
    ++nLoadingIndex;
    if (!row) return;
    const float s = nScaleUIPercent;
    pLoadingDesc = eng::Label::createWithSystemFont(row->strDesc, "", 22);
    if (!pLoadingDesc) return;
    pLoadingDesc->setAnchorPoint({0.5f, 0.5f});
    pLoadingDesc->setScale(s);
    pLoadingDesc->setPosition(sizeWin.width / 2, sizeWin.height / 2 - 150 * s - 90 * s);
    addChild(pLoadingDesc, 100);
}

// Loading starts here: from now on update is called every frame.
void GamePalyLayer::updateStart(float) { scheduleUpdate(); }

void GamePalyLayer::update(float) {
    if (!bGameRunning) loadingFrame();
    else runningFrame();
}

// Does one small piece of loading per frame, so the bar and the caption can be redrawn between
// pictures. An empty path from the list marks its end.
void GamePalyLayer::loadingFrame() {
    if (pLoadingBar) pLoadingBar->update(10.0f);
    // The dots change every tenth frame and cycle through one, two and three.
    if (++nLoadingDotTick >= 10) {
        nLoadingDotTick = 0;
        static const char* const kDots[3] = {".", "..", "..."};
        if (pLoadingLabel) pLoadingLabel->setString(loadingText() + kDots[nLoadingDotState]);
        nLoadingDotState = (nLoadingDotState + 1) % 3;
    }
    if (!bLoadingPhase) return;

    std::string path = effectLoad.GetFilePath(nEffectLoadIndex);
    ++nEffectLoadIndex;
    if (!path.empty()) {
        // Making the sprite puts the picture into the texture cache; the sprite itself goes.
        if (eng::Sprite* warm = eng::Sprite::create(path)) {
            warm->setPosition(kHidden, kHidden);
            addChild(warm, -1);
            removeChild(warm, true);
        }
        if (pLoadingBar) {
            // The index has already moved on, so it counts the pictures done: with 20 files the
            // first gives 1 * 100 / 20 = 5 and the last gives 100. An empty count shows a full bar
            // instead of dividing by zero.
            pLoadingBar->SetProcessValue(nEffectLoadCount > 0 ? nEffectLoadIndex * 100 / nEffectLoadCount : 100);
            pLoadingBar->update(10.0f);
            if (pLoadingParticle) pLoadingParticle->setPosition(pLoadingBar->GetRightProcessPostion());
        }
        return;
    }
    // Modes above 1 ask for the start once and then come back here each frame until
    // bGamePlayerStart is set. Modes 0 and 1 set it themselves and start in this same frame.
    if (GamePlayMode > 1) {
        if (!bGameStartSent) {
            requests()->ProcessPlayerGameStartPacket(CBattleRoom.nRoomID);
            bGameStartSent = true;
        }
    } else {
        bGamePlayerStart = true;
    }
    if (bGamePlayerStart) startRunningPhase();
}

// Swaps the loading screen for the battle. The field is built while the loading picture is still
// up; the HUD is initialised after that and told to start last.
void GamePalyLayer::startRunningPhase() {
    bGameRunning = true;
    GameRunning();
    bLoadingPhase = false;
    ttBattleStart = nowSeconds();
    // Takes the pointer by reference so that it is cleared too: loadingFrame and others test these
    // members for null before using them.
    auto drop = [](auto*& part) {
        if (part) part->removeFromParentAndCleanup(true);
        part = nullptr;
    };
    drop(pLoadingBackground);
    drop(pLoadingBar);
    drop(pLoadingLabel);
    drop(pLoadingDesc);
    if (pLoadingParticle) {
        pLoadingParticle->removeFromParentAndCleanup(true);
        pLoadingParticle->release();
        // Cleared so the destructor does not release the particle a second time.
        pLoadingParticle = nullptr;
    }
    if (InputLayer* hud = GetRunningInputLayer()) hud->InputLayerInit();
    StartPlayGame();
}

// The order matters: movement set during the rules is carried out by the physics step, and only
// then is it cleared. Events are handled last, so what they change is seen by the rules of the
// next frame.
void GamePalyLayer::runningFrame() {
    GameRunningUpdate();
    CheckButtonCdValue();
    CpSapceStepRun();
    StopHeroSprite();
    processEventPacket();
    ++nRunningFrames;
}

// Builds the field for the current mode and starts its music; a mode outside 0 to 6 builds
// nothing. Modes 0 and 1 use a single local hero, the others the heroes of the room.
void GamePalyLayer::GameRunning() {
    SetRoomMasterSeatID();
    // The map comes first because initPhysics places the field's edges by the number of columns
    // and rows.
    auto buildField = [this](bool roomHeroes) {
        LoadGamePicFileAndCreateMap(nPlayMapID);
        initPhysics();
        if (roomHeroes) {
            addMyHeroSprite();
        } else {
            bLocalGame = true;
            SetColor(1);
            addMyHeroSpriteSingle();
        }
        addGameCenter();
        CreateBackground();
    };
    switch (GamePlayMode) {
    case 0:
    case 1:
        buildField(false);
        InitComputerMonster();
        PlayBackgroundMusic(nMusicID);
        break;
    case 2:
        buildField(true);
        InitHeroPostion();
        InitComputerMonster();
        PlayBackgroundMusic(nMusicID);
        requests()->ProcessPVPGameStartPacket(CBattleRoom.nRoomID, 0);
        // The heartbeat interval counts from here, so the first beat is not sent in the first
        // running frame.
        ttLastRoomHeartBeat = nowSeconds();
        break;
    case 3:
    case 5:
        buildField(true);
        InitHeroPostion();
        InitComputerMonster();
        PlayBackgroundMusic(nMusicID);
        break;
    case 4:
    case 6:
        InitComputerMonster();
        buildField(true);
        InitHeroPostion();
        PlayBackgroundMusic(nMusicID);
        break;
    default: break;
    }
}

// Applies one frame of rules. Modes 0 and 1 drive the own hero and the computer's units directly;
// room modes move all heroes and also process events. Once bBattleOver is set, only cross bomb
// explosions go on, so those under way can still finish.
void GamePalyLayer::GameRunningUpdate() {
    if (!bBattleOver) {
        if (GamePlayMode <= 1) {
            if (TankSprite* hero = pMyHero) {
                if (!hero->bRemovedFromRoom && !hero->GetTankMove()) hero->doBodyAction(0.2f);
                // Counts frames up to 20 and stays there, so waiting longer gains nothing more.
                hero->nFireRecover = std::min(hero->nFireRecover + 1, 20);
                hero->ClearHeroLocked();
                hero->CheckHeroStatus();
            }
            ComputerActions();
            SetHeroZOder();
            SetMonsterZOder();
            ScreenMove();
            UpdateMonsterData();
            MirrorHeroUpdate();
        } else {
            MoveAllhero();
            SetHeroZOder();
            ScreenMove();
            UpdateHeroData();
            UpdateMonsterData();
            MirrorHeroUpdate();
            if (GamePlayMode == 4) CheckPVPGameFinshed();
            CheckEventProcess();
            if (GamePlayMode != 4) GamePVPMonsterAction();
            // Both times are whole seconds and the test is strict: a difference of 15 sends
            // nothing, 16 sends a beat and restarts the interval.
            if (GamePlayMode == 2 && nowSeconds() - ttLastRoomHeartBeat > kRoomHeartBeatSeconds) {
                requests()->ProcessPlayerRoomHeartBeatPacket(CBattleRoom.nRoomID);
                ttLastRoomHeartBeat = nowSeconds();
            }
        }
        SetThrowItemZorder();
        SetRoomMasterSeatID();
        CheckBlockAction();
        CheckGameFinshed();
    }
    UpdateCrossBombExplosion();
}

// Fences the field with four fixed edges and connects the contact callbacks. An edge that cannot
// be made is left out, and without a world the edges are still added but no contact is reported to
// this layer.
void GamePalyLayer::initPhysics() {
    const float T = TileSize(), s = nScaleUIPercent;
    const float W = sizeVisible.width, H = sizeVisible.height;
    const eng::Vec2 L = ptVisibleOrigin, LT = {L.x, L.y + H}, R = {L.x + W, L.y};
    // At scale 1, a map of 15 columns puts the right edge at 15 * 76 = 1140.
    const float right = nMapCols * T, top = nMapRows * T;
    const eng::Vec2 ends[4][2] = {
        {{L.x, L.y - 12 * s}, {right, R.y - 12 * s}},  // bottom, outside the field
        {{LT.x, top + 12 * s}, {right, top + 12 * s}},  // top, outside the field
        {{L.x, L.y}, {LT.x, top}},                      // left edge
        {{right, R.y}, {right, top}},                   // right edge
    };
    for (const auto& seg : ends) {
        eng::Node* edge = eng::Node::create();
        eng::PhysicsBody* body = eng::PhysicsBody::createEdgeSegment(seg[0], seg[1], {0.01f, 1.0f, 0.0f}, 1.0f);
        if (!edge || !body) continue;
        edge->setTag(BattleNodeTag::MapEdge);
        body->setDynamic(false);  // the field's border never moves
        body->setVelocity({0, 0});
        body->setTag(getTag());
        body->setMass(1);
        body->setCategoryBitmask(19);
        body->setContactTestBitmask(27);
        body->setPassClass(BattlePassClass::MapEdge);
        edge->setPhysicsBody(body);
        addChild(edge, 0, BattleNodeTag::MapEdge);
    }
    if (!pPhysicsWorld) return;
    auto* contacts = eng::PhysicsContactListener::create();
    contacts->onContactBegin = [this](eng::PhysicsContact& c) { return cpBeginContact(c); };
    contacts->onContactPreSolve = [this](eng::PhysicsContact& c) { return cpPreSolveFunc(c); };
    contacts->onContactSeparate = [this](eng::PhysicsContact& c) { cpSeparateFunc(c); };
    contacts->pointsAfterBegin = false;  // only the begin rules read a contact's point
    pPhysicsWorld->addContactListener(contacts);
}

void GamePalyLayer::CpSapceStepRun() {
    // The step has the same length every frame, however long the frame took, so speeds on the
    // field follow the frame rate.
    if (pPhysicsWorld) pPhysicsWorld->step(1.0f);
}

// Movement lasts one frame: a hero that is to keep going must be set moving again before the next
// physics step. The own hero is cleared separately, so it is covered whether or not the list holds
// it.
void GamePalyLayer::StopHeroSprite() {
    if (pMyHero) pMyHero->SetTankMove(0);
    for (auto& hero : vecHeroList) hero->SetTankMove(0);
}

// Resets the room's monster counters before the HUD shows them. It must follow GameRunning, which
// sets up the monsters of the battle. The counters live in CBattleRoom, and ShowMonsterDeadInfo
// later reads them from there.
void GamePalyLayer::StartPlayGame() {
    InputLayer* hud = GetRunningInputLayer();
    if (hud) hud->StartPlayGame();
    CBattleRoom.nMonsterTotal = nMonsterGroupCount;
    CBattleRoom.nMonsterKilled = 0;
    if (hud) hud->ShowMonsterCount(0, CBattleRoom.nMonsterTotal);
}

void GamePalyLayer::ShowMonsterDeadInfo() {
    if (InputLayer* hud = GetRunningInputLayer()) hud->ShowMonsterCount(CBattleRoom.nMonsterKilled, CBattleRoom.nMonsterTotal);
}

// File lookups are remembered while the battle runs: its units and bullets ask for the same
// pictures every frame, and no download can bring a new copy until it ends.
void GamePalyLayer::onEnter() {
    eng::Layer::onEnter();
    eng::FileUtils::getInstance()->holdProbes();
}

void GamePalyLayer::onExit() {
    // Pairs with holdProbes in onEnter; file lookups would otherwise stay remembered after the
    // battle.
    eng::FileUtils::getInstance()->releaseProbes();
    nScaleBombModeUIPercent = 1.0f;
    eng::Audio::get().stopAllEffects();
    eng::Audio::get().stopBackgroundMusic(false);
    removeAllChildrenWithCleanup(true);
    eng::Layer::onExit();
    // The cache is purged after the children are gone, so pictures that only they were using can
    // be dropped with it.
    eng::Director::getInstance()->purgeCachedData();
}

// --- reads of the local hero for the HUD ---

int GamePalyLayer::GetMyHeroSeatID() const { return pMyHero ? pMyHero->GetSeatID() : -1; }

eng::Vec2 GamePalyLayer::GetMyHeroPostion() const { return pMyHero ? pMyHero->getPosition() : eng::Vec2(); }

int GamePalyLayer::GetHeroDriection() const { return pMyHero ? pMyHero->GetnTankRotaion() : 2; }

bool GamePalyLayer::GetHeroMoveAction() const { return pMyHero ? pMyHero->GetActionValue() : false; }

// True means there is no hero to play: either none exists or it has been removed from the room.
bool GamePalyLayer::GetHeroStatus() const { return !pMyHero || pMyHero->bRemovedFromRoom; }

void GamePalyLayer::ShowRadar() {
    InputLayer* hud = GetRunningInputLayer();
    if (!hud) return;
    // Single games get the radar freely. In mode 2 the player's attribute 24 must have the bit of
    // value 4 set, so 4, 5 or 12 qualify and 3 does not; other modes never show it.
    if (GamePlayMode <= 1 || (GamePlayMode == 2 && (CPlayerData.nAttr[24] & 4))) hud->ShowRadar();
}

int GamePalyLayer::GetLoadEffectID(int n) {
    // The size is made an int before one is subtracted, so an empty list gives -1 here and not a
    // huge unsigned number.
    if (n < 0 || n >= int(vecLoadEffectIDs.size()) - 1) {
        bEffectLoaded = true;
        return -1;
    }
    return vecLoadEffectIDs[n];
}

// Returns 1 when there is no further effect to load and 0 when one was started. The effect is made
// out of sight, and LoadEffectIDEnd follows 0.2 seconds later.
int GamePalyLayer::LoadEffectID(int n) {
    int id = GetLoadEffectID(n);
    if (id < 0) return 1;
    if (EffectSprite* effect = EffectSprite::initEffectType(1, id, 0, false)) {
        effect->setPosition(kHidden, kHidden);
        addChild(effect, -1);
    }
    bEffectLoaded = false;
    scheduleOnce([this](float) { LoadEffectIDEnd(nullptr); }, 0.2f, "LoadEffectIDEnd");
    return 0;
}

void GamePalyLayer::LoadGameResourceEnd(eng::Node*) {
    bPlaySound = true;
    GameRunning();
    StartPlayGame();
}

void GamePalyLayer::menuCloseCallback(eng::Node*) { eng::Director::getInstance()->end(); }

// --- room master and events: the room work fills these in ---

bool GamePalyLayer::isRoomMaster() {
    for (int i = 0; i < 8; ++i) {
        const _RoomPlayerInfo& seat = CBattleRoom.seats[i];
        // The test for zero keeps an unset player id from matching an empty seat.
        if (seat.nPlayerID != 0 && seat.nPlayerID == CPlayerData.nPlayerID) return seat.bRoomMaster != 0;
    }
    return false;
}

// Despite its name it finds a seat only when the local player is the master; with another master
// the result is -1. It runs again every frame of the battle, so a change of master is picked up.
void GamePalyLayer::SetRoomMasterSeatID() {
    nRoomMasterSeatID = -1;
    for (int i = 0; i < 8; ++i) {
        const _RoomPlayerInfo& seat = CBattleRoom.seats[i];
        if (seat.nPlayerID != 0 && seat.nPlayerID == CPlayerData.nPlayerID && seat.bRoomMaster) nRoomMasterSeatID = i;
    }
}

// Stores a room event with the time it falls due, GameDelayUsec from now. The two unnamed
// parameters are ignored.
void GamePalyLayer::AddEventToList(int type, int facing, int x, int y, int sequence, int small1, int fireLow,
                                   int fireHigh, int seat, int, int, std::vector<int>* extras, int small2) {
    _Event_Data_Info e;
    e.nType = type;
    e.nSeq = sequence;
    e.nSeatFacing = facing;
    e.nPosX = x;
    e.nPosY = y;
    e.nSubType = small1;
    e.nSeatID = seat;
    e.nTargetID = fireLow;
    e.nFireHigh = fireHigh;
    e.nShotExtra = small2;
    const int64_t due = eng::platform::nowMicros() + GameDelayUsec;
    // The time is split into seconds and the rest: 5,500,000 microseconds become 5 and 500,000.
    e.ttDueSec = int32_t(due / 1000000);
    e.ttDueUsec = int32_t(due % 1000000);
    if (extras) {
        // Copies at most 50 values, the most this loop may write to nExtAttr; further ones are
        // dropped.
        const size_t n = std::min<size_t>(extras->size(), 50);
        for (size_t i = 0; i < n; ++i) e.nExtAttr[i] = (*extras)[i];
    }
    // The event is filled in before the lock is taken, so the lock is held just for the append.
    std::lock_guard<std::mutex> hold(eventLock_);
    eventList_.push_back(e);
}

int GamePalyLayer::PendingEventCount() {
    std::lock_guard<std::mutex> hold(eventLock_);
    return int(eventList_.size());
}

// Swaps the whole list out under the lock, leaving an empty one behind. The caller can then work
// through the batch without blocking AddEventToList, and events added meanwhile wait for the next
// call.
std::vector<_Event_Data_Info> GamePalyLayer::TakeEvents() {
    std::vector<_Event_Data_Info> taken;
    std::lock_guard<std::mutex> hold(eventLock_);
    taken.swap(eventList_);
    return taken;
}

void GamePalyLayer::AddBulletThrowArray(BulletSprite* bullet) {
    if (bullet) vecBulletThrow.emplace_back(bullet);
}

void GamePalyLayer::AddItemThrowArray(SkillBulletSprite* shot) {
    if (shot) vecItemThrow.emplace_back(shot);
}

// Looks the key up without adding it; an unknown key reads as 0, the same as a stored 0.
int GamePalyLayer::EffectMapFind(int key) {
    auto it = mapEffects.find(key);
    return it == mapEffects.end() ? 0 : it->second;
}

int GamePalyLayer::seatOfPlayer(uint64_t playerId) const {
    // Empty seats hold id 0, so searching for 0 would return the first free seat.
    if (playerId == 0) return -1;
    for (int i = 0; i < 8; ++i)
        if (CBattleRoom.seats[i].nPlayerID == playerId) return i;
    return -1;
}

// Returns null when no scene is running or the running one holds no battle layer under this tag,
// so callers outside a battle must check the result.
GamePalyLayer* GetRunningGamePalyLayer() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<GamePalyLayer*>(scene->getChildByTag(GamePalyLayer::kSceneTag)) : nullptr;
}
