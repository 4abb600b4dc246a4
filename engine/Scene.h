#pragma once
// Scenes and layers fill the window: positioned by their lower-left corner, turning and scaling
// about the centre of the window (anchor 0.5, 0.5 with the anchor ignored for position).
#include "engine/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

// A solid-colour layer (the colour's alpha is the layer's opacity).
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& c);
    static LayerColor* create(const Color4B& c, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& c, float width, float height);
    void draw(Renderer& r, const Affine& nodeToWorld) override;
};

}  // namespace eng
