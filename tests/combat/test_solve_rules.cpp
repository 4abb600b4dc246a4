// The rules of a continuing contact over real units, blocks, bombs and dropped items: hiding in
// grass, the trial's exit door, bombs that let their own units through, pick-ups into the item
// slots, and what separation undoes.
#include "Protocol/Packing.h"
#include "battle/BattleGlobals.h"
#include "battle/ShotHitRules.h"
#include "battle/SolveRules.h"
#include "battle/units/BulletSprite.h"
#include "combat/combat_fixture.h"
#include "engine/Audio.h"
#include "engine/physics/Physics.h"

using namespace combattest;
using R = ContactResult;
using Tag = BattleNodeTag;

namespace {
constexpr int kGrass = 3, kTrialDoor = 13, kBrick = 1;
constexpr int kPotion = 102;  // an item that drops; its slot holds column 23 of them

class SolveTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        eng::Audio::install(std::make_unique<eng::RecordingAudio>());
        ResetBattleGlobals();
        for (int k = 20; k <= 22; ++k) CPlayerData.nAttr[k] = 0;
        hero = unit(kHero, 1, 100);
        ASSERT_NE(hero, nullptr);
        hero->nPlayerID = 31;
        hero->nSeatID = 3;
        CPlayerData.nPlayerID = 31;
    }
    void TearDown() override {
        ResetBattleGlobals();
        for (int k = 20; k <= 22; ++k) CPlayerData.nAttr[k] = 0;
        CombatTest::TearDown();
    }
    static int hidingSounds() {
        int n = 0;
        for (const auto& c : eng::Audio::recording()->calls())
            n += c.op == "playEffect" && c.path.find("grass_hide") != std::string::npos;
        return n;
    }
    BulletSprite* drop(int itemId, const eng::Vec2& at, int index = 4, int cell = 3 * 65536 + 7) {
        BulletSprite* d = BulletSprite::initItemType(itemId);
        EXPECT_NE(d, nullptr) << itemId;
        if (!d) return nullptr;
        d->setTag(Tag::DroppedItem);
        d->nItemID = itemId;
        d->nFlyDirection = index;
        d->nDirection = cell;
        d->setPosition(at);
        layer->addChild(d, 3);
        d->autorelease();  // the factory's extra reference: the layer holds it here
        return d;
    }
    float T() const { return GamePalyLayer::TileSize(); }

    TankSprite* hero = nullptr;
};

// A unit driven across a grass block: visible until it reaches the centre, then put exactly on
// the block and hidden while centred, shown again once past the centre and by separation.
TEST_F(SolveTest, UnitCrossingAHidingBlockHidesAtItsCentreOnly) {
    BlockSprite* grass = block(kGrass);
    ASSERT_NE(grass, nullptr);
    grass->setPosition(380, 190);
    const float h = float(int(T() * 0.5f));
    std::vector<bool> shown;
    int snaps = 0;
    for (float x = 380 - T(); x <= 380 + T(); x += 4) {
        hero->setPosition(x, 193);
        const eng::Vec2 before = hero->getPosition();
        EXPECT_EQ(BeginSolveRule(field, hero, grass), R::Ignore);
        const bool centred = std::fabs(before.x - 380) < h;
        if (hero->getPosition() != before) {
            ++snaps;
            EXPECT_TRUE(centred) << "snapped off the centre at " << x;
            EXPECT_EQ(hero->getPosition(), grass->getPosition());
        }
        EXPECT_EQ(hero->isVisible(), !centred) << x;
        EXPECT_EQ(bool(hero->bHidingInBlock), centred) << x;
        EXPECT_EQ(bool(hero->bHidingCentred), centred) << x;
        shown.push_back(hero->isVisible());
    }
    EXPECT_EQ(snaps, 1) << "put on the centre once, when it first gets there";
    EXPECT_EQ(hidingSounds(), 2) << "in and out";
    EXPECT_TRUE(shown.front());
    EXPECT_TRUE(shown.back());
    EXPECT_EQ(BeginSeparateRule(hero, grass), 0);
    EXPECT_TRUE(hero->isVisible());

    // a pass along the block's edge never reaches the centre: never hidden, never moved
    for (float x = 380 - T(); x <= 380 + T(); x += 4) {
        hero->setPosition(x, 190 + h);
        EXPECT_EQ(BeginSolveRule(field, hero, grass), R::Ignore);
        EXPECT_TRUE(hero->isVisible());
        EXPECT_EQ(hero->getPosition(), eng::Vec2(x, 190 + h));
    }
}

