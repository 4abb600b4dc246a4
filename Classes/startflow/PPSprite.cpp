/*
 * Builds the town's buildings from atlas frames and gives them their moving parts. A factory goes
 * through Build, which first makes the sprite from its own frame and records its size, and only
 * then adds children; AddStill and AddLoop centre with that size, so the order matters. The
 * factories differ in little more than the frame name and a list of loops. The pointers to the
 * moving parts are not owning: they refer to children and stay null where a part could not be
 * made.
 */
#include "startflow/PPSprite.h"

#include <cstdio>
#include <new>

#include "engine/Actions.h"
#include "ui/EffectSprite.h"

void PPSprite::SetSpriteName(const char* name) {
    // A null name is stored as an empty string.
    std::snprintf(m_strName, sizeof m_strName, "%s", name ? name : "");
}

bool PPSprite::InitFromFrame(const char* frameName) {
    eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!f || !initWithSpriteFrame(f)) return false;
    // The size is kept only on success; with it still zero, AddStill would put children in the
    // corner at (0, 0).
    m_fBuildWidth = getContentSize().width;
    m_fBuildHeight = getContentSize().height;
    return true;
}

eng::Sprite* PPSprite::AddStill(const char* frameName, int z) {
    eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frameName);
    if (!s) return nullptr;
    // Child positions count from the parent's corner, so half the size is the middle: a 200 by 120
    // picture puts its child at (100, 60).
    s->setPosition(m_fBuildWidth / 2, m_fBuildHeight / 2);
    addChild(s, z);
    return s;
}

eng::Sprite* PPSprite::AddLoop(const FrameLoop& loop) {
    char name[64];
    // Index 0 serves twice: as the still picture the child is created with, and again as the first
    // frame of the loop below.
    std::snprintf(name, sizeof name, loop.format, 0);
    eng::Sprite* s = AddStill(name, loop.z);
    if (!s) return nullptr;
    eng::Animation* anim = eng::Animation::create();
    auto* frames = eng::SpriteFrameCache::getInstance();
    for (int i = 0; i < loop.frames; ++i) {
        std::snprintf(name, sizeof name, loop.format, i);
        // A missing frame is left out rather than replaced, so the loop gets shorter: with four
        // frames at 0.1 s and one missing, a round has three steps and takes 0.3 s.
        if (eng::SpriteFrame* f = frames->getSpriteFrameByName(name)) anim->addSpriteFrame(f);
    }
    anim->setDelayPerUnit(loop.delay);
    s->runAction(eng::RepeatForever::create(eng::Animate::create(anim)));
    return s;
}

HomeSprite* HomeSprite::initHomeSprite() {
    HomeSprite* b = Build<HomeSprite>("home.png");
    if (!b) return nullptr;
    // Three frames at 0.2 s make a round of 0.6 s for the windmill, against 0.3 s for the gear.
    b->pWindmill = b->AddLoop({"Windmill_%d.png", 3, 0.2f, -1});
    b->pGear = b->AddLoop({"Gear_%d.png", 3, 0.1f, 1});
    return b;
}

ArenaBuildSprite* ArenaBuildSprite::initBuildSprite() { return Build<ArenaBuildSprite>("RedCarpet.png", &ArenaBuildSprite::AddMainSprite); }

void ArenaBuildSprite::AddMainSprite() { pMain = AddStill("Arena.png", 1); }

MailBuildSprite* MailBuildSprite::initBuildSprite() { return Build<MailBuildSprite>("Posting.png"); }

CastleBuildSprite* CastleBuildSprite::initBuildSprite() { return Build<CastleBuildSprite>("Castle.png"); }

MineBuildSprite* MineBuildSprite::initBuildSprite() { return Build<MineBuildSprite>("Institute.png", &MineBuildSprite::AddActionSprite); }

void MineBuildSprite::AddActionSprite() {
    pLaser = AddLoop({"Laser_%d.png", 12, 0.1f, 2});
    pRadar = AddLoop({"Radar_%d.png", 2, 0.1f, 2});
}

// The derived constructor has already filled m_bell when Build calls this, so one method serves
// the three bell buildings: four frames at 0.3 s give the hero building a 1.2 s round, at 0.1 s
// the others take 0.4 s.
void BellBuildSprite::addBeelSprite() { pBell = AddLoop(m_bell); }

// The method belongs to the base class, so its pointer has the base's type; that is why Build
// takes Owner as a parameter separate from T.
HeroBuildSprite* HeroBuildSprite::initBuildSprite() { return Build<HeroBuildSprite>("UnionTemple.png", &HeroBuildSprite::addBeelSprite); }

TempleBuildSprite* TempleBuildSprite::initBuildSprite() { return Build<TempleBuildSprite>("UnionTemple.png", &TempleBuildSprite::addBeelSprite); }

ArmyBuildSprite* ArmyBuildSprite::initBuildSprite() { return Build<ArmyBuildSprite>("UnionTemple.png", &ArmyBuildSprite::addBeelSprite); }

ShopBuildSprite* ShopBuildSprite::initBuildSprite() { return Build<ShopBuildSprite>("shop.png", &ShopBuildSprite::AddActionSprite); }

void ShopBuildSprite::AddActionSprite() {
    pLed = AddLoop({"led_%d.png", 5, 0.2f, 2});
    pLight = AddLoop({"llight_%d.png", 5, 0.2f, 2});
    pPipe = AddLoop({"pipe_%d.png", 4, 0.2f, 2});
}

NoticeBuildSprite* NoticeBuildSprite::initBuildSprite() { return Build<NoticeBuildSprite>("Board.png"); }

RocketSprite* RocketSprite::initBuildSprite() { return Build<RocketSprite>("Spaceship.png", &RocketSprite::addActionSprite); }

void RocketSprite::addActionSprite() {
    pFan = AddLoop({"ship_fan_%d.png", 2, 0.1f, 2});
    pGear = AddLoop({"ship_gear_%d.png", 3, 0.2f, -1});
    pPropeller = AddLoop({"ship_propeller_%d.png", 4, 0.2f, 2});
    pWing = AddLoop({"ship_wing_%d.png", 4, 0.2f, 2});
    if (EffectSprite* flame = EffectSprite::initEffectType(1, kFlameEffect, 0, true)) {
        flame->setPosition(42, m_fBuildHeight);
        addChild(flame, 1);
        // Set only when the effect was made, so a null pFlame means a rocket without flame.
        pFlame = flame;
    }
}

GeyserBuildSprite* GeyserBuildSprite::initBuildSprite() { return Build<GeyserBuildSprite>("fountain_0.png", &GeyserBuildSprite::addActionSprite); }

void GeyserBuildSprite::addActionSprite() { pFountain = AddLoop({"fountain_%d.png", 4, 0.1f, 2}); }

WineHourseSprite* WineHourseSprite::initBuildSprite() { return Build<WineHourseSprite>("Tavern.png"); }

RocketTowerBuildSprite* RocketTowerBuildSprite::initBuildSprite() {
    return Build<RocketTowerBuildSprite>("fashejia.png");
}

KingSprite* KingSprite::initKingSprite() { return Build<KingSprite>("UnionTemple.png"); }

void KingSprite::DoEyeAction() { pAction = AddLoop({"Bell_%d.png", 4, 0.1f, 2}); }

void KingSprite::DoMouthAction() { pAction = AddLoop({"Bell_%d.png", 4, 0.1f, 2}); }
