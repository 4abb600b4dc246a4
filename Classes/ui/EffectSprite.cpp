/*
 * Plays one overlay row as timed child nodes on a sprite. AddEffect starts one delay action per
 * filled slot and one for the end; when a slot's delay fires, runSlot hands it to RunEffect, which
 * plays the sound, makes a particle or picture node, places it and gives it its actions and
 * removal timer. Still paths and frame animations are shared by all players through static caches
 * tied to the file lookup epoch. The end callback cancels what is pending, stops the looping
 * sounds and removes the children, then the player.
 */
#include "ui/EffectSprite.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "engine/Platform.h"
#include "engine/Actions.h"
#include "engine/FileUtils.h"
#include "engine/widgets/ParticleSystem.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"

using namespace eng;

namespace {

// Table times are hundredths of a second.
float seconds(int hundredths) { return static_cast<float>(hundredths / 100.0); }

// n == -1 runs forever; a count of 0 or below -1 (a missing column) still runs once.
Action* repeated(ActionInterval* a, int n) {
    if (n == -1) return RepeatForever::create(a);
    return Repeat::create(a, n > 1 ? unsigned(n) : 1u);
}

TablesManager* tables() { return Singleton<TablesManager>::instance(); }

}  // namespace

// The size comes from the base picture, and RunEffect later places its nodes by it. A failed load
// deletes the player directly, because it has not been given to the autorelease pool yet.
EffectSprite* EffectSprite::initEffectType(int type, int effectId, int direction, bool bScale) {
    auto* p = new EffectSprite();
    p->nDirection = direction;
    if (!p->initWithFile("effectbk.png")) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    p->fEffectWidth = p->getContentSize().width;
    p->fEffectHeight = p->getContentSize().height;
    p->nEffectType = type;
    p->nEffectID = effectId;
    p->AddEffect();
    if (bScale) p->setScale(nScaleUIPercent * nScaleBombModeUIPercent);
    return p;
}

EffectSprite::~EffectSprite() { stopLoopingSounds(); }

void EffectSprite::update(float) {}

void EffectSprite::onExit() {
    // A looping sound belongs to the effect: it ends when the effect leaves the scene.
    stopLoopingSounds();
    Sprite::onExit();
}

// Reached from the destructor, onExit and the end callback. Clearing the list keeps a second call
// from stopping the same handles again.
void EffectSprite::stopLoopingSounds() {
    for (int h : loopingSounds_) PlayStopSoundsEffect(unsigned(h));
    loopingSounds_.clear();
}

// A type other than 1 or 2, or an id without an overlay row, schedules nothing, not even the end,
// so such a player does not remove itself.
void EffectSprite::AddEffect() {
    if (nEffectType != 1 && nEffectType != 2) return;
    pOverlayInfo = tables()->GetMapOverlayEffectDataInfo(nEffectID);
    if (!pOverlayInfo) return;
    effectFunc1();
    effectFunc2();
    effectFunc3();
    effectFunc4();
    effectFunc5();
    effectFunc6();
    effectFunc7();
    effectFunc8();
    effectFunc9();
    effectFunc10();
    effectFuncEnd();
}

// The delays run side by side on the player, so slots may overlap and need not be sorted by time:
// delays of 50 and 150 fire after 0.5 and 1.5 seconds. The index has to lie within the row's slot
// array; the callers use 0 to 9.
void EffectSprite::scheduleSlot(int index, void (EffectSprite::*run)(void*)) {
    if (!pOverlayInfo || pOverlayInfo->slot[index].nEffectID == 0) return;
    runAction(delayThenCall(seconds(pOverlayInfo->slot[index].nDelayTime), [this, run](Node* n) { (this->*run)(n); }));
}

