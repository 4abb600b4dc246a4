/*
 * Turns a property list into emitter settings and runs the particles they describe. Loading
 * flattens the file into a key-to-text map, reads each number with a fallback, and derives the
 * emission rate. On entering the scene the node schedules update, which emits, ages, moves and
 * removes particles; draw then turns the survivors into one batch of textured quads. Free
 * particles are stored in world space and the other two position types in node space, so emission,
 * drawing and position queries must agree on that choice.
 */
#include "engine/widgets/ParticleSystem.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/FileUtils.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/widgets/WidgetUtil.h"

namespace eng {

namespace {

constexpr float kDegToRad = 0.01745329252f;

// The top-level <dict> of a property list as key -> text ("true" / "false" for booleans).
bool readPlist(const std::string& xml, std::map<std::string, std::string>& out) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = doc.FirstChildElement("plist");
    // Accepts a bare dict as the document root as well as one inside plist.
    const tinyxml2::XMLElement* dict = root ? root->FirstChildElement("dict") : doc.FirstChildElement("dict");
    if (!dict) return false;
    for (const tinyxml2::XMLElement* e = dict->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::string(e->Name()) != "key" || !e->GetText()) continue;
        const tinyxml2::XMLElement* v = e->NextSiblingElement();
        if (!v) break;
        std::string name = v->Name();
        // Booleans carry their value in the tag name. A value without direct text, such as a
        // nested dict, is stored empty, and num then treats it as absent.
        if (name == "true" || name == "false") out[e->GetText()] = name;
        else out[e->GetText()] = v->GetText() ? v->GetText() : "";
        // Moves onto the value, so the loop's own step lands on the next key.
        e = v;
    }
    return true;
}

float num(const std::map<std::string, std::string>& d, const char* key, float fallback) {
    auto it = d.find(key);
    if (it == d.end() || it->second.empty()) return fallback;
    char* end = nullptr;
    float v = std::strtof(it->second.c_str(), &end);
    // Falls back when no digits were read or the result is infinite or not a number, so wholeIn
    // gets a finite value to clamp. Trailing text is ignored: "12px" reads as 12.
    return end == it->second.c_str() || !std::isfinite(v) ? fallback : v;
}

// A whole number held to lo..hi while still a float: a float beyond an int's range has no int.
int wholeIn(float v, int lo, int hi) { return int(std::clamp(v, float(lo), float(hi))); }

// A soft white dot for descriptions whose picture is missing.
Texture2D* fallbackDot() {
    const std::string key = "<particle-dot>";
    // The dot is built once and shared through the texture cache under this key.
    if (Texture2D* t = TextureCache::getInstance()->getTextureForKey(key)) return t;
    constexpr int n = 16;
    uint32_t px[n * n];
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Takes pixel centres to the range -1 to 1, so alpha falls with distance from the
            // middle. Pixel (7, 7) lies about 0.09 out and gets alpha 232; the corners lie beyond
            // 1 and clamp to 0.
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            float a = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            px[y * n + x] = 0xffffff00u | uint32_t(a * 255);
        }
    return Texture2D::createWithRGBA(px, n, n, key);
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return widget::build<ParticleSystem>([&](ParticleSystem* p) { return p->initWithFile(plistFile); });
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    std::string xml;
    if (!FileUtils::getInstance()->getContents(plistFile, xml)) return false;
    std::map<std::string, std::string> d;
    if (!readPlist(xml, d)) return false;
    std::string full = FileUtils::getInstance()->fullPathForFilename(plistFile);
    size_t slash = full.find_last_of('/');
    // The directory keeps its trailing slash so that a texture name can be appended directly.
    return initWithDictionary(d, slash == std::string::npos ? "" : full.substr(0, slash + 1));
}

