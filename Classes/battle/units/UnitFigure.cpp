/*
 * Builds a figure from up to six part pictures, turns it and supplies its idle bob and recoil
 * offsets. BuildParts gets names from FacingWord and PartFile and fills or re-skins the owner's
 * array of parts; DueBobs and StartBob then work on that same array and on whether a part is busy.
 * turnTo drives the derived figure's virtual steps in a fixed order. Clothes effects and kept bobs
 * are reference counted, a filled slot holding one reference until it is replaced or the figure
 * goes.
 */
#include "battle/units/UnitFigure.h"

#include <bit>
#include <cstdint>

#include "ui/EffectSprite.h"
#include "engine/Actions.h"
#include "foundation/ResourcePath.h"

namespace figure {

const char* FacingWord(int facing, bool hero) {
    switch (facing) {
    case 2: return "left";
    case 3: return "right";
    case 4: return hero ? "back" : "up";
    case 5: return "down";
    default: return nullptr;
    }
}

std::string PartFile(const std::string& key, const char* word, Part part, bool hero) {
    static const char* const kHeroNames[kPartCount] = {"body", "biaoqing", "kuzi", "head", "foot", "weapon"};
    static const char* const kMonsterNames[kPartCount] = {"body", "eye", nullptr, "head", "foot", "weapon"};
    const char* name = hero ? kHeroNames[part] : kMonsterNames[part];
    if (!name || !word) return {};
    if (hero) return key + "/" + key + word + name + ".png";
    return key + "/" + key + "_" + word + "_" + name + ".png";
}

std::string WalkFrameFile(const std::string& key, const char* word, int i, bool hero) {
    if (!word) return {};
    if (hero) return key + "/" + key + word + "foot_" + std::to_string(i) + ".png";
    return key + "/" + key + "_" + word + "_foot_" + std::to_string(i) + ".png";
}

std::string BodyLoopFile(const std::string& key, const char* word, int i) {
    if (!word) return {};
    return key + "/" + key + "_" + word + "_body_" + std::to_string(i) + ".png";
}

std::string WeaponLoopFile(const std::string& key, const char* word, int i) {
    if (!word) return {};
    return key + "/" + key + "_" + word + "_weapon_" + std::to_string(i) + ".png";
}

eng::Animation* FrameAnimation(const std::vector<std::string>& fullPaths, float delay) {
    eng::Animation* anim = eng::Animation::create();
    // An empty path adds no frame and no pause: four paths with one empty, at a delay of 0.1, give
    // 0.3 seconds.
    for (const std::string& path : fullPaths)
        if (!path.empty()) anim->addSpriteFrameWithFile(path);
    anim->setDelayPerUnit(delay);
    return anim;
}

eng::Animation* WalkAnimation(const std::string& key, const char* word, int frames, bool hero) {
    std::vector<std::string> paths;
    for (int i = 0; i < frames; ++i) paths.push_back(GetGameHeroFilePath(WalkFrameFile(key, word, i, hero).c_str()));
    return FrameAnimation(paths, 0.1f);
}

void BuildParts(eng::Node* owner, Parts& parts, const std::string& key, int facing, const BuildStyle& style) {
    const char* word = FacingWord(facing, style.hero);
    if (!word) return;
    for (int i = 0; i < kPartCount; ++i) {
        Part part = Part(i);
        if (part == Kuzi && !style.withKuzi) continue;
        // A reference into the owner's array, so a part made below lands in its slot; a slot left
        // null is tried again at the next build.
        eng::Sprite*& sprite = parts[i];
        if (part == Face && facing == 4) {
            if (sprite) sprite->setVisible(false);
            continue;
        }
        std::string name = PartFile(key, word, part, style.hero);
        std::string path = style.fromFrameCache ? name : GetGameHeroFilePath(name.c_str());
        if (!sprite) {
            eng::Sprite* made = path.empty()            ? nullptr
                                : style.fromFrameCache ? eng::Sprite::createWithSpriteFrameName(path)
                                                       : eng::Sprite::create(path);
            if (!made) continue;
            if (style.placeNew) style.placeNew(part, made);
            owner->addChild(made, style.depth[i]);
            if (part == Face) made->setVisible(true);
            sprite = made;
        } else {
            bool swapped = !path.empty() && (style.fromFrameCache ? sprite->setSpriteFrame(path) : sprite->setTexture(path));
            if (!swapped) continue;
            // Facing 4 hid the face and this is where it can come back, so a face whose picture
            // didn't load stays hidden.
            if (part == Face && style.showFace) style.showFace(sprite);
        }
    }
}

BobDue DueBobs(const Parts& parts) {
    BobDue due;
    if (!parts[Body]) return due;
    auto idle = [](const eng::Sprite* s) { return s && s->getNumberOfRunningActions() == 0; };
    due.body = idle(parts[Body]);
    due.head = idle(parts[Head]);
    due.weapon = idle(parts[Weapon]);
    return due;
}

PartBob* PartBob::create(FigureSprite* owner, Part part, const eng::Vec2& from, float t,
                         std::initializer_list<Leg> legs) {
    auto* b = new PartBob();
    if (!b->init(t, legs)) {
        delete b;
        return nullptr;
    }
    // The owner is held by a plain pointer. Retaining it would form a ring, as the owner's cache
    // retains the bob, and neither would be freed.
    b->owner_ = owner;
    b->part_ = uint8_t(part);
    b->from_ = from;
    b->t_ = t;
    b->autorelease();
    return b;
}

bool PartBob::madeFor(const eng::Vec2& from, float t) const {
    // Bits are compared, not values: 0 and -0 count as different, which only costs a new bob,
    // while a reused one ends exactly on the start asked for.
    auto same = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
    return same(from_.x, from.x) && same(from_.y, from.y) && same(t_, t);
}

void PartBob::arrived() { owner_->bobEnded(Part(part_)); }

PartBob* BobCache::keep(Part part, PartBob* b) {
    // Retain comes before release, so that a bob handed back to its own slot survives. A null b
    // empties the slot.
    if (b) b->retain();
    if (kept_[part]) kept_[part]->release();
    kept_[part] = b;
    return b;
}

BobCache::~BobCache() {
    for (PartBob* b : kept_)
        if (b) b->release();
}

void StartBob(FigureSprite& figure, float t, const BobDue& due) {
    Parts& parts = figure.parts_;
    eng::Sprite* body = parts[Body];
    if (!body) return;
    using Leg = eng::MoveLegs::Leg;
    auto bob = [&](Part part, const eng::Vec2& p, std::initializer_list<Leg> legs) {
        return figure.bob_.get(part, p, t, [&] { return PartBob::create(&figure, part, p, t, legs); });
    };
    if (due.body) {
        const eng::Vec2 p = body->getPosition();
        // From (10, 20) with t = 0.2 and dy = 4 the part is at (10, 16) after 0.2 seconds, waits
        // until 0.4 and is back at 0.6. Face and trousers start from the body's position, not
        // their own.
        auto dip = [&](Part part, float dy) { return bob(part, p, {{true, {p.x, p.y - dy}}, {false, {}}, {true, p}}); };
        body->runAction(dip(Body, 4));
        if (parts[Face]) parts[Face]->runAction(dip(Face, 4));
        if (parts[Kuzi]) parts[Kuzi]->runAction(dip(Kuzi, 3));
    }
    auto nod = [&](bool isDue, Part part, float d1, float d2) {
        if (!isDue) return;
        eng::Sprite* s = parts[part];
        const eng::Vec2 p = s->getPosition();
        s->runAction(bob(part, p, {{true, {p.x, p.y - d1}}, {true, {p.x, p.y - d2}}, {true, p}}));
    };
    nod(due.head, Head, 4, 6);
    nod(due.weapon, Weapon, 4, 7);
}

// The first offset points away from the facing and the second is half of it. For an unknown facing
// both are left untouched.
bool RecoilOffsets(int facing, eng::Vec2& d1, eng::Vec2& d2) {
    switch (facing) {
    case 2: d1 = {6, 0}, d2 = {3, 0}; return true;
    case 3: d1 = {-6, 0}, d2 = {-3, 0}; return true;
    case 4: d1 = {0, -4}, d2 = {0, -2}; return true;
    case 5: d1 = {0, 4}, d2 = {0, 2}; return true;
    default: return false;
    }
}

FigureSprite::~FigureSprite() {
    // Gives back the references keepClothes took.
    for (EffectSprite* e : pClothesEffect)
        if (e) e->release();
}

bool FigureSprite::turnTo(int facing) {
    // Runs for an unchanged facing too, which lets a walk made of single passes start its next
    // one.
    doFootAction(facing);
    if (facing == nTankRotaion) return false;
    if (nTankRotaion == 0) nTankRotaion = facing;
    // Both stops come before the new figure: stopBodyAction would otherwise end a body loop that
    // ShowTankRotation starts. The walk is then begun again with the new facing's frames.
    stopFootAction();
    stopBodyAction();
    ShowTankRotation(facing);
    doFootAction(facing);
    nTankRotaion = facing;
    return true;
}

void FigureSprite::showClothesFor(int facing) {
    if (facing < 2 || facing > 5) return;
    // Slot 0 is facing 2, so facing 4 shows slot 2 and hides 0, 1 and 3.
    for (int i = 0; i < 4; ++i)
        if (pClothesEffect[i]) pClothesEffect[i]->setVisible(i == facing - 2);
}

void FigureSprite::keepClothes(int index, EffectSprite* e) {
    if (e) e->retain();
    if (pClothesEffect[index]) pClothesEffect[index]->release();
    pClothesEffect[index] = e;
}

void FigureSprite::tintParts(const eng::Color3B& c) {
    for (eng::Sprite* part : parts_) {
        if (!part) continue;
        part->stopAllActions();
        part->setColor(c);
    }
}

}  // namespace figure