void EffectSprite::effectFunc1() { scheduleSlot(0, &EffectSprite::RunEffectFunc1); }
void EffectSprite::effectFunc2() { scheduleSlot(1, &EffectSprite::RunEffectFunc2); }
void EffectSprite::effectFunc3() { scheduleSlot(2, &EffectSprite::RunEffectFunc3); }
void EffectSprite::effectFunc4() { scheduleSlot(3, &EffectSprite::RunEffectFunc4); }
void EffectSprite::effectFunc5() { scheduleSlot(4, &EffectSprite::RunEffectFunc5); }
void EffectSprite::effectFunc6() { scheduleSlot(5, &EffectSprite::RunEffectFunc6); }
void EffectSprite::effectFunc7() { scheduleSlot(6, &EffectSprite::RunEffectFunc7); }
void EffectSprite::effectFunc8() { scheduleSlot(7, &EffectSprite::RunEffectFunc8); }
void EffectSprite::effectFunc9() { scheduleSlot(8, &EffectSprite::RunEffectFunc9); }
void EffectSprite::effectFunc10() { scheduleSlot(9, &EffectSprite::RunEffectFunc10); }

// The total time counts from the same moment as the slot delays, not from the last slot's end.
// With nTotalTime 300 the player goes after 3 seconds, and a slot delayed by 400 never starts.
void EffectSprite::effectFuncEnd() {
    if (!pOverlayInfo) return;
    runAction(delayThenCall(seconds(pOverlayInfo->nTotalTime), [this](Node* n) { RuneffectFuncEnd(n); }));
}

// The row is read again when the delay fires, through the pointer AddEffect stored, so the checks
// made at scheduling are repeated.
void EffectSprite::runSlot(int index) {
    if (pOverlayInfo && pOverlayInfo->slot[index].nEffectID != 0) RunEffect(&pOverlayInfo->slot[index]);
}

void EffectSprite::RunEffectFunc1(void*) { runSlot(0); }
void EffectSprite::RunEffectFunc2(void*) { runSlot(1); }
void EffectSprite::RunEffectFunc3(void*) { runSlot(2); }
void EffectSprite::RunEffectFunc4(void*) { runSlot(3); }
void EffectSprite::RunEffectFunc5(void*) { runSlot(4); }
void EffectSprite::RunEffectFunc6(void*) { runSlot(5); }
void EffectSprite::RunEffectFunc7(void*) { runSlot(6); }
void EffectSprite::RunEffectFunc8(void*) { runSlot(7); }
void EffectSprite::RunEffectFunc9(void*) { runSlot(8); }
void EffectSprite::RunEffectFunc10(void*) { runSlot(9); }

// Stopping the actions cancels slots still waiting. Leaving the parent comes last because it can
// release the last reference to the player, after which no member may be touched.
void EffectSprite::RuneffectFuncEnd(void*) {
    stopAllActions();
    stopLoopingSounds();
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
}

// Grouped particles move along with their emitter, while Free ones stay where they were emitted.
// The result is null when the path does not resolve or the system cannot be created, and callers
// have to check for it.
Node* EffectSprite::makeParticle(const std::string& stem, bool followParent) {
    const std::string path = GetEffectSpritePath((stem + ".plist").c_str());
    if (path.empty()) return nullptr;
    ParticleSystem* p = ParticleSystem::create(path);
    if (p) p->setPositionType(followParent ? ParticleSystem::PositionType::Grouped : ParticleSystem::PositionType::Free);
    return p;
}

static Sprite* effectPicture(const std::string& file) {
    const std::string path = GetGameEffectSpritePath(file.c_str());
    return path.empty() ? nullptr : Sprite::create(path);
}

static bool addFrame(Animation* anim, const std::string& file) {
    const std::string path = GetGameEffectSpritePath(file.c_str());
    return !path.empty() && anim->addSpriteFrameWithFile(path);
}

// The frames "<prefix>0.png" .. "<prefix><count-1>.png", t seconds each.
static Animation* buildFrames(const std::string& prefix, int count, float t) {
    auto* anim = Animation::create();
    anim->setDelayPerUnit(t);
    // The result of addFrame is ignored, so a frame without a path is left out: with a count of 4
    // and one such frame, the animation has three frames and lasts 3t.
    for (int i = 0; i < count; ++i) addFrame(anim, prefix + std::to_string(i) + ".png");
    return anim;
}

