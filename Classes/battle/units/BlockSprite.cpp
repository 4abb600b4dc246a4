/*
 * Builds an obstacle from its table record and runs its damage, attack counter, protection and
 * looks. The block itself shows the base picture, while a child sprite carries the frame animation
 * and the hit flash. Damage takes one of two paths by GamePlayMode: modes 0 and 1 tell the caller
 * of the destruction, and modes 2 to 6 send it through the installed reporter. The counters have
 * no timer of their own and move one beat for each call from outside.
 */
#include "battle/units/BlockSprite.h"

#include <algorithm>

#include "battle/units/BattleField.h"
#include "battle/units/BattleTypes.h"
#include "ui/EffectSprite.h"
#include "battle/units/RoomSeats.h"
#include "battle/units/UnitFigure.h"
#include "engine/Actions.h"
#include "engine/physics/Physics.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"

namespace {
// A function-local static is built on first use, so a reporter can be installed however early in
// start-up.
BlockSprite::DestroyReporter& destroyReporter() {
    static BlockSprite::DestroyReporter reporter;
    return reporter;
}
}  // namespace

void BlockSprite::SetDestroyReporter(DestroyReporter reporter) { destroyReporter() = std::move(reporter); }

BlockSprite::~BlockSprite() {
    // Gives back the reference ShowProtectEffect took, for a block that goes before its countdown
    // ends.
    if (pProtectEffect) pProtectEffect->release();
}

BlockSprite* BlockSprite::initBlockType(int obstacleId, const char* frameName, int) {
    _pyItemInfo* rec = Singleton<TablesManager>::instance()->GetPyItemInfo(obstacleId);
    if (!rec) return nullptr;
    auto* block = new BlockSprite();
    std::string picture = block->GetPyItemSpritePath((rec->strPicture + ".png").c_str());
    if (picture.empty() || !block->initWithFile(picture)) {
        delete block;
        return nullptr;
    }
    block->autorelease();
    std::string frame = frameName ? frameName : "";
    block->nBlockHp = rec->nHp;
    block->nPyItemID = obstacleId;
    block->nShapeType = rec->nShapeType;
    block->fBlockWidth = block->getContentSize().width;
    block->fBlockHeight = block->getContentSize().height;
    // Needs fBlockWidth from just above to centre the child: a picture 60 wide in a block 80 wide
    // sits at x = 10.
    block->setFileData((frame + ".png").c_str());
    block->nBlockKind = rec->nBlockKind;
    block->retain();  // the battle layer's reference, given back by release_sprite
    block->AddAnimation(rec);
    block->setTag(BattleNodeTag::Block);
    block->nFrameCount = rec->nFrameCount;
    block->strFrameName = frame;
    const int valueColumns[5] = {15, 18, 19, 20, 21};
    for (int i = 0; i < 5; ++i) block->nBlockValue[i] = rec->ColInt(valueColumns[i]);
    block->nAnimLoop = rec->nAnimLoop;
    block->setAnchorPoint({0, 0});
    // Reads the shape type, the kind and the tag, so it must follow their assignment; MoveAction
    // likewise needs the frame count, frame name and loop flag.
    block->createcpSpaceObject();
    block->MoveAction();
    block->setScale(nScaleUIPercent);
    return block;
}

std::string BlockSprite::GetPyItemSpritePath(const char* name) const { return GetGamePyItemSpritePath(name); }

void BlockSprite::setFileData(const char* name) {
    if (bReleased) return;
    std::string path = GetPyItemSpritePath(name);
    eng::Sprite* child = path.empty() ? nullptr : eng::Sprite::create(path);
    if (!child) return;
    child->setAnchorPoint({0, 0});
    child->setPosition((fBlockWidth - child->getContentSize().width) / 2, 0);
    addChild(child);
    pAnimSprite = child;
}

void BlockSprite::createcpSpaceObject() {
    if (!bHasBody) return;
    eng::PhysicsMaterial material{0.01f, 0.0f, 0.0f};
    eng::PhysicsBody* body = nullptr;
    if (nShapeType == 1) body = eng::PhysicsBody::createBox({fBlockWidth, fBlockHeight}, material);
    else if (nShapeType == 2) body = eng::PhysicsBody::createCircle(fBlockWidth / 2, material);
    if (!body) return;
    setPhysicsBody(body);
    body->setDynamic(false);
    body->setTag(getTag());
    body->setMass(1.0f);
    body->setContactTestBitmask(0xffffffffu);
    if (WeaponBulletsFlyOver(nBlockKind)) body->setPassClass(BattlePassClass::OpenBlock);
}

