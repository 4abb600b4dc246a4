// Every shot the battle makes (computer and boss bullets and charges, block projectiles and
// charges, skill shots) is listed by the field from the moment it is made: a battle that ends
// while shots fly gives each back exactly once, and a shot that leaves earlier, by a hit or at the
// end of its chain, leaves its list with its factory's reference given back.
#include <algorithm>
#include <functional>

#include "battle/units/BlockAttackBullet.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/BulletSprite.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle_fixture.h"

using namespace battletest;

namespace {

constexpr int kMonsterGun = 10, kBossGun = 11, kBossMine = 12;  // weapon.csv: flying, flying, placed
constexpr int kRobot = 300002;
constexpr int kFourShots = 4, kOneCharge = 5;  // obstacle.csv: attacking blocks
constexpr int kHookChain = 1129, kSwapChain = 1130;  // skill.csv: kinds 29 and 30

TablesManager* tables() { return Singleton<TablesManager>::instance(); }

template <class T>
bool holds(const NodeVector<T>& list, const eng::Node* node) {
    return std::any_of(list.begin(), list.end(), [node](const eng::RefPtr<T>& p) { return p.get() == node; });
}

class FieldShotTest : public BattleTest {
public:
    using BattleTest::frames;
    using BattleTest::layer;

protected:
    void SetUp() override {
        BattleTest::SetUp();
        savedMine = *tables()->GetMapWeaponDataInfo(kBossMine);
        eng::platform::setClock([this] { return clock * 1000000; });
        start();
        layer->SetColor(1);
        // a 12 x 10 open field with two attacking blocks in the top row
        std::string text = "12,10,m,\n";
        for (int r = 9; r >= 0; --r) {
            for (int c = 0; c < 12; ++c)
                text += r == 9 && c == 2 ? "4," : r == 9 && c == 9 ? "5," : "0,";
            text += "\n";
        }
        map(text);
        layer->ttBlockAction = int(clock);
        layer->bBattleOver = true;  // no end rule runs: removals are not held back
    }
    void TearDown() override {
        BattleTest::TearDown();
        eng::platform::setClock(nullptr);
        *tables()->GetMapWeaponDataInfo(kBossMine) = savedMine;
    }
public:
    TankSprite* unit(int heroId, int side, int column, int row, int facing) {
        TankSprite* u = addUnit(heroId, side, layer->GetMapXYPosition(column, row), facing);
        if (!u) return nullptr;
        u->nWeaponRange = 4;
        u->nWeaponFlyTime = 60;
        return u;
    }
    // A hero on seat 0 that the room's fire events reach.
    TankSprite* seatedHero(int column, int row, int facing) {
        seat(0, kMe, column, row);
        TankSprite* hero = unit(kZuzu, 1, column, row, facing);
        if (hero) hero->nPlayerID = kMe;
        return hero;
    }
    void fire(int weaponId) {
        TankSprite* hero = seatedHero(3, 5, 3);
        ASSERT_NE(hero, nullptr);
        layer->SendBulletDirectBomb(kMe, 6, weaponId, hero->getPosition(), 3, nullptr);
    }
    void beat(int column, int row) {
        BlockSprite* b = layer->GetPostionBlock(column, row);
        ASSERT_NE(b, nullptr);
        b->nAttackCount = b->nBlockValue[4] - 1;
        clock += 2;
        layer->CheckBlockAction();
    }

protected:
    // The shots on the layer now, held here.
    std::vector<eng::RefPtr<eng::Node>> shotsOnField() const {
        std::vector<eng::RefPtr<eng::Node>> out;
        for (eng::Node* n : layer->getChildren())
            if ((dynamic_cast<BulletSprite*>(n) && n->getTag() == BattleNodeTag::WeaponBullet) ||
                dynamic_cast<BlockAttackBullet*>(n) || dynamic_cast<SkillBulletSprite*>(n))
                out.emplace_back(n);
        return out;
    }
    bool listed(const eng::Node* n) const {
        return holds(layer->vecBulletList, n) || holds(layer->vecBlockShots, n) || holds(layer->vecFieldShots, n);
    }
    // After the frame's pool has drained, only this test's handle may hold a shot that left.
    static void expectOnlyHeldHere(const std::vector<eng::RefPtr<eng::Node>>& shots, const char* what) {
        eng::AutoreleasePool::instance().drain();
        for (const auto& s : shots) EXPECT_EQ(s->getReferenceCount(), 1u) << what << ": tag " << s->getTag();
    }

