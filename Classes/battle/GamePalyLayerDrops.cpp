// The extra values a control event carries (a disguise's obstacle, an area skill's drop offsets)
// and the drops of the area skills, one at a time as the caster's skill timer asks for them.
#include <algorithm>
#include <cmath>

#include "battle/AreaDrops.h"
#include "battle/GamePalyLayer.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Actions.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "ui/EffectSprite.h"

namespace {
TablesManager* tables() { return Singleton<TablesManager>::instance(); }

constexpr int kSkillEvent = 7;
constexpr int kFirstItemSlot = 8, kLastItemSlot = 10;
constexpr int kDisguiseItem = 10;
constexpr float kStandingDropSeconds = 1.0f;
// Cosine and sine of 60 degrees as the rising drops have always taken them (pi as 3.1415926).
constexpr double kCos60 = 0.5000000154700408, kSin60 = 0.8660253948528063;
}  // namespace

// Values are appended, so whatever extra already holds stays in front. An item slot adds at most
// one value, an area skill one packed offset for each shot, and other kinds add nothing.
void GamePalyLayer::SetSkillExtValue(int kind, int id, std::vector<int>* extra) {
    if (!extra) return;
    if (kind >= kFirstItemSlot && kind <= kLastItemSlot) {
        // An unknown item, or one with another effect type, leaves the list as it was.
        if (const _item_data_Info* item = tables()->GetMapItemDataInfo(id); item && item->nEffectType == kDisguiseItem)
            extra->push_back(DisguiseObstacleId());
        return;
    }
    if (kind != kSkillEvent) return;
    const _skill_data_Info* skill = tables()->GetMapSkillDataInfo(id);
    // Without a span there is nothing to draw; the drops make nothing either.
    if (!skill || !areadrop::IsAreaSkill(skill->nSkillType) || skill->nAreaRange < 1) return;
    // Unscaled pixels, so every device reads the same offsets whatever its screen.
    const int span = skill->nAreaRange * 76;
    // The cap limits how many values one event carries, however many shots the skill's record asks
    // for.
    const int count = std::min(skill->nShotCount, areadrop::kMaxOffsets);
    for (int i = 0; i < count; ++i) {
        // x is drawn before y, and the pair travels as one integer that HeroSkillRangeDrop takes
        // apart again.
        const int x = areadrop::Offset(Random(), span);
        const int y = areadrop::Offset(Random(), span);
        extra->push_back(areadrop::Pack(x, y));
    }
}