void BlockSprite::MoveAction() {
    if (bReleased) return;
    if (nBlockKind == 5 || nBlockKind == 6 || nBlockKind == 8) {
        // These kinds keep their base picture and do not animate; just the child is hidden.
        if (pAnimSprite) pAnimSprite->setVisible(false);
        return;
    }
    if (!pAnimSprite || nFrameCount <= 1) return;
    pAnimSprite->stopAllActions();
    std::vector<std::string> paths;
    // The plain picture closes the list: with a count of 3 and the prefix x it holds x_0, x_1, x_2
    // and x, so a single play ends on the plain one.
    for (int i = 0; i < nFrameCount; ++i)
        paths.push_back(GetGamePyItemSpritePath((strFrameName + "_" + std::to_string(i) + ".png").c_str()));
    paths.push_back(GetGamePyItemSpritePath((strFrameName + ".png").c_str()));
    eng::Animation* anim = figure::FrameAnimation(paths, nBlockKind <= 2 ? 0.2f : 0.1f);
    eng::Animate* play = eng::Animate::create(anim);
    pAnimSprite->stopAllActions();
    // Stopping the actions can cut a hit flash short, which would leave the child tinted.
    pAnimSprite->setColor(eng::Color3B::white());
    if (nAnimLoop != 0) pAnimSprite->runAction(eng::RepeatForever::create(play));
    else pAnimSprite->runAction(play);
}

int BlockSprite::ReduceBlood(int damage) {
    // In mode 1 the battle's end does not stop damage to blocks.
    if (GamePlayMode != 1) {
        BattleField* layer = GetRunningBattleField();
        if (layer && layer->GetGameOverStatus()) return 0;
    }
    if (nBlockHp <= 0 || GamePlayMode < 0 || GamePlayMode > 6) return 0;
    if (GamePlayMode <= 1) {
        // With 50 hp, a hit of 20 leaves 30 and returns -1; a following hit of 40 is clamped to 0
        // and returns 1.
        nBlockHp = std::max(nBlockHp - damage, 0);
        return nBlockHp == 0 ? 1 : -1;
    }
    // room modes: only the room master applies damage; the room's removal event takes the block
    // off the field on every device alike
    if (!isRoomMaster() || nProtectTime >= 1) return 0;
    // The result is 0 even for the destroying hit, so the caller does not take the block off
    // itself. While hp stays at 0 the check above turns further hits away, and the destruction is
    // reported once.
    nBlockHp = std::max(nBlockHp - damage, 0);
    if (nBlockHp > 0) return -1;
    // Calling an empty std::function throws, hence the test.
    if (destroyReporter()) destroyReporter()(nColumn, nRow, nOwnSeat);
    return 0;
}

bool BlockSprite::isRoomMaster() {
    if (bReleased) return false;
    return LocalPlayerIsRoomMaster(nOwnSeat);
}

void BlockSprite::AddBlockCD() {
    // The count stops at the limit, so the equality test in CheckBlockCDValue holds until
    // ClearBlockCDValue. With a limit of 3, the third call from zero makes the block ready; a
    // limit of 0 is ready at once.
    if (nAttackCount < nBlockValue[4]) nAttackCount = std::min(nAttackCount + 1, nBlockValue[4]);
}

bool BlockSprite::CheckBlockCDValue() const { return nAttackCount == nBlockValue[4]; }

void BlockSprite::SetProtectTime(int beats) {
    if (!bReleased) nProtectTime = beats;
}

void BlockSprite::ShowProtectEffect() {
    // One effect at a time: a repeated call while the pointer is set changes nothing.
    if (bReleased || pProtectEffect) return;
    EffectSprite* e = EffectSprite::initEffectType(1, 940, 0, false);
    if (!e) return;
    e->setPosition(fBlockWidth / 2, fBlockHeight / 2);
    addChild(e, 10);
    e->retain();  // kept until the countdown ends, even past the effect's own end
    pProtectEffect = e;
}

void BlockSprite::CheckProtectStaus() {
    if (bReleased || nProtectTime <= 0) return;
    // After SetProtectTime(3) the first two calls just count down, and the third removes the
    // effect.
    --nProtectTime;
    if (nProtectTime == 0 && pProtectEffect) {
        // The block's own reference keeps the effect alive through its removal, so the release
        // comes second.
        pProtectEffect->removeFromParentAndCleanup(true);
        pProtectEffect->release();
        pProtectEffect = nullptr;
    }
}

void BlockSprite::AttackChangeColor() {
    if (!pAnimSprite) return;
    // The flash runs beside the frame animation for 0.3 seconds in all, and GetBlockAction reads
    // false during it.
    pAnimSprite->runAction(eng::Sequence::create(eng::TintTo::create(0.1f, 192, 44, 110), eng::DelayTime::create(0.1f),
                                                 eng::TintTo::create(0.1f, 255, 255, 255)));
}

void BlockSprite::SetBlockColor(int r, int g, int b) {
    if (bReleased) return;
    // Tints the block's own picture, not the child. Each channel is narrowed to a byte, so 256
    // would become 0.
    runAction(eng::TintTo::create(0.2f, uint8_t(r), uint8_t(g), uint8_t(b)));
}

// True means idle: the child exists and runs no action. A looping animation keeps this false until
// it is stopped.
bool BlockSprite::GetBlockAction() const {
    return !bReleased && pAnimSprite && pAnimSprite->getNumberOfRunningActions() == 0;
}

void BlockSprite::StopBlockAction() {
    if (!bReleased && pAnimSprite) pAnimSprite->stopAllActions();
}

void BlockSprite::setRunAction() {
    if (bReleased) return;
    setPosition(0, 0);
    setVisible(true);
}
