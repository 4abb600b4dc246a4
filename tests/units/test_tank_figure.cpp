// The unit's figure: part files by kind and facing, depths and placement at the art list's sizes,
// the guards that keep per-frame calls from restarting running actions, the bob run again, face
// visibility, bars, clothes, hiding and attached effects.
#include "ui/EffectSprite.h"
#include "engine/Actions.h"
#include "battle/units/TankSprite.h"
#include "foundation/ResourcePath.h"
#include "units/units_fixture.h"

using namespace unitstest;
using figure::Part;

namespace {
constexpr int kZuzu = 100001, kSlime = 200001, kRobot = 300002, kWorm = 300003, kWater = 300005,
              kSnowman9 = 300009, kSnowman11 = 300011, kSnowman12 = 300012;

class TankFigureTest : public UnitsTest {
protected:
    // A unit of the record, given its first figure facing down.
    TankSprite* make(int id, int facing = 5) {
        TankSprite* unit = TankSprite::initHeroType(id);
        EXPECT_NE(unit, nullptr) << id;
        if (!unit) return nullptr;
        owned_.emplace_back(std::make_unique<Owned<TankSprite>>(unit));
        layer->addChild(unit);
        unit->SetTankSpriteCached(false);
        unit->ShowTankRotation(facing);
        return unit;
    }
    static size_t running(const eng::Node* n) { return n ? n->getNumberOfRunningActions() : 0; }
    std::vector<std::unique_ptr<Owned<TankSprite>>> owned_;
};

std::vector<eng::Vec2> partPositions(const TankSprite* u) {
    std::vector<eng::Vec2> out;
    for (const eng::Sprite* p : u->parts_) out.push_back(p ? p->getPosition() : eng::Vec2(-1, -1));
    return out;
}

// Holds every action running on the unit's parts, so that none of them can be run again: the
// unit's bobs are then all made fresh.
void holdRunning(const TankSprite* u, std::vector<eng::RefPtr<eng::Action>>& held) {
    for (eng::Sprite* p : u->parts_)
        if (p)
            if (eng::Action* a = p->getActionByTag(eng::Action::kInvalidTag)) held.emplace_back(a);
}
}  // namespace

