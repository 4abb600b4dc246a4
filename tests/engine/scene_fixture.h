#pragma once
// A running scene on a fresh frame driver, and a renderer that records what is drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

namespace eng::test {

class RecordingRenderer : public Renderer {
public:
    struct Call { const Texture2D* tex; std::vector<Vertex> v; std::vector<int> indices; };
    void drawTriangles(const Texture2D* tex, const Vertex* v, int nv, const int* idx, int ni) override {
        calls.push_back({tex, std::vector<Vertex>(v, v + nv), idx ? std::vector<int>(idx, idx + ni) : std::vector<int>()});
    }
    Size outputSize() const override { return {1136, 640}; }
    std::vector<Call> calls;
};

// A node that reports its life and its drawing to a shared log.
class Probe : public Node {
public:
    static Probe* create(std::vector<std::string>* log, const std::string& name) {
        auto* p = new Probe();
        p->log_ = log;
        p->setName(name);
        p->autorelease();
        return p;
    }
    ~Probe() override {
        if (log_) log_->push_back("~" + getName());
    }
    void draw(Renderer&, const Affine&) override { log_->push_back(getName()); }
    void update(float) override { log_->push_back("update " + getName()); }

private:
    std::vector<std::string>* log_ = nullptr;
};

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        director()->reset();
        director()->setWinSize({1136, 640});
        scene = Scene::create();
        director()->runWithScene(scene);
    }
    void TearDown() override { director()->reset(); }
    static Director* director() { return Director::getInstance(); }
    static void frames(int n) { director()->stepFrames(n); }
    // A bare node on the scene.
    Node* node() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }

    Scene* scene = nullptr;
    std::vector<std::string> log;  // outlives every probe: TearDown frees them first
};

}  // namespace eng::test
