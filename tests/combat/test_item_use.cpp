// Using battle items: throws by kind, barrages, blink, traps, the cool-down reset, placed blasts,
// time bombs, and the units that may not use items.
#include <algorithm>

#include "battle/battle_fixture.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankSprite.h"

using namespace battletest;

namespace {
TablesManager* tables() { return Singleton<TablesManager>::instance(); }

class ItemUseTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        hero = startTrainingHero();
        ASSERT_NE(hero, nullptr);
    }
    void TearDown() override {
        for (auto& [item, row] : saved) *item = row;
        BattleTest::TearDown();
    }
    // The first battle item of an effect kind, kept to be restored after the test.
    _item_data_Info* itemOfKind(int kind) {
        for (int id = 100; id < 600; ++id)
            if (_item_data_Info* i = tables()->GetMapItemDataInfo(id); i && i->nItemKind == 1 && i->nEffectType == kind) {
                if (std::none_of(saved.begin(), saved.end(), [i](auto& p) { return p.first == i; }))
                    saved.emplace_back(i, *i);
                return i;
            }
        return nullptr;
    }
    std::vector<SkillBulletSprite*> shots() const {
        std::vector<SkillBulletSprite*> out;
        for (eng::Node* n : layer->getChildren())
            if (auto* s = dynamic_cast<SkillBulletSprite*>(n); s && !s->bReleased) out.push_back(s);
        return out;
    }
    // Releases every shot, the follow-ups their removal leaves included.
    void clearShots() {
        for (int round = 0; round < 3; ++round)
            for (SkillBulletSprite* s : shots()) layer->release_sprite(s);
    }
    TankSprite* hero = nullptr;
    std::vector<std::pair<_item_data_Info*, _item_data_Info>> saved;
};

TEST_F(ItemUseTest, ThrowsStartAheadAndTakeTheirKindsDepthAndTurn) {
    const eng::Vec2 at = hero->getPosition();
    const float t = T();
    constexpr int Z = -1, Z1 = -2;  // the position's depth, and one above it
    struct Case { int kind, facing, color; eng::Vec2 start; int depth; float rotation; bool flip; };
    const Case cases[] = {
        // facing is the hero's; on the turned field (color 0) it is mirrored first
        {0, 5, 1, {at.x, at.y - t}, 30, 0, false},
        {0, 4, 1, {at.x, at.y + 50}, Z, 0, false},
        {9, 5, 1, {at.x, at.y - 50}, 30, 0, false},
        {9, 5, 0, {at.x, at.y + 50}, 30, 0, false},
        {18, 5, 0, {at.x, at.y + 50}, 30, 0, false},
        {18, 4, 0, {at.x, at.y - t}, Z, 0, false},
        {40, 3, 1, {at.x + 50, at.y}, Z1, 0, true},
        {41, 2, 0, {at.x + 50, at.y}, Z1, 180, true},
        {38, 4, 1, {at.x, at.y + 50}, 30, 0, false},
        {43, 2, 1, {at.x - 50, at.y}, 30, 0, false},
        {43, 4, 1, {at.x, at.y + 50}, Z, 0, false},
        {44, 4, 0, {at.x, at.y - t}, 30, 0, false},
    };
    for (const Case& c : cases) {
        _item_data_Info* item = itemOfKind(c.kind);
        ASSERT_NE(item, nullptr) << "the shipped data holds kind " << c.kind;
        layer->nColor = c.color;
        hero->nTankRotaion = c.facing;
        const int z = layer->GetZOrderValue(at);
        const int depth = c.depth == Z ? z : c.depth == Z1 ? z + 1 : c.depth;
        layer->UseItemWeapon(hero, 8, item->nID, nullptr, at);
        auto made = shots();
        ASSERT_EQ(made.size(), 1u) << c.kind;
        SkillBulletSprite* s = made[0];
        EXPECT_NEAR(s->getPosition().x, c.start.x, 0.01f) << c.kind << "/" << c.facing;
        EXPECT_NEAR(s->getPosition().y, c.start.y, 0.01f) << c.kind << "/" << c.facing;
        EXPECT_EQ(s->getLocalZOrder(), depth) << c.kind << "/" << c.facing;
        EXPECT_FLOAT_EQ(s->getRotation(), c.rotation) << c.kind;
        EXPECT_EQ(s->isFlippedX(), c.flip) << c.kind;
        EXPECT_EQ(s->getTag(), BattleNodeTag::BombShot);
        EXPECT_EQ(s->nBlockDamage, item->nAttack);
        EXPECT_EQ(s->pShooter.get(), hero);
        const bool listed = std::any_of(layer->vecItemThrow.begin(), layer->vecItemThrow.end(),
                                        [s](auto& p) { return p.get() == s; });
        EXPECT_EQ(listed, c.kind == 0) << "only kind 0 joins the thrown list";
        clearShots();
        EXPECT_TRUE(layer->vecItemThrow.empty());
    }
    // a facing outside 2 to 5 throws nothing
    hero->nTankRotaion = 0;
    layer->UseItemWeapon(hero, 8, itemOfKind(9)->nID, nullptr, at);
    EXPECT_TRUE(shots().empty());
}