// A cloaked unit of the other side stays unseen when it leaves the centre; separation shows a
// unit unless it is cloaked, whatever its side.
TEST_F(SolveTest, CloakedEnemyStaysHiddenOutOfTheGrass) {
    BlockSprite* grass = block(kGrass);
    ASSERT_NE(grass, nullptr);
    grass->setPosition(380, 190);
    TankSprite* enemy = unit(kHero, 0, 100);
    enemy->bEffectFlags.bInvisible = 1;
    enemy->setPosition(380, 190);
    BeginSolveRule(field, enemy, grass);
    EXPECT_FALSE(enemy->isVisible());
    enemy->setPosition(380 + T() * 0.75f, 190);
    BeginSolveRule(field, enemy, grass);
    EXPECT_FALSE(enemy->isVisible()) << "cloaked enemy";
    EXPECT_FALSE(enemy->bHidingInBlock);
    BeginSeparateRule(enemy, grass);
    EXPECT_FALSE(enemy->isVisible());

    hero->bEffectFlags.bInvisible = 1;  // a cloaked unit of the local side is seen out of the grass
    hero->setPosition(380, 190);
    BeginSolveRule(field, hero, grass);
    hero->setPosition(380 + T() * 0.75f, 190);
    BeginSolveRule(field, hero, grass);
    EXPECT_TRUE(hero->isVisible());
    hero->setVisible(false);
    BeginSeparateRule(hero, grass);
    EXPECT_FALSE(hero->isVisible()) << "separation keeps every cloaked unit hidden";
    hero->bEffectFlags.bInvisible = 0;
    BeginSeparateRule(hero, grass);
    EXPECT_TRUE(hero->isVisible());

    TankSprite* rider = unit(kHero, 1, 100);  // a unit riding a bomb is left alone
    rider->bEffectFlags.bFlyBombMode = 1;
    rider->setPosition(380, 190);
    EXPECT_EQ(BeginSolveRule(field, rider, grass), R::Ignore);
    EXPECT_TRUE(rider->isVisible());
    EXPECT_EQ(BeginSolveRule(field, rider, node(Tag::MapEdge)), R::NotHandled) << "the map's edge still holds it";
    EXPECT_EQ(BeginSeparateRule(rider, grass), 0);
}

// The exit door of a trial level: only in mode 1, only with every monster killed and the unit
// on its centre; it asks once for the next level and carries the hero's hp and defence.
TEST_F(SolveTest, TrialDoorOpensOnlyInTheTrialWithEveryMonsterKilled) {
    BlockSprite* door = block(kTrialDoor);
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->nBlockKind, 6);
    door->setPosition(380, 190);
    hero->setPosition(384, 186);
    hero->nHeroBlood = 64;
    hero->nHeroMaxDefense = hero->nHeroDefense = 12;
    field.myHero = hero;
    CBattleRoom.nMonsterTotal = 2;
    struct Case { int mode, killed; eng::Vec2 at; bool opens; } cases[] = {
        {1, 1, {384, 186}, false},  // one monster alive
        {0, 2, {384, 186}, false},  // a copy, not a trial: only a passable tile
        {3, 2, {384, 186}, false},
        {1, 2, {380 + 40, 190}, false},  // off the centre
        {1, 2, {384, 186}, true},
    };
    for (const Case& c : cases) {
        GamePlayMode = c.mode;
        CBattleRoom.nMonsterKilled = c.killed;
        hero->setPosition(c.at);
        EXPECT_EQ(BeginSolveRule(field, hero, door), R::Ignore) << c.mode << " " << c.killed;
        EXPECT_EQ(field.screens.size(), c.opens ? 1u : 0u) << c.mode << " " << c.killed;
    }
    EXPECT_EQ(field.screens, std::vector<int>{1});
    EXPECT_EQ(nPVELiLianID, 1);
    EXPECT_EQ(nPVELilianBloodValue, 64);
    EXPECT_EQ(nPVELilianDefValue, 12);
    EXPECT_EQ(GamePlayMode, 1);
    // the next step on the door, before the change happens, asks nothing more
    EXPECT_EQ(BeginSolveRule(field, hero, door), R::Ignore);
    EXPECT_EQ(field.screens.size(), 1u);
    EXPECT_EQ(nPVELiLianID, 1);
    EXPECT_EQ(BeginSeparateRule(hero, door), 0);

    BlockSprite* brick = block(kBrick);
    EXPECT_EQ(BeginSolveRule(field, hero, brick), R::Collide) << "other blocks stop units";
    EXPECT_EQ(BeginSeparateRule(hero, brick), 1);
}

