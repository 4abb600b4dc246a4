#pragma once
// What the town's reward popups share (online gifts 51, login-day gifts 49, special offers 50,
// the sign-in grid 48): a picture, a close button through the host, rows built from a table with
// their marks read from the player's base attributes, and one claim request from a menu item whose
// tag says what to claim. The claim answers call GiftPopupView on the open popup.
#include <vector>

#include "engine/Menu.h"
#include "foundation/TablesManager.h"
#include "net/ScreenHosts.h"
#include "startflow/MenuPopupLayer.h"
#include "ui/GuideStep.h"

// Bit n of base attribute a of the player's record.
bool PlayerAttrBit(int attr, int bit);

class GiftPopupLayer : public MenuPopupLayer, public GiftPopupView {
public:
    static constexpr int kSignInButton = 1;
    // What a row's end shows: not yet reached, claimed, or the claim item.
    enum class Mark { Locked, Claimed, Claimable };
    static constexpr const char* kLockedPicture = "SandUIMore/notGetGift.png.png";
    static constexpr const char* kClaimedPicture = "SandUIMore/getGift.png";
    static constexpr const char* kClaimPicture = "SandUIMore/daily_prize_receive.png";

    // The claim or buy item's callback: the tutorial's menu-item step, the waiting box, the request.
    virtual void toExtensionsMainLayer(eng::Node* sender);
    // The main menu's waiting box, when the host is there.
    void ShowWaiting();

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

protected:
    // The swallowing listener, the tag, the picture at the centre and the close button.
    bool InitPopup(int tag, const char* background, eng::Vec2 closeAt);
    // The popup's list, with its lower-left corner at the centre plus offset.
    void MakeList(eng::Size size, float columnWidth, float cellHeight, int columns, eng::Vec2 corner);
    // Sends the popup's request for what the item's tag names.
    virtual void Claim(int tag) = 0;
    // The tutorial kind the popup's own buttons end: 0 (a button) but for the online gifts.
    virtual int ButtonGuideKind() const { return kGuideFinishButton; }
    virtual void ButtonTouched(int /*id*/) {}

    // A reward pair's box, icon and count on a row, at x; false (nothing added) for an unknown item.
    static bool AddRewardPair(eng::Node* row, const RewardPair& pair, float x);
    // The mark of a row at its right end; a claimable one calls back with tag.
    void AddMark(eng::Node* row, Mark mark, int tag);
    // A menu item at pos of a node, in a menu at the node's origin, calling toExtensionsMainLayer.
    eng::MenuItem* AddClaimItem(eng::Node* node, const char* picture, int tag, eng::Vec2 pos, int z);
    // Puts a built row into the list as the record with that id.
    void InsertRow(eng::Node* row, int id);
    // Scrolls the list so that row f (of n rows of height h) shows near the top; f -1: none.
    void ScrollToRow(int f, int n, float h);
    // The one-column gift list of the online and login-day popups, and its row height.
    void MakeGiftList();
    float GiftRowHeight() const;
    // A row of the gift lists: the row picture tagged with its index, its rewards from x 150.
    eng::Sprite* GiftRow(int index, const std::vector<RewardPair>& pairs, bool countMayBeNegative);
};
