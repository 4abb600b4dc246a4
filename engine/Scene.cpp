/*
 * Builds the window-sized nodes and draws the solid-colour one. Each init runs the base init
 * first, then sets anchor and size, so a failure leaves the factory to delete the object and
 * answer null. A colour layer keeps its colour and alpha in the node's own colour and opacity,
 * which draw() reads back each time.
 */
#include "engine/Scene.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace eng {

namespace {
// Window-sized, placed by the lower-left corner, turning about the window centre.
void fillWindow(Node& n) {
    n.setAnchorPoint({0.5f, 0.5f});
    n.setIgnoreAnchorPointForPosition(true);
    n.setContentSize(Director::getInstance()->getWinSize());
}
}  // namespace

Scene* Scene::create() { return makeRef<Scene>(); }

bool Scene::init() {
    if (!Node::init()) return false;
    fillWindow(*this);
    return true;
}

Layer* Layer::create() { return makeRef<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    fillWindow(*this);
    return true;
}

LayerColor* LayerColor::create(const Color4B& c) {
    Size s = Director::getInstance()->getWinSize();
    return create(c, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& c, float width, float height) {
    auto* l = new LayerColor();
    if (!l->initWithColor(c, width, height)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool LayerColor::init() {
    Size s = Director::getInstance()->getWinSize();
    return initWithColor({0, 0, 0, 0}, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& c, float width, float height) {
    // The qualified call stops at Layer: a virtual init() would land in LayerColor::init(), which
    // calls back here without end.
    if (!Layer::init()) return false;
    setColor({c.r, c.g, c.b});
    setOpacity(c.a);
    // Replaces the window size set by Layer::init(). The anchor is a fraction, so a 200 by 100
    // layer has it at (100, 50).
    setContentSize({width, height});
    return true;
}

void LayerColor::draw(Renderer& r, const Affine& nodeToWorld) {
    if (opacity_ == 0) return;
    const Vec2 corners[4] = {nodeToWorld.apply({0, 0}), nodeToWorld.apply({size_.width, 0}),
                             nodeToWorld.apply({size_.width, size_.height}), nodeToWorld.apply({0, size_.height})};
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    r.drawQuad(nullptr, corners, uvs, {color_.r, color_.g, color_.b, opacity_});
}

}  // namespace eng