// The pass-mode bomb over its whole contact: an edge touch collides at the start and at every
// step, a close touch passes and keeps passing, separation takes the unit off the list.
TEST_F(SolveTest, PassModeBombContactFromEdgeTouchToSeparation) {
    _item_data_Info& timed = item(500);
    timed.nEffectType = 54;
    SkillBulletSprite* bomb = shot(Tag::BombShot, 500, 1, hero);
    bomb->nPassMode = 1;
    bomb->fShotWidth = 40;
    hero->fHeroWidth = 60;
    bomb->setPosition(300, 300);
    auto begin = [&] {
        return DispatchContact(hero, bomb, [&](eng::Node* f, eng::Node* s, ContactExtras& ex) {
            return BeginConnectRule(field, f, s, {}, {}, ex);
        }).keep;
    };
    auto solve = [&] {
        return DispatchContact(hero, bomb, [&](eng::Node* f, eng::Node* s, ContactExtras&) {
            return BeginSolveRule(field, f, s);
        }).keep;
    };
    hero->setPosition(345, 300);
    EXPECT_TRUE(begin()) << "edge touch collides";
    EXPECT_TRUE(solve());
    EXPECT_TRUE(solve());
    hero->setPosition(310, 300);
    EXPECT_FALSE(begin()) << "close touch passes";
    EXPECT_FALSE(solve());
    hero->setPosition(345, 300);
    EXPECT_FALSE(solve()) << "listed: passes wherever it is";
    EXPECT_EQ(BeginSeparateRule(bomb, hero), 0);
    EXPECT_FALSE(bomb->FindContactPlayer(31));
    EXPECT_TRUE(solve());
    EXPECT_TRUE(begin()) << "a new edge touch collides again";
    bomb->nPassMode = 0;
    bomb->AddContactPlayer(31);
    EXPECT_TRUE(solve()) << "out of pass mode the list counts for nothing";
}

