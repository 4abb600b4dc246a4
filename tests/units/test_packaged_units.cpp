// Every hero, monster and boss of the shipped tables, and every obstacle, can be built from the
// packaged pictures: the art list holds what the units open.
#include "battle/units/BlockSprite.h"
#include "battle/units/TankNBodySprite.h"
#include "battle/units/TankSprite.h"
#include "units/units_fixture.h"

using namespace unitstest;

namespace {
// Points the shared fixture at the packaged directory. The base SetUp runs first, so this root is
// the one in force when the test body opens its pictures.
class PackagedUnitsTest : public UnitsTest {
protected:
    void SetUp() override {
        UnitsTest::SetUp();
        eng::FileUtils::getInstance()->setDataRoot(std::string(TB_PACKAGED_DIR) + "/");
    }
};
}  // namespace

TEST_F(PackagedUnitsTest, EveryRecordBuildsItsUnitOrBlock) {
    int heroes = 0;
    // The lookup by index returns null past the last record, which ends the walk. The count
    // checked after it keeps an empty table from passing without a single unit being built.
    for (int i = 0; _heroInfo* rec = tables()->GetVecHeroInfo(i); ++i, ++heroes) {
        Owned<TankSprite> unit(TankSprite::initHeroType(rec->nID));
        ASSERT_TRUE(unit) << rec->nID;
        layer->addChild(unit.get());
        unit->SetTankSpriteCached(false);
        // A unit without a figure only stores its first facing, so ShowTankRotation has to follow
        // to build the parts. The order is down, left, right, back.
        for (int facing : {5, 2, 3, 4}) unit->SetTankRotation(facing), unit->ShowTankRotation(facing);
        EXPECT_NE(unit->pHeroBody, nullptr) << rec->nID;
        EXPECT_NE(unit->pHeroHead, nullptr) << rec->nID;
        EXPECT_NE(unit->pBloodProcess, nullptr) << rec->nID;
        if (rec->nHeroType == 0) {
            TankNBodySprite* fig = TankNBodySprite::initHeroType(rec->nID);  // autoreleased
            ASSERT_NE(fig, nullptr) << rec->nID;
            fig->ShowTankRotation(5);
            EXPECT_NE(fig->pHeroFace, nullptr) << rec->nID;
            EXPECT_NE(fig->pHeroKuzi, nullptr) << rec->nID;
        }
        // The layer lets go of the unit here, so the Owned wrapper is emptied by hand and does not
        // keep a pointer to a released unit.
        layer->release_sprite(unit.ptr);
        unit.ptr = nullptr;
    }
    EXPECT_GT(heroes, 0);
    int blocks = 0;
    for (int i = 0; _pyItemInfo* rec = tables()->GetVecPyItemInfo(i); ++i, ++blocks) {
        Owned<BlockSprite> block(BlockSprite::initBlockType(rec->nID, rec->strFrameName.c_str(), 0));
        ASSERT_TRUE(block) << rec->nID;
        EXPECT_NE(block->pAnimSprite, nullptr) << rec->nID;
    }
    EXPECT_GT(blocks, 0);
}
