/*
 * Builds a projectile sprite from a picture, measures it and gives it a body of that size. The add
 * functions then hang effects or a picture on it as children, placed by the same stored width and
 * height. The effect ones differ in which id they read from their record and in whether the effect
 * may be turned.
 */
#include "battle/units/BlockAttackBullet.h"

#include "battle/units/BattleTypes.h"
#include "battle/units/BulletBody.h"
#include "ui/EffectSprite.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"

BlockAttackBullet* BlockAttackBullet::initBulletType(const char* picture, int direction) {
    std::string path = picture ? GetGamePyItemSpritePath((std::string(picture) + ".png").c_str()) : std::string();
    auto* shot = new BlockAttackBullet();
    // The shot is not autoreleased yet at this point, so a failed load has to delete it by hand.
    if (path.empty() || !shot->initWithFile(path)) {
        delete shot;
        return nullptr;
    }
    shot->autorelease();
    shot->fBulletWidth = shot->getContentSize().width;
    shot->fBulletHeight = shot->getContentSize().height;
    shot->nEffectDirection = direction;
    shot->retain();  // the creator's reference, given back when the battle removes the shot
    // Set before the body is made, because Attach copies the node's tag to the body.
    shot->setTag(BattleNodeTag::BlockShot);
    shot->createcpSpaceObject();
    shot->setScale(nScaleUIPercent);
    return shot;
}

void BlockAttackBullet::createcpSpaceObject() {
    if (nShapeType == 1) bulletbody::Attach(this, bulletbody::Shape::Box, fBulletWidth, fBulletHeight);
    else if (nShapeType == 2) bulletbody::Attach(this, bulletbody::Shape::Circle, fBulletWidth, fBulletHeight);
}

void BlockAttackBullet::addShotEffect(int effectId, bool turned) {
    // The side is read now and not followed later: it starts at 0, so a turned effect added before
    // SetBulletColor(1) stays rotated by 180.
    bulletbody::AddCentredEffect(this, 1, effectId, nEffectDirection, fBulletWidth, fBulletHeight, turned, nBulletColor);
}

void BlockAttackBullet::addSendEffect(_pyItemInfo* obstacle) {
    if (obstacle) addShotEffect(obstacle->nSendEffectID, false);
}

void BlockAttackBullet::addSkillHitEffect(_skill_data_Info* skill) {
    if (skill) addShotEffect(skill->nHitEffectID, true);
}

void BlockAttackBullet::addItemHitEffect(_item_data_Info* item) {
    if (item) addShotEffect(item->nSubEffectID, true);
}

void BlockAttackBullet::addItemToMeEffect(_item_data_Info* item) {
    if (item) addShotEffect(item->nItemEffectID, true);
}

void BlockAttackBullet::addItemEffect(_item_data_Info* item) {
    if (item) addShotEffect(item->nUseEffectID, true);
}

void BlockAttackBullet::addBulletPhoto(const char* frameName) {
    if (eng::Sprite* photo = bulletbody::AddFramePhoto(this, frameName, fBulletWidth, fBulletHeight)) pShotPhoto = photo;
}
