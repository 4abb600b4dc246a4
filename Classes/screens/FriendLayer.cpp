/*
 * Runs the friend popup: a friend list on one side, the player's backpack by tab on the other, and
 * buttons that delete, challenge or send a gift to the selected friend. Rows in both lists carry
 * the slot number of the player data they came from as their tag, and the actions read that tag
 * back to find the friend or thing. Touches go through TouchEnded to ButtonPressed, which changes
 * the tab or sends a request. Scroll offsets saved at the press let the ReFreash methods rebuild a
 * list and put it back where it was.
 */
#include "screens/FriendLayer.h"

#include <algorithm>
#include <cstring>

#include "engine/Actions.h"
#include "engine/GameLog.h"
#include "foundation/GlobalData.h"
#include "foundation/Utility.h"
#include "net/MessageCommand.h"
#include "screens/AddNewFriendLayer.h"
#include "screens/RewardIcons.h"
#include "startflow/MainMenuExtLayer.h"
#include "net/NetGlobals.h"
#include "ui/CellListCtronller.h"
#include "ui/WidgetSupport.h"

namespace {
constexpr const char* kFriendRow = "comm/chat/dialog_friend_box.png";
// These caps bound the loops over the player data and the tags read back from rows, so both uses
// must stay in step with the size of those arrays.
constexpr int kFriendSlots = 50, kBackpackSlots = 100;

struct ButtonSpec {
    int id;
    const char* normal;
    const char* pressed;
    eng::Vec2 at;
    int z;
};
const ButtonSpec kButtons[] = {
    {FriendLayer::kCloseId, "closeBtn.png", "closeBtn.png", {342, 220}, 10},
    {FriendLayer::kWeaponsTab, "comm/backpack/backpack_weapon1.png", "comm/backpack/backpack_weapon2.png", {-52, 160}, 2},
    {FriendLayer::kClothesTab, "comm/backpack/backpack_dress1.png", "comm/backpack/backpack_dress2.png", {27, 160}, 2},
    {FriendLayer::kItemsTab, "comm/backpack/backpack_item1.png", "comm/backpack/backpack_item2.png", {106, 160}, 2},
    {FriendLayer::kSkillsTab, "comm/backpack/backpack_skill1.png", "comm/backpack/backpack_skill2.png", {185, 160}, 2},
    {FriendLayer::kDeleteId, "comm/friend/friend_delete.png", "comm/backpack/friend_delete.png", {-236, -213}, 2},
    {FriendLayer::kGiftId, "comm/friend/friend_get.png", "comm/backpack/friend_get.png", {250, -213}, 2},
    {FriendLayer::kChallengeId, "comm/friend/friend_challenge.png", "comm/backpack/friend_challenge.png", {100, -213}, 2},
};

// The test is a range, so the tab ids must lie between kItemsTab and kWeaponsTab with no other
// button's id among them.
bool IsTab(int id) { return id >= FriendLayer::kItemsTab && id <= FriendLayer::kWeaponsTab; }

CellListCtronller* MakeList(eng::Node* parent, eng::Size size, eng::Vec2 corner, float colWidth, float cellHeight,
                            int columns) {
    CellListCtronller* list = CellListCtronller::create(size);
    if (!list) return nullptr;
    list->ShowTableViewList(0, 1, colWidth, cellHeight, columns);
    list->SetPrentLayerTag(FriendLayer::kTag);
    list->setAnchorPoint({0, 0});
    list->setPosition(corner);
    parent->addChild(list, 5);
    return list;
}

// Wraps a node in a new record and hands the record to the list. The node is retained because the
// record holds a bare pointer to it and nothing here gives it a parent. The id goes into the
// node's tag as well, which is where SelectedFriendSlot and the gift button read it.
void AddRecord(CellListCtronller* list, eng::Node* node, int id) {
    auto* cell = new _CellInfo();
    cell->nItemID = id;
    node->setTag(id);
    node->retain();
    cell->pNode = node;
    list->InsertStringMessage(cell);
}
}  // namespace

FriendLayer* FriendLayer::create() { return eng::makeRef<FriendLayer>(); }

// Tabs and slots number the kinds differently, so this maps one to the other; an id that is not a
// tab gives 0.
int FriendLayer::SlotKindOfTab(int tab) {
    switch (tab) {
        case kWeaponsTab: return 1;
        case kClothesTab: return 4;
        case kItemsTab: return 3;
        case kSkillsTab: return 2;
        default: return 0;
    }
}

