#pragma once
// Particle systems described by a property-list file (the common emitter keys: counts, life,
// angle, speed, sizes, colours, spins, gravity or radius mode, duration, texture file). Free
// particles stay where they were emitted when the emitter moves; grouped ones move with it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng {

class Texture2D;

class ParticleSystem : public Node {
public:
    enum class PositionType { Free, Relative, Grouped };
    static constexpr float kDurationInfinity = -1;

    // Null when the file is missing or is not a particle description.
    static ParticleSystem* create(const std::string& plistFile);
    bool initWithFile(const std::string& plistFile);
    bool initWithDictionary(const std::map<std::string, std::string>& d, const std::string& dir);
    ~ParticleSystem() override;

    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    void setDuration(float d) { duration_ = d; }
    float getDuration() const { return duration_; }
    void setAutoRemoveOnFinish(bool r) { autoRemove_ = r; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void stopSystem();   // no new particles; the live ones finish
    void resetSystem();  // start again from the beginning
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    int getTotalParticles() const { return maxParticles_; }
    float getEmissionRate() const { return rate_; }
    Texture2D* getTexture() const { return texture_; }
    // Particle centres in world space (tests, debugging).
    std::vector<Vec2> particleWorldPositions() const;

    void update(float dt) override;
    void onEnter() override;
    void draw(Renderer& r, const Affine& nodeToWorld) override;

private:
    struct Particle {
        Vec2 pos, start, dir;  // pos: world space when free, node space otherwise
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radius mode
        float size = 0, deltaSize = 0, rotation = 0, deltaRotation = 0, life = 0;
        float color[4] = {1, 1, 1, 1}, deltaColor[4] = {0, 0, 0, 0};
    };
    void emit();
    float rnd();  // -1 .. 1
    Vec2 emitterOrigin() const;

    std::vector<Particle> particles_;
    int maxParticles_ = 0;
    float duration_ = kDurationInfinity, elapsed_ = 0, emitCounter_ = 0, rate_ = 0;
    bool active_ = true, autoRemove_ = false;
    PositionType positionType_ = PositionType::Free;
    int emitterMode_ = 0;  // 0 gravity, 1 radius
    float life_ = 1, lifeVar_ = 0, angle_ = 90, angleVar_ = 0;
    float speed_ = 0, speedVar_ = 0, radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    Vec2 gravity_, sourceVar_;
    float startSize_ = 8, startSizeVar_ = 0, endSize_ = -1, endSizeVar_ = 0;
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    float startColor_[4] = {1, 1, 1, 1}, startColorVar_[4] = {}, endColor_[4] = {1, 1, 1, 0}, endColorVar_[4] = {};
    float maxRadius_ = 0, maxRadiusVar_ = 0, minRadius_ = 0, minRadiusVar_ = 0, rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;
    Texture2D* texture_ = nullptr;
    uint32_t seed_ = 0x2545f491u;
};

}  // namespace eng
