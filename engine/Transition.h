#pragma once
// A page-turn scene change: for its duration the outgoing scene turns away over the incoming one
// (or, turning backwards, the incoming page comes back over it); then the incoming scene becomes
// the running scene and enters. Touches are swallowed while the page turns.
#include "engine/Scene.h"

namespace eng {

class TransitionPageTurn : public Scene {
public:
    // Null when the incoming scene is null.
    static TransitionPageTurn* create(float duration, Scene* incoming, bool backwards);
    bool initWith(float duration, Scene* incoming, bool backwards);
    ~TransitionPageTurn() override;

    void onEnter() override;
    void update(float dt) override;
    void visit(Renderer& r, const Affine& parentToWorld) override;

    Scene* getInScene() const { return in_; }
    float getDuration() const { return duration_; }
    float progress() const;  // 0 .. 1

private:
    Scene* in_ = nullptr;   // retained
    Scene* out_ = nullptr;  // retained: drawn while it turns away
    float duration_ = 0, elapsed_ = 0;
    bool backwards_ = false, done_ = false;
};

}  // namespace eng