// A unit is known by what it is, not by its tag: the quick answers for blocks and plain nodes
// (the map's edges) agree with the full cast, and a bomb lets its listed unit through whatever
// the unit's or the partner's tag.
TEST_F(SolveTest, UnitsAreKnownByTypeWhateverTheirTag) {
    TankSprite* taggedAsBlock = unit(kHero, 1);
    ASSERT_NE(taggedAsBlock, nullptr);
    taggedAsBlock->setTag(Tag::Block);
    BlockSprite* brick = block(kBrick);
    ASSERT_NE(brick, nullptr);
    BlockSprite* brickAsHero = block(kBrick);
    ASSERT_NE(brickAsHero, nullptr);
    brickAsHero->setTag(Tag::Hero);
    eng::Node* edge = node(Tag::MapEdge);
    eng::Node* plainAsHero = node(Tag::Hero);
    SkillBulletSprite* other = shot(Tag::BombShot, 500, 1);
    struct Case { const char* name; eng::Node* node; TankSprite* unit; };
    const Case cases[] = {
        {"hero", hero, hero},
        {"unit tagged as a block", taggedAsBlock, taggedAsBlock},
        {"brick", brick, nullptr},
        {"brick tagged as a hero", brickAsHero, nullptr},
        {"map edge", edge, nullptr},
        {"plain node tagged as a hero", plainAsHero, nullptr},
        {"shot", other, nullptr},
        {"none", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnitOf(c.node), c.unit) << c.name;
        if (c.node) EXPECT_EQ(UnitOf(c.node), dynamic_cast<TankSprite*>(c.node)) << c.name;
    }

    _item_data_Info& timed = item(500);
    timed.nEffectType = 54;
    SkillBulletSprite* bomb = shot(Tag::BombShot, 500, 1, hero);
    bomb->nPassMode = 1;
    taggedAsBlock->nPlayerID = 77;
    bomb->AddContactPlayer(77);
    bomb->AddContactPlayer(31);
    EXPECT_EQ(BeginSolveRule(field, bomb, taggedAsBlock), R::Ignore) << "a listed unit tagged as a block";
    EXPECT_EQ(BeginSolveRule(field, bomb, hero), R::Ignore);
    EXPECT_EQ(BeginSolveRule(field, bomb, brickAsHero), R::NotHandled) << "a block tagged as a hero is no unit";
    EXPECT_EQ(BeginSolveRule(field, bomb, plainAsHero), R::NotHandled);
    EXPECT_EQ(BeginSolveRule(field, bomb, brick), R::NotHandled);
    EXPECT_EQ(BeginSolveRule(field, hero, brickAsHero), R::NotHandled) << "a hero rests on blocks by tag";
    EXPECT_EQ(BeginSolveRule(field, hero, brick), R::Collide);
    bomb->DelContactPlayer(77);
    EXPECT_EQ(BeginSolveRule(field, bomb, taggedAsBlock), R::Collide) << "no longer listed";
}

struct SlotCase {
    const char* name;
    int slots[3];
    int result;
    int after[3];
    std::vector<std::pair<int, int>> icons;
    int refreshes;
};

// Filling the local player's item slots in the device modes, by what they hold.
TEST_F(SolveTest, PickUpFillsSlotsBelowTheirMaximum) {
    _item_data_Info& potion = item(kPotion);
    potion.nCol23 = 3;
    const int p = kPotion * 65536, other = 101 * 65536;
    const SlotCase cases[] = {
        {"all empty: the first, new", {0, 0, 0}, R::RemoveFirst, {p + 257, 0, 0}, {{0, kPotion}}, 0},
        {"one more of the same", {p + 2, 0, 0}, R::RemoveFirst, {p + 3, 0, 0}, {}, 1},
        {"the new mark goes with the count", {p + 257, 0, 0}, R::RemoveFirst, {p + 2, 0, 0}, {}, 1},
        {"first full: the next empty, count 1", {p + 3, 0, 0}, R::RemoveFirst, {p + 3, p + 257, 0}, {{1, kPotion}}, 0},
        {"same item later in the slots", {other + 1, p + 1, 0}, R::RemoveFirst, {other + 1, p + 2, 0}, {}, 1},
        {"full of others", {other + 1, other + 2, other + 3}, R::Ignore, {other + 1, other + 2, other + 3}, {}, 0},
        {"full of it", {p + 3, p + 3, p + 3}, R::Ignore, {p + 3, p + 3, p + 3}, {}, 0},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < 3; ++k) CPlayerData.nAttr[20 + k] = c.slots[k];
        field.buttonIcons.clear();
        field.buttonRefreshes = 0;
        BulletSprite* d = drop(kPotion, {200, 200});
        ASSERT_NE(d, nullptr);
        hero->setPosition(205, 195);
        EXPECT_EQ(DropSolveUnit(field, *d, *hero), c.result);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(CPlayerData.nAttr[20 + k], c.after[k]) << k;
        EXPECT_EQ(field.buttonIcons, c.icons);
        EXPECT_EQ(field.buttonRefreshes, c.refreshes);
        EXPECT_TRUE(link.picks.empty());
    }
    BulletSprite* d = drop(kPotion, {200, 200});
    hero->setPosition(200 + T() / 2 + 1, 200);
    EXPECT_EQ(DropSolveUnit(field, *d, *hero), R::Ignore) << "not on the centre";
    TankSprite* monster = unit(kSlime, 2, 100);
    monster->setPosition(200, 200);
    EXPECT_EQ(DropSolveUnit(field, *d, *monster), R::Ignore) << "monsters pick nothing";
    d->nItemID = 99999;
    hero->setPosition(200, 200);
    EXPECT_EQ(DropSolveUnit(field, *d, *hero), R::Ignore) << "no record";
}

