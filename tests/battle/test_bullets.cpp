// Weapon bullets, dropped items, skill shots and block projectiles: factories, tags, bodies,
// retagging and the contact-player set.
#include <filesystem>
#include <fstream>

#include "battle/units/BlockAttackBullet.h"
#include "battle/units/BulletSprite.h"
#include "ui/EffectSprite.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle_fixture.h"
#include "engine/physics/Physics.h"

using namespace battletest;

namespace {

// Releases the creator's reference when a test is done with an object.
template <class T>
struct Made {
    // Takes over the reference the factory's result already carries and adds none. A copied Made
    // would release that reference a second time, so each one stays in the scope that created it.
    explicit Made(T* p) : ptr(p) {}
    ~Made() {
        // A factory that fails gives null, and the test's ASSERT then leaves early through this
        // destructor, so null must be accepted.
        if (ptr) ptr->release();
    }
    T* operator->() const { return ptr; }
    T* get() const { return ptr; }
    T* ptr;
};

// Every test here starts with a running scene, so layer is ready for bodies to be placed on and
// for the throw lists.
class BulletTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        start();
    }
    // Puts the object on the battlefield so its body joins the world; its shapes' size.
    eng::Size placed(eng::Node* node) {
        layer->addChild(node, 5);
        node->setPosition(300, 300);
        eng::PhysicsBody* body = node->getPhysicsBody();
        EXPECT_NE(body, nullptr);
        // Without a body the EXPECT above has already failed the test. The zero size only lets the
        // caller carry on to its own checks without reading through null.
        return body ? body->getShapesBoundingBox().size : eng::Size();
    }
};

}  // namespace