bool FriendLayer::init() {
    if (!MenuPopupLayer::init()) return false;
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    ui::addPicture(this, "comm/friend/friend.png", false, Centre({0, 0}), 0);
    for (const ButtonSpec& b : kButtons) {
        // With challenges closed the button is never made, and GetButton gives null for its id.
        if (b.id == kChallengeId && !bOpenChallenge) continue;
        if (ButtonSprite* made = AddPictureButton(b.normal, b.pressed, b.id, b.at, b.z); made && b.id == kItemsTab)
            made->SetButtonBackPhone(nullptr, nullptr, "comm/backpack/backpack_prop2.png");
    }
    if ((m_pList = MakeList(this, {379, 289}, Centre({-73, -152}), 73, 75, 5))) m_pList->pParentLayer = this;
    eng::Size row;
    // This sprite is there to be measured, so the list's rows follow the size of the row picture,
    // with 5 added to the height.
    if (eng::Sprite* probe = eng::Sprite::create(kFriendRow)) row = probe->getContentSize();
    m_pFriendList = MakeList(this, {200, 360}, Centre({-317, -166}), row.width, row.height + 5, 1);
    scheduleUpdate();
    ShowItemInfo(kWeaponsTab);
    ShowAllFriend();
    return true;
}

void FriendLayer::onExit() {
    // The pointers are bare, so they are dropped on exit; later calls such as SetScaleValue or
    // ShowAllFriend then stop at their null checks.
    m_pFriendList = nullptr;
    m_pDetail = nullptr;
    m_pAddFriend = nullptr;
    MenuPopupLayer::onExit();
}

void FriendLayer::SetScaleValue(float s) {
    MenuPopupLayer::SetScaleValue(s);
    if (m_pFriendList) m_pFriendList->SetCellSizeScale(s);
}

ButtonSprite* FriendLayer::GetButton(int id) const {
    for (ButtonSprite* b : m_buttons)
        if (b->nButtonID == id) return b;
    return nullptr;
}

void FriendLayer::ShowItemInfo(int tab) {
    // Recorded before the list check, so that TouchEnded compares the current tab with the last
    // one asked for and does not rebuild the same tab at each release.
    m_nShownTab = tab;
    if (!m_pList) return;
    m_pList->ClearDataList();
    // A gift is given only from a cell the player touched in this listing: the list's own first-row
    // selection and one left over from another tab would pick a thing nobody chose.
    m_pList->ClearSelctIndex();
    if (ButtonSprite* b = GetButton(tab)) b->setButtonStatus(true);
    const int kind = SlotKindOfTab(tab);
    // The slot count comes from the player's attributes and is capped at 100, which keeps the loop
    // inside the range ShowItemDesc and the gift button accept.
    const int slots = std::min(CPlayerData.nAttr[kSlotCountAttr], kBackpackSlots);
    for (int i = 0; i < slots; ++i) {
        const _PlayerProductInfo& slot = CPlayerData.products[i];
        // Skips slots with status 1, slots without an id and slots of another kind. On the weapons
        // tab the kind is 1, so a slot of type 3 is passed over.
        if (slot.nstatus == 1 || slot.nid == 0 || slot.ntype != kind) continue;
        const std::optional<ThingTable> table = TableOfSlotKind(slot.ntype);
        const std::optional<ThingInfo> thing = table ? LookUpThing(*table, slot.nid) : std::nullopt;
        if (!thing) break;  // a thing its table lacks ends the listing
        if (tab == kItemsTab && thing->nItemKind == 4) continue;
        const bool skill = thing->table == ThingTable::Skill;
        IconSprite* cell = MakeThingIcon(*thing, skill ? 1.0f : 0.72f);
        if (!cell) continue;
        if (ButtonSprite* b = ButtonSprite::InitButtonFile("SandUIMore/backpack_box2_0.png",
                                                           "comm/backpack/backpack_box2.png",
                                                           "comm/backpack/backpack_box2.png")) {
            b->setPosition(cell->getContentSize().width / 2, cell->getContentSize().height / 2);
            cell->addChild(b, skill ? 15 : 10, kCellButtonTag);
        }
        // The record gets the backpack slot, not the position in the list. If only slots 0 and 4
        // match the tab, the second cell is tagged 4, and that is the number a gift request needs.
        AddRecord(m_pList, cell, i);
    }
}