// The animation cache's key for those frames; the frame time by its bits, since formatting a
// float costs more than the whole lookup.
static std::string framesKey(const std::string& prefix, int count, float t) {
    // memcpy reads the float's bits without breaking the aliasing rules. Prefix "a_" with 3 frames
    // of 0.5 seconds gives the key "effect:a_:3:1056964608".
    uint32_t tBits = 0;
    std::memcpy(&tBits, &t, sizeof tBits);
    std::string key;
    key.reserve(prefix.size() + 24);
    key.append("effect:").append(prefix).append(":").append(std::to_string(count)).append(":").append(
        std::to_string(tBits));
    return key;
}

// Every shot and blast of a kind plays the same frames, so while file lookups are held (a battle,
// `epoch` non-zero) they are made once and kept in the animation cache under `key`; a new lookup
// epoch drops them (a downloaded picture may answer now), and a purge of cached data drops those
// nothing plays.
template <class Build>
static Animation* keptFrames(unsigned long epoch, const std::string& key, Build build) {
    // These statics belong to one instantiation of the template. A second caller with its own
    // lambda type would get a separate epoch and key list.
    static unsigned long keptEpoch = 0;
    static std::vector<std::string> keptKeys;
    AnimationCache* cache = AnimationCache::getInstance();
    // The cache is shared, so only the keys listed here are removed from it, not its whole
    // content.
    if (epoch != keptEpoch) {
        for (const std::string& k : keptKeys) cache->removeAnimation(k);
        keptKeys.clear();
        keptEpoch = epoch;
    }
    if (Animation* kept = cache->getAnimation(key)) return kept;
    Animation* anim = build();
    cache->addAnimation(anim, key);
    keptKeys.push_back(key);
    return anim;
}

namespace {

// A row's frames are "<picture>_" or, turned with the facing, "<picture>_left_" / "_up_" / "_down_".
constexpr const char* kFramesWords[] = {"_", "_left_", "_up_", "_down_"};

// What a picture row's effect is made from: the resolved path of its still picture and the keys
// of its frame animations. A shot's first frame and every blast ask for the same ones, so while
// file lookups are held they are worked out once per row and kept under that lookup epoch and
// writable directory; a row read anew (other picture, frame count or time) is worked out again.
struct RowNames {
    std::string picture;
    int frames = 0, frameTime = 0;
    std::string still;  // "" when there is no such picture
    std::string keys[std::size(kFramesWords)];
};

// Null at epoch 0 tells the caller that lookups are not held and that it must resolve the files
// itself. Otherwise the pointer holds until a call with another epoch or writable path clears the
// map, since unordered_map does not move its elements when it grows.
RowNames* namesOf(const _effect_data_Info& row, unsigned long epoch) {
    if (epoch == 0) return nullptr;
    static unsigned long namesEpoch = 0;
    static std::string namesWritePath;
    static std::unordered_map<int, RowNames> names;
    if (epoch != namesEpoch || namesWritePath != strWritePath) {
        names.clear();
        namesEpoch = epoch;
        namesWritePath = strWritePath;
    }
    RowNames& n = names[row.nID];
    // A new entry has an empty picture, which never counts as the same, so it is filled on first
    // use.
    const bool same = !n.picture.empty() && n.picture == row.strPicture && n.frames == row.nFrameCount &&
                      n.frameTime == row.nFrameTime;
    if (!same) {
        // Resetting the whole entry also empties its frame keys, so rowFrames forms them again for
        // the new picture, count or time.
        n = RowNames{};
        n.picture = row.strPicture;
        n.frames = row.nFrameCount;
        n.frameTime = row.nFrameTime;
        n.still = GetGameEffectSpritePath((row.strPicture + ".png").c_str());
    }
    return &n;
}

}  // namespace