bool ParticleSystem::initWithDictionary(const std::map<std::string, std::string>& d, const std::string& dir) {
    if (!Node::init()) return false;
    if (!d.count("maxParticles")) return false;  // not a particle description
    // The cap bounds both the memory reserved below and the number alive at once.
    maxParticles_ = wholeIn(num(d, "maxParticles", 0), 0, 10000);
    duration_ = num(d, "duration", kDurationInfinity);
    life_ = std::max(0.0f, num(d, "particleLifespan", 1));
    lifeVar_ = num(d, "particleLifespanVariance", 0);
    angle_ = num(d, "angle", 90);
    angleVar_ = num(d, "angleVariance", 0);
    emitterMode_ = wholeIn(num(d, "emitterType", 0), -1, 1);  // 0 gravity, any other radius
    speed_ = num(d, "speed", 0);
    speedVar_ = num(d, "speedVariance", 0);
    gravity_ = Vec2(num(d, "gravityx", 0), num(d, "gravityy", 0));
    radialAccel_ = num(d, "radialAcceleration", 0);
    radialAccelVar_ = num(d, "radialAccelVariance", 0);
    tangentialAccel_ = num(d, "tangentialAcceleration", 0);
    tangentialAccelVar_ = num(d, "tangentialAccelVariance", 0);
    sourceVar_ = Vec2(num(d, "sourcePositionVariancex", 0), num(d, "sourcePositionVariancey", 0));
    startSize_ = num(d, "startParticleSize", 8);
    startSizeVar_ = num(d, "startParticleSizeVariance", 0);
    endSize_ = num(d, "finishParticleSize", -1);
    endSizeVar_ = num(d, "finishParticleSizeVariance", 0);
    startSpin_ = num(d, "rotationStart", 0);
    startSpinVar_ = num(d, "rotationStartVariance", 0);
    endSpin_ = num(d, "rotationEnd", 0);
    endSpinVar_ = num(d, "rotationEndVariance", 0);
    const char* parts[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int k = 0; k < 4; ++k) {
        std::string p = parts[k];
        startColor_[k] = num(d, ("startColor" + p).c_str(), 1);
        startColorVar_[k] = num(d, ("startColorVariance" + p).c_str(), 0);
        // Alpha alone ends at 0 by default, so a description without finish colours fades out.
        endColor_[k] = num(d, ("finishColor" + p).c_str(), k == 3 ? 0 : 1);
        endColorVar_[k] = num(d, ("finishColorVariance" + p).c_str(), 0);
    }
    maxRadius_ = num(d, "maxRadius", 0);
    maxRadiusVar_ = num(d, "maxRadiusVariance", 0);
    minRadius_ = num(d, "minRadius", 0);
    minRadiusVar_ = num(d, "minRadiusVariance", 0);
    rotatePerSecond_ = num(d, "rotatePerSecond", 0);
    rotatePerSecondVar_ = num(d, "rotatePerSecondVariance", 0);
    positionType_ = PositionType(wholeIn(num(d, "positionType", 0), 0, 2));
    // Emits as fast as particles are expected to die, which holds the count near the maximum: 100
    // particles living 2 seconds give 50 a second. A zero lifespan gives rate 0, and update then
    // emits nothing.
    rate_ = life_ > 0 ? float(maxParticles_) / life_ : 0;
    auto tex = d.find("textureFileName");
    // A name containing ".." is not loaded and ends with the dot. Other relative names are tried
    // beside the description first, then as written.
    if (tex != d.end() && !tex->second.empty() && tex->second.find("..") == std::string::npos) {
        texture_ = TextureCache::getInstance()->addImage(tex->second[0] == '/' ? tex->second : dir + tex->second);
        if (!texture_) texture_ = TextureCache::getInstance()->addImage(tex->second);
    }
    if (!texture_) texture_ = fallbackDot();
    // This reference is given back in the destructor.
    if (texture_) texture_->retain();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    particles_.reserve(size_t(maxParticles_));
    return true;
}

