#pragma once
// The battle layer: the running scene's child with tag 1 that holds every battle object. This is
// the part of it the units call; the battle scene fills in the rest.
#include "engine/Scene.h"

class GamePalyLayer : public eng::Layer {
public:
    static constexpr int kSceneTag = 1;

    static GamePalyLayer* create();
    bool init() override;

    // 1 when the local player is on side 1, 0 on side 0.
    int GetColorFlag() const { return nColorFlag; }
    void SetColorFlag(int side) { nColorFlag = side; }
    bool GetGameOverStatus() const { return bGameOver; }
    void SetGameOverStatus(bool over) { bGameOver = over; }

    // The one way a battle object leaves the field: marks it released, drops the handles that
    // point at it, takes it off the layer and gives back the reference its factory handed out.
    void release_sprite(eng::Node* node);

protected:
    int nColorFlag = 0;
    bool bGameOver = false;
};

// The battle layer of the running scene, or null outside a battle.
GamePalyLayer* GetRunningGamePalyLayer();