// The row's still picture, from the kept names while lookups are held.
static Sprite* stillPicture(const _effect_data_Info& row) {
    // An empty kept path is an answer too: a missing picture is not looked up again within the
    // epoch.
    if (const RowNames* n = namesOf(row, eng::FileUtils::getInstance()->probeEpoch()))
        return n->still.empty() ? nullptr : Sprite::create(n->still);
    return effectPicture(row.strPicture + ".png");
}

// The row's frames under one of kFramesWords, t seconds each.
static Animation* rowFrames(const _effect_data_Info& row, size_t word, float t) {
    const unsigned long epoch = eng::FileUtils::getInstance()->probeEpoch();
    auto build = [&] { return buildFrames(row.strPicture + kFramesWords[word], row.nFrameCount, t); };
    RowNames* n = namesOf(row, epoch);
    // Without held lookups the frames are built for this call alone and nothing is cached.
    if (!n) return build();
    std::string& key = n->keys[word];
    // Each word's key is formed on first use. It stays right because namesOf resets the entry when
    // the row's frame time, from which t is derived, changes.
    if (key.empty()) key = framesKey(row.strPicture + kFramesWords[word], row.nFrameCount, t);
    return keptFrames(epoch, key, build);
}

// As the picture suffixes in RunEffect show, directions 2 to 5 are left, right, up and down.
// Direction 2 changes nothing, so the art is expected to face left. For right, kinds 1, 2 and 11
// are rotated by 180 degrees and the others mirrored. Rotation and flip are set, not added, so a
// repeated call gives the same result.
void EffectSprite::turnForFacing(Node* node, int kind) {
    const bool turnsWhole = kind == 1 || kind == 2 || kind == 11;
    switch (nDirection) {
        case 3:
            if (turnsWhole) {
                node->setRotation(180);
            } else if (auto* s = dynamic_cast<Sprite*>(node)) {
                s->setFlippedX(true);
            }
            break;
        case 4: node->setRotation(90); break;
        case 5: node->setRotation(-90); break;
        default: break;
    }
}

