// Map blocks: creation from the obstacle record, the animation child and its frames, the static
// body, damage by mode, room-master rights and protection, the attack counter and the flash.
#include <tuple>

#include "battle/units/BattleTypes.h"
#include "battle/units/BlockSprite.h"
#include "ui/EffectSprite.h"
#include "engine/physics/Physics.h"
#include "units/units_fixture.h"

using namespace unitstest;

namespace {
constexpr int kBrick = 1, kGrass = 3, kTurret = 4, kDoor = 12, kTrialDoor = 13, kFlower = 15, kCrate = 16;

class BlockSpriteTest : public UnitsTest {
protected:
    void TearDown() override {
        BlockSprite::SetDestroyReporter(nullptr);
        UnitsTest::TearDown();
    }
    BlockSprite* make(int id) {
        _pyItemInfo* rec = tables()->GetPyItemInfo(id);
        EXPECT_NE(rec, nullptr) << id;
        BlockSprite* block = rec ? BlockSprite::initBlockType(id, rec->strFrameName.c_str(), 0) : nullptr;
        EXPECT_NE(block, nullptr) << id;
        if (!block) return nullptr;
        owned_.emplace_back(std::make_unique<Owned<BlockSprite>>(block));
        layer->addChild(block);
        return block;
    }
    static void seatMe(bool master) {
        CBattleRoom.clear();
        CPlayerData.nPlayerID = 31;
        CBattleRoom.seats[4].nPlayerID = 31;
        CBattleRoom.seats[4].bRoomMaster = master;
    }
    std::vector<std::unique_ptr<Owned<BlockSprite>>> owned_;
};
}  // namespace

TEST_F(BlockSpriteTest, CreationTakesTheRecordThePicturesAndAStaticBody) {
    nScaleUIPercent = 0.5f;
    BlockSprite* block = make(kTurret);
    ASSERT_NE(block, nullptr);
    _pyItemInfo* rec = tables()->GetPyItemInfo(kTurret);
    EXPECT_EQ(block->getReferenceCount(), 3u);  // pool, caller and layer
    EXPECT_EQ(block->getTag(), BattleNodeTag::Block);
    EXPECT_FLOAT_EQ(block->getScaleX(), 0.5f);
    EXPECT_EQ(eng::Size(block->fBlockWidth, block->fBlockHeight), art("data/res/scene/block_turret_0.png"));
    EXPECT_EQ(block->nBlockHp, rec->nHp);
    EXPECT_EQ(block->nBlockKind, 4);
    EXPECT_EQ(block->nFrameCount, rec->nFrameCount);
    EXPECT_EQ(block->nBlockValue[4], rec->nAttackCD);
    EXPECT_EQ(block->strFrameName, rec->strFrameName);
    ASSERT_NE(block->pAnimSprite, nullptr);
    EXPECT_EQ(block->pAnimSprite->getAnchorPoint(), eng::Vec2(0, 0));
    EXPECT_EQ(block->pAnimSprite->getPosition(), eng::Vec2(0, 0));  // as wide as the block
    eng::PhysicsBody* body = block->getPhysicsBody();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isDynamic());
    EXPECT_EQ(body->getTag(), BattleNodeTag::Block);
    EXPECT_EQ(body->getContactTestBitmask(), 0xffffffffu);

    EXPECT_EQ(BlockSprite::initBlockType(424242, "x", 0), nullptr);
    _pyItemInfo* brick = tables()->GetPyItemInfo(kBrick);
    std::string kept = brick->strPicture;
    brick->strPicture = "missing_block";
    EXPECT_EQ(BlockSprite::initBlockType(kBrick, "x", 0), nullptr);
    brick->strPicture = kept;
    // a missing frame picture leaves the block without its child
    BlockSprite* bare = BlockSprite::initBlockType(kBrick, "no_such_frames", 0);
    ASSERT_NE(bare, nullptr);
    Owned<BlockSprite> keep(bare);
    EXPECT_EQ(bare->pAnimSprite, nullptr);
    bare->MoveAction();
    bare->AttackChangeColor();
}

