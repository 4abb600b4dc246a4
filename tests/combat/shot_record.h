#pragma once
// Records the skill and item shots a use makes: each shot new on the battle layer since the
// recorder was armed, as it stands when made, and the flight its actions give it, read on a
// stepped clock of the engine's actions alone (no physics step, so no contact cuts a flight).
#include <algorithm>
#include <set>
#include <vector>

#include "battle/GamePalyLayer.h"
#include "battle/units/SkillBulletSprite.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Ref.h"

namespace battletest {

struct ShotMade {
    eng::RefPtr<SkillBulletSprite> shot;
    eng::Vec2 start, end;
    float seconds = -1;  // until the shot left the field; -1 while it still stands
    int depth = 0;
    bool flipX = false;
    float rotation = 0;
    int tag = 0;
    int damage = 0;
};

class ShotRecorder {
public:
    explicit ShotRecorder(GamePalyLayer* layer) : layer_(layer) { arm(); }
    // Forgets what is on the field now: only shots made after this count.
    void arm() {
        before_.clear();
        for (eng::Node* n : layer_->getChildren()) before_.insert(n);
    }
    // The shots made since arming, in child order, as they stand now.
    std::vector<ShotMade> made() const {
        std::vector<ShotMade> out;
        for (eng::Node* n : layer_->getChildren()) {
            auto* s = dynamic_cast<SkillBulletSprite*>(n);
            if (!s || s->bReleased || before_.count(n)) continue;
            ShotMade m;
            m.shot = s;
            m.start = m.end = s->getPosition();
            m.depth = s->getLocalZOrder();
            m.flipX = s->isFlippedX();
            m.rotation = s->getRotation();
            m.tag = s->getTag();
            m.damage = s->nBlockDamage;
            out.push_back(m);
        }
        return out;
    }
    // The shots made, then their flights: the engine's actions step a frame at a time for up to
    // maxSeconds; a shot's end is where it stood when it left the field.
    std::vector<ShotMade> flown(float maxSeconds = 5.0f) const {
        std::vector<ShotMade> out = made();
        const float dt = eng::Director::kFrameDt;
        const int steps = int(maxSeconds / dt + 0.5f);
        for (int i = 1; i <= steps; ++i) {
            if (std::none_of(out.begin(), out.end(), [](const ShotMade& m) { return m.seconds < 0; })) break;
            eng::Director::getInstance()->getActionManager()->update(dt);
            for (ShotMade& m : out) {
                if (m.seconds >= 0) continue;
                m.end = m.shot->getPosition();
                if (m.shot->bReleased) m.seconds = float(i) * dt;
            }
        }
        return out;
    }

private:
    GamePalyLayer* layer_;
    std::set<eng::Node*> before_;
};

}  // namespace battletest