void EffectSprite::RunEffect(_overlay_effect_data* slot) {
    if (!slot) return;
    _effect_data_Info* row = tables()->GetMapEffectDataInfo(slot->nEffectID);
    if (!row) return;
    const bool loop = row->nSoundLoop != 0;
    // The sound starts before the kind and the picture are checked, so a row whose picture is
    // missing is still heard. Only looping sounds are remembered, as those are the ones the player
    // has to end.
    const int handle = PlaySoundsEffect(row->nSoundID, loop);
    if (loop && handle >= 0) loopingSounds_.push_back(handle);
    const int kind = row->nEffectKind;
    if (kind < 1 || kind > 19) return;

    // Every kind but 1 gets a Sprite here, which the static casts below rely on. Kind 2 needs its
    // plain picture even though it plays frames: without it there is no node and nothing is shown.
    Node* node = kind == 1 ? makeParticle(row->strPicture, row->nParticleFree == 0)
                           : stillPicture(*row);
    if (!node) return;
    const float W = fEffectWidth, H = fEffectHeight;
    // Places are the centre, right, left, top and bottom of the base picture. At 100 by 60 they
    // give (50,30), (100,30), (0,30), (50,60) and (50,0).
    switch (slot->nPlace) {
        case 0: node->setPosition(W / 2, H / 2); break;
        case 1: node->setPosition(W, H / 2); break;
        case 2: node->setPosition(0, H / 2); break;
        case 3: node->setPosition(W / 2, H); break;
        case 4: node->setPosition(W / 2, 0); break;
        default: node->setPosition(0, 0); break;
    }
    addChild(node, slot->nZOrder);
    const int nodeKind = kind == 1 ? 1 : 2;
    ExtEffectActionEffectID(node, nodeKind, row->nExtEffectID, row->nExtEffectPlace);

    const float t = seconds(row->nFrameTime);
    const int n = row->nRepeatCount;
    const int mode = row->nDirectionMode;
    // Read after the placement above, since the moves below start from this point.
    const Vec2 at = node->getPosition();
    bool timed = true;  // main action, removal timer and facing turn
    switch (kind) {
        case 2: {
            // With another mode the picture gets no frames, no turn and no timer, and it stays
            // until the player's end removes all children.
            if (mode != 0 && mode != 1 && mode != 2) {
                timed = false;
                break;
            }
            // Which of kFramesWords the frames are under; none for a turned row without a facing.
            int word = 0;
            // Right has no frames of its own and mirrors the left ones. Mode 2 with direction 3
            // and two frames plays "_left_0.png" and "_left_1.png", flipped.
            if (mode == 2) {
                switch (nDirection) {
                    case 2: word = 1; break;
                    case 3: word = 1; static_cast<Sprite*>(node)->setFlippedX(true); break;
                    case 4: word = 2; break;
                    case 5: word = 3; break;
                    default: word = -1; break;
                }
            }
            Animation* anim = nullptr;
            if (word < 0) {
                anim = Animation::create();
                anim->setDelayPerUnit(t);
            } else {
                anim = rowFrames(*row, size_t(word), t);
            }
            node->runAction(repeated(Animate::create(anim), n));
            break;
        }
        case 3:
            // ScaleTo starts from the scale the node has at that moment. The callback sets it back
            // to 0.01 after each round; otherwise a second round would go from 1 to 1 and show
            // nothing.
            node->setScale(0.01f);
            node->runAction(repeated(Sequence::create(ScaleTo::create(t, 1.0f), CallFuncN::create([this](Node* x) {
                                                          EffectOverMagnifyEnd(x);
                                                      })),
                                     n));
            break;
        case 4:
            // The mirror of kind 3: each round shrinks to 0, and the callback restores full size
            // for the next.
            node->setScale(1.0f);
            node->runAction(repeated(Sequence::create(ScaleTo::create(t, 0.0f), CallFuncN::create([this](Node* x) {
                                                          EffectOverShrinkEnd(x);
                                                      })),
                                     n));
            break;
        case 5:
            // Kinds 5 and 6 end each round at the scale they started from, so they need no
            // callback. A round takes 2t: a frame time of 50 gives one second.
            node->setScale(0.01f);
            node->runAction(repeated(Sequence::create(ScaleTo::create(t, 1.0f), ScaleTo::create(t, 0.01f)), n));
            break;
        case 6:
            node->setScale(1.0f);
            node->runAction(repeated(Sequence::create(ScaleTo::create(t, 0.01f), ScaleTo::create(t, 1.0f)), n));
            break;
        case 7: node->runAction(repeated(RotateBy::create(t, 360), n)); break;
        // The 100 blinks share the time t, so t only sets their speed.
        case 8: node->runAction(repeated(Blink::create(t, 100), n)); break;
        case 9: node->runAction(repeated(TintTo::create(t, 255, 255, 255), n)); break;
        case 10: node->runAction(repeated(FadeTo::create(t, 128), n)); break;
        // The main action only waits; the picture stands still until the removal timer takes it
        // away.
        case 11: node->runAction(repeated(DelayTime::create(t), n)); break;
        case 12: node->runAction(repeated(FadeIn::create(t), n)); break;
        case 13: node->runAction(repeated(FadeOut::create(t), n)); break;
        case 14:
            if (mode == 1) turnForFacing(node, kind);
            node->runAction(repeated(
                Sequence::create(DelayTime::create(t), MoveBy::create(t, Vec2(at.x - float(row->nMoveDistance), at.y))),
                n));
            break;
        case 15:
            // The two halves share t, so one round lasts t, while a round of kind 16 lasts 2t.
            node->runAction(repeated(Sequence::create(FadeTo::create(t / 2, 80), FadeTo::create(t / 2, 255)), n));
            break;
        case 16:
            node->runAction(
                repeated(Sequence::create(TintTo::create(t, 255, 255, 255), TintTo::create(t, 0, 0, 0)), n));
            break;
        case 17:
        case 18: {
            // Only the first round rises from 20; later ones start at 80, where the round before
            // ended.
            node->setOpacity(20);
            node->runAction(repeated(Sequence::create(FadeTo::create(t / 2, 255), FadeTo::create(t / 2, 80)), n));
            if (kind == 18) {
                // Kind 18 also drifts once in one of four random directions while it pulses. With
                // a UI scale of 1 and t of 0.5 it moves 76 units in one second, two pulses long.
                const float d = 76 * nScaleUIPercent;
                Vec2 target = at;
                switch (eng::platform::random() % 4) {
                    case 0: target.x -= d; break;
                    case 1: target.x += d; break;
                    case 2: target.y += d; break;
                    default: target.y -= d; break;
                }
                node->runAction(MoveTo::create(2 * t, target));
            }
            break;
        }
        case 19: node->runAction(repeated(RotateBy::create(t, -360), n)); break;
        default: break;  // kind 1: the particle system emits as its file says
    }
    if (timed) {
        // This timer runs beside the main action, so nPlayTime alone sets how long the node lives.
        // It cuts off an endless repeat, and a main action that ends early leaves the node
        // standing until then.
        node->runAction(delayThenCall(seconds(slot->nPlayTime), [this, kind](Node* x) {
            if (kind == 1)
                SetParticleFunc(x);
            else
                SetSpriteFunc(x);
        }));
        // Kind 14 was already turned before its action started.
        if (mode == 1 && kind != 14) turnForFacing(node, kind);
        if (kind == 11 && mode == 2) {
            auto* s = static_cast<Sprite*>(node);
            const std::string stem = row->strPicture;
            // When the turned picture has no path, the plain one stays. Direction 3 rotates the
            // left picture by 180 degrees, where kind 2 mirrors its frames.
            auto swap = [&](const char* suffix) {
                const std::string path = GetGameEffectSpritePath((stem + suffix).c_str());
                if (!path.empty()) s->setTexture(path);
            };
            switch (nDirection) {
                case 2: swap("_left.png"); break;
                case 3: swap("_left.png"); s->setRotation(180); break;
                case 4: swap("_up.png"); break;
                case 5: swap("_down.png"); break;
                default: break;
            }
        }
    }
    // Runs after the main action is set up, so the start scale set by extra kinds 2 to 5 replaces
    // the one chosen above.
    ExtEffectAction(node, row->nExtActionKind, nodeKind, row);
}

