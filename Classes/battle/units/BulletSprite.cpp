/*
 * Builds weapon bullets and dropped items from their table records, both as a picture with a box
 * body, told apart by their tag. The picture is loaded first, because its measured size places the
 * children and shapes the body. For weapon bullets the body also carries a group made from the
 * side, which is renewed whenever the side or the body changes. The flight effect is not part of
 * the build: addEffect adds it from the stored effect id and direction.
 */
#include "battle/units/BulletSprite.h"

#include <cstdio>

#include "battle/units/BattleTypes.h"
#include "battle/units/BulletBody.h"
#include "ui/EffectSprite.h"
#include "engine/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"

namespace {
TablesManager* tables() { return Singleton<TablesManager>::instance(); }
constexpr int kDropGlowEffect = 1105;
}  // namespace

BulletSprite::~BulletSprite() {
    // Gives back the reference addEffect took; the bullet's child list holds its own.
    if (pFlyEffect) pFlyEffect->release();
}

bool BulletSprite::initFromPicture(const std::string& path) {
    if (path.empty() || !initWithFile(path)) return false;
    fBulletWidth = getContentSize().width;
    fBulletHeight = getContentSize().height;
    return true;
}

BulletSprite* BulletSprite::initBulletType(int weaponId, int direction) {
    _weapon_data_Info* weapon = tables()->GetMapWeaponDataInfo(weaponId);
    if (!weapon) return nullptr;
    auto* bullet = new BulletSprite();
    // Until autorelease is called nothing else owns the bullet, so failure deletes it directly.
    if (!bullet->initFromPicture(GetGameEffectSpritePath((weapon->strPicture + ".png").c_str()))) {
        delete bullet;
        return nullptr;
    }
    bullet->autorelease();
    bullet->addBulletPhoto(weapon->strPicture.c_str());
    bullet->nDirection = direction;
    bullet->nFlyEffectID = weapon->nEffectID;
    // Must precede createcpSpaceObject: Attach copies the tag to the body, and groupBySide skips
    // every other tag.
    bullet->setTag(BattleNodeTag::WeaponBullet);
    bullet->nDamage = weapon->nAttack;
    bullet->retain();  // the creator's reference, given back when the battle removes the bullet
    bullet->bPassBlocks = weapon->nPassBlocks;
    bullet->createcpSpaceObject();
    bullet->setScale(nScaleUIPercent);
    return bullet;
}

BulletSprite* BulletSprite::initItemType(int itemId) {
    _item_data_Info* item = tables()->GetMapItemDataInfo(itemId);
    if (!item) return nullptr;
    std::string field = GetGameEffectSpritePath((item->strDropPicture + ".png").c_str());
    std::string icon = GetGameIconSpritePath((item->strIconPicture + ".png").c_str());
    auto* drop = new BulletSprite();
    if (!drop->initFromPicture(field)) {
        delete drop;
        return nullptr;
    }
    drop->autorelease();
    drop->setTag(BattleNodeTag::DroppedItem);
    drop->retain();  // the creator's reference
    drop->AddItemPhotoIcon(icon.c_str());
    drop->setScale(nScaleUIPercent);
    drop->nItemID = itemId;
    // With the dropped item's tag, groupBySide returns early, so this body gets neither a side
    // group nor the bullets' pass classes.
    drop->createcpSpaceObject();
    drop->AddItemEffect();
    return drop;
}

void BulletSprite::addEffect() {
    EffectSprite* effect = EffectSprite::initEffectType(2, nFlyEffectID, nDirection, false);
    if (!effect) return;
    effect->setPosition(fBulletWidth / 2, fBulletHeight / 2);
    addChild(effect, 1);
    // The reference to an earlier effect goes back before the pointer is overwritten, otherwise
    // that effect would never be freed.
    if (pFlyEffect) pFlyEffect->release();
    effect->retain();  // the effect may end and leave first; the pointer stays valid
    pFlyEffect = effect;
}

void BulletSprite::AddItemEffect() {
    EffectSprite* glow = EffectSprite::initEffectType(2, kDropGlowEffect, 0, false);
    if (!glow) return;
    glow->setPosition(fBulletWidth / 2, fBulletHeight / 2);
    addChild(glow, 10);
}

void BulletSprite::AddItemPhotoIcon(const char* path) {
    eng::Sprite* icon = path && *path ? eng::Sprite::create(path) : nullptr;
    if (!icon) return;
    icon->setPosition(fBulletWidth / 2, fBulletHeight / 2);
    addChild(icon, 10);
}

void BulletSprite::addBulletPhoto(const char* name) {
    // Only a downloaded copy under the writable directory adds the extra picture.
    if (!name || !IsSafeResourceName(name)) return;
    std::string path = strWritePath;
    // Drops one trailing slash, so a writable path of /a/ and one of /a both lead to
    // /a/data/res/gameEffect/.
    if (!path.empty() && path.back() == '/') path.pop_back();
    path += "/data/res/gameEffect/" + std::string(name) + ".png";
    if (!eng::FileUtils::getInstance()->isFileExist(path)) return;
    eng::Sprite* photo = eng::Sprite::create(path);
    if (!photo) return;
    photo->setPosition(fBulletWidth, fBulletHeight);
    addChild(photo, 1);
    pBulletPhoto = photo;
}

// Leaves bBodyPending set, so createcpCircleObject can still put a circle in place of this box.
void BulletSprite::createcpSpaceObject() {
    nShapeType = 1;
    bulletbody::Attach(this, bulletbody::Shape::Box, fBulletWidth, fBulletHeight);
    groupBySide();
}

void BulletSprite::createcpCircleObject() {
    // Works once per bullet; later calls keep the circle already made.
    if (!bBodyPending) return;
    bulletbody::Attach(this, bulletbody::Shape::Circle, fBulletWidth, fBulletHeight);
    bBodyPending = false;
    // The circle is a new body without the box's group and pass classes, so they are set again.
    groupBySide();
}

void BulletSprite::SetBulletColor(int side) {
    nBulletColor = side;
    groupBySide();
}

// Side 0 gives group 1 and side 1 gives group 2. Side and body may come in either order: without a
// body this returns, and the creating function calls it again with the stored side.
void BulletSprite::groupBySide() {
    eng::PhysicsBody* body = getPhysicsBody();
    if (!body || getTag() != BattleNodeTag::WeaponBullet) return;
    // Non-zero for every side; the only other groups, the barrages', carry a tag bit no side reaches.
    body->setGroup(uintptr_t(uint32_t(nBulletColor)) + 1);
    body->setPassesThrough(BattlePassClass::kWeaponBulletPasses);
}

void BulletSprite::setEffectFlipX(bool flip) {
    // Both flips are a half turn of the effect, not a mirroring, and they share one rotation, so
    // the last call decides: X with true and then Y with false ends at 0. Before addEffect there
    // is nothing to turn, and the flip is not remembered.
    if (pFlyEffect) pFlyEffect->setRotation(flip ? 180 : 0);
}

void BulletSprite::setEffectFlipY(bool flip) {
    if (pFlyEffect) pFlyEffect->setRotation(flip ? 180 : 0);
}
