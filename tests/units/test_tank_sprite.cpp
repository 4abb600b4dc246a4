// Units: creation from the records, attribute arithmetic and clamps, hp and defence setters,
// computer-unit slots, room-master rights, chat bubble and side flag.
#include "battle/BossBloodSprite.h"
#include "ui/EffectSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Label.h"
#include "engine/physics/Physics.h"
#include "units/units_fixture.h"

using namespace unitstest;

namespace {
constexpr int kZuzu = 100001;    // hero, base picture hero_base_zuzu 70 x 70
constexpr int kSlime = 200001;   // monster
constexpr int kRobot = 300002;   // boss kind 2

// Each test gets a fresh scene with a battle layer in it, but the tables are loaded per suite, so
// a record that one test edits stays edited for the next unless it is put back.
class TankSpriteTest : public UnitsTest {};
}  // namespace

TEST_F(TankSpriteTest, CreationCopiesTheRecordsAndHandsOutOneExtraReference) {
    // Both scales are set before the unit is made, and their product, 0.5 * 0.8 = 0.4, is the node
    // scale expected below.
    nScaleUIPercent = 0.5f;
    nScaleBombModeUIPercent = 0.8f;
    // Owned gives back the caller's reference at the end of the test; the pool's goes at a later
    // frame.
    Owned<TankSprite> unit(TankSprite::initHeroType(kZuzu));
    ASSERT_TRUE(unit);
    _heroInfo* rec = tables()->GetHeroInfo(kZuzu);
    EXPECT_EQ(unit->getReferenceCount(), 2u);  // the pool's and the caller's
    EXPECT_EQ(unit->getTag(), BattleNodeTag::Hero);
    EXPECT_EQ(eng::Size(unit->fHeroWidth, unit->fHeroHeight), art("data/res/gameEffect/hero_base_zuzu.png"));
    EXPECT_EQ(unit->strKeyName, "zuzu");
    EXPECT_EQ(unit->nSpeedValue, rec->nSpeed);
    EXPECT_EQ(unit->nWeaponID, rec->nWeaponID);
    EXPECT_EQ(unit->nAttackValue, rec->nAttack);
    EXPECT_EQ(unit->nFigureParam[1], rec->nWalkFrames);
    EXPECT_EQ(unit->nHeroType, 0);
    EXPECT_FALSE(unit->bTankSpriteCached);  // sprite kind 1: single files
    EXPECT_FLOAT_EQ(unit->getScaleX(), 0.4f);
    _hero_attr_info* attr = tables()->GetMapHeroAttrInfo(1);
    EXPECT_EQ(unit->nHeroMaxBlood, attr->nMaxHp);
    EXPECT_EQ(unit->nHeroMaxDefense, attr->nMaxDefense);
    EXPECT_EQ(unit->nHeroBlood, 500);
    EXPECT_EQ(unit->nTankRotaion, 0);
    EXPECT_EQ(unit->pHeroBody, nullptr);

    eng::PhysicsBody* body = unit->getPhysicsBody();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isDynamic());
    EXPECT_EQ(body->getTag(), BattleNodeTag::Hero);
    EXPECT_FLOAT_EQ(body->getMass(), 1.0f);
    // All 32 bits are set in both masks, so the body belongs to every category and asks for
    // contact reports from every category.
    EXPECT_EQ(body->getContactTestBitmask(), 0xffffffffu);
    EXPECT_EQ(body->getCategoryBitmask(), 0xffffffffu);
    layer->addChild(unit.get());
    unit->setPosition(300, 200);
    // The box is read after a frame has run with the unit in the scene, at its final position and
    // scale.
    frames(1);
    // radius half the picture width, scaled with the unit
    eng::Rect box = body->getShapesBoundingBox();
    // The circle has radius 35 * 0.4 = 14, so its box is 28 wide, give or take half a pixel.
    EXPECT_NEAR(box.size.width, 70 * 0.4f, 0.5f);
}

