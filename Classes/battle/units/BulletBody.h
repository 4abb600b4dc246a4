#pragma once
// The body every bullet and projectile carries: light, frictionless, tagged like its node,
// reporting contacts with everything, and led through the physics index by its flight.
#include "engine/physics/Physics.h"

namespace bulletbody {

enum class Shape { Box, Circle };

// Gives node a centred body of the picture's unscaled size; restitution as the class asks.
inline eng::PhysicsBody* Attach(eng::Node* node, Shape shape, float w, float h, float restitution = 0.0f) {
    eng::PhysicsMaterial material{0.01f, restitution, 0.0f};
    eng::PhysicsBody* body = shape == Shape::Box ? eng::PhysicsBody::createBox({w, h}, material)
                                                 : eng::PhysicsBody::createCircle(w / 2, material);
    if (!body) return nullptr;
    body->setDynamic(true);
    body->setVelocity({0, 0});
    body->setTag(node->getTag());
    body->setMass(1);
    body->setContactTestBitmask(0xFFFFFFFFu);
    body->setFollowsNodeMotion(true);  // flown by move actions
    node->setPhysicsBody(body);
    return body;
}

}  // namespace bulletbody

#include "ui/EffectSprite.h"
#include "engine/Sprite.h"

namespace bulletbody {

// An effect at the centre of a w x h shot, depth 1. Turned effects face the other way for the
// side-0 player, who sees the field turned by 180 degrees.
inline void AddCentredEffect(eng::Node* shot, int type, int effectId, int direction, float w, float h, bool turned,
                             int side) {
    EffectSprite* effect = EffectSprite::initEffectType(type, effectId, direction, false);
    if (!effect) return;
    effect->setPosition(w / 2, h / 2);
    if (turned && side == 0) effect->setRotation(180);
    shot->addChild(effect, 1);
}

// A picture of a loaded sprite frame at the shot's top-right corner, depth 1; null when the frame
// is not loaded.
inline eng::Sprite* AddFramePhoto(eng::Node* shot, const char* frameName, float w, float h) {
    eng::Sprite* photo = frameName ? eng::Sprite::createWithSpriteFrameName(frameName) : nullptr;
    if (!photo) return nullptr;
    photo->setPosition(w, h);
    shot->addChild(photo, 1);
    return photo;
}

}  // namespace bulletbody
