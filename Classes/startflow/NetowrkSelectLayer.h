#pragma once
// The network selection screen: the first scene of the start flow. One entry per login server of
// download.csv; a tap on an entry puts its id in nSelectLoginServerID and asks the loading screen
// for the resource update.
#include "engine/Scene.h"

class NetowrkSelectLayer : public eng::Layer {
public:
    static eng::Scene* scene();
    static NetowrkSelectLayer* create();
    bool init() override;

    // The entry under a point of the layer, -1 when none.
    int EntryAt(const eng::Vec2& point) const;
    void SelectEntry(int index);

    static constexpr int kEntryTagBase = 100;  // entry i has node tag kEntryTagBase + i
    static constexpr int kTitleTag = 1;        // the entry's title label, child of the entry

private:
    int pressed_ = -1;  // the entry a touch began on
};
