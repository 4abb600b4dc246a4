#pragma once
// The game's progress bar: a background picture with stacked bar layers that all show one value
// from 0 to 100, optional end marks and end effects, and a flash that cycles the layers.
#include <cstddef>
#include <memory>
#include <vector>

#include "ui/HandleTarget.h"
#include "engine/Sprite.h"
#include "engine/widgets/ProgressTimer.h"

class EffectSprite;

// A bar-type progress timer with a flag that lets the flash show or hide it.
class MyCCProgressTimer : public eng::ProgressTimer {
public:
    static MyCCProgressTimer* create(eng::Sprite* sprite);
    void SetShowflag(bool b) { m_bShow = b; }
    bool GetShowFlag() const { return m_bShow; }

private:
    bool m_bShow = false;
};

// The node a rope bar carries at its end. Not owned (the node may hold the bar): it reads as none
// once the node is destroyed or has left its parent, so a bar never moves a shot that is gone.
class CarriedNode {
public:
    CarriedNode() = default;
    template <class T>
    CarriedNode(T* node) {
        *this = node;
    }
    // T is a node that is also a HandleTarget.
    template <class T>
    CarriedNode& operator=(T* node) {
        node_ = node;
        cell_ = node ? static_cast<HandleTarget*>(node)->HandleCell() : nullptr;
        return *this;
    }
    CarriedNode& operator=(std::nullptr_t) {
        node_ = nullptr;
        cell_.reset();
        return *this;
    }
    eng::Node* get() const { return cell_ && *cell_ && node_->getParent() ? node_ : nullptr; }
    operator eng::Node*() const { return get(); }
    void reset() { *this = nullptr; }

private:
    eng::Node* node_ = nullptr;
    std::shared_ptr<HandleTarget*> cell_;
};

class ActionProcessSprite : public eng::Sprite {
public:
    static ActionProcessSprite* initProcessType(const char* name, int);
    static ActionProcessSprite* initProcessFile(const char* file, int);
    ~ActionProcessSprite() override;

    void AddProcessFile(const char* name, const eng::Vec2& midpoint, const eng::Vec2& barChangeRate, int);
    void SetProcessValue(int percent);
    int GetProcessValue() const { return m_nValue; }
    void SetSpeedValue(int step) { m_nStep = step; }
    int GetSpeedValue() const { return m_nStep; }
    void updateAddProcessValue();
    void updateReduceProcessValue();
    float GetProcessXPostion() const;
    eng::Vec2 GetRightProcessPostion() const;
    void setMyRotaion(float degrees);
    eng::Vec2 GetRightPostion() const;
    void AddLeftSprite(const char* name);
    void AddRightSprite(const char* name);
    void SetDisplayLeftSprite(const char* name);
    void SetDisplayRightSprite(const char* name);
    void AddLeftEffect(int effectId);
    void AddRightEffect(int effectId);
    void SetProcessFile(int layer, bool show);
    void setBarChangeRate(const eng::Vec2& r);
    void setMidpoint(const eng::Vec2& m);
    void doFlashAction();
    void doFlashAction(int count);
    void doFlashActionUpdate(eng::Node*);
    void TimeUp(eng::Node*) { m_bTimeUp = true; }
    void update(float dt) override;  // one flash step; not scheduled
    void addSprite() {}
    void doAnimation() {}
    void doAnimationEnd() {}
    void doFlashActionRepeat() {}
    void RunLeftAction() {}
    void RunRightAction() {}

    const std::vector<MyCCProgressTimer*>& GetLayers() const { return m_layers; }
    eng::Sprite* GetLeftMark() const { return m_pLeftMark; }
    eng::Sprite* GetRightMark() const { return m_pRightMark; }
    EffectSprite* GetLeftEffect() const { return m_pLeftEffect; }
    EffectSprite* GetRightEffect() const { return m_pRightEffect; }
    bool IsTimeUp() const { return m_bTimeUp; }

    float m_fWidth = 0, m_fHeight = 0;
    CarriedNode m_pEndObject;  // the node a rope bar carries at its end
    bool m_bBackRequest = false, m_bStopRequest = false, m_bFinished = false;
    bool bStopped = false;  // a cross bomb's arm has stopped growing

private:
    ActionProcessSprite() = default;
    static ActionProcessSprite* make(const std::string& path);
    void moveRightEnd();
    void setEffect(EffectSprite*& slot, int effectId, float x);

    EffectSprite* m_pLeftEffect = nullptr;   // retained: an effect may end and leave the bar
    EffectSprite* m_pRightEffect = nullptr;  // retained
    bool m_bTimeUp = false;
    int m_nFlashCount = 0;
    int m_nVisibleLayer = 0;
    float m_fRotation = 0;
    int m_nStep = 1;
    int m_nValue = 100;
    std::vector<MyCCProgressTimer*> m_layers;  // retained
    eng::Sprite* m_pLeftMark = nullptr;
    eng::Sprite* m_pRightMark = nullptr;
};