void FriendLayer::ShowAllFriend() {
    if (!m_pFriendList) return;
    m_pFriendList->ClearDataList();
    for (int i = 0; i < kFriendSlots; ++i) {
        const _PlayerFriendInfo& f = CPlayerData.friends[i];
        // Empty friend slots can lie between used ones, so they are skipped and don't end the
        // loop.
        if (f.nPlayerID == 0) continue;
        eng::Sprite* row = eng::Sprite::create(kFriendRow);
        if (!row) continue;
        const eng::Size rs = row->getContentSize();
        const char* sex = f.nSex == 0 ? "comm/friend/friend_boy.png" : f.nSex == 1 ? "comm/friend/friend_girl.png" : nullptr;
        if (sex)
            if (eng::Sprite* icon = eng::Sprite::create(sex)) {
                icon->setPosition(20, rs.height / 2);
                row->addChild(icon, 3);
            }
        if (ButtonSprite* b = ButtonSprite::InitButtonFile(kFriendRow, "comm/friend/friend_box3.png",
                                                           "comm/friend/friend_box3.png")) {
            b->setPosition(rs.width / 2, rs.height / 2);
            row->addChild(b, 2, kCellButtonTag);
        }
        // The length is bounded by the size of the array, so a name that fills it without a
        // closing zero is still read correctly.
        if (eng::Label* name = eng::Label::createWithSystemFont(std::string(f.strName, strnlen(f.strName, sizeof f.strName)), "", 22)) {
            name->setTextColor(kInk);
            name->setAnchorPoint({0, 0.5f});
            name->setPosition(40, rs.height / 2);
            row->addChild(name, 3);
        }
        AddRecord(m_pFriendList, row, i);
    }
}

int FriendLayer::InterfaceFunc(int slot) {
    ShowItemDesc(slot);
    return 0;
}

void FriendLayer::RemoveDetailDailog() {
    if (m_pDetail) m_pDetail->removeFromParentAndCleanup(true);
    m_pDetail = nullptr;
    m_bDetailShown = false;
}

void FriendLayer::ShowItemDesc(int slot) {
    // The old detail goes before the slot is checked, so asking for an invalid slot, or for a
    // thing without a name or description, just closes what was shown.
    RemoveDetailDailog();
    if (slot < 0 || slot >= kBackpackSlots) return;
    const _PlayerProductInfo& p = CPlayerData.products[slot];
    const std::optional<ThingTable> table = TableOfSlotKind(p.ntype);
    const std::optional<ThingInfo> thing = table ? LookUpThing(*table, p.nid) : std::nullopt;
    if (!thing || thing->strName.empty() || thing->strDesc.empty()) return;
    DialogLayer* d = DialogLayer::create(eng::Size(230, 233));
    if (!d) return;
    d->SetTouchedValue(false);
    d->SetDialogBackground("comm/backpack/backpack_detail.png", false);
    // The offsets follow from the dialog's size: -115 is half of 230, and -136.5 is half of 233
    // with 20 more downwards.
    d->setPosition(Centre({-115, -136.5f}));
    if (eng::Label* name = eng::Label::createWithSystemFont(thing->strName + "  x" + Int2Str(p.ncount), "", 23,
                                                            eng::Size(180, 30))) {
        name->setTextColor(kInk);
        name->setAnchorPoint({0, 1});
        d->AddLabel(name, {15, 213}, 1, -1);
    }
    if (eng::Label* desc = eng::Label::createWithSystemFont(thing->strDesc, "", 20, eng::Size(194, 150))) {
        desc->setTextColor(kInk);
        desc->setAnchorPoint({0, 1});
        d->AddLabel(desc, {20, 178}, 1, -1);
    }
    const char* out = "comm/backpack/backpack_detail_out.png";
    if (auto* item = eng::MenuItemImage::create(out, out, [](eng::Node*) {})) {
        item->setTag(10);
        d->AddMenuButton(item, {210, 213});
    }
    addChild(d, kDetailZ);
    m_pDetail = d;
    m_bDetailShown = true;
}

void FriendLayer::ReFreashFriendData() {
    ShowAllFriend();
    // The offset was saved when delete was pressed. It has to be set after the rebuild, since
    // ShowAllFriend empties the list first.
    if (m_pFriendList) m_pFriendList->SetTableViewContentOffset(m_friendOffset);
}

void FriendLayer::ReFreashData() {
    // Rebuilding also clears the selection, so after a refresh the player must touch a cell again
    // before another gift can be sent.
    ShowItemInfo(m_nCurrentTab);
    if (!m_pList) return;
    m_pList->SetTableViewContentOffset(m_giftOffset);
    eng::gamelog::write("screen", "FriendLayer gifts at offset " + Int2Str(int(m_pList->GetListOffset().y)));
}

