#pragma once
// The network selection screen: the first scene of the start flow. One entry per login server of
// download.csv; the chosen entry's id goes to nSelectLoginServerID.
#include "engine/Scene.h"

class NetowrkSelectLayer : public eng::Layer {
public:
    static eng::Scene* scene();
    static NetowrkSelectLayer* create();
    bool init() override;

    static constexpr int kEntryTagBase = 100;  // entry i has node tag kEntryTagBase + i
    static constexpr int kTitleTag = 1;        // the entry's title label, child of the entry
};
