#pragma once
// The share panel the main menu slides in from below (node 73): two buttons hand the game to the
// host activity's WeChat share, to the friends' feed (id 0) or to a chat friend (id 1). A touch
// above the panel slides it away.
#include <string>

#include "screens/TownPopupLayer.h"

class ShareLayer : public TownPopupLayer {
public:
    static constexpr int kTag = 73;
    static constexpr int kFeedId = 0, kChatFriendId = 1;
    static constexpr int kShareRecord = 16;  // fenxiang.csv: the shared address
    static constexpr float kPanelTop = 148;  // unscaled: touches above it close the panel

    static eng::Scene* scene() { return MakeScene<ShareLayer>(kTag); }
    static ShareLayer* create();
    bool init() override;

    // The address shared: record 16's when the table has it, else the "ShareUrl" setting.
    static std::string ShareAddress();

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);
};