// The direction comes from the second argument, while damage, effect, shape and size come from the
// record of weapon 1. An unknown id gives null, not an empty bullet.
TEST_F(BulletTest, WeaponBulletCarriesItsRecord) {
    EXPECT_EQ(BulletSprite::initBulletType(9999, 3), nullptr);
    Made<BulletSprite> bullet(BulletSprite::initBulletType(1, 3));
    ASSERT_NE(bullet.get(), nullptr);
    EXPECT_EQ(bullet->getTag(), BattleNodeTag::WeaponBullet);
    EXPECT_EQ(bullet->getPhysicsBody()->getTag(), BattleNodeTag::WeaponBullet);
    // With all 32 bits set in both masks, no category bit is left out on the bullet's side.
    EXPECT_EQ(bullet->getPhysicsBody()->getContactTestBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(bullet->getPhysicsBody()->getCategoryBitmask(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(bullet->getPhysicsBody()->getMass(), 1);
    EXPECT_EQ(bullet->nDamage, 20);
    EXPECT_EQ(bullet->nDirection, 3);
    EXPECT_EQ(bullet->nFlyEffectID, 1200);
    EXPECT_EQ(bullet->bPassBlocks, 0);
    EXPECT_EQ(bullet->nShapeType, 1);
    EXPECT_EQ(bullet->fBulletWidth, 40);
    EXPECT_EQ(bullet->fBulletHeight, 24);
    EXPECT_EQ(bullet->pFlyEffect, nullptr) << "the flight effect waits for the battle";
    EXPECT_EQ(bullet->pBulletPhoto, nullptr) << "no downloaded copy";
    EXPECT_FLOAT_EQ(bullet->getScale(), nScaleUIPercent);
    // The shape is measured on the field, so this checks the real body against the 40 x 24 stored
    // in the fields above.
    const eng::Size box = placed(bullet.get());
    EXPECT_NEAR(box.width, 40, 0.5);
    EXPECT_NEAR(box.height, 24, 0.5);
    // Weapon 1 had 0 here, so a second weapon with 1 shows that the flag follows the record and is
    // not a constant.
    Made<BulletSprite> laser(BulletSprite::initBulletType(3, 2));
    ASSERT_NE(laser.get(), nullptr);
    EXPECT_EQ(laser->bPassBlocks, 1);
}

TEST_F(BulletTest, DownloadedWeaponPictureSitsOnTheTopRightCorner) {
    // The file must be in place before the factory runs, because the picture is looked up while
    // the bullet is being made.
    const std::filesystem::path copy = std::filesystem::path(strWritePath) / "data/res/gameEffect/bullet_gun.png";
    std::filesystem::create_directories(copy.parent_path());
    // Without an overwrite option copy_file fails if the target exists, so the writable folder
    // must not hold this picture yet.
    std::filesystem::copy_file(std::string(TB_PACKAGED_DIR) + "/data/res/gameEffect/bullet_gun.png", copy);
    Made<BulletSprite> bullet(BulletSprite::initBulletType(2, 4));
    ASSERT_NE(bullet.get(), nullptr);
    ASSERT_NE(bullet->pBulletPhoto, nullptr);
    // The full width and height, (40, 24), give the corner; the centre would be (20, 12), where
    // the flight effect sits in the next test.
    EXPECT_EQ(bullet->pBulletPhoto->getPosition(), eng::Vec2(40, 24));
    EXPECT_EQ(bullet->pBulletPhoto->getParent(), bullet.get());
}

TEST_F(BulletTest, FlightEffectTurnsAndFlipsDoNothingWithoutOne) {
    Made<BulletSprite> bullet(BulletSprite::initBulletType(1, 3));
    // Counted before the flips, so that a flip which quietly made an effect would show up as an
    // extra child.
    const size_t children = bullet->getChildrenCount();
    bullet->setEffectFlipX(true);
    bullet->setEffectFlipY(true);
    EXPECT_EQ(bullet->getChildrenCount(), children);
    bullet->addEffect();
    ASSERT_NE(bullet->pFlyEffect, nullptr);  // weapon 1 flies with effect 1200
    // Half of the 40 x 24 bullet, so the effect is centred on it.
    EXPECT_EQ(bullet->pFlyEffect->getPosition(), eng::Vec2(20, 12));
    // A flip is done by rotation, and both setters write the same angle: true for X gives 180,
    // then false for Y brings it back to 0, although X was never switched off. The later call
    // decides.
    bullet->setEffectFlipX(true);
    EXPECT_FLOAT_EQ(bullet->pFlyEffect->getRotation(), 180);
    bullet->setEffectFlipY(false);
    EXPECT_FLOAT_EQ(bullet->pFlyEffect->getRotation(), 0);
    bullet->SetDestoryFlag(true);
    EXPECT_FALSE(bullet->GetDestoryFlag());
}

TEST_F(BulletTest, DroppedItemCarriesTagIconAndItemId) {
    EXPECT_EQ(BulletSprite::initItemType(9999), nullptr);
    Made<BulletSprite> drop(BulletSprite::initItemType(100));
    ASSERT_NE(drop.get(), nullptr);
    EXPECT_EQ(drop->getTag(), BattleNodeTag::DroppedItem);
    EXPECT_EQ(drop->getPhysicsBody()->getTag(), BattleNodeTag::DroppedItem);
    EXPECT_EQ(drop->nItemID, 100);
    // The icon has no field of its own to compare, so it is recognised by depth 10 and position
    // (28, 28). One matching child is enough, and other children are ignored.
    bool icon = false;
    for (eng::Node* child : drop->getChildren())
        icon |= child->getLocalZOrder() == 10 && child->getPosition() == eng::Vec2(28, 28);
    EXPECT_TRUE(icon);
}

TEST_F(BulletTest, CircleBodyIsMadeOnceOnly) {
    Made<BulletSprite> bullet(BulletSprite::initBulletType(1, 3));
    bullet->createcpCircleObject();
    EXPECT_FALSE(bullet->bBodyPending);
    eng::PhysicsBody* circle = bullet->getPhysicsBody();
    // The second call must keep the existing body. Comparing pointers shows this, which comparing
    // sizes could not, since a rebuilt circle would measure the same.
    bullet->createcpCircleObject();
    EXPECT_EQ(bullet->getPhysicsBody(), circle);
    // Weapon 1's box was 40 x 24. The circle takes its radius from the width alone, 40 / 2 = 20,
    // so the height grows to 40.
    const eng::Size box = placed(bullet.get());
    EXPECT_NEAR(box.width, 40, 0.5);
    EXPECT_NEAR(box.height, 40, 0.5);  // radius w / 2
}

TEST_F(BulletTest, SkillShotShapesAndRetagging) {
    // Shape 1 gives a box and shape 2 a circle as wide as the picture. Any other value listed here
    // gives a shot without a body, and its w and h are not read.
    struct Case {
        int shape;
        bool body;
        float w, h;
    } cases[] = {{1, true, 40, 24}, {2, true, 40, 40}, {0, false, 0, 0}, {3, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        Made<SkillBulletSprite> shot(SkillBulletSprite::initBulletType("bullet_gun", 3, c.shape));
        ASSERT_NE(shot.get(), nullptr);
        EXPECT_EQ(shot->getTag(), BattleNodeTag::SkillShot);
        EXPECT_EQ(shot->nEffectDirection, 3);
        EXPECT_EQ(shot->getPhysicsBody() != nullptr, c.body);
        // Retagging has to reach the node and its body together. The node is checked for each
        // shape, the body only where there is one.
        shot->SetBulletTag(BattleNodeTag::BombShot);
        EXPECT_EQ(shot->getTag(), BattleNodeTag::BombShot);
        shot->SetBulletDynamicType(false);  // no body: nothing to switch
        if (!c.body) continue;
        EXPECT_EQ(shot->getPhysicsBody()->getTag(), BattleNodeTag::BombShot);
        EXPECT_FALSE(shot->getPhysicsBody()->isDynamic());
        // Changing the shape type after creation leaves the body alone: a shot made as shape 1
        // still measures 40 x 24 below, not 40 x 40.
        shot->SetShapeType(c.shape == 1 ? 2 : 1);  // stored only
        const eng::Size size = placed(shot.get());
        EXPECT_NEAR(size.width, c.w, 0.5);
        EXPECT_NEAR(size.height, c.h, 0.5);
    }
    EXPECT_EQ(SkillBulletSprite::initBulletType("no_such_picture", 3, 1), nullptr);
}

TEST_F(BulletTest, ContactPlayerSetHoldsEachIdOnce) {
    Made<SkillBulletSprite> shot(SkillBulletSprite::initBulletType("bullet_gun", 4, 1));
    // Both ids have 5 in their lower 32 bits and differ only above them (1 and 2), so a set that
    // cut ids to 32 bits would take them for the same player.
    const uint64_t low = 0x00000001'00000005ull, high = 0x00000002'00000005ull;
    shot->AddContactPlayer(low);
    shot->AddContactPlayer(low);
    EXPECT_TRUE(shot->FindContactPlayer(low));
    EXPECT_EQ(shot->mapContactPlayer.size(), 1u);
    EXPECT_FALSE(shot->FindContactPlayer(high)) << "ids differing in their upper half are different";
    shot->AddContactPlayer(high);
    shot->DelContactPlayer(low);
    EXPECT_FALSE(shot->FindContactPlayer(low));
    EXPECT_TRUE(shot->FindContactPlayer(high));
    shot->DelContactPlayer(low);  // not there: nothing happens
    // The one entry left is high: deleting an absent id must not take another with it.
    EXPECT_EQ(shot->mapContactPlayer.size(), 1u);
}

TEST_F(BulletTest, BlockProjectileIsAlwaysABox) {
    EXPECT_EQ(BlockAttackBullet::initBulletType("no_such_shot", 2), nullptr);
    Made<BlockAttackBullet> shot(BlockAttackBullet::initBulletType("block_shot_4", 2));
    ASSERT_NE(shot.get(), nullptr);
    EXPECT_EQ(shot->getTag(), BattleNodeTag::BlockShot);
    EXPECT_EQ(shot->getPhysicsBody()->getTag(), BattleNodeTag::BlockShot);
    EXPECT_EQ(shot->nShapeType, 1);
    EXPECT_EQ(shot->nEffectDirection, 2);
    eng::PhysicsBody* body = shot->getPhysicsBody();
    // A circle of radius 20 would have the same 40 x 40 bounds as this box, so the size alone
    // cannot tell them apart. The unchanged body pointer shows that asking for shape 2 replaced
    // nothing.
    shot->SetShapeType(2);
    EXPECT_EQ(shot->getPhysicsBody(), body);
    const eng::Size size = placed(shot.get());
    EXPECT_NEAR(size.width, 40, 0.5);
    EXPECT_NEAR(size.height, 40, 0.5);
}

TEST_F(BulletTest, ThrownShotsTakeTheDirectedDepthUnlessReleased) {
    layer->SetColor(1);
    layer->nMapRows = 26;
    // The shot goes to the layer's list, which gives its creator reference back with the scene.
    SkillBulletSprite* shot = SkillBulletSprite::initBulletType("bullet_gun", 4, 1);
    ASSERT_NE(shot, nullptr);
    Made<BulletSprite> bullet(BulletSprite::initBulletType(1, 4));
    const float t = T();
    for (eng::Node* n : {static_cast<eng::Node*>(shot), static_cast<eng::Node*>(bullet.get())}) {
        // Both start at depth 0, so the 18 checked at the end can only come from
        // SetThrowItemZorder, and a 0 means it left the node alone.
        layer->addChild(n, 0);
        // Five and a half cells up puts the shots in the middle of a row, clear of the border
        // between two rows where rounding could pick either.
        n->setPosition(t, t * 5.5f);
    }
    shot->nFlyDirection = 4;
    bullet->nFlyDirection = 2;
    // This flag is what exempts the bullet: it is in its throw list like the shot, yet keeps its
    // depth.
    bullet->bReleased = true;
    layer->AddItemThrowArray(shot);
    layer->AddBulletThrowArray(bullet.get());
    layer->SetThrowItemZorder();
    EXPECT_EQ(shot->getLocalZOrder(), 18);
    EXPECT_EQ(bullet->getLocalZOrder(), 0);
}