    int64_t clock = 1000000;
    _weapon_data_Info savedMine;
};

struct Maker {
    const char* what;
    std::function<void(FieldShotTest&)> make;
    size_t shots;  // on the field when the battle ends
};
void PrintTo(const Maker& m, std::ostream* os) { *os << m.what; }

class FieldShotEnd : public FieldShotTest, public ::testing::WithParamInterface<Maker> {};

// The battle ends (the scene goes) while the shots fly or stand.
TEST_P(FieldShotEnd, ABattleEndingWhileTheShotsFlyGivesEachBackOnce) {
    const Maker& m = GetParam();
    m.make(*this);
    auto shots = shotsOnField();
    ASSERT_EQ(shots.size(), m.shots);
    for (const auto& s : shots) EXPECT_TRUE(listed(s.get())) << "tag " << s->getTag();
    director()->reset();
    expectOnlyHeldHere(shots, m.what);
}

const Maker kMakers[] = {
    {"a hero's bullet, listed twice", [](FieldShotTest& t) { t.fire(1); }, 1},
    {"a hero's placed charge", [](FieldShotTest& t) { t.fire(kBossMine); }, 1},
    {"a monster's bullet", [](FieldShotTest& t) { t.layer->MonsterSendBullet(t.unit(kSlime, 2, 5, 3, 2), 2, kMonsterGun); }, 1},
    {"a monster's charge", [](FieldShotTest& t) { t.layer->MonsterSendBullet(t.unit(kSlime, 2, 5, 3, 2), 2, kBossMine); }, 1},
    {"the blast after a monster's charge",
     [](FieldShotTest& t) {
         _weapon_data_Info* mine = tables()->GetMapWeaponDataInfo(kBossMine);
         mine->nPutTime = 200;  // the blast stands two seconds
         t.layer->MonsterSendBullet(t.unit(kSlime, 2, 5, 3, 2), 2, kBossMine);
         t.frames(mine->nPutDelay * 60 / 100 + 2);
     },
     1},
    {"a boss's pair", [](FieldShotTest& t) { t.layer->MonsterSendBullet(t.unit(kRobot, 2, 5, 3, 5), 5, kBossGun); }, 2},
    {"a block's four shots", [](FieldShotTest& t) { t.beat(2, 9); }, 4},
    {"a block's charge", [](FieldShotTest& t) { t.beat(9, 9); }, 1},
    {"the blast after a block's charge",
     [](FieldShotTest& t) {
         t.beat(9, 9);
         t.frames(tables()->GetPyItemInfo(kOneCharge)->nAttackDelay * 60 / 100 + 2);
     },
     1},
    {"a hook chain's shot",
     [](FieldShotTest& t) {
         TankSprite* hero = t.unit(kZuzu, 1, 1, 5, 3);
         t.layer->UseSkillWeapon(hero, 7, kHookChain, nullptr, hero->getPosition());
     },
     1},
};
INSTANTIATE_TEST_SUITE_P(Makers, FieldShotEnd, ::testing::ValuesIn(kMakers));

TEST_F(FieldShotTest, AShotRemovedByAHitLeavesItsListOnce) {
    TankSprite* hero = unit(kZuzu, 1, 5, 1, 4);
    TankSprite* monster = unit(kSlime, 2, 5, 3, 5);
    layer->MonsterSendBullet(monster, 5, kMonsterGun);
    auto fired = shotsOnField();
    ASSERT_EQ(fired.size(), 1u);
    fired[0]->setPosition(hero->getPosition());
    touch(fired[0].get(), hero);
    EXPECT_EQ(fired[0]->getParent(), nullptr) << "the hit removed the bullet";
    EXPECT_FALSE(listed(fired[0].get()));
    expectOnlyHeldHere(fired, "after the hit");
    // a second removal of the same shot changes nothing
    layer->release_sprite(fired[0].get());
    EXPECT_EQ(fired[0]->getReferenceCount(), 1u);

    beat(2, 9);
    auto blockShots = shotsOnField();
    ASSERT_EQ(blockShots.size(), 4u);
    for (const auto& s : blockShots) layer->release_sprite(s.get());
    for (const auto& s : blockShots) EXPECT_FALSE(listed(s.get()));
    EXPECT_TRUE(layer->vecBlockShots.empty());
    expectOnlyHeldHere(blockShots, "block shots removed");
}

// A chain drops its shot when it runs out; the unit's timer takes it off the field, and the field
// forgets it there and then rather than at the battle's end.
TEST_F(FieldShotTest, AChainsShotLeavesItsListWhenTheChainEnds) {
    for (int skill : {kHookChain, kSwapChain}) {
        SCOPED_TRACE(skill);
        TankSprite* hero = unit(kZuzu, 1, 1, 5, 3);
        layer->UseSkillWeapon(hero, 7, skill, nullptr, hero->getPosition());
        auto shots = shotsOnField();
        ASSERT_EQ(shots.size(), 1u);
        ASSERT_TRUE(holds(layer->vecFieldShots, shots[0].get()));
        for (int i = 0; i < 600 && !hero->listSkillAttk.empty(); ++i) {
            hero->CheckHeroStatus();
            frames(1);
        }
        ASSERT_TRUE(hero->listSkillAttk.empty()) << "the chain ended";
        EXPECT_EQ(shots[0]->getParent(), nullptr);
        EXPECT_FALSE(holds(layer->vecFieldShots, shots[0].get()));
        expectOnlyHeldHere(shots, "chain ended");
        layer->release_sprite(hero);
    }
}

}  // namespace
