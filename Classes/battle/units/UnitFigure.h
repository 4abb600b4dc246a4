#pragma once
// The six-part figure shared by battle units and the display-only hero figure: part file names
// by kind and facing, the build and re-skin of the parts, frame animations and the idle bob.
// What differs between the two (depths, placement, face visibility) comes in as data.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Sprite.h"

class EffectSprite;

namespace figure {

// The parts in the order they are built.
enum Part { Body, Face, Kuzi, Head, Foot, Weapon, kPartCount };

using Parts = eng::Sprite* [kPartCount];

// "left", "right", "down", and "back" (hero) or "up" (monsters and bosses) for facing 4; null
// outside 2..5.
const char* FacingWord(int facing, bool hero);

// A part's file name (before the hero-file lookup); empty when the kind has no such part.
// Hero: K/KWbody.png; monster and boss: K/K_W_body.png, the face slot being the eye.
std::string PartFile(const std::string& key, const char* word, Part part, bool hero);
std::string WalkFrameFile(const std::string& key, const char* word, int i, bool hero);
std::string BodyLoopFile(const std::string& key, const char* word, int i);
std::string WeaponLoopFile(const std::string& key, const char* word, int i);

// A frame animation of the pictures that load, in order, delay seconds each (the engine's
// Animate does nothing for an empty list).
eng::Animation* FrameAnimation(const std::vector<std::string>& fullPaths, float delay);
// The walk frames of a facing, resolved as hero files.
eng::Animation* WalkAnimation(const std::string& key, const char* word, int frames, bool hero);

struct BuildStyle {
    bool hero = true;           // hero file names; monsters and bosses use the other pattern
    bool withKuzi = true;       // the figure has trousers
    bool fromFrameCache = false;  // parts are frames of the sprite-frame cache named like the files
    int depth[kPartCount] = {};
    // Anchor and position of a part that was just made, before it is added.
    std::function<void(Part, eng::Sprite*)> placeNew;
    // Visibility of a face that already existed and took a new picture.
    std::function<void(eng::Sprite*)> showFace;
};

// Builds the missing parts of a facing and re-skins the existing ones in place: a part whose
// picture is missing stays absent (first build) or keeps its picture (re-skin). For facing 4 the
// face is hidden and not loaded.
void BuildParts(eng::Node* owner, Parts& parts, const std::string& key, int facing, const BuildStyle& style);

class FigureSprite;

// The parts whose bob is due now; none without a body. A figure asks every frame and most frames
// start nothing.
struct BobDue {
    bool body = false, head = false, weapon = false;
    bool any() const { return body || head || weapon; }
};
BobDue DueBobs(const Parts& parts);

// One part's idle bob: three legs of `t` seconds, then the figure's end for the part
// (FigureSprite::bobEnded). One action where a sequence of four was, so that a frame of hundreds
// of bobbing units reads one line a part (see eng::MoveLegs).
class PartBob final : public eng::MoveLegs {
public:
    // Autoreleased; `from` and `t` are what it is made for (see madeFor).
    static PartBob* create(FigureSprite* owner, Part part, const eng::Vec2& from, float t,
                           std::initializer_list<Leg> legs);
    // Made for the same start and pace, to the bit.
    bool madeFor(const eng::Vec2& from, float t) const;

protected:
    void arrived() override;

private:
    PartBob() = default;
    FigureSprite* owner_ = nullptr;  // the figure; it holds its parts, which hold their bobs
    eng::Vec2 from_;
    float t_ = 0;
    uint8_t part_ = Body;
};

// A figure's bobs, kept to run again: a bob starts again every few frames with the same moves,
// and making its action anew each time costs a frame of many units more than running it. A kept
// bob runs again only while nothing else holds it (it ended or was stopped) and when it was made
// for the same start and time.
class BobCache {
public:
    BobCache() = default;
    BobCache(const BobCache&) = delete;
    BobCache& operator=(const BobCache&) = delete;
    ~BobCache();
    // The part's kept bob when it can run again as one made for `from` and `t`; else the one
    // `make` returns, kept in its place.
    template <class Make>
    PartBob* get(Part part, const eng::Vec2& from, float t, Make&& make) {
        PartBob* k = kept_[part];
        if (k && k->getReferenceCount() == 1 && k->madeFor(from, t)) return k;
        return keep(part, make());
    }

private:
    PartBob* keep(Part part, PartBob* b);
    PartBob* kept_[kPartCount] = {};
};

// One idle bob of the due parts: body, face and trousers dip together from the body's position;
// head and weapon each nod from their own.
void StartBob(FigureSprite& figure, float t, const BobDue& due);

// The recoil's two offsets against a facing; false outside 2..5.
bool RecoilOffsets(int facing, eng::Vec2& d1, eng::Vec2& d2);

// What a battle unit and the display-only hero figure share: the six parts, the facing, the
// clothes effects of the four views and the plain flags the screens read.
class FigureSprite : public eng::Sprite {
public:
    ~FigureSprite() override;
    virtual void SetTankRotation(int facing) = 0;
    virtual void ShowTankRotation(int facing) = 0;
    virtual void doFootAction(int facing) = 0;
    virtual void stopFootAction() = 0;
    virtual void stopBodyAction() = 0;
    // A part's idle bob ended (on its last frame, while it still counts as running).
    virtual void bobEnded(Part part) = 0;
    void HeroMoveLeft() { SetTankRotation(2); }
    void HeroMoveRight() { SetTankRotation(3); }
    void HeroMoveUp() { SetTankRotation(4); }
    void HeroMoveDown() { SetTankRotation(5); }
    int GetnTankRotaion() const { return nTankRotaion; }
    void SetBulletType(int t) { nBulletType = t; }
    int GetBulletType() const { return nBulletType; }
    void SetShooting(bool b) { bShooting = b; }
    bool GetShooting() const { return bShooting; }
    void SetTankMove(int m) { nTankMove = m; }
    int GetTankMove() const { return nTankMove; }
    void SetStrKeyName(const std::string& k) { strKeyName = k; }
    void doWeaponShoot(void*) {}
    void doWeaponShootEnd(void*) {}
    void doFaceAction(int) {}