ParticleSystem::~ParticleSystem() {
    if (texture_) texture_->release();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

float ParticleSystem::rnd() {
    // A xorshift generator: a nonzero state never becomes zero, while a zero one would stay zero
    // for good. The seed is fixed, so every new system plays the same sequence, and resetSystem
    // doesn't rewind it.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // The low 24 bits, divided by about half their range, run from 0 to 2 before the 1 is taken
    // off.
    return float(seed_ & 0xffffff) / float(0x7fffff) - 1;
}

Vec2 ParticleSystem::emitterOrigin() const {
    // Where the emitter stands: free particles live in world space, the rest in ours.
    Vec2 anchor = getAnchorPointInPoints();
    return positionType_ == PositionType::Free ? convertToWorldSpace(anchor) : anchor;
}

void ParticleSystem::emit() {
    Particle p;
    // Life divides every rate of change below, so it is kept above zero even when the variance
    // would take it negative.
    p.life = std::max(0.0001f, life_ + lifeVar_ * rnd());
    p.start = emitterOrigin();
    p.pos = p.start + Vec2(sourceVar_.x * rnd(), sourceVar_.y * rnd());
    for (int k = 0; k < 4; ++k) {
        float s = std::clamp(startColor_[k] + startColorVar_[k] * rnd(), 0.0f, 1.0f);
        float e = std::clamp(endColor_[k] + endColorVar_[k] * rnd(), 0.0f, 1.0f);
        p.color[k] = s;
        // Change per second that reaches the end value exactly as life runs out: alpha from 1 to 0
        // over 2 seconds gives -0.5.
        p.deltaColor[k] = (e - s) / p.life;
    }
    p.size = std::max(0.0f, startSize_ + startSizeVar_ * rnd());
    // A negative finish size, the default, means the particle keeps its starting size.
    float endSize = endSize_ < 0 ? p.size : std::max(0.0f, endSize_ + endSizeVar_ * rnd());
    p.deltaSize = (endSize - p.size) / p.life;
    p.rotation = startSpin_ + startSpinVar_ * rnd();
    p.deltaRotation = (endSpin_ + endSpinVar_ * rnd() - p.rotation) / p.life;
    float a = (angle_ + angleVar_ * rnd()) * kDegToRad;
    if (emitterMode_ == 0) {
        // The angle sets the direction of travel: 90 degrees gives (0, 1) times the speed.
        p.dir = Vec2(std::cos(a), std::sin(a)) * (speed_ + speedVar_ * rnd());
        p.radialAccel = radialAccel_ + radialAccelVar_ * rnd();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * rnd();
    } else {
        p.radius = maxRadius_ + maxRadiusVar_ * rnd();
        // The radius runs from the maximum to the minimum over the particle's life.
        p.deltaRadius = (minRadius_ + minRadiusVar_ * rnd() - p.radius) / p.life;
        p.angle = a;
        // Holds radians per second despite the field's name, as update adds it straight to an
        // angle in radians.
        p.degreesPerSecond = (rotatePerSecond_ + rotatePerSecondVar_ * rnd()) * kDegToRad;
        // Replaces the position set above, so the source variance has no effect in radius mode.
        p.pos = p.start + Vec2(std::cos(a), std::sin(a)) * p.radius;
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (active_ && rate_ > 0) {
        float interval = 1 / rate_;
        emitCounter_ += dt;
        // Each particle costs one interval of saved time. At 50 a second, a step of 0.05 emits
        // three and leaves -0.01, which the next step must make up first.
        while (particles_.size() < size_t(maxParticles_) && emitCounter_ > 0) {
            emit();
            emitCounter_ -= interval;
        }
        // While the system is full the counter keeps growing; the cap stops a burst once places
        // come free.
        emitCounter_ = std::min(emitCounter_, interval);
        elapsed_ += dt;
        // A negative duration never ends. Stopping only bars new particles, and those alive go on
        // below.
        if (duration_ >= 0 && elapsed_ >= duration_) stopSystem();
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life <= 0) {
            // Fills the gap with the last particle instead of shifting the rest. The index stays
            // put so that the moved particle is updated in this step too; the order of particles
            // is not kept.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (emitterMode_ == 0) {
            Vec2 rel = p.pos - p.start;
            float len = rel.length();
            // A particle still at its start has no outward direction, and the test avoids dividing
            // by zero.
            Vec2 radial = len > 0 ? rel / len : Vec2();
            // The outward direction turned a quarter: (1, 0) becomes (0, 1).
            Vec2 tangential(-radial.y, radial.x);
            Vec2 acc = gravity_ + radial * p.radialAccel + tangential * p.tangentialAccel;
            // Velocity changes first, so this step's move already includes the new acceleration.
            p.dir += acc * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = p.start + Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
        }
        // Drawing converts these values to bytes, which needs them kept within 0 to 1.
        for (int k = 0; k < 4; ++k) p.color[k] = std::clamp(p.color[k] + p.deltaColor[k] * dt, 0.0f, 1.0f);
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    if (!active_ && particles_.empty() && autoRemove_ && getParent()) {
        // Must stay last in update: removal may destroy this node, so no member may be touched
        // afterwards.
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    // Live particles vanish at once, unlike stopSystem, which lets them finish.
    particles_.clear();
}

std::vector<Vec2> ParticleSystem::particleWorldPositions() const {
    std::vector<Vec2> out;
    for (const Particle& p : particles_)
        out.push_back(positionType_ == PositionType::Free ? p.pos : convertToWorldSpace(p.pos));
    return out;
}

void ParticleSystem::draw(Renderer& r, const Affine& nodeToWorld) {
    if (particles_.empty() || !texture_) return;
    std::vector<Vertex> v;
    std::vector<int> idx;
    v.reserve(particles_.size() * 4);
    idx.reserve(particles_.size() * 6);
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const Particle& p : particles_) {
        // The angle is negated, so a positive rotation turns against the usual mathematical
        // direction.
        float h = p.size / 2, c = std::cos(-p.rotation * kDegToRad), s = std::sin(-p.rotation * kDegToRad);
        Color4B col{uint8_t(p.color[0] * 255), uint8_t(p.color[1] * 255), uint8_t(p.color[2] * 255),
                    uint8_t(p.color[3] * float(getOpacity()))};
        const Vec2 corners[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        int base = int(v.size());
        for (int k = 0; k < 4; ++k) {
            // Turns the corner about the particle's centre, then moves it into place. Free
            // particles skip the node's transform, so scaling the node doesn't change their drawn
            // size.
            Vec2 q(p.pos.x + corners[k].x * c - corners[k].y * s, p.pos.y + corners[k].x * s + corners[k].y * c);
            v.push_back(Vertex{positionType_ == PositionType::Free ? q : nodeToWorld.apply(q), col, uv[k]});
        }
        // Two triangles share the quad's four vertices; the second particle has base 4 and uses 4,
        // 5, 6 and 4, 6, 7.
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
    }
    r.drawTriangles(texture_, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

}  // namespace eng
