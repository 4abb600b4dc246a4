#pragma once
// The main-menu town (loading target 5): a sand table with drifting clouds, ground effects, guards
// and the building sprites with their name plates. A tap that begins and ends on one building asks
// the popup host (scene child 42) to open that building's popup or scene; the town refuses touches
// while the host shows a popup. New content is marked on four plates. The scene also carries the
// popup host with the menu controls and the tutorial overlay.
#include <vector>

#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "net/ScreenHosts.h"
#include "ui/BaseLayer.h"

class PPSprite;

class MainMenuLayer : public BaseLayer, public TownView {
public:
    static constexpr int kTag = 5;
    static constexpr int kZOrder = 2;
    static constexpr int kMarkerTag = 1000;
    static constexpr int kMarkerZ = 10;
    static constexpr int kMusic = 9002;
    static constexpr int kTapSound = 9200;
    // Plates carrying markers, by the popup their building opens.
    static constexpr int kMailPlate = 37, kShopPlate = 30, kMinePlate = 31, kHeroPlate = 38;

    // The scene: pump (z 1, tag 0), town (z 2, tag 5), popup host (z 3, tag 42), tutorial (z 4, tag 65).
    static eng::Scene* scene();
    static MainMenuLayer* create();
    MainMenuLayer();
    ~MainMenuLayer() override;
    bool init() override;
    void onExit() override;
    void update(float dt) override;

    void AddBackGround();
    // Unpacks the settings word (base attribute 45) when it is above 0.
    void SetDefaultValue();
    // One marker on each plate whose content is new (bits 1-3 of the prompt word; the mail plate
    // when any mail is held); a plate already marked keeps its one marker.
    void SetClientUpdateOpenFlag() override;
    // Kind 0 mail, 1 shop, 2 skill shop, 3 tavern: removes that plate's marker and clears its bit.
    void ClearPromptFlag(int kind);
    void CheckCloudMoveing();

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch* t);
    void TouchEnded(eng::Touch* t);

    // Members no screen of this edition calls.
    void ShowPopLayer(int);
    void ShowDialogLayer(int) {}
    void RemoveDialogLayer() {}
    void initPhysics() {}
    void panForTranslation(const eng::Vec2& d);

    const std::vector<PPSprite*>& GetBuildings() const { return m_buildings; }
    PPSprite* GetGeyser() const { return m_pGeyser; }
    eng::Sprite* GetCloud(int i) const { return m_clouds[i]; }
    // The name plate of the building that opens popup id, or null (plates 30, 31, 37, 38 only).
    eng::Node* GetPlate(int popupId) const { return getChildByTag(popupId); }
    float GetDragStep() const { return m_fDragStep; }

private:
    void AddBuilding(PPSprite* b, const char* name, eng::Vec2 offset, int z, int type, bool listed);
    void AddPlate(const char* picture, eng::Vec2 offset, int z, int tag);
    void AddCloud(int i, const char* picture, eng::Vec2 offset);
    void AddEffect(int effectId, eng::Vec2 offset);
    void AddGuard(const char* frame, eng::Vec2 offset);
    eng::Vec2 Place(eng::Vec2 offset) const;
    void MarkPlate(int plateTag);

    eng::Sprite* m_clouds[3] = {};
    float m_cloudSeconds[3] = {60, 100, 80};
    eng::Size m_winSize;
    eng::Vec2 m_origin;
    std::vector<PPSprite*> m_buildings;  // retained, in hit-test order
    PPSprite* m_pHome = nullptr;
    PPSprite* m_pArena = nullptr;
    PPSprite* m_pCastle = nullptr;
    PPSprite* m_pMine = nullptr;
    PPSprite* m_pMail = nullptr;
    PPSprite* m_pShop = nullptr;
    PPSprite* m_pRocket = nullptr;
    PPSprite* m_pHeroBuild = nullptr;
    PPSprite* m_pNotice = nullptr;
    PPSprite* m_pGeyser = nullptr;
    float m_fDragStep = 0;
};

// A background layer that embeds the town at its centre; no screen asks for its scene.
class MainMenuBackLayer : public BaseLayer {
public:
    static eng::Scene* scene();
    static MainMenuBackLayer* create();
    bool init() override;
    void onExit() override;
    void update(float) override {}
    void panForTranslation(const eng::Vec2& d);
    MainMenuLayer* GetTown() const { return m_pTown; }

private:
    eng::Size m_visibleSize;
    eng::Vec2 m_origin;
    MainMenuLayer* m_pTown = nullptr;
};
