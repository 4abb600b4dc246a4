#pragma once
// The buildings of the main-menu town. PPSprite carries what the town needs to press and open a
// building (name, popup type, touched mark, rest scale); each building class takes its picture from
// the town atlas and adds looping frame animations centred on itself. A factory returns null when the
// building's own frame is missing; a missing animation frame only leaves a gap in that loop.
#include "engine/Sprite.h"

class PPSprite : public eng::Sprite {
public:
    static constexpr int kNameSize = 32;

    void SetSpriteWidth(float w) { m_fWidth = w; }
    void SetSpriteHeight(float h) { m_fHeight = h; }
    float GetSpriteWidth() const { return m_fWidth; }
    float GetSpriteHeight() const { return m_fHeight; }
    // Stored with "%s", cut to 31 characters.
    void SetSpriteName(const char* name);
    const char* GetSpriteName() const { return m_strName; }
    void SetSpriteType(int type) { m_nType = type; }
    int GetSpriteType() const { return m_nType; }
    void SetTouched(bool touched) { m_bTouched = touched; }
    bool IsTouched() const { return m_bTouched; }
    void SetRestScale(float s) { m_fRestScale = s; }
    float GetRestScale() const { return m_fRestScale; }
    void update(float) override {}

    // One looping child: frames named by format with indices 0..frames-1.
    struct FrameLoop {
        const char* format;
        int frames;
        float delay;
        int z;
    };

protected:
    PPSprite() = default;
    // The sprite from the frame, with its size kept for centring the children; false when missing.
    bool InitFromFrame(const char* frameName);
    // Adds the loop's first frame at the centre running the loop forever; null when frame 0 is missing.
    eng::Sprite* AddLoop(const FrameLoop& loop);
    eng::Sprite* AddStill(const char* frameName, int z);
    template <class T>
    static T* Build(const char* frameName) {
        T* b = new (std::nothrow) T();
        if (!b || !b->InitFromFrame(frameName)) {
            delete b;
            return nullptr;
        }
        b->autorelease();
        return b;
    }
    // Built, then its children added by the class's own operation.
    template <class T, class Owner>
    static T* Build(const char* frameName, void (Owner::*addChildren)()) {
        T* b = Build<T>(frameName);
        if (b) (b->*addChildren)();
        return b;
    }

    float m_fWidth = 0, m_fHeight = 0;
    char m_strName[kNameSize] = {};
    int m_nType = 0;
    bool m_bTouched = false;
    float m_fRestScale = 1.0f;
    float m_fBuildWidth = 0, m_fBuildHeight = 0;  // the picture's size
};

class HomeSprite : public PPSprite {
public:
    static HomeSprite* initHomeSprite();
    eng::Sprite* pWindmill = nullptr;
    eng::Sprite* pGear = nullptr;
};

class ArenaBuildSprite : public PPSprite {
public:
    static ArenaBuildSprite* initBuildSprite();
    void AddMainSprite();
    eng::Sprite* pMain = nullptr;
};

class MailBuildSprite : public PPSprite {
public:
    static MailBuildSprite* initBuildSprite();
};

class CastleBuildSprite : public PPSprite {
public:
    static CastleBuildSprite* initBuildSprite();
};

class MineBuildSprite : public PPSprite {
public:
    static MineBuildSprite* initBuildSprite();
    void AddActionSprite();
    eng::Sprite* pLaser = nullptr;
    eng::Sprite* pRadar = nullptr;
};

// The bell tower; the temple and the army building share its shape with another bell loop.
class BellBuildSprite : public PPSprite {
public:
    void addBeelSprite();
    eng::Sprite* pBell = nullptr;

protected:
    explicit BellBuildSprite(FrameLoop bell) : m_bell(bell) {}
    FrameLoop m_bell;
};

class HeroBuildSprite : public BellBuildSprite {
public:
    static HeroBuildSprite* initBuildSprite();
    HeroBuildSprite() : BellBuildSprite({"bell_%d.png", 4, 0.3f, 2}) {}
};

class TempleBuildSprite : public BellBuildSprite {
public:
    static TempleBuildSprite* initBuildSprite();
    TempleBuildSprite() : BellBuildSprite({"Bell_%d.png", 4, 0.1f, 2}) {}
};

class ArmyBuildSprite : public BellBuildSprite {
public:
    static ArmyBuildSprite* initBuildSprite();
    ArmyBuildSprite() : BellBuildSprite({"Bell_%d.png", 4, 0.1f, 2}) {}
};

class ShopBuildSprite : public PPSprite {
public:
    static ShopBuildSprite* initBuildSprite();
    void AddActionSprite();
    eng::Sprite* pLed = nullptr;
    eng::Sprite* pLight = nullptr;
    eng::Sprite* pPipe = nullptr;
};

class NoticeBuildSprite : public PPSprite {
public:
    static NoticeBuildSprite* initBuildSprite();
};

class RocketSprite : public PPSprite {
public:
    static constexpr int kFlameEffect = 605;
    static RocketSprite* initBuildSprite();
    void addActionSprite();
    eng::Sprite* pFan = nullptr;
    eng::Sprite* pGear = nullptr;
    eng::Sprite* pPropeller = nullptr;
    eng::Sprite* pWing = nullptr;
    eng::Sprite* pFlame = nullptr;
};

class GeyserBuildSprite : public PPSprite {
public:
    static GeyserBuildSprite* initBuildSprite();
    void addActionSprite();
    eng::Sprite* pFountain = nullptr;
};

class WineHourseSprite : public PPSprite {
public:
    static WineHourseSprite* initBuildSprite();
};

class RocketTowerBuildSprite : public PPSprite {
public:
    static RocketTowerBuildSprite* initBuildSprite();
};

// A figure whose eye and mouth animations both go into one child pointer: each call adds a child.
class KingSprite : public PPSprite {
public:
    static KingSprite* initKingSprite();
    void DoEyeAction();
    void DoMouthAction();
    eng::Sprite* pAction = nullptr;
};