// In room games and bomb mode the picking player's device reports once per contact and leaves
// the item and the slots to the room's answer.
TEST_F(SolveTest, RoomPickUpReportsOncePerContact) {
    item(kPotion).nCol23 = 3;
    for (int bombMode : {0, 1}) {
        SCOPED_TRACE(bombMode);
        GamePlayMode = 3;
        seatMe(false);
        CBattleRoom.nBombMode = bombMode;
        link.picks.clear();
        hero->bPickPending = 0;
        BulletSprite* d = drop(kPotion, {200, 200}, 6, 2 * 65536 + 9);
        hero->setPosition(200, 200);
        for (int step = 0; step < 5; ++step) EXPECT_EQ(DropSolveUnit(field, *d, *hero), R::Ignore);
        EXPECT_EQ(link.picks, (std::vector<std::vector<int>>{{kPotion, 6, 3, 2 * 65536 + 9}}));
        EXPECT_TRUE(hero->bPickPending);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(CPlayerData.nAttr[20 + k], 0);
        EXPECT_EQ(BeginSeparateRule(d, hero), 0);
        EXPECT_FALSE(hero->bPickPending);
        DropSolveUnit(field, *d, *hero);
        EXPECT_EQ(link.picks.size(), 2u) << "stepping on again reports again";

        TankSprite* mate = unit(kHero, 1, 100);  // another player's unit: its own device reports
        mate->nPlayerID = 77;
        mate->setPosition(200, 200);
        DropSolveUnit(field, *d, *mate);
        EXPECT_EQ(link.picks.size(), 2u);
    }
    // a room game with every slot taken by other items reports nothing
    CBattleRoom.nBombMode = 0;
    for (int k = 0; k < 3; ++k) CPlayerData.nAttr[20 + k] = 101 * 65536 + 1;
    link.picks.clear();
    hero->bPickPending = 0;
    BulletSprite* d = drop(kPotion, {200, 200});
    EXPECT_EQ(DropSolveUnit(field, *d, *hero), R::Ignore);
    EXPECT_TRUE(link.picks.empty());
}

// Through the battle layer's own pre-solve callback: a pick-up without a HUD still fills the
// slot, and the item leaves the field.
TEST_F(SolveTest, LayerPreSolvePicksUpWithoutAHud) {
    item(kPotion).nCol23 = 3;
    BulletSprite* d = drop(kPotion, {200, 200});
    ASSERT_NE(d, nullptr);
    d->retain();  // what the battle's removal gives back
    layer->vecDropItems.emplace_back(d);
    hero->createcpSpaceObject();
    hero->setPosition(200, 200);
    ASSERT_NE(d->getPhysicsBody(), nullptr);
    ASSERT_NE(hero->getPhysicsBody(), nullptr);
    eng::PhysicsContact contact;
    contact.bodyA = hero->getPhysicsBody();
    contact.bodyB = d->getPhysicsBody();
    EXPECT_FALSE(layer->cpPreSolveFunc(contact));
    EXPECT_EQ(CPlayerData.nAttr[20], kPotion * 65536 + 257);
    EXPECT_TRUE(d->bReleased);
    EXPECT_TRUE(layer->vecDropItems.empty());
    layer->cpSeparateFunc(contact);
    EXPECT_FALSE(hero->bPickPending);
}
}  // namespace