void GamePalyLayer::HeroSkillRangeDrop(int kind, TankSprite* caster, int skillId, int direction, int packedOffset,
                                       const eng::Vec2& position) {
    int d = direction;
    // Flipping the lowest bit swaps 2 with 3 and 4 with 5, so a local player of colour 0 sees the
    // shot fly the opposite way. The picture below is still chosen by the unflipped direction.
    if (nColor == 0 && d >= 2 && d <= 5) d ^= 1;
    if (!areadrop::IsAreaSkill(kind)) return;
    _skill_data_Info* skill = tables()->GetMapSkillDataInfo(skillId);
    if (!skill || !caster) return;
    const float t = TileSize();
    const float A = float(skill->nAreaRange) * t;
    // Both draws are taken on every drop, used or not, so the devices' sequences stay in step.
    const int r1 = Random(), r2 = Random();
    // With a range of 2 and a tile of 76, A is 152 and M is 304. A draw of 1000 then leaves 88 and
    // gives an offset of -64.
    const int M = 2 * int(A);
    // An M of 0 would make the remainders below divide by zero. The test stands after the two
    // draws so that leaving here does not skip them.
    if (skill->nAreaRange < 1 || M < 1) return;
    float dx, dy;
    // A packed value of 0 stands for no offset carried, and the local draws are used instead.
    if (packedOffset == 0) {
        dx = float(r1 % M) - A;
        dy = float(r2 % M) - A;
    } else {
        dx = float(areadrop::UnpackX(packedOffset));
        dy = float(areadrop::UnpackY(packedOffset));
    }
    const float x = position.x, y = position.y;
    const float R = float(skill->nRange) * t, T = float(skill->nFlyTime) / 100.0f;
    // The landing point: the given position moved by the offset. Kinds 42, 49 and 46 end here,
    // while 4 and 7 use just one of its two shifts.
    const eng::Vec2 g(x + dx, y + dy);

    eng::Vec2 start, end;
    int depth = 0;
    bool flip = false;
    switch (kind) {
        case 4: case 7: {
            if (d < 2 || d > 5) return;
            // Kind 7 starts 50 ahead of the position, but the end is still measured from the
            // position itself, so its path is 50 shorter. The offset shifts the lane sideways: dy
            // for horizontal flight, dx for vertical.
            const float ahead = kind == 7 ? 50.0f : 0.0f;
            switch (d) {
                case 2: start = {x - ahead, y + dy}, end = {x - R, y + dy}; break;
                case 3: start = {x + ahead, y + dy}, end = {x + R, y + dy}, flip = true; break;
                case 4: start = {x + dx, y + ahead}, end = {x + dx, y + R}; break;
                default: start = {x + dx, y - ahead}, end = {x + dx, y - R}; break;
            }
            depth = 2;
            break;
        }
        case 42:
            // The shot comes in along a slanted line of length A. With A = 152 it starts 76 to the
            // right of the landing point and about 131.6 above it, or as far below it for colour
            // 0.
            start = {float(g.x + A * kCos60), float(nColor == 1 ? g.y + A * kSin60 : g.y - A * kSin60)};
            end = g;
            // Depth comes from the row of the starting point and is not changed during the flight.
            depth = nMapRows - int(start.y / t);
            break;
        case 49:
            start = {g.x, nColor == 1 ? g.y + A : g.y - A};
            end = g;
            depth = nMapRows - int(start.y / t);
            break;
        default:  // 46 stands where it lands
            start = end = g;
            depth = 30;
            break;
    }

    SkillBulletSprite* shot = MakeShot(skill->strPicture, kind == 4 || kind == 7 ? direction : 0, 1);
    if (!shot) return;
    shot->pShooter = caster;
    shot->nShotID = skillId;
    shot->SetBulletColor(caster->GetHeroColor());
    shot->SetBulletTag(BattleNodeTag::SkillShot);
    shot->setFlippedX(flip);
    shot->setPosition(start);
    addChild(shot, depth);

    if (kind == 4 || kind == 7) {
        if (EffectSprite* marker = EffectSprite::initEffectType(1, skill->nAttackEffectID, 0, true)) {
            marker->setPosition(start);
            addChild(marker, 30);
        }
    }
    if (kind == 46) {
        if (EffectSprite* e = EffectSprite::initEffectType(1, skill->nSendEffectID, 0, true)) {
            // The effect sits 110 interface-scaled pixels above the landing point, while the shot
            // itself stands on the point.
            e->setPosition({g.x, g.y + 110 * nScaleUIPercent});
            if (nColor == 0) e->setRotation(180);
            addChild(e, nMapRows - int(g.y / t));
        }
        // A standing drop finishes through the same handler as a flying one, only after a wait
        // instead of a move. The return below skips the flight effect, the sound and the turn.
        shot->runAction(eng::Sequence::create(eng::DelayTime::create(kStandingDropSeconds),
                                              eng::CallFuncN::create([this](eng::Node* n) { doWeaponShootEnd(n); })));
        return;
    }
    if (nColor == 0) shot->setRotation(180);
    shot->addEffect(skill);
    shot->nFlySoundID = PlaySoundsEffect(skill->nSoundID, skill->nSoundLoop != 0);
    // Every path of one skill takes the same T, in seconds from hundredths, so a longer path is
    // flown faster.
    shot->runAction(eng::Sequence::create(eng::MoveTo::create(T, end),
                                          eng::CallFuncN::create([this](eng::Node* n) { doWeaponShootEnd(n); })));
}