TEST_F(ItemUseTest, BarrageSweepsEveryRowAndNeedsRangeAboveThree) {
    layer->nColor = 1;
    hero->nTankRotaion = 2;
    const eng::Vec2 at = hero->getPosition();
    _item_data_Info* sweep = itemOfKind(4);
    ASSERT_NE(sweep, nullptr);
    sweep->nShotCount = 26;
    layer->UseItemWeapon(hero, 8, sweep->nID, nullptr, at);
    auto made = shots();
    ASSERT_EQ(made.size(), 26u);
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_FLOAT_EQ(made[i]->getPosition().x, at.x - 50);
        EXPECT_FLOAT_EQ(made[i]->getPosition().y, float(i) * T());
        EXPECT_EQ(made[i]->getTag(), BattleNodeTag::BombShot);
        EXPECT_EQ(made[i]->nBlockDamage, 50) << "kind 4 keeps the default damage";
        EXPECT_EQ(made[i]->getLocalZOrder(), 1);
    }
    clearShots();
    for (int kind : {6, 7}) {
        _item_data_Info* item = itemOfKind(kind);
        ASSERT_NE(item, nullptr);
        item->nShotCount = 2;
        item->nRange = 3;
        layer->UseItemWeapon(hero, 8, item->nID, nullptr, at);
        EXPECT_TRUE(shots().empty()) << kind << " at range 3";
        item->nRange = 4;
        layer->UseItemWeapon(hero, 8, item->nID, nullptr, at);
        made = shots();
        ASSERT_EQ(made.size(), 2u) << kind << " at range 4";
        EXPECT_EQ(made[0]->getTag(), kind == 6 ? BattleNodeTag::SkillShot : BattleNodeTag::BombShot);
        EXPECT_EQ(made[0]->getLocalZOrder(), 30);
        EXPECT_EQ(made[0]->nBlockDamage, item->nAttack);
        clearShots();
    }
}

TEST_F(ItemUseTest, BlinkStopsAtTheFieldEdge) {
    _item_data_Info* item = itemOfKind(17);
    ASSERT_NE(item, nullptr);
    item->nRange = 3;
    layer->nColor = 1;
    const float t = T();
    struct Case { int facing; eng::Vec2 from, to; } cases[] = {
        {2, {100, 300}, {t / 2, 300}},
        {2, {5 * t, 300}, {2 * t, 300}},
        {3, {layer->nMapCols * t - t, 300}, {layer->nMapCols * t - t / 2, 300}},
        {5, {300, 2 * t}, {300, t / 2}},
        {4, {300, 2 * t}, {300, 5 * t}},
    };
    for (const Case& c : cases) {
        hero->nTankRotaion = c.facing;
        layer->UseItemWeapon(hero, 8, item->nID, nullptr, c.from);
        EXPECT_FLOAT_EQ(hero->getPosition().x, c.to.x) << c.facing;
        EXPECT_FLOAT_EQ(hero->getPosition().y, c.to.y) << c.facing;
    }
}