TEST_F(TankFigureTest, PartFileNamesByKindFacingAndPart) {
    struct Case { const char* key; int facing; Part part; bool hero; const char* file; } cases[] = {
        {"zuzu", 5, figure::Body, true, "zuzu/zuzudownbody.png"},
        {"zuzu", 4, figure::Face, true, "zuzu/zuzubackbiaoqing.png"},
        {"zuzu", 2, figure::Kuzi, true, "zuzu/zuzuleftkuzi.png"},
        {"zuzu", 3, figure::Weapon, true, "zuzu/zuzurightweapon.png"},
        {"slime", 4, figure::Face, false, "slime/slime_up_eye.png"},
        {"slime", 5, figure::Foot, false, "slime/slime_down_foot.png"},
        {"slime", 2, figure::Kuzi, false, ""},
        {"robot", 3, figure::Head, false, "robot/robot_right_head.png"},
        {"zuzu", 0, figure::Body, true, ""},
        {"zuzu", 6, figure::Body, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(figure::PartFile(c.key, figure::FacingWord(c.facing, c.hero), c.part, c.hero), c.file)
            << c.key << " " << c.facing << " " << c.part;
    EXPECT_EQ(figure::WalkFrameFile("zuzu", "back", 1, true), "zuzu/zuzubackfoot_1.png");
    EXPECT_EQ(figure::WalkFrameFile("slime", "up", 0, false), "slime/slime_up_foot_0.png");
    EXPECT_EQ(figure::BodyLoopFile("snowman", "left", 3), "snowman/snowman_left_body_3.png");
    EXPECT_EQ(figure::WeaponLoopFile("robot", "up", 1), "robot/robot_up_weapon_1.png");

    // and through a unit: the parts show those files
    TankSprite* hero = make(kZuzu, 4);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(shown(hero->pHeroBody), "zuzubackbody.png");
    EXPECT_EQ(shown(hero->pHeroKuzi), "zuzubackkuzi.png");
    EXPECT_EQ(hero->pHeroFace, nullptr);  // never loaded for the back view
    TankSprite* monster = make(kSlime, 3);
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(shown(monster->pHeroFace), "slime_right_eye.png");
    EXPECT_EQ(monster->pHeroKuzi, nullptr);
}

TEST_F(TankFigureTest, DepthsByKind) {
    // body, face, trousers, head, foot, weapon; -1: no such part
    struct Case { int id; int depth[figure::kPartCount]; } cases[] = {
        {kZuzu, {2, 10, 2, 4, 1, 5}},     {kSlime, {2, 10, -1, 4, 1, 5}},  {kRobot, {2, 6, -1, 4, 1, 5}},
        {kWater, {2, 6, -1, 4, 10, 5}},   {kSnowman11, {2, 3, -1, 4, 1, 5}},
    };
    for (const Case& c : cases) {
        TankSprite* unit = make(c.id);
        ASSERT_NE(unit, nullptr);
        for (int p = 0; p < figure::kPartCount; ++p) {
            std::string file = figure::PartFile(unit->strKeyName, "down", Part(p), unit->nHeroType == 0);
            bool listed = !file.empty() && artSizes().count("data/hero/" + file);
            eng::Sprite* part = unit->parts_[p];
            ASSERT_EQ(part != nullptr, listed && c.depth[p] >= 0) << c.id << " part " << p;
            if (part) {
                EXPECT_EQ(part->getLocalZOrder(), c.depth[p]) << c.id << " part " << p;
            }
        }
    }
    Owned<TankSprite> odd(TankSprite::initHeroType(kRobot));
    odd->nHeroType = 16;  // kinds from 16 on have no figure
    odd->ShowTankRotation(5);
    for (eng::Sprite* part : odd->parts_) EXPECT_EQ(part, nullptr);
    EXPECT_EQ(odd->nTankRotaion, 5);
}

TEST_F(TankFigureTest, PlacementUsesThePictureSizes) {
    struct Case { bool centred; int flag; } cases[] = {{false, 0}, {false, 70}, {true, 0}, {true, 70}};
    for (const Case& c : cases) {
        Owned<TankSprite> unit(TankSprite::initHeroType(kZuzu));
        layer->addChild(unit.get());
        unit->nFigureParam[6] = c.centred;
        unit->nFlagHeight = c.flag;
        unit->ShowTankRotation(5);
        float W = unit->fHeroWidth, H = unit->fHeroHeight, F = float(c.flag);
        eng::Size body = art("data/hero/zuzu/zuzudownbody.png"), face = art("data/hero/zuzu/zuzudownbiaoqing.png"),
                  weapon = art("data/hero/zuzu/zuzudownweapon.png"), head = art("data/hero/zuzu/zuzudownhead.png");
        auto general = [&](eng::Size s, float widthForX) {
            return eng::Vec2((W - widthForX) / 2, c.centred ? (H - s.height) / 2 + F : F);
        };
        EXPECT_EQ(unit->pHeroBody->getAnchorPoint(), eng::Vec2(0, 0));
        EXPECT_EQ(unit->pHeroBody->getPosition(), general(body, body.width));
        EXPECT_EQ(unit->pHeroHead->getPosition(), general(head, head.width));
        eng::Vec2 facePos = general(face, face.width), weaponPos = general(weapon, weapon.width);
        if (c.centred) {
            facePos.y = H - face.height / 2 + F;
            weaponPos.y = (H - weapon.height / 2) / 2 + F;
        }
        EXPECT_EQ(unit->pHeroFace->getPosition(), facePos);
        EXPECT_EQ(unit->pHeroWeapon->getPosition(), weaponPos);

        // one bob later every part stands by the general rule, x from the body's width
        unit->doBodyAction(0.1f);
        frames(25);
        EXPECT_EQ(unit->pHeroFace->getPosition(), general(face, body.width));
        EXPECT_EQ(unit->pHeroWeapon->getPosition(), general(weapon, body.width));
        EXPECT_EQ(unit->pHeroHead->getPosition(), general(head, body.width));
        EXPECT_EQ(unit->pBloodProcess->getPosition(), eng::Vec2(W / 2, H + 60 + F));
        unit->stopBodyAction();  // and back by their own widths
        EXPECT_EQ(unit->pHeroWeapon->getPosition(), general(weapon, weapon.width));
        EXPECT_EQ(unit->pDefensProcess->getPosition(), eng::Vec2(W / 2, H + 40 + F));
    }
}

TEST_F(TankFigureTest, TurningStoresTheFirstFacingAndReskinsInPlace) {
    Owned<TankSprite> fresh(TankSprite::initHeroType(kZuzu));
    layer->addChild(fresh.get());
    fresh->SetTankRotation(3);  // the first turn only stores the facing
    EXPECT_EQ(fresh->nTankRotaion, 3);
    for (eng::Sprite* part : fresh->parts_) EXPECT_EQ(part, nullptr);

    TankSprite* unit = make(kZuzu, 5);
    ASSERT_NE(unit, nullptr);
    eng::Sprite* body = unit->pHeroBody;
    EXPECT_EQ(running(unit->pHeroFoot), 0u);
    unit->SetTankRotation(5);  // same facing: only the walk restarts
    EXPECT_EQ(running(unit->pHeroFoot), 1u);
    EXPECT_EQ(shown(unit->pHeroBody), "zuzudownbody.png");
    unit->SetTankRotation(2);
    EXPECT_EQ(unit->pHeroBody, body);  // re-skinned, not rebuilt
    EXPECT_EQ(shown(body), "zuzuleftbody.png");
    EXPECT_EQ(unit->nShowRotation, 2);
    unit->SetTankRotation(4);
    EXPECT_FALSE(unit->pHeroFace->isVisible());
    EXPECT_EQ(shown(unit->pHeroFace), "zuzuleftbiaoqing.png");  // hidden, not re-loaded
    unit->SetTankRotation(9);  // no such facing: nothing is re-skinned
    EXPECT_EQ(shown(body), "zuzubackbody.png");
}

TEST_F(TankFigureTest, WalkPlaysTheFrameListOnceAndBossKindFiveWalksForever) {
    TankSprite* hero = make(kZuzu, 5);
    ASSERT_NE(hero, nullptr);
    hero->doFootAction(5);
    frames(1);
    EXPECT_EQ(shown(hero->pHeroFoot), "zuzudownfoot_0.png");
    frames(6);  // 0.1 s a frame
    EXPECT_EQ(shown(hero->pHeroFoot), "zuzudownfoot_1.png");
    hero->doFootAction(3);  // still walking: nothing new starts
    frames(7);
    EXPECT_EQ(running(hero->pHeroFoot), 0u);
    EXPECT_EQ(shown(hero->pHeroFoot), "zuzudownfoot_1.png");

    hero->nFigureParam[1] = 0;  // no walk frames: nothing runs
    hero->doFootAction(5);
    EXPECT_EQ(running(hero->pHeroFoot), 0u);

    TankSprite* boss = make(kWater, 5);
    ASSERT_NE(boss, nullptr);
    boss->doFootAction(5);
    boss->stopFootAction();
    boss->stopBodyAction();
    boss->doAttckAction();
    frames(300);
    EXPECT_EQ(running(boss->pHeroFoot), 1u);
}

TEST_F(TankFigureTest, BodyAndWeaponLoopsOfTheBossKinds) {
    TankSprite* two = make(kSnowman9, 5);  // a two-frame body loop
    ASSERT_NE(two, nullptr);
    frames(1);
    EXPECT_EQ(shown(two->pHeroBody), "snowman_down_body_0.png");
    frames(6);
    EXPECT_EQ(shown(two->pHeroBody), "snowman_down_body_1.png");
    frames(6);
    EXPECT_EQ(shown(two->pHeroBody), "snowman_down_body_0.png");
    two->doBodyAction(0.2f);  // a looping body never bobs
    EXPECT_EQ(running(two->pHeroBody), 1u);

    TankSprite* still = make(kSnowman12, 5);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(running(still->pHeroBody), 0u);

    TankSprite* robot = make(kRobot, 5);
    ASSERT_NE(robot, nullptr);
    robot->doWeaponAction(5);
    robot->doWeaponAction(5);  // a running loop is not doubled
    EXPECT_EQ(running(robot->pHeroWeapon), 1u);
    frames(1);
    EXPECT_EQ(shown(robot->pHeroWeapon), "robot_down_weapon_0.png");

    TankSprite* worm = make(kWorm, 5);  // pictures of this kind are not in the list
    ASSERT_NE(worm, nullptr);
    worm->doWeaponAction(5);
    EXPECT_EQ(running(worm->pHeroWeapon), 0u);
    TankSprite* slime = make(kSlime, 5);  // no animated weapon
    slime->doWeaponAction(5);
    EXPECT_EQ(running(slime->pHeroWeapon), 0u);
}

TEST_F(TankFigureTest, FaceVisibilityUnderSheepStealthAndInvisible) {
    struct Case {
        const char* name;
        bool sheep, stealth, invisible;
        int viewerSide;
        bool visible;
        int opacity;
    } cases[] = {
        {"plain", false, false, false, 0, true, 255},
        {"sheep", true, false, false, 0, false, 255},
        {"stealth", false, true, false, 0, false, 255},
        {"sheep and invisible", true, false, true, 1, false, 255},
        {"invisible to its own side", false, false, true, 1, true, 100},
        {"invisible to the other side", false, false, true, 0, false, 255},
    };
    for (const Case& c : cases) {
        TankSprite* unit = make(kZuzu, 5);
        ASSERT_NE(unit, nullptr);
        unit->SetHeroColor(1);
        layer->SetColorFlag(c.viewerSide);
        unit->bEffectFlags.bSheep = c.sheep;
        unit->bEffectFlags.bStealth = c.stealth;
        unit->bEffectFlags.bInvisible = c.invisible;
        unit->SetTankRotation(3);
        EXPECT_EQ(unit->pHeroFace->isVisible(), c.visible) << c.name;
        EXPECT_EQ(unit->pHeroFace->getOpacity(), c.opacity) << c.name;
    }
}

TEST_F(TankFigureTest, RecoilMovesAgainstTheFacingAndComesBack) {
    TankSprite* unit = make(kZuzu, 2);
    ASSERT_NE(unit, nullptr);
    eng::Vec2 start = unit->pHeroBody->getPosition(), foot = unit->pHeroFoot->getPosition();
    unit->doAttckAction();
    frames(2);
    EXPECT_GT(unit->pHeroBody->getPositionX(), start.x);  // facing left: pushed right
    EXPECT_EQ(unit->pHeroFoot->getPosition(), foot);
    frames(20);
    EXPECT_NEAR(unit->pHeroBody->getPositionX(), start.x, 0.01f);
    EXPECT_NEAR(unit->pHeroBody->getPositionY(), start.y, 0.01f);

    unit->doBodyAction(0.1f);
    unit->nTankRotaion = 0;  // no facing: the bob stops and nothing else moves
    unit->doAttckAction();
    EXPECT_EQ(running(unit->pHeroBody), 0u);
    EXPECT_EQ(running(unit->pHeroHead), 0u);
    EXPECT_EQ(unit->pHeroBody->getPosition(), start);
}

TEST_F(TankFigureTest, ClothesFollowTheFacingAndStayHiddenUntilTheNextTurn) {
    TankSprite* unit = make(kZuzu, 5);
    ASSERT_NE(unit, nullptr);
    unit->AddClothesEffect(0, 0, 0, 0);  // 0 shows none
    for (EffectSprite* e : unit->pClothesEffect) EXPECT_EQ(e, nullptr);
    unit->AddClothesEffect(697, 765, 716, 717);
    EffectSprite* first[4];
    for (int i = 0; i < 4; ++i) {
        first[i] = unit->pClothesEffect[i];
        ASSERT_NE(first[i], nullptr);
        EXPECT_FALSE(first[i]->isVisible());
        EXPECT_EQ(first[i]->getLocalZOrder(), i == 2 ? 10 : -1);
    }
    unit->nFlagHeight = 70;
    unit->AddClothesEffect(1, 2, 3, 4);  // keeps the first effects, only moves them
    const int ids[4] = {697, 765, 716, 717};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(unit->pClothesEffect[i], first[i]);
        EXPECT_EQ(first[i]->nEffectID, ids[i]);
        EXPECT_EQ(first[i]->getPosition(), eng::Vec2(unit->fHeroWidth / 2, unit->fHeroHeight + 70));
    }
    unit->SetTankRotation(4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(first[i]->isVisible(), i == 2);

    unit->HideHeroBody();
    EXPECT_FALSE(unit->pHeroBody->isVisible());
    EXPECT_FALSE(unit->pBloodProcess->isVisible());
    for (EffectSprite* e : first) EXPECT_FALSE(e->isVisible());
    unit->ShowHeroBody();
    EXPECT_TRUE(unit->pHeroBody->isVisible());
    EXPECT_TRUE(unit->pBloodProcess->isVisible());
    for (EffectSprite* e : first) EXPECT_FALSE(e->isVisible());
    unit->SetTankRotation(3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(first[i]->isVisible(), i == 1);

    unit->SetHeroOpacity(0x180);  // the low byte
    EXPECT_EQ(unit->GetOpacityValue(), 0x180);
    EXPECT_EQ(unit->pHeroHead->getOpacity(), 0x80);
    EXPECT_EQ(first[0]->getOpacity(), 0x80);
    unit->setBlackColor();
    EXPECT_EQ(unit->pHeroWeapon->getColor(), (eng::Color3B{0, 0, 0}));
    unit->setOrgColor();
    EXPECT_EQ(unit->pHeroWeapon->getColor(), eng::Color3B::white());
}

TEST_F(TankFigureTest, AttachedEffectsByRecordColumns) {
    TankSprite* unit = make(kZuzu, 5);
    ASSERT_NE(unit, nullptr);
    unit->ShowEffect(697, 0, 100);
    unit->ShowEffect(765, 0, 100);  // the tag is taken: nothing more
    auto* shownEffect = dynamic_cast<EffectSprite*>(unit->getChildByTag(100));
    ASSERT_NE(shownEffect, nullptr);
    EXPECT_EQ(shownEffect->nEffectID, 697);
    EXPECT_EQ(shownEffect->getPosition(), eng::Vec2(unit->fHeroWidth / 2, 35));
    unit->RemoveShowEffect();
    EXPECT_EQ(unit->getChildByTag(100), nullptr);

    // an item of effect kind 23 with column 37 set and column 52 at 0: two effect players
    _item_data_Info item;
    item.nID = 4242;
    item.raw.assign(62, "0");
    auto col = [&](int c, int v) { item.raw[size_t(c - 1)] = std::to_string(v); };
    col(4, 23), col(28, 716), col(29, 717), col(37, 1), col(36, 1);
    unit->nFlagHeight = 70;
    size_t before = unit->getChildrenCount();
    unit->ShowItemEffectToMe(&item);
    ASSERT_EQ(unit->getChildrenCount(), before + 2);
    auto* top = dynamic_cast<EffectSprite*>(unit->getChildByTag(4242));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->nEffectID, 717);
    EXPECT_EQ(top->getLocalZOrder(), 200);
    EXPECT_EQ(top->getPosition(), eng::Vec2(unit->fHeroWidth / 2, unit->fHeroHeight + 30 + 70));
    bool under = false;
    for (eng::Node* n : unit->getChildren())
        if (auto* e = dynamic_cast<EffectSprite*>(n); e && e->nEffectID == 716 && e->getLocalZOrder() == 100)
            under = e->getPosition() == eng::Vec2(unit->fHeroWidth / 2, 0);
    EXPECT_TRUE(under);

    // a skill picture with no height: anchored at its foot, at 50 with column 44 set
    _skill_data_Info skill;
    skill.nID = 515;
    skill.raw.assign(62, "0");
    skill.raw[31 - 1] = "697";
    skill.raw[44 - 1] = "1";
    unit->ShowSkillEffect(&skill);
    auto* hit = dynamic_cast<EffectSprite*>(unit->getChildByTag(515));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->getAnchorPoint(), eng::Vec2(0.5f, 0));
    EXPECT_EQ(hit->getPosition(), eng::Vec2(unit->fHeroWidth / 2, 50));
    EXPECT_EQ(hit->getLocalZOrder(), -1);
    unit->ShowSkillEffect(nullptr);  // a null record does nothing

    // bomb-mode effects are kept, even past their own end, until removed together
    EffectSprite* trap = EffectSprite::initEffectType(2, 697, 0, false);
    ASSERT_NE(trap, nullptr);
    unit->addChild(trap);
    unit->AddBombModeEffect(trap);
    unit->AddBombModeEffect(trap);
    EXPECT_EQ(unit->mapBombModeEffect.size(), 1u);
    trap->removeFromParent();
    frames(1);
    unit->RemoveBombModeEffect();
    EXPECT_TRUE(unit->mapBombModeEffect.empty());
}

TEST_F(TankFigureTest, BarsNeedTheHeroRecord) {
    Owned<TankSprite> unit(TankSprite::initHeroType(kZuzu));
    unit->nHeroID = 999999;
    EXPECT_EQ(unit->AddBloodProcess(), -1);
    EXPECT_EQ(unit->AddDefensProcess(), -1);
    unit->nHeroID = kZuzu;
    EXPECT_EQ(unit->AddBloodProcess(), 0);
}

TEST_F(TankFigureTest, ReleasedUnitsIgnoreFigureCalls) {
    TankSprite* unit = make(kZuzu, 5);
    ASSERT_NE(unit, nullptr);
    unit->bReleased = 1;
    unit->SetTankRotation(2);
    unit->doBodyAction(0.1f);
    unit->AddHeroColorFlag(0);
    EXPECT_EQ(shown(unit->pHeroBody), "zuzudownbody.png");
    EXPECT_EQ(running(unit->pHeroBody), 0u);
    EXPECT_EQ(unit->getChildByTag(BattleNodeTag::ColorFlag), nullptr);
    EXPECT_EQ(unit->GetHeroCenterPostion(), eng::Vec2());
    unit->bReleased = 0;
    unit->setPosition(100, 100);
    eng::Size body = unit->pHeroBody->getContentSize();
    eng::Vec2 b = unit->pHeroBody->getPosition();
    EXPECT_EQ(unit->GetHeroCenterPostion(),
              eng::Vec2(100 + b.x + body.width / 2 - unit->fHeroWidth / 2, 100 + b.y + body.height / 2 - unit->fHeroHeight / 2));
}

TEST_F(TankFigureTest, CachedBuildTakesFramesNamedLikeTheFiles) {
    Owned<TankSprite> unit(TankSprite::initHeroType(kZuzu));
    layer->addChild(unit.get());
    eng::Texture2D* tex = eng::TextureCache::getInstance()->addImage(GetGameHeroFilePath("zuzu/zuzuleftbody.png"));
    ASSERT_NE(tex, nullptr);
    auto* frame = eng::SpriteFrame::create(tex, eng::Rect(0, 0, 20, 10));
    eng::SpriteFrameCache::getInstance()->addSpriteFrame(frame, "zuzu/zuzuleftbody.png");
    unit->ShowTankRotationCached(2);
    ASSERT_NE(unit->pHeroBody, nullptr);
    EXPECT_TRUE(unit->pHeroBody->isFrameDisplayed(frame));
    EXPECT_EQ(unit->pHeroHead, nullptr);  // no such frame: left out
}

// A figure keeps its bob's sequences and runs them again: every frame its parts must stand where a
// figure making fresh ones would put them, through stops, a change of pace, a turn and removal.
TEST_F(TankFigureTest, RunAgainTheBobMovesEveryPartAsFreshOnesWould) {
    std::vector<eng::RefPtr<eng::Action>> held;  // every action the fresh figure ran
    for (int id : {kZuzu, kSlime, kRobot}) {
        SCOPED_TRACE(id);
        TankSprite* again = make(id);
        TankSprite* fresh = make(id);
        ASSERT_TRUE(again && fresh);
        float t = 0.2f;
        eng::Action* firstBodyBob = nullptr;
        eng::Action* laterBodyBob = nullptr;
        for (int frame = 0; frame < 260; ++frame) {
            if (frame == 60 || frame == 61 + 17) {  // stopped at the start of a bob and in its middle
                again->stopBodyAction();
                fresh->stopBodyAction();
            }
            if (frame == 130) t = 0.1f;  // the pace changes: the bob is made again for it
            if (frame == 200) {
                again->SetTankRotation(2);
                fresh->SetTankRotation(2);
            }
            for (TankSprite* u : {again, fresh}) u->doBodyAction(t);
            holdRunning(fresh, held);
            if (frame == 0) firstBodyBob = again->parts_[figure::Body]->getActionByTag(eng::Action::kInvalidTag);
            if (frame == 120) laterBodyBob = again->parts_[figure::Body]->getActionByTag(eng::Action::kInvalidTag);
            frames(1);
            ASSERT_EQ(partPositions(again), partPositions(fresh)) << "frame " << frame;
        }
        // the run-again figure used its first body bob again; the fresh one never did
        EXPECT_NE(firstBodyBob, nullptr);
        EXPECT_EQ(laterBodyBob, firstBodyBob);
        // removed while a kept bob runs on its parts: both go without harm
        again->removeFromParent();
        fresh->removeFromParent();
        frames(2);
        held.clear();
    }
}

// One bob, leg by leg (0.2 s, twelve frames each): body, face and trousers dip from the body's
// position (4, 4 and 3 down), wait and come back; head and weapon nod from their own (4 down, on
// to 6 and 7, and back); after the last leg each part is put back by the body's width and runs
// nothing from the next frame.
TEST_F(TankFigureTest, TheBobDipsAndNodsEachPartOnItsLegEnds) {
    TankSprite* unit = make(kZuzu);
    ASSERT_NE(unit, nullptr);
    const std::vector<eng::Vec2> at0 = partPositions(unit);
    const eng::Vec2 body = at0[figure::Body];
    auto down = [](eng::Vec2 p, float d) { return eng::Vec2(p.x, p.y - d); };
    auto dipped = [&](const std::vector<eng::Vec2>& now, float dip, float kuzi) {
        EXPECT_EQ(now[figure::Body], down(body, dip));
        EXPECT_EQ(now[figure::Face], down(body, dip));
        EXPECT_EQ(now[figure::Kuzi], down(body, kuzi));
        EXPECT_EQ(now[figure::Foot], at0[figure::Foot]);
    };
    unit->doBodyAction(0.2f);
    for (eng::Sprite* part : unit->parts_) EXPECT_EQ(running(part), 1u);
    frames(12);  // the first leg's end
    std::vector<eng::Vec2> now = partPositions(unit);
    dipped(now, 4, 3);
    EXPECT_EQ(now[figure::Head], down(at0[figure::Head], 4));
    EXPECT_EQ(now[figure::Weapon], down(at0[figure::Weapon], 4));
    frames(11);  // a frame short of the second leg's end
    now = partPositions(unit);
    dipped(now, 4, 3);
    for (auto [part, to] : {std::pair{figure::Head, 6.0f}, {figure::Weapon, 7.0f}}) {
        const float y = now[part].y, start = at0[part].y;
        EXPECT_LT(y, start - 4) << part;
        EXPECT_GT(y, start - to) << part;
        EXPECT_LT(y - (start - to), (to - 4) / 6) << part << ": most of the way";
    }
    for (eng::Sprite* part : unit->parts_) EXPECT_EQ(running(part), 1u);
    frames(13);  // the last leg's end
    const float width = unit->pHeroBody->getContentSize().width;
    EXPECT_EQ(unit->pHeroBody->getPosition(), body);
    EXPECT_FLOAT_EQ(unit->pHeroHead->getPosition().x, (unit->fHeroWidth - width) / 2);
    EXPECT_FLOAT_EQ(unit->pHeroWeapon->getPosition().x, (unit->fHeroWidth - width) / 2);
    EXPECT_EQ(unit->pHeroHead->getPosition().y, at0[figure::Head].y);
    for (eng::Sprite* part : unit->parts_) EXPECT_EQ(running(part), 0u);
}