TEST_F(TankSpriteTest, CreationFailsWithoutRecordOrPicture) {
    EXPECT_EQ(TankSprite::initHeroType(999999), nullptr);
    _heroInfo* rec = tables()->GetHeroInfo(kZuzu);
    // The record is the shared table entry, not a copy. The checks that follow use EXPECT, so a
    // failed one still reaches the line that restores the name.
    std::string kept = rec->strPicture;
    rec->strPicture = "no_such_picture";
    EXPECT_EQ(TankSprite::initHeroType(kZuzu), nullptr);
    rec->strPicture = "../escape";  // names from downloadable tables stay inside their folder
    EXPECT_EQ(TankSprite::initHeroType(kZuzu), nullptr);
    rec->strPicture = kept;
}

TEST_F(TankSpriteTest, BarsShowForHeroesAndMonstersAndHideForBosses) {
    struct Case { int id; bool hpBarVisible; } cases[] = {{kZuzu, true}, {kSlime, true}, {kRobot, false}};
    for (const Case& c : cases) {
        Owned<TankSprite> unit(TankSprite::initHeroType(c.id));
        ASSERT_TRUE(unit) << c.id;
        ASSERT_NE(unit->pBloodProcess, nullptr);
        ASSERT_NE(unit->pDefensProcess, nullptr);
        // A boss still has both bar nodes, and only the visibility differs, so code that updates a
        // bar needs no test for the kind of unit.
        EXPECT_EQ(unit->pBloodProcess->isVisible(), c.hpBarVisible) << c.id;
        EXPECT_EQ(unit->pBloodProcess->getLocalZOrder(), 40);
        EXPECT_EQ(unit->pDefensProcess->getLocalZOrder(), 50);
        EXPECT_FLOAT_EQ(unit->pBloodProcess->getPercentage(), 100);
        EXPECT_FLOAT_EQ(unit->pDefensProcess->getPercentage(), 0);
        EXPECT_EQ(unit->pBloodProcess->getPosition(), eng::Vec2(unit->fHeroWidth / 2, unit->fHeroHeight + 50));
        EXPECT_EQ(unit->pBloodProcess->getChildrenCount(), 2u);  // frame and highlight
    }
}

TEST_F(TankSpriteTest, AttackAndSpeedFiguresAreClamped) {
    // Base plus bonus minus malus, held between 10 and 430: 5 rises to 10, 400 + 100 = 500 drops
    // to 430, and 100 + 20 - 50 = 70 passes unchanged.
    struct Case { int base, bonus, malus; int attack; } attacks[] = {
        {5, 0, 0, 10}, {400, 100, 0, 430}, {100, 20, 50, 70}};
    // The last row fixes the order of the steps: 50 - 40 = 10 is first raised to 30, then the
    // boost of 5 makes 35. One clamp on the sum, 15, would give 30. In the middle row 60 + 40 =
    // 100 is cut to 80.
    struct SpeedCase { int base, slow, boost; int returned, figure; } speeds[] = {
        {20, 0, 0, 70, 30}, {60, 0, 40, 20, 80}, {50, 40, 5, 65, 35}};
    Owned<TankSprite> unit(TankSprite::initHeroType(kZuzu));
    ASSERT_TRUE(unit);
    for (const Case& c : attacks) {
        unit->nBaseAttack = c.base, unit->nAttackBonus = c.bonus, unit->nAttackMalus = c.malus;
        EXPECT_EQ(unit->GetHeroAttackValue(), c.attack) << c.base;
        // The getter also stores its result, so this field is right only after the call above.
        EXPECT_EQ(unit->nAttackValue, c.attack);
    }
    for (const SpeedCase& c : speeds) {
        unit->nBaseSpeed = c.base, unit->nSpeedSlow = c.slow, unit->nSpeedBoost = c.boost;
        // The returned value runs the other way from the stored figure, as 100 minus it: a figure
        // of 80 returns 20, and 35 returns 65. A faster unit gets a smaller number.
        EXPECT_EQ(unit->GetHeroSpeedValue(), c.returned) << c.base;
        EXPECT_EQ(unit->nSpeedValue, c.figure) << c.base;
    }
}

