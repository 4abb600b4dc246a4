#pragma once
// Shows its children only where the stencil is (or, inverted, only where it is not). A sprite
// stencil counts where its alpha is above the threshold; a threshold of 1 or more keeps its
// whole picture rectangle, as does any stencil that is not a sprite (its content rectangle).
// The cut is made on the CPU on the triangles drawn (see Clip.h); the stencil is never drawn.
#include <vector>

#include "engine/Node.h"

namespace eng {

class Texture2D;

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override;
    ~ClippingNode() override;

    void setStencil(Node* stencil);  // placed in this node's space
    Node* getStencil() const { return stencil_; }
    void setAlphaThreshold(float t) { threshold_ = t; }
    float getAlphaThreshold() const { return threshold_; }
    void setInverted(bool i) { inverted_ = i; }
    bool isInverted() const { return inverted_; }

    // The region kept, as rectangles in the stencil's own space.
    std::vector<Rect> keptRegion();
    void visit(Renderer& r, const Affine& parentToWorld) override;
    void onEnter() override;
    void onExit() override;

private:
    Node* stencil_ = nullptr;
    float threshold_ = 1;
    bool inverted_ = false;
    // Mask cache: rebuilt when the stencil's picture or the threshold changes.
    const Texture2D* cachedTex_ = nullptr;
    Rect cachedBounds_;
    float cachedThreshold_ = -1;
    std::vector<Rect> cachedMask_;
};

}  // namespace eng