    // What the battle's unit pass reads every frame shares one cache line: the parts, the base
    // picture's size and the walking flag.
    alignas(64) Parts parts_ = {};  // children of the figure; null until built
    float fHeroWidth = 0, fHeroHeight = 0;  // the base picture's size
    int nTankMove = 0;                      // 1 walking, 0 standing
    eng::Sprite*& pHeroBody = parts_[Body];
    eng::Sprite*& pHeroHead = parts_[Head];
    eng::Sprite*& pHeroWeapon = parts_[Weapon];
    eng::Sprite*& pHeroFoot = parts_[Foot];
    eng::Sprite*& pHeroFace = parts_[Face];
    eng::Sprite*& pHeroKuzi = parts_[Kuzi];
    // left, right, up (back) and down (front) view; retained, as an effect may end on its own
    ::EffectSprite* pClothesEffect[4] = {};
    BobCache bob_;  // the idle bob's actions, run again while they fit
    std::string strKeyName;  // folder and prefix of the part files
    int nTankRotaion = 0;    // facing; 0 until the first turn
    bool bShooting = false;
    int nBulletType = 0;
    int nSpriteKind = 0;  // 0 and 3: frames from the frame cache; 1 and 2: single files

protected:
    FigureSprite() = default;
    // Walks and, on a new facing, rebuilds the parts and walks that way; the first turn only
    // stores the facing, as the first figure comes from ShowTankRotation. False when the facing
    // did not change.
    bool turnTo(int facing);
    // Shows the clothes effect of a facing (2..5) and hides the other three.
    void showClothesFor(int facing);
    // Keeps a clothes effect in its slot, releasing the one it replaces.
    void keepClothes(int index, ::EffectSprite* e);
    // Stops each present part's actions and tints it.
    void tintParts(const eng::Color3B& c);
};

}  // namespace figure