TEST_F(TankSpriteTest, HpAndDefenceSettersKeepToTheirCaps) {
    Owned<TankSprite> unit(TankSprite::initHeroType(kZuzu));
    ASSERT_TRUE(unit);
    // The pool alone keeps this bar alive, so no frame may run before the last read of boss
    // further down.
    auto* boss = BossBloodSprite::create();
    unit->SetBossBloodProcess(boss);
    // Round caps replace those from the attribute record, so that 100 of 400 hp and 50 of 200
    // defence both come to 25 %.
    unit->nHeroMaxBlood = 400;
    unit->nHeroMaxDefense = 200;

    unit->SetHeroBlood(1000);
    EXPECT_EQ(unit->nHeroBlood, 400);
    unit->SetHeroBlood(100);
    EXPECT_EQ(unit->GetHeroBloodPercent(), 25);
    EXPECT_FLOAT_EQ(unit->pBloodProcess->getPercentage(), 25);
    EXPECT_EQ(boss->GetBooldValue(), 25);
    // 100 + 350 = 450 is cut to the cap, so healing obeys the same limit as setting.
    unit->AddBlood(350);
    EXPECT_EQ(unit->nHeroBlood, 400);

    unit->SetHeroDefense(500);
    EXPECT_EQ(unit->nHeroDefense, 200);
    EXPECT_FLOAT_EQ(unit->pDefensProcess->getPercentage(), 100);
    unit->SetHeroDefense(20);
    unit->AddDef(30);
    EXPECT_EQ(unit->nHeroDefense, 50);
    EXPECT_FLOAT_EQ(unit->pDefensProcess->getPercentage(), 25);
    unit->ReduceDef(80);  // larger than the pool: 0; the bar keeps its value
    EXPECT_EQ(unit->nHeroDefense, 0);
    EXPECT_FLOAT_EQ(unit->pDefensProcess->getPercentage(), 25);
    unit->nHeroDefense = -5;
    unit->ReduceDef(10);  // an empty pool changes nothing
    EXPECT_EQ(unit->nHeroDefense, -5);

    // a cap of 0 shows 0 %
    unit->nHeroMaxBlood = 0;
    unit->nHeroMaxDefense = 0;
    unit->SetHeroBlood(50);
    // The percentage is hp over the cap, so a cap of 0 needs an answer of its own instead of a
    // division.
    EXPECT_EQ(unit->GetHeroBloodPercent(), 0);
    EXPECT_FLOAT_EQ(unit->pBloodProcess->getPercentage(), 0);
    unit->SetHeroDefense(10);
    EXPECT_FLOAT_EQ(unit->pDefensProcess->getPercentage(), 0);
    // The setter has to work with no boss bar attached. The detached bar still shows the 0 it was
    // given under the zero cap.
    unit->SetBossBloodProcess(nullptr);
    unit->SetHeroBlood(0);
    EXPECT_EQ(boss->GetBooldValue(), 0);

    // a HUD bar that goes first leaves the unit with no bar, not a dangling one
    unit->SetBossBloodProcess(BossBloodSprite::create());
    EXPECT_NE(unit->pBossBlood.get(), nullptr);
    frames(1);  // nothing owns the bar: it is freed
    EXPECT_EQ(unit->pBossBlood.get(), nullptr);
    // The check is that this call returns: the handle now reads null, so the setter must skip the
    // freed bar.
    unit->SetHeroBlood(10);
}

