/*
 * Creates the shot's sprite, gives it a physics body by shape and dresses it with effects or a
 * photo. The factory measures the picture first, because the body and everything centred on the
 * shot use that size. Tag and dynamic changes go through setters that also reach the body, which a
 * shot of another shape lacks.
 */
#include "battle/units/SkillBulletSprite.h"

#include "battle/units/BattleTypes.h"
#include "battle/units/BulletBody.h"
#include "ui/EffectSprite.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"

SkillBulletSprite* SkillBulletSprite::initBulletType(const char* picture, int direction, int shapeType) {
    // A null picture name ends as an empty path and so as a null result.
    std::string path = picture ? GetGameEffectSpritePath((std::string(picture) + ".png").c_str()) : std::string();
    auto* shot = new SkillBulletSprite();
    if (path.empty() || !shot->initWithFile(path)) {
        delete shot;
        return nullptr;
    }
    // The pool's later release cancels the reference from new, which leaves the one retained
    // below.
    shot->autorelease();
    shot->fShotWidth = shot->getContentSize().width;
    shot->fShotHeight = shot->getContentSize().height;
    shot->nEffectDirection = direction;
    shot->retain();  // the creator's reference, given back when the battle removes the shot
    shot->nShapeType = shapeType;
    shot->setTag(BattleNodeTag::SkillShot);
    shot->createcpSpaceObject();
    shot->setScale(nScaleUIPercent);
    return shot;
}

void SkillBulletSprite::createcpSpaceObject() {
    if (nShapeType == 1) bulletbody::Attach(this, bulletbody::Shape::Box, fShotWidth, fShotHeight);
    else if (nShapeType == 2) bulletbody::Attach(this, bulletbody::Shape::Circle, fShotWidth, fShotHeight);
}

void SkillBulletSprite::SetBulletTag(int tag) {
    setTag(tag);
    // Node and body carry the tag separately, so a plain setTag would leave the body with the old
    // one.
    if (eng::PhysicsBody* body = getPhysicsBody()) body->setTag(tag);
}

void SkillBulletSprite::SetBulletDynamicType(bool dynamic) {
    if (eng::PhysicsBody* body = getPhysicsBody()) body->setDynamic(dynamic);
}

void SkillBulletSprite::addShotEffect(int effectId, bool turned) {
    // Direction and colour are read at this moment; set them before adding an effect, as later
    // changes do not reach it from here.
    bulletbody::AddCentredEffect(this, 2, effectId, nEffectDirection, fShotWidth, fShotHeight, turned, nBulletColor);
}

void SkillBulletSprite::addEffect(_skill_data_Info* skill) {
    if (skill) addShotEffect(skill->nSendEffectID, false);
}

void SkillBulletSprite::addItemEffect(_item_data_Info* item) {
    if (item) addShotEffect(item->nUseEffectID, true);
}

void SkillBulletSprite::addSkillHitEffect(_skill_data_Info* skill) {
    if (skill) addShotEffect(skill->nHitEffectID, true);
}

void SkillBulletSprite::addItemHitEffect(_item_data_Info* item) {
    if (item) addShotEffect(item->nSubEffectID, true);
}

void SkillBulletSprite::addItemToMeEffect(_item_data_Info* item) {
    if (item) addShotEffect(item->nItemEffectID, true);
}

void SkillBulletSprite::addBulletPhoto(const char* frameName) {
    // If no photo could be made, the pointer to the earlier one stays.
    if (eng::Sprite* photo = bulletbody::AddFramePhoto(this, frameName, fShotWidth, fShotHeight)) pShotPhoto = photo;
}

void SkillBulletSprite::RemoveBombEffect() {
    for (FieldHandle<ActionProcessSprite>& arm : pBombEffect) {
        // The bars are not children of the shot, so removing the shot alone would leave them on
        // the layer. The handle reads null for a bar that has already gone, and keeps a present
        // one alive during its removal.
        if (ActionProcessSprite* bar = arm.get()) bar->removeFromParentAndCleanup(true);
        arm.reset();
    }
}