// The pointer must have been a Node pointer when it became void, because the cast back does not
// adjust it. Removal comes last since it can free the node.
void EffectSprite::SetSpriteFunc(void* node) {
    auto* n = static_cast<Node*>(node);
    if (!n) return;
    n->stopAllActions();
    n->setVisible(false);
    n->removeAllChildrenWithCleanup(true);
    n->removeFromParentAndCleanup(true);
}

void EffectSprite::SetParticleFunc(void* node) { SetSpriteFunc(node); }

// Sets the node back to its small start so that the next round grows again. After the last round
// the node stays at this size until it is removed.
void EffectSprite::EffectOverMagnifyEnd(void* node) {
    if (node) static_cast<Node*>(node)->setScale(0.01f);
}

void EffectSprite::EffectOverShrinkEnd(void* node) {
    if (node) static_cast<Node*>(node)->setScale(1.0f);
}

// Adds a second action that runs in parallel with the main one, timed by the row's own extra time
// and repeat count. Action kind 0 means none, and an unknown kind leaves the action null and runs
// nothing.
void EffectSprite::ExtEffectAction(void* node, int actionKind, int nodeKind, _effect_data_Info* row) {
    auto* n = static_cast<Node*>(node);
    if (actionKind == 0 || !n || nodeKind == 0 || !row) return;
    if (nodeKind != 1 && nodeKind != 2) return;
    const float t2 = seconds(row->nExtActionTime);
    const int rep = row->nExtActionRepeat;
    // Kinds 2 and 3 loop for as long as the main action does.
    const int loopRep = row->nRepeatCount == -1 ? -1 : rep;
    Action* a = nullptr;
    switch (actionKind) {
        case 1: a = repeated(RotateBy::create(t2, 360), rep); break;
        case 2:
            // With nRepeatCount -1 and an extra repeat of 1, this grows again and again; with
            // nRepeatCount 3 and an extra repeat of 2, it grows twice.
            n->setScale(0.01f);
            a = repeated(Sequence::create(ScaleTo::create(t2, 1.0f),
                                          CallFuncN::create([this](Node* x) { EffectOverMagnifyEnd(x); })),
                         loopRep);
            break;
        case 3:
            n->setScale(1.0f);
            a = repeated(Sequence::create(ScaleTo::create(t2, 0.01f),
                                          CallFuncN::create([this](Node* x) { EffectOverShrinkEnd(x); })),
                         loopRep);
            break;
        case 4:
            n->setScale(0.01f);
            a = repeated(Sequence::create(ScaleTo::create(t2, 1.0f), ScaleTo::create(t2, 0.01f)), rep);
            break;
        case 5:
            n->setScale(1.0f);
            a = repeated(Sequence::create(ScaleTo::create(t2, 0.01f), ScaleTo::create(t2, 1.0f)), rep);
            break;
        // Here the repeat is the number of blinks within t2, not a number of rounds. Thus -1 does
        // not run forever but gives a single blink.
        case 6: a = Blink::create(t2, rep > 0 ? unsigned(rep) : 1u); break;
        case 7: a = repeated(TintTo::create(t2, 255, 255, 255), rep); break;
        case 8: a = repeated(FadeTo::create(t2, 0), rep); break;
        case 9: a = repeated(DelayTime::create(t2), rep); break;
        case 10: a = repeated(FadeIn::create(t2), rep); break;
        case 11: a = repeated(FadeOut::create(t2), rep); break;
        case 12: a = repeated(Sequence::create(FadeTo::create(t2, 80), FadeTo::create(t2, 255)), rep); break;
        case 13:
            a = repeated(Sequence::create(TintTo::create(t2, 255, 255, 255), TintTo::create(t2, 0, 0, 0)), rep);
            break;
        case 14: a = repeated(RotateBy::create(t2, -360), rep); break;
        default: break;
    }
    if (a) n->runAction(a);
}