TEST_F(TankSpriteTest, WeaponIntervalFiresOncePerSixtyFrames) {
    Owned<TankSprite> unit(TankSprite::initHeroType(kSlime));
    ASSERT_TRUE(unit);
    // A new unit may fire at once, and this successful call restarts the count, so the loop below
    // begins from 0.
    EXPECT_TRUE(unit->GetMonsterWeaponInterval());
    int shots = 0;
    for (int frame = 0; frame < 180; ++frame) {
        unit->AddMonsterWeaponInterval();
        if (unit->GetMonsterWeaponInterval()) ++shots;
    }
    // Shots fall on frames 60, 120 and 180. The last one lands on the final frame, which is why
    // the counter ends at 0.
    EXPECT_EQ(shots, 3);
    EXPECT_EQ(unit->nWeaponInterval, 0);
}

TEST_F(TankSpriteTest, SlotsTickToTheirCoolDownAndTheFirstReadyOneIsTaken) {
    Owned<TankSprite> unit(TankSprite::initHeroType(kSlime));
    ASSERT_TRUE(unit);
    const int ids[3] = {11, 12, 13}, cds[3] = {3, 2, 2};
    for (int i = 0; i < 3; ++i) {
        unit->nWeaponSlotID[i] = ids[i];
        // The base value is set along with the working one because a tick copies the base over it
        // while the slot is counting.
        unit->nWeaponSlotCD[i] = unit->nWeaponSlotBaseCD[i] = cds[i];
    }
    unit->nSkillSlotID[1] = 7;
    unit->nSkillSlotCD[1] = 1;
    unit->nItemSlotCD = 2;
    // No slot has ticked yet, and 0 is the answer for no weapon ready.
    EXPECT_EQ(unit->GetWeaponID(), 0);
    unit->AddMonsterCd();
    unit->AddMonsterCd();
    // slots 1 and 2 are ready, slot 0 is not: the first ready one restarts, the other keeps
    EXPECT_EQ(unit->GetWeaponID(), 12);
    EXPECT_EQ(unit->nWeaponSlotCount[1], 0);
    EXPECT_EQ(unit->nWeaponSlotCount[2], 2);
    EXPECT_EQ(unit->GetWeaponID(), 13);
    // Slot 0 stands at 2 of 3 and the other two have just restarted, so nothing is left to take.
    EXPECT_EQ(unit->GetWeaponID(), 0);
    EXPECT_EQ(unit->GetSkillID(), 7);
    EXPECT_EQ(unit->GetSkillID(), 0);
    EXPECT_TRUE(unit->GetMonsterItemCd());
    EXPECT_FALSE(unit->GetMonsterItemCd());
    // Five more ticks would carry slot 0 from 2 to 7, but it stops at 3. The skill and item slots
    // restarted when they were taken, and fill again to 1 and 2.
    for (int i = 0; i < 5; ++i) unit->AddMonsterCd();
    EXPECT_EQ(unit->nWeaponSlotCount[0], 3);  // never past the cool-down
    EXPECT_EQ(unit->nSkillSlotCount[1], 1);
    EXPECT_EQ(unit->nItemSlotCount, 2);

    // a changed base cool-down applies at the next tick of a slot still counting
    unit->nWeaponSlotCount[0] = 0;
    unit->nWeaponSlotBaseCD[0] = 5;
    unit->AddMonsterCd();
    EXPECT_EQ(unit->nWeaponSlotCD[0], 5);
    EXPECT_EQ(unit->nWeaponSlotCount[0], 1);
    // a slot with no id is never taken even when full
    unit->nWeaponSlotID[0] = 0;
    // Slot 0 climbs from 1 to its new limit of 5 and is first in order, so only its zero id makes
    // the search move on to slot 1.
    for (int i = 0; i < 5; ++i) unit->AddMonsterCd();
    EXPECT_EQ(unit->GetWeaponID(), 12);
}