TEST_F(ItemUseTest, TrapPadBlastAndTimeBombs) {
    layer->nColor = 1;
    hero->nTankRotaion = 2;
    const eng::Vec2 at = hero->getPosition();
    struct Case { int kind, tag, depth; } cases[] = {{11, BattleNodeTag::SkillShot, 1}, {39, BattleNodeTag::BombShot, 0}};
    for (const Case& c : cases) {
        _item_data_Info* item = itemOfKind(c.kind);
        ASSERT_NE(item, nullptr);
        layer->UseItemWeapon(hero, 9, item->nID, nullptr, at);
        auto made = shots();
        ASSERT_EQ(made.size(), 1u) << c.kind;
        EXPECT_EQ(made[0]->getTag(), c.tag);
        EXPECT_EQ(made[0]->getLocalZOrder(), c.depth);
        EXPECT_EQ(made[0]->getPosition(), at);
        frames(120);
        EXPECT_EQ(shots().size(), 1u) << "stands until a contact";
        clearShots();
    }
    _item_data_Info* blast = itemOfKind(51);
    ASSERT_NE(blast, nullptr);
    blast->nFlyTime = 50;
    layer->UseItemWeapon(hero, 9, blast->nID, nullptr, at);
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_LT(shots()[0]->getPosition().x, at.x - T() / 2);
    frames(32);
    EXPECT_TRUE(shots().empty()) << "gone after nFlyTime";
    for (int kind : {54, 55}) {
        _item_data_Info* bomb = itemOfKind(kind);
        ASSERT_NE(bomb, nullptr);
        bomb->nBurstDelay = 50;
        hero->bBombOut = 0;
        layer->UseItemWeapon(hero, 10, bomb->nID, nullptr, at);
        ASSERT_EQ(shots().size(), 1u);
        EXPECT_EQ(shots()[0]->getTag(), BattleNodeTag::BombShot);
        EXPECT_EQ(hero->bBombOut, 1);
        frames(31 + (kind == 54 ? 13 : 0));
        auto burst = shots();
        ASSERT_EQ(burst.size(), 1u) << kind;
        EXPECT_EQ(burst[0]->getTag(), BattleNodeTag::ItemShot);
        EXPECT_EQ(burst[0]->getPosition(), at);
        frames(14);
        EXPECT_TRUE(shots().empty()) << kind;
    }
}

TEST_F(ItemUseTest, CoolDownResetAndUnitsThatMayNotUseItems) {
    _RoomPlayerInfo* seat = nullptr;
    for (auto& s : CBattleRoom.seats)
        if (s.nPlayerID == kMe) seat = &s;
    ASSERT_NE(seat, nullptr);
    seat->nSkillCD = 100;
    seat->nSkillCDCount = 0;
    layer->UseItemWeapon(hero, 8, itemOfKind(45)->nID, nullptr, hero->getPosition());
    EXPECT_TRUE(layer->GetSkillCanUse(kMe));
    hero->nTankRotaion = 2;
    _item_data_Info* bomb = itemOfKind(9);
    hero->bEffectFlags.bSheep = 1;
    layer->MonsterSendBulletItem(hero, 0, bomb->nID, nullptr);
    EXPECT_TRUE(shots().empty());
    hero->bEffectFlags.bSheep = 0;
    layer->MonsterSendBulletItem(hero, 0, bomb->nID, nullptr);
    EXPECT_EQ(shots().size(), 1u);
    layer->MonsterSendBulletItem(nullptr, 0, bomb->nID, nullptr);
    layer->UseItemWeapon(hero, 8, 987654, nullptr, hero->getPosition());
    EXPECT_EQ(shots().size(), 1u);
}
}  // namespace