TEST_F(BlockSpriteTest, ShapeTypeChoosesTheBody) {
    struct Case { int shape; bool body; } cases[] = {{1, true}, {2, true}, {0, false}, {3, false}};
    _pyItemInfo* rec = tables()->GetPyItemInfo(kBrick);
    int kept = rec->nShapeType;
    for (const Case& c : cases) {
        rec->nShapeType = c.shape;
        BlockSprite* block = make(kBrick);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->getPhysicsBody() != nullptr, c.body) << c.shape;
        // a node that carries a body stands on its centre; without one the block keeps its corner
        EXPECT_EQ(block->getAnchorPoint(), c.body ? eng::Vec2(0.5f, 0.5f) : eng::Vec2(0, 0)) << c.shape;
    }
    rec->nShapeType = kept;
}

TEST_F(BlockSpriteTest, AnimationFramesAndDelaysByKind) {
    BlockSprite* slow = make(kCrate);   // kind 0: 0.2 s a frame
    BlockSprite* fast = make(kTurret);  // kind 4: 0.1 s a frame
    ASSERT_NE(slow, nullptr);
    ASSERT_NE(fast, nullptr);
    frames(1);
    EXPECT_EQ(shown(slow->pAnimSprite), "block_crate_anim_0.png");
    EXPECT_EQ(shown(fast->pAnimSprite), "block_turret_0_anim_0.png");
    frames(6);
    EXPECT_EQ(shown(slow->pAnimSprite), "block_crate_anim_0.png");
    EXPECT_EQ(shown(fast->pAnimSprite), "block_turret_0_anim_1.png");
    frames(6);
    EXPECT_EQ(shown(slow->pAnimSprite), "block_crate_anim_1.png");
    EXPECT_EQ(shown(fast->pAnimSprite), "block_turret_0_anim.png");  // the still frame ends the list
    frames(30);
    EXPECT_EQ(fast->pAnimSprite->getNumberOfRunningActions(), 0u);  // played once
    EXPECT_TRUE(fast->GetBlockAction());

    BlockSprite* one = make(kBrick);  // a single frame does not animate
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->pAnimSprite->getNumberOfRunningActions(), 0u);
    for (int id : {kDoor, kTrialDoor, kFlower}) {  // kinds 5, 6 and 8 hide their child
        BlockSprite* hidden = make(id);
        ASSERT_NE(hidden, nullptr);
        ASSERT_NE(hidden->pAnimSprite, nullptr) << id;
        EXPECT_FALSE(hidden->pAnimSprite->isVisible()) << id;
    }
    _pyItemInfo* rec = tables()->GetPyItemInfo(kGrass);
    int kept = rec->nAnimLoop;
    rec->nAnimLoop = 1;
    BlockSprite* looping = make(kGrass);
    rec->nAnimLoop = kept;
    frames(120);
    EXPECT_EQ(looping->pAnimSprite->getNumberOfRunningActions(), 1u);
    looping->StopBlockAction();
    EXPECT_EQ(looping->pAnimSprite->getNumberOfRunningActions(), 0u);
}