TEST_F(TankSpriteTest, PickPendingClearsAfterSixtyFramesAndMonsterCdIsAvailable) {
    Owned<TankSprite> unit(TankSprite::initHeroType(kSlime));
    ASSERT_TRUE(unit);
    unit->bPickPending = 1;
    // The flag holds through 59 ticks; the 60th clears it and its counter together, so the next
    // pick starts a full wait.
    for (int i = 0; i < 59; ++i) unit->AddMonsterCd();
    EXPECT_EQ(unit->bPickPending, 1);
    unit->AddMonsterCd();
    EXPECT_EQ(unit->bPickPending, 0);
    EXPECT_EQ(unit->nPickPendingFrames, 0);

    EXPECT_FALSE(unit->GetMonsterCd());  // nothing counts it up: 0 of 60
    // A successful query uses up the count, just as taking a slot does, while ClearMonsterCd drops
    // a partial count without any answer.
    unit->nMonsterCDCount = 60;
    EXPECT_TRUE(unit->GetMonsterCd());
    EXPECT_EQ(unit->nMonsterCDCount, 0);
    unit->nMonsterCDCount = 9;
    unit->ClearMonsterCd();
    EXPECT_EQ(unit->nMonsterCDCount, 0);
}

// The seats are searched in order and the first one holding the player's id decides. The seat
// index is stored only when the answer is yes.
TEST_F(TankSpriteTest, RoomMasterIsLookedUpInTheSeatsOnEveryCall) {
    constexpr uint64_t kMe = 77, kOther = 5;
    struct Seat { int index; uint64_t player; bool master; };
    struct Case {
        const char* name;
        std::vector<Seat> seats;
        bool master;
        int ownSeat;  // -1: left as it was
    } cases[] = {
        {"no seat holds me", {{0, kOther, true}}, false, -1},
        {"my seat has the flag", {{0, kOther, false}, {5, kMe, true}}, true, 5},
        {"my seat lacks the flag", {{2, kMe, false}, {3, kOther, true}}, false, -1},
        {"the first of my seats decides", {{1, kMe, false}, {6, kMe, true}}, false, -1},
        {"an empty seat is skipped", {{0, 0, true}, {7, kMe, true}}, true, 7},
    };
    Owned<TankSprite> unit(TankSprite::initHeroType(kZuzu));
    ASSERT_TRUE(unit);
    for (const Case& c : cases) {
        // Seats filled by the previous row would otherwise still hold the player and change the
        // result.
        CBattleRoom.clear();
        CPlayerData.nPlayerID = kMe;
        for (const Seat& s : c.seats) {
            CBattleRoom.seats[s.index].nPlayerID = s.player;
            CBattleRoom.seats[s.index].bRoomMaster = s.master;
        }
        // -9 is no seat index, so finding it afterwards proves that the call did not write the
        // field.
        unit->nOwnSeat = -9;
        EXPECT_EQ(unit->isRoomMaster(), c.master) << c.name;
        EXPECT_EQ(unit->nOwnSeat, c.ownSeat < 0 ? -9 : c.ownSeat) << c.name;
    }
    // not cached: a changed seat table answers at once
    CBattleRoom.seats[7].bRoomMaster = 0;
    EXPECT_FALSE(unit->isRoomMaster());
}

TEST_F(TankSpriteTest, ChatBubbleReplacesTheLastAndLeavesAfterFiveSeconds) {
    Owned<TankSprite> unit(TankSprite::initHeroType(kZuzu));
    ASSERT_TRUE(unit);
    layer->addChild(unit.get());
    // The flag height must be set before the bubble is shown, as it lifts the bubble: for a
    // picture 70 high, y is 70 + 85 + 70 = 225.
    unit->nFlagHeight = 70;
    unit->ShowChatMessage(999999);  // no talk record: nothing
    EXPECT_EQ(unit->pChatBubble, nullptr);
    unit->ShowChatMessage(1);
    ASSERT_NE(unit->pChatBubble, nullptr);
    eng::Sprite* first = unit->pChatBubble;
    EXPECT_EQ(first->getPosition(), eng::Vec2(unit->fHeroWidth / 2, unit->fHeroHeight + 85 + 70));
    EXPECT_EQ(first->getLocalZOrder(), 10);
    ASSERT_EQ(first->getChildrenCount(), 1u);
    auto* label = dynamic_cast<eng::Label*>(first->getChildren()[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), tables()->GetMapGameTalkDataInfo(1)->strText);
    EXPECT_EQ(label->getColor(), (eng::Color3B{142, 73, 53}));

    // The first bubble is replaced 120 frames into its life. Had its timer carried over, the
    // second would vanish after 180 more frames instead of a full 300.
    frames(120);
    unit->ShowChatMessage(2);
    eng::Sprite* second = unit->pChatBubble;
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    int bubbles = 0;
    // Either address counts, so an old bubble left among the children would make the total 2.
    for (eng::Node* c : unit->getChildren()) bubbles += c == second || c == first;
    EXPECT_EQ(bubbles, 1);
    // Five seconds are 300 frames at 60 a second: the bubble is still there after 299 and gone
    // after 301.
    frames(299);
    EXPECT_EQ(unit->pChatBubble, second);
    frames(2);
    EXPECT_EQ(unit->pChatBubble, nullptr);
    // The bubble has left by now, so its pointer is only compared and must not be followed.
    for (eng::Node* c : unit->getChildren()) EXPECT_NE(c, (eng::Node*)second);
}