void FriendLayer::ShowWaiting() {
    if (MainMenuExtLayer* host = MenuHost()) host->ShowWaitingDialog();
}

void FriendLayer::ShowWaitingChallenge() {
    if (MainMenuExtLayer* host = MenuHost()) host->ShowWaitingDialog(1);
}

void FriendLayer::ShowSucessfull() {
    RiseToast("SandUIMore/gift_sucess.png", 50, [this](eng::Node* toast) { ShowSpriteActionEnd(toast); });
}

void FriendLayer::ShowSpriteActionEnd(eng::Node* toast) {
    if (toast) toast->removeFromParentAndCleanup(true);
}

int FriendLayer::SelectedFriendSlot() const {
    const _CellInfo* cell = m_pFriendList ? m_pFriendList->GetSelectCell() : nullptr;
    const int slot = cell && cell->pNode ? cell->pNode->getTag() : -1;
    // No list, no selection, a record without a node and a tag outside 0 to 49 all come out as -1,
    // so callers need a single test before indexing the friends.
    return slot >= 0 && slot < kFriendSlots ? slot : -1;
}

bool FriendLayer::TouchBegan(eng::Touch* t) { return PressTouched(t); }

void FriendLayer::TouchEnded(eng::Touch* t) {
    const int hit = ReleaseTouched(t);
    if (hit == kCloseId) {
        CloseThroughMenuHost();
        // Returns at once, so the button and list updates below don't run on a popup that is being
        // closed.
        return;
    }
    if (hit >= 0) ButtonPressed(hit);
    // All buttons are reset first and the current tab is lit again afterwards; in the other order
    // the tab would lose its highlight.
    ui::showAllNormal(m_buttons);
    if (ButtonSprite* b = GetButton(m_nCurrentTab)) b->setButtonStatus(true);
    if (m_nCurrentTab != m_nShownTab) ShowItemInfo(m_nCurrentTab);
}

void FriendLayer::ButtonPressed(int id) {
    MessageCommand* send = Singleton<MessageCommand>::instance();
    if (IsTab(id)) {
        // Only the choice is stored here. TouchEnded lights the button and rebuilds the list when
        // the tab really changed, so touching the open tab keeps its selection.
        m_nCurrentTab = id;
    } else if (id == kDeleteId) {
        if (m_pFriendList) m_friendOffset = m_pFriendList->GetListOffset();
        const int f = SelectedFriendSlot();
        // Leaves before ShowWaiting, so without a selected friend no waiting dialog appears for a
        // request that is never sent.
        if (f < 0) return;
        ShowWaiting();
        send->ProcessPlayerDeleteFriendPacket(CPlayerData.friends[f].nPlayerID);
    } else if (id == kGiftId) {
        // Saved before the checks below, so ReFreashData has the position of the latest press even
        // if that press sent nothing.
        if (m_pList) m_giftOffset = m_pList->GetListOffset();
        // Only a touched cell of this listing is given; an older product id never is.
        const _CellInfo* cell = m_pList ? m_pList->GetSelectCell() : nullptr;
        if (!cell || !cell->pNode || !IsTab(m_nCurrentTab)) return;
        const int slot = cell->pNode->getTag();
        nClientProductID = slot;
        const int f = SelectedFriendSlot();
        // A gift needs both a thing and a friend, and the slot is checked against the backpack
        // range because it comes from a tag.
        if (f < 0 || slot < 0 || slot >= kBackpackSlots) return;
        ShowWaiting();
        eng::gamelog::write("input", "FriendLayer gift slot " + Int2Str(slot) + " at offset " + Int2Str(int(m_giftOffset.y)));
        send->ProcessPlayerGiftFriendPacket(slot, CPlayerData.friends[f].nPlayerID);
    } else if (id == kChallengeId) {
        const int f = SelectedFriendSlot();
        if (f < 0) return;
        // Challenges use a waiting dialog of their own, asked for with 1, where delete and gift
        // use the default one.
        ShowWaitingChallenge();
        send->ProcessPlayerChallengePacket(CPlayerData.friends[f].nPlayerID);
    } else if (id == kAddFriendId) {
        if ((m_pAddFriend = AddNewFriendLayer::create())) addChild(m_pAddFriend, 10);
    }
}