TEST_F(BlockSpriteTest, ReduceBloodByModeMasterAndProtection) {
    struct Case {
        const char* name;
        int mode;
        bool master, protectedBlock, gameOver;
        int first, second, third, hpAfter, reports;
    } cases[] = {
        {"local play", 0, false, false, false, -1, 1, 0, 0, 0},
        {"local PVE ignores the game-over flag", 1, false, false, true, -1, 1, 0, 0, 0},
        {"local play after the game is over", 0, false, false, true, 0, 0, 0, 50, 0},
        {"room master", 3, true, false, false, -1, 0, 0, 0, 1},
        {"room guest", 3, false, false, false, 0, 0, 0, 50, 0},
        {"protected on the master", 2, true, true, false, 0, 0, 0, 50, 0},
        {"no such mode", 7, true, false, false, 0, 0, 0, 50, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::tuple<int, int, int>> reports;
        BlockSprite::SetDestroyReporter([&](int col, int row, int seat) { reports.emplace_back(col, row, seat); });
        GamePlayMode = c.mode;
        seatMe(c.master);
        layer->SetGameOverStatus(c.gameOver);
        BlockSprite* block = make(kBrick);
        ASSERT_NE(block, nullptr);
        block->nBlockHp = 50;
        block->nColumn = 7;
        block->nRow = 3;
        block->nProtectTime = c.protectedBlock ? 2 : 0;
        EXPECT_EQ(block->ReduceBlood(30), c.first) << c.name;
        EXPECT_EQ(block->ReduceBlood(30), c.second) << c.name;
        EXPECT_EQ(block->ReduceBlood(30), c.third) << c.name;
        EXPECT_EQ(block->nBlockHp, c.hpAfter) << c.name;
        ASSERT_EQ(int(reports.size()), c.reports) << c.name;
        if (c.reports) {
            EXPECT_EQ(reports[0], std::make_tuple(7, 3, 4)) << c.name;
        }
    }
    layer->SetGameOverStatus(false);
    GamePlayMode = 0;
    BlockSprite* block = make(kBrick);
    block->nBlockHp = 10;
    EXPECT_EQ(block->ReduceBlood(500), 1);  // never below 0
    EXPECT_EQ(block->nBlockHp, 0);
}

TEST_F(BlockSpriteTest, RoomMasterOfAReleasedBlockIsFalse) {
    seatMe(true);
    BlockSprite* block = make(kBrick);
    ASSERT_NE(block, nullptr);
    block->nOwnSeat = -3;
    EXPECT_TRUE(block->isRoomMaster());
    EXPECT_EQ(block->nOwnSeat, 4);
    block->nOwnSeat = -3;
    block->bReleased = 1;
    EXPECT_FALSE(block->isRoomMaster());
    EXPECT_EQ(block->nOwnSeat, -3);
    EXPECT_EQ(block->GetBlood(), 0);
}

TEST_F(BlockSpriteTest, AttackCounterAndProtectionCountdown) {
    BlockSprite* block = make(kTurret);
    ASSERT_NE(block, nullptr);
    block->nBlockValue[4] = 2;
    EXPECT_FALSE(block->CheckBlockCDValue());
    block->AddBlockCD();
    block->AddBlockCD();
    block->AddBlockCD();
    EXPECT_EQ(block->nAttackCount, 2);
    EXPECT_TRUE(block->CheckBlockCDValue());
    block->ClearBlockCDValue();
    EXPECT_FALSE(block->CheckBlockCDValue());
    block->nBlockValue[4] = 0;  // no cool-down: ready before any tick
    EXPECT_TRUE(block->CheckBlockCDValue());

    size_t children = block->getChildrenCount();
    block->ShowProtectEffect();
    block->ShowProtectEffect();
    EXPECT_EQ(block->getChildrenCount(), children + 1);
    ASSERT_NE(block->pProtectEffect, nullptr);
    EXPECT_EQ(block->pProtectEffect->nEffectID, 940);
    EXPECT_EQ(block->pProtectEffect->getPosition(), eng::Vec2(block->fBlockWidth / 2, block->fBlockHeight / 2));
    block->SetProtectTime(2);
    block->CheckProtectStaus();
    EXPECT_NE(block->pProtectEffect, nullptr);
    block->CheckProtectStaus();
    EXPECT_EQ(block->pProtectEffect, nullptr);
    EXPECT_EQ(block->nProtectTime, 0);
    EXPECT_EQ(block->getChildrenCount(), children);
    block->CheckProtectStaus();
    EXPECT_EQ(block->nProtectTime, 0);
}

TEST_F(BlockSpriteTest, HitFlashTintsTheChildAndComesBackWhite) {
    BlockSprite* block = make(kBrick);
    ASSERT_NE(block, nullptr);
    block->AttackChangeColor();
    frames(7);
    EXPECT_EQ(block->pAnimSprite->getColor(), (eng::Color3B{192, 44, 110}));
    frames(12);
    EXPECT_EQ(block->pAnimSprite->getColor(), eng::Color3B::white());
    block->SetBlockColor(10, 20, 30);
    frames(13);
    EXPECT_EQ(block->getColor(), (eng::Color3B{10, 20, 30}));
}