TEST_F(TankSpriteTest, SideFlagBySideAndHeight) {
    struct Case { int side; bool flag; } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {-1, false}};
    for (const Case& c : cases) {
        Owned<TankSprite> unit(TankSprite::initHeroType(kZuzu));
        ASSERT_TRUE(unit);
        // A flag is put on first, so sides 3 and -1 must also take the old one away, not merely
        // add none.
        unit->AddHeroColorFlag(0);
        unit->AddHeroColorFlag(c.side);  // replaces, never adds a second
        int flags = 0;
        for (eng::Node* n : unit->getChildren()) flags += n->getTag() == BattleNodeTag::ColorFlag;
        EXPECT_EQ(flags, c.flag ? 1 : 0) << c.side;
        if (!c.flag) continue;
        auto* flag = dynamic_cast<EffectSprite*>(unit->getChildByTag(BattleNodeTag::ColorFlag));
        ASSERT_NE(flag, nullptr);
        EXPECT_EQ(flag->nEffectID, c.side == 0 ? 688 : c.side == 1 ? 687 : 783);
        EXPECT_EQ(flag->getLocalZOrder(), -2);
        unit->nFlagHeight = 70;
        // Setting nFlagHeight is followed by this call to place the flag. For a picture 70 high, y
        // becomes 35 - 17 + 70 = 88.
        unit->SetHeroFlagHeight();
        EXPECT_EQ(flag->getPosition(), eng::Vec2(unit->fHeroWidth / 2, unit->fHeroHeight / 2 - 17 + 70));
        unit->HideHeroRedFlag();
        EXPECT_FALSE(flag->isVisible());
        unit->ShowHeroRedFlag();
        EXPECT_TRUE(flag->isVisible());
    }
}

TEST_F(TankSpriteTest, HandlesReadNullOnceTheTargetLeavesTheField) {
    Owned<TankSprite> monster(TankSprite::initHeroType(kSlime));
    // The hero stays out of Owned because it is given up through release_sprite and freed a frame
    // later; an Owned would then release it once more.
    TankSprite* hero = TankSprite::initHeroType(kZuzu);
    ASSERT_TRUE(monster);
    ASSERT_NE(hero, nullptr);
    layer->addChild(hero);
    layer->addChild(monster.get());
    monster->pPossessor = hero;
    _item_attack_data_info effect;
    effect.pSource = hero;
    EXPECT_EQ(monster->pPossessor.get(), hero);
    layer->release_sprite(hero);
    // Both handles read null as soon as the hero is taken off the field, before its memory goes,
    // so no holder can act on a unit that has left.
    EXPECT_EQ(monster->pPossessor.get(), nullptr);
    EXPECT_EQ(effect.pSource.get(), nullptr);
    frames(1);  // the hero is freed now; the handles still read null
    EXPECT_EQ(monster->pPossessor.get(), nullptr);
}
