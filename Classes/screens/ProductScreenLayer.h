#pragma once
// What the product screens share: the shop (30), the skill shop (31), the castle exchange (32) and
// the tavern (38). Each is a picture background with a close button, a row of tabs, a grid of
// goods cells on the left, name, description and price labels on the right and one action button.
// A screen says which rows a tab lists (RowSpec, built from the player record and the tables); this
// base makes the cells, keeps the touched row, runs the touch walk over the buttons, and does the
// common work: the recharge rows and their order, the purchase toast, the town's prompt bit, the
// waiting box and the close through the hosts present.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "net/ScreenHosts.h"
#include "startflow/MenuPopupLayer.h"

// One grid cell as a screen lists it.
struct RowSpec {
    int tag = 0;               // the cell node's tag and the record's item id; 0 for a locked row
    const char* cell = nullptr;  // the cell picture (kCellPicture when null)
    std::string icon;          // the goods picture's path, centred; empty or missing: no icon
    float iconScale = 1.0f;
    int iconZ = 4;
    int iconTag = -1;
    const char* overlay = nullptr;         // the highlight button's normal picture (node tag 10)
    const char* overlayPressed = nullptr;  // its pressed and disabled picture
    int overlayZ = 10;
    const char* cover = nullptr;  // a picture centred over the cell: the padlock, the owned mark
    int coverZ = 10;
    std::string count;  // a count text at the cell's bottom-right corner
};

class ProductScreenLayer : public MenuPopupLayer {
public:
    static constexpr eng::Color4B kInk{142, 73, 53, 255};
    static constexpr int kRowButtonTag = 10;
    static constexpr const char* kCellPicture = "comm/backpack/backpack_box0.png";
    static constexpr const char* kOverlayPicture = "SandUIMore/backpack_box2_0.png";
    static constexpr const char* kRechargePressed = "comm/backpack/skill_box2.png";
    static constexpr const char* kBuyToast = "SandUIMore/buy_sucess.png";
    static constexpr const char* kExchangeToast = "SandUIMore/exchange_sucess.png";
    static constexpr int kToastZ = 50;

    bool init() override;
    void onExit() override;

    int GetCurrentTab() const { return m_nTab; }
    int GetShownTab() const { return m_nShownTab; }
    eng::Label* GetNameLabel() const { return m_pName; }
    eng::Label* GetDescLabel() const { return m_pDesc; }
    eng::Label* GetPriceLabel() const { return m_pPrice; }
    // The item id of the touched row, or -1 while none is touched (each rebuild clears it).
    int SelectedRow() const;

    // The recharge offers as simple rows (only while the recharge switch is on), in table order.
    static std::vector<RowSpec> RechargeRows();
    // The waiting box of this screen's hosts.
    virtual void ShowWaiting() = 0;
    // What a tab's button does: the tab becomes the current one, its button is pressed, its rows
    // are shown and it is the tab shown. The recharge tabs have no button; their callers use this.
    void SelectTab(int tab);

    // An unlocked goods row and a locked one, as the shop and the skill shop make them.
    static RowSpec GoodsRow(int tag, const std::string& icon, float iconScale, const char* overlayPressed);
    static RowSpec LockedRow();

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

protected:
    // The grid at the window centre plus offset: its size, its columns and the screen tag it reports to.
    void AddGrid(eng::Size size, float columnWidth, float cellHeight, int columns, eng::Vec2 offset, int z,
                 int ownerTag);
    // A label of the system font in the screens' ink, hung from its top left corner at the window
    // centre plus offset plus the visible origin.
    eng::Label* AddInfoLabel(eng::Size box, float fontSize, eng::Vec2 offset);
    // The grid emptied and filled with a tab's rows; the touched row is forgotten.
    void FillGrid(int tab, const std::vector<RowSpec>& rows);
    // The tab's button shows its pressed picture.
    void PressTab(int tab);

    // The product of that id described: its name, description and price; nothing changes for an
    // id the product table does not hold.
    void ShowProductRecord(int productId);
    // The recharge offer of that id described: its text in textLabel, the other info labels
    // emptied; false (nothing changed) when the recharge table has no such id.
    bool ShowRechargeInfo(int payId, eng::Label* textLabel);
    // Orders a recharge offer: the waiting box and 7000 when the recharge table has the id, else
    // "PayFailed" through the scene's pump. setClientProduct makes it the purchase in progress.
    void OrderRecharge(int payId, bool setClientProduct);
    // The purchase or exchange toast: the picture rises from the centre and goes.
    void ShowToast(const char* picture);
    // The town's new-content mark of this screen goes, and its prompt bit is cleared.
    static void ClearTownPrompt(int bit);
    // The waiting box on the hosts present among tags, in that order (only the first when firstOnly).
    static void ShowWaitingOn(std::initializer_list<int> tags, bool firstOnly);
    // The close button's work after its tutorial step: each host present among tags closes.
    static void CloseThroughHosts(std::initializer_list<int> tags);
    // The tutorial step of a button ends (when it waits for one) and its record is marked done.
    static void FinishStepMarkDone();

    // The touch walk: the first button under a touch start grows when its id is in m_growIds
    // (TouchStartedOn first); at the end every button goes back to normal and rest scale, and the
    // one under the point acts (Act false: the walk ends there); then AfterTouch.
    virtual void TouchStartedOn(ButtonSprite*) {}
    virtual void ShowTabRows(int tab) = 0;
    virtual bool Act(int id) = 0;
    virtual void AfterTouch() { PressTab(m_nShownTab); }

    const char* m_pLogName = "ProductScreenLayer";  // the screen's name in the run log
    std::vector<int> m_growIds;
    eng::Label* m_pName = nullptr;
    eng::Label* m_pDesc = nullptr;
    eng::Label* m_pPrice = nullptr;
    int m_nTab = 0;       // the current tab
    int m_nShownTab = 0;  // the tab whose rows the grid holds

private:
    eng::Node* MakeRow(const RowSpec& spec) const;
};
