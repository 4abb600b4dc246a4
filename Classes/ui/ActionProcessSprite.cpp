/*
 * Draws a progress bar as a background picture with any number of timer layers on top, all showing
 * the same percentage. SetProcessValue is the centre: it stores the value, passes it to each layer
 * and moves the mark and effect at the right end. Positions inside the bar use the width and
 * height measured once in make, while the getters for outside positions also multiply by
 * nScaleUIPercent. Layers and effects are retained here; the marks are held only as children. The
 * flash methods lead to update, which shows the layers in turn.
 */
#include "ui/ActionProcessSprite.h"

#include <algorithm>

#include "ui/EffectSprite.h"
#include "engine/Actions.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"

using namespace eng;

// A timer that fails to initialise is deleted directly, as nothing else holds it yet. A good one
// is autoreleased, so the caller must add or retain it.
MyCCProgressTimer* MyCCProgressTimer::create(Sprite* sprite) {
    auto* t = new MyCCProgressTimer();
    if (!t->initWithSprite(sprite)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

// Gives null for a null name or one without a path, and the Add methods then leave the bar as it
// was.
static Sprite* barPicture(const char* name) {
    if (!name) return nullptr;
    const std::string path = GetGameEffectSpritePath(name);
    return path.empty() ? nullptr : Sprite::create(path);
}

ActionProcessSprite* ActionProcessSprite::make(const std::string& path) {
    auto* p = new ActionProcessSprite();
    if (path.empty() || !p->initWithFile(path)) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    // Measured once: all later positions rest on this size, so it must be taken after the picture
    // has loaded.
    p->m_fWidth = p->getContentSize().width;
    p->m_fHeight = p->getContentSize().height;
    return p;
}

// Resolves the name through the effect path, while initProcessFile takes its text as a ready path.
// Null gives null in both.
ActionProcessSprite* ActionProcessSprite::initProcessType(const char* name, int) {
    return make(name ? GetGameEffectSpritePath(name) : std::string());
}

ActionProcessSprite* ActionProcessSprite::initProcessFile(const char* file, int) {
    return make(file ? std::string(file) : std::string());
}

// Balances the retains in AddProcessFile and setEffect. The marks were never retained, so they
// must not be released here.
ActionProcessSprite::~ActionProcessSprite() {
    for (MyCCProgressTimer* l : m_layers) l->release();
    if (m_pLeftEffect) m_pLeftEffect->release();
    if (m_pRightEffect) m_pRightEffect->release();
}

void ActionProcessSprite::AddProcessFile(const char* name, const Vec2& midpoint, const Vec2& barChangeRate, int) {
    Sprite* s = barPicture(name);
    if (!s) return;
    MyCCProgressTimer* t = MyCCProgressTimer::create(s);
    if (!t) return;
    t->setType(ProgressTimer::Type::Bar);
    t->setMidpoint(midpoint);
    t->setBarChangeRate(barChangeRate);
    t->setMidpoint(Vec2(0, 0));  // every layer fills from its left edge
    t->setPosition(m_fWidth / 2, m_fHeight / 2);
    // A new layer starts full whatever the bar's current value is, so SetProcessValue has to
    // follow for it to match the others.
    t->setPercentage(100);
    t->setVisible(true);
    t->SetShowflag(true);
    addChild(t);
    // m_layers keeps plain pointers, and this retain keeps them valid even if the child is
    // removed.
    t->retain();
    m_layers.push_back(t);
}

// At 25 percent of a width of 200 the right end lies at x = 50, in the bar's own unscaled
// coordinates.
void ActionProcessSprite::moveRightEnd() {
    const Vec2 end(float(m_nValue) * m_fWidth / 100.0f, m_fHeight / 2);
    if (m_pRightEffect) m_pRightEffect->setPosition(end);
    if (m_pRightMark) m_pRightMark->setPosition(end);
}

// The value is stored as given; the two step methods below are what hold it to 0 to 100. From 95
// with a step of 10 the bar stops at 100.
void ActionProcessSprite::SetProcessValue(int percent) {
    m_nValue = percent;
    for (MyCCProgressTimer* l : m_layers) l->setPercentage(float(percent));
    moveRightEnd();
}

void ActionProcessSprite::updateAddProcessValue() { SetProcessValue(std::min(m_nValue + m_nStep, 100)); }

void ActionProcessSprite::updateReduceProcessValue() { SetProcessValue(std::max(m_nValue - m_nStep, 0)); }

// The filled length on screen: 50 percent of a width of 200 at scale 1.5 gives 150.
float ActionProcessSprite::GetProcessXPostion() const {
    return float(m_nValue) * nScaleUIPercent / 100.0f * m_fWidth;
}

// Starts at the left edge, which assumes the bar is anchored at its centre, and adds the filled
// length. At x = 400, width 200, scale 1.5 and 25 percent this is 400 - 150 + 75 = 325. Rotation
// is not counted.
Vec2 ActionProcessSprite::GetRightProcessPostion() const {
    const Vec2 p = getPosition();
    return Vec2(p.x - m_fWidth / 2 * nScaleUIPercent + float(m_nValue) / 100.0f * m_fWidth * nScaleUIPercent, p.y);
}

// GetRightPostion works from this copy, so a bar turned through setRotation alone would still be
// treated as unturned.
void ActionProcessSprite::setMyRotaion(float degrees) {
    setRotation(degrees);
    m_fRotation = degrees;
}

// Turns the right end's position by hand for four exact angles, the mark going before the effect.
// An end at (50, 10) gives (-50, 10) at 180, (0, -50) at 90 and (0, 50) at -90. Any other angle,
// 270 included, gives the zero point, as does a bar with neither.
Vec2 ActionProcessSprite::GetRightPostion() const {
    const Node* end = m_pRightMark ? static_cast<const Node*>(m_pRightMark) : m_pRightEffect;
    if (!end) return Vec2();
    const Vec2 p = end->getPosition();
    if (m_fRotation == 0) return p;
    if (m_fRotation == 180) return Vec2(-p.x, p.y);
    if (m_fRotation == 90) return Vec2(0, -p.x);
    if (m_fRotation == -90) return Vec2(0, p.x);
    return Vec2();
}

void ActionProcessSprite::AddLeftSprite(const char* name) {
    Sprite* s = barPicture(name);
    if (!s) return;
    // The old mark goes only once the new picture exists, so a bad name keeps the old one.
    if (m_pLeftMark) m_pLeftMark->removeFromParentAndCleanup(true);
    s->setAnchorPoint(Vec2(0, 0.5f));
    s->setPosition(0, m_fHeight / 2);
    addChild(s, 1);
    m_pLeftMark = s;
}

void ActionProcessSprite::AddRightSprite(const char* name) {
    Sprite* s = barPicture(name);
    if (!s) return;
    if (m_pRightMark) m_pRightMark->removeFromParentAndCleanup(true);
    s->setAnchorPoint(Vec2(0, 0.5f));
    const Size own = s->getContentSize();
    // Anchored at its left edge, the mark sticks out by half its width: 20 wide on a bar of 200,
    // it covers 190 to 210 until SetProcessValue moves it.
    s->setPosition(m_fWidth - own.width / 2, own.height / 2);
    addChild(s, 1);
    m_pRightMark = s;
}

static void swapMark(Sprite* mark, const char* name) {
    if (!mark || !name) return;
    const std::string path = GetGameEffectSpritePath(name);
    if (!path.empty()) mark->setTexture(path);
}

void ActionProcessSprite::SetDisplayLeftSprite(const char* name) { swapMark(m_pLeftMark, name); }
void ActionProcessSprite::SetDisplayRightSprite(const char* name) { swapMark(m_pRightMark, name); }

// The slot is a reference, so one method serves both ends. The new effect is made first, and an id
// that fails keeps the old one; otherwise the old one is taken out and its retain given back.
void ActionProcessSprite::setEffect(EffectSprite*& slot, int effectId, float x) {
    EffectSprite* e = EffectSprite::initEffectType(1, effectId, 1, true);
    if (!e) return;
    if (slot) {
        slot->removeFromParentAndCleanup(true);
        slot->release();
    }
    e->setPosition(x, m_fHeight / 2);
    addChild(e, 2);
    e->retain();
    slot = e;
}

void ActionProcessSprite::AddLeftEffect(int effectId) { setEffect(m_pLeftEffect, effectId, 0); }
void ActionProcessSprite::AddRightEffect(int effectId) { setEffect(m_pRightEffect, effectId, m_fWidth); }

// The flag does not hide the layer at once. It decides whether update may change that layer's
// visibility; an index out of range is ignored.
void ActionProcessSprite::SetProcessFile(int layer, bool show) {
    if (layer < 0 || layer >= int(m_layers.size())) return;
    m_layers[size_t(layer)]->SetShowflag(show);
}

// Reaches only the layers added so far, as setMidpoint does; a layer added later brings its own
// rate.
void ActionProcessSprite::setBarChangeRate(const Vec2& r) {
    for (MyCCProgressTimer* l : m_layers) l->setBarChangeRate(r);
}

void ActionProcessSprite::setMidpoint(const Vec2& m) {
    for (MyCCProgressTimer* l : m_layers) l->setMidpoint(m);
}

void ActionProcessSprite::doFlashAction() { doFlashAction(3); }

void ActionProcessSprite::doFlashAction(int count) {
    if (count <= 0) return;
    // Each round waits 0.01 s and then makes one update call, so count is a number of calls and
    // not of visible changes.
    auto step = Sequence::create(DelayTime::create(0.01f), CallFuncN::create([this](Node* n) { doFlashActionUpdate(n); }));
    runAction(Repeat::create(step, unsigned(count)));
}

void ActionProcessSprite::doFlashActionUpdate(Node*) { update(0); }

void ActionProcessSprite::update(float) {
    ++m_nFlashCount;
    // Only each tenth call changes the picture, and the count carries on between flashes. The
    // empty check also keeps the modulo below from dividing by zero.
    if (m_nFlashCount % 10 != 0 || m_layers.empty()) return;
    for (size_t i = 0; i < m_layers.size(); ++i) {
        // With three layers the turn goes 0, 1, 2 and back to 0. A layer whose flag is off keeps
        // its visibility but still uses up its turn, during which the flagged layers are hidden.
        if (m_layers[i]->GetShowFlag()) m_layers[i]->setVisible(int(i) == m_nVisibleLayer);
    }
    m_nVisibleLayer = (m_nVisibleLayer + 1) % int(m_layers.size());
}