// Hangs a second effect on the node, but only when its row is a particle effect; its sound and
// repeat settings are not used. As a child of the node it is removed together with it.
void EffectSprite::ExtEffectActionEffectID(void* node, int nodeKind, int effectId, int place) {
    _effect_data_Info* row = tables()->GetMapEffectDataInfo(effectId);
    if (!row || row->nEffectKind != 1) return;
    Node* particles = makeParticle(row->strPicture, true);
    if (!particles) return;
    particles->setAnchorPoint(Vec2(0.5f, 0.5f));
    auto* n = static_cast<Node*>(node);
    if ((nodeKind != 1 && nodeKind != 2) || !n) return;
    const Size s = n->getContentSize();
    // Measured in the node's own size: at 40 by 20, place 0 gives (20,10) and any other place
    // gives (40,10).
    particles->setPosition(place == 0 ? Vec2(s.width / 2, s.height / 2) : Vec2(s.width, s.height / 2));
    n->addChild(particles, -2);
}

// Reaches only the sprites that are children now. Particles are passed over, and slots that start
// later are not flipped.
void EffectSprite::setEffectFlippedX(bool flip) {
    for (Node* c : getChildren()) {
        if (auto* s = dynamic_cast<Sprite*>(c)) s->setFlippedX(flip);
    }
}
