/*
 * Draws the player's goods in a tabbed grid beside the hero figure, its attribute bars and six
 * equipment slots, and turns touches into equip, take-off and sale requests. What is drawn comes
 * from CPlayerData and the tables, and RefreshAllData draws it again after they change; the
 * requests themselves alter nothing here. A picked row arrives at InterfaceFunc as a tag and
 * becomes m_nSelect, which Equip and Act later send. That number is a product slot on the goods
 * tabs and a hero id on the heroes tab, so m_nSelect and m_nTab must always be read together.
 */
#include "screens/BackpackLayer.h"

#include "battle/units/TankNBodySprite.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GameLog.h"
#include "engine/Menu.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "screens/BackpackRules.h"
#include "ui/CellListCtronller.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

using namespace backpack;

namespace {

constexpr eng::Color4B kInk{142, 73, 53, 255};
constexpr const char* kBox = "comm/backpack/backpack_box1.png";
constexpr const char* kBoxPressed = "comm/backpack/backpack_box2.png";
constexpr const char* kSlotPicture = "comm/backpack/backpack_hero_quipment1.png";
constexpr const char* kSlotPressed = "comm/backpack/backpack_hero_quipment2.png";
// Heights of the four attribute bars relative to the centre, 28 apart, in the same order as
// HeroBars::percent.
constexpr int kBarY[4] = {-62, -90, -118, -146};
constexpr int kHostTags[3] = {42, 9, 19};

TablesManager* Tables() { return Singleton<TablesManager>::instance(); }
MessageCommand* Requests() { return Singleton<MessageCommand>::instance(); }

RoomHostView* RoomScreen() { return FindScreenHost<RoomHostView>(kTagRoom); }

// The tutorial steps that a touch on the goods tabs ends.
int TabGuideStep(int tab) {
    // The heroes tab has no step and falls through to -1, which FinishTabStep takes as nothing to
    // do.
    switch (tab) {
        case kClothesTab: return 23;
        case kWeaponsTab: return 20;
        case kItemsTab: return 26;
        case kSkillsTab: return 33;
        default: return -1;
    }
}

// The packed battle item slot: item id in bits 16-31, count in bits 0-7.
int PackedItem(int word) { return int(unsigned(word) >> 16); }
// For example, the word 458755 is 7 * 65536 + 3, so it unpacks to item 7 with count 3. PackedItem
// shifts an unsigned value, so a word with its top bit set still gives a positive id. Bits 8-15
// are ignored by both.
int PackedCount(int word) { return word & 0xFF; }

}  // namespace

eng::Scene* BackpackLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    if (!s) return nullptr;
    EventLayer::AddTo(s);
    if (BackpackLayer* b = create()) s->addChild(b, 2, kTag);
    return s;
}

BackpackLayer* BackpackLayer::create() {
    auto* b = new BackpackLayer();
    return ui::keepIfMade(b, b->init());
}

bool BackpackLayer::init() {
    if (!MenuPopupLayer::init()) return false;
    // The left column holds slots 0 to 2 and the right column 3 to 5. The index is more than a
    // position: ShowEquInfo fills the slots by it and TouchSlots sends it to the server.
    const eng::Vec2 offsets[kEquipSlots] = {{-295, 142}, {-295, 73}, {-295, 4}, {-150, 142}, {-150, 73}, {-150, 4}};
    for (int i = 0; i < kEquipSlots; ++i) {
        m_slotOffsets[i] = offsets[i];
        if ((m_slots[i] = IconSprite::InitButtonFile(kSlotPicture, kSlotPressed, kSlotPressed))) {
            m_slots[i]->setScale(1.2f);
            m_slots[i]->setPosition(Centre(offsets[i]));
            addChild(m_slots[i], 5);
        }
    }
    ui::bindTouches(
        this, [this](eng::Touch* t) { return TouchBegan(t); }, {}, [this](eng::Touch* t) { TouchEnded(t); });
    ui::addPicture(this, "comm/backpack/backpack.png", false, Centre({0, 0}), 0);
    AddHero();
    if ((m_pHeroLabel = eng::Label::createWithSystemFont("", "", 22))) {
        m_pHeroLabel->setAnchorPoint({0.5f, 0.5f});
        m_pHeroLabel->setTextColor(kInk);
        m_pHeroLabel->setPosition(Centre({-216, -214}));
        addChild(m_pHeroLabel, 2);
    }
    m_pSell = AddButton("comm/backpack/backpack_sell.png", kSell, {90, -214}, 2);
    m_pEquip = AddButton("comm/backpack/backpack_equip.png", kEquip, {250, -214}, 2);
    m_pTakeOff = AddButton("comm/backpack/backpack_unload.png", kTakeOff, {-60, -214}, 2);
    if ((m_pList = CellListCtronller::create(eng::Size(379, 289)))) {
        m_pList->ShowTableViewList(22, 1, 73, 75, 5);
        m_pList->pParentLayer = this;
        m_pList->setPosition(Centre({-73, -152}));
        m_pList->SetCellSizeScale(m_fScale);
        addChild(m_pList, 5);
    }
    AddButton("closeBtn.png", kClose, {342, 220}, 10);
    AddButton("comm/backpack/backpack_weapon1.png", "comm/backpack/backpack_weapon2.png", kWeaponsTab, {-52, 160}, 2);
    AddButton("comm/backpack/backpack_dress1.png", "comm/backpack/backpack_dress2.png", kClothesTab, {27, 160}, 2);
    AddButton("comm/backpack/backpack_item1.png", "comm/backpack/backpack_item2.png", "comm/backpack/backpack_prop2.png",
              kItemsTab, {106, 160}, 2);
    AddButton("comm/backpack/backpack_skill1.png", "comm/backpack/backpack_skill2.png", kSkillsTab, {185, 160}, 2);
    AddButton("comm/backpack/backpack_hero1.png", "comm/backpack/backpack_hero2.png", kHeroesTab, {264, 160}, 2);
    m_nTab = kWeaponsTab;
    // This has to come after the list, the label, the slots and the tab buttons are made and
    // m_nTab is set, since the refresh fills or lights each of them.
    RefreshAllData();
    scheduleUpdate();
    return true;
}

void BackpackLayer::onExit() {
    MenuPopupLayer::onExit();  // the rows, the update, the children and the cached pictures go
    // These members point at children without holding a reference, so they are nulled once the
    // base class has removed the children. The other methods test them for null before use.
    m_pHero = nullptr;
    m_pDetail = nullptr;
    m_bDetailShown = false;
    m_pHeroLabel = nullptr;
    m_pSell = m_pEquip = m_pTakeOff = nullptr;
    for (auto& bar : m_bars) bar = nullptr;
    for (auto& slot : m_slots) slot = nullptr;
}

void BackpackLayer::update(float) {
    // Asks for the body movement again on each frame in which GetTankMove is 0. There is no figure
    // when the hero id is not in the tables.
    if (m_pHero && m_pHero->GetTankMove() == 0) m_pHero->doBodyAction(0.2f);
}

void BackpackLayer::SetScaleValue(float s) {
    m_fScale = s;
    MenuPopupLayer::SetScaleValue(s);
}

// ------------------------------------------------------------------ figure, bars, slots

void BackpackLayer::AddHero() {
    m_nHeroID = CPlayerData.nHeroID;
    // An unknown hero id leaves the figure out, but the bars are still refreshed below.
    if (Tables()->GetHeroInfo(m_nHeroID)) {
        if ((m_pHero = TankNBodySprite::initHeroType(m_nHeroID))) {
            m_pHero->setPosition(Centre({-224, 78}));
            m_pHero->SetBulletType(0);
            m_pHero->ShowTankRotation(5);
            m_pHero->doFootAction(5);
            m_pHero->setScale(1.0f);
            addChild(m_pHero, 4);
        }
    }
    RefreshHeroAttr();
}

void BackpackLayer::RefreshHero() {
    if (m_pHero) m_pHero->removeFromParentAndCleanup(true);
    // AddHero assigns m_pHero only when the table knows the hero, so without this line the pointer
    // could stay on the removed figure.
    m_pHero = nullptr;
    AddHero();
}

void BackpackLayer::RefreshHeroAttr() {
    // The loop variable is a reference to the pointer, so the null is written into m_bars itself.
    // Old bars go first because the new hero may have fewer of them.
    for (eng::ProgressTimer*& bar : m_bars) {
        if (bar) bar->removeFromParentAndCleanup(true);
        bar = nullptr;
    }
    const HeroBars bars = ComputeHeroBars(CPlayerData.nHeroID);
    if (!bars.shown) return;
    for (int i = 0; i < 4; ++i) {
        // A percent without a value means no bar for that attribute; its row stays blank and the
        // others keep their places.
        if (!bars.percent[i]) continue;
        eng::Sprite* picture = eng::Sprite::create("comm/backpack/backpack_properties.png");
        eng::ProgressTimer* bar = picture ? eng::ProgressTimer::create(picture) : nullptr;
        if (!bar) continue;
        bar->setType(eng::ProgressTimer::Type::Bar);
        // The bar changes in width only, and the midpoint's x of 0 fixes its left end, so it fills
        // from left to right.
        bar->setBarChangeRate({1, 0});
        bar->setMidpoint({0, 1});
        bar->setPosition(Centre({-196, float(kBarY[i])}));
        bar->setPercentage(*bars.percent[i]);
        addChild(bar, 10);
        m_bars[i] = bar;
    }
}

void BackpackLayer::ShowEquInfo() {
    for (IconSprite* s : m_slots)
        if (s) {
            // Every slot is blanked first, because the code below touches only slots whose item is
            // found in the tables. Otherwise an item just taken off would keep its picture.
            s->SetLabelClean();  // takes the icon too
            s->SetIconPhoto("icon_touming", false);
        }
    auto show = [this](int i, const std::string& icon, float scale) {
        if (!m_slots[i] || icon.empty()) return;
        m_slots[i]->SetSpriteScale(scale);
        m_slots[i]->SetIconPhoto(icon.c_str(), false);
    };
    // The attributes used here hold what is worn: 15 the weapon for slot 0, 19 the item for slot
    // 1, 17 the skill for slot 2, and 20 to 22 the packed battle items for slots 3 to 5.
    if (const _weapon_data_Info* w = Tables()->GetMapWeaponDataInfo(CPlayerData.nAttr[15]))
        show(0, w->strIconPicture, m_fIconScale);
    if (const _item_data_Info* c = Tables()->GetMapItemDataInfo(CPlayerData.nAttr[19]))
        show(1, c->strIconPicture, m_fIconScale);
    if (const _skill_data_Info* s = Tables()->GetMapSkillDataInfo(CPlayerData.nAttr[17]))
        show(2, s->strIconPicture, 0.695f);
    for (int k = 0; k < 3; ++k) {
        const int word = CPlayerData.nAttr[20 + k];
        // An item id the table does not know leaves the slot blank and without a count.
        if (const _item_data_Info* item = Tables()->GetMapItemDataInfo(PackedItem(word))) {
            show(3 + k, item->strIconPicture, m_fIconScale);
            if (m_slots[3 + k]) m_slots[3 + k]->SetLabelCount(PackedCount(word));
        }
    }
}

void BackpackLayer::ShowHeroLabel() {
    if (m_pHeroLabel) m_pHeroLabel->setString(std::to_string(CPlayerData.nAttr[5]));
}

void BackpackLayer::RefreshAllData() {
    ShowHeroLabel();
    ShowItemInfo(m_nTab);
    ShowEquInfo();
    // Only the bars follow the hero here; a changed figure needs RefreshHero.
    RefreshHeroAttr();
    if (!m_pList) return;
    // Filling the grid rebuilds its rows, so the scroll position is put back last. A y of 0 counts
    // as nothing remembered and sends the list to its top.
    if (m_offset.y != 0)
        m_pList->SetTableViewContentOffset(m_offset);
    else
        m_pList->SetTableViewTop();
}

// ------------------------------------------------------------------ the grid

std::string BackpackLayer::GetIconSpritePath(const char* name) { return IconSprite::GetIconSpritePath(name); }

void BackpackLayer::ShowItemInfo(int tab) {
    if (!m_pList) return;
    m_pList->ClearDataList();
    // Hero cards need larger cells than goods, so the layout is set again on every fill, before
    // any row goes in.
    if (tab == kHeroesTab)
        m_pList->SetTableViewListArgs(22, 1, 122, 143, 3);
    else
        m_pList->SetTableViewListArgs(22, 1, 73, 75, 5);
    if (ButtonSprite* b = GetButton(tab)) b->setButtonStatus(true);
    // The tags are product slots on a goods tab and hero ids on the heroes tab. Each becomes its
    // row's tag and comes back through ShowItemDesc when the row is picked. The free places follow
    // after them.
    const TabRows rows = ListTab(tab);
    for (int tag : rows.tags) {
        if (tab == kHeroesTab)
            AddHeroRow(tag);
        else
            AddGoodsRow(tag);
    }
    for (int i = 0; i < rows.freeRows; ++i) AddFreeRow();
    eng::gamelog::write("screen", "BackpackLayer tab " + std::to_string(tab) + " rows " +
                                      std::to_string(rows.tags.size()) + " free " + std::to_string(rows.freeRows));
}

namespace {
// Hands a built row to the list, which keeps it.
void Insert(CellListCtronller* list, eng::Node* row, int tag) {
    // A freshly created sprite has no lasting owner, and the cell stores only a bare pointer, so
    // the row needs this reference to outlive the current frame.
    row->retain();
    row->setTag(tag);
    auto* cell = new _CellInfo();
    cell->nItemID = tag;
    cell->pNode = row;
    list->InsertStringMessage(cell);
}
}  // namespace

void BackpackLayer::AddGoodsRow(int slot) {
    eng::Sprite* row = eng::Sprite::create(kBox);
    if (!row) return;
    const eng::Size rs = row->getContentSize();
    const GoodsText goods = SlotGoods(slot);
    // The icon may be null, empty or fail to load. The row still gets its button and goes into the
    // list, so the slot can be picked.
    if (goods.icon && *goods.icon)
        if (eng::Sprite* icon = eng::Sprite::create(GetIconSpritePath((std::string(goods.icon) + ".png").c_str()))) {
            icon->setPosition(rs.width / 2, rs.height / 2);
            icon->setScale(0.72f);
            row->addChild(icon, 1);
        }
    if (ButtonSprite* b = ButtonSprite::InitButtonFile("SandUIMore/backpack_box2_0.png", kBoxPressed, kBoxPressed)) {
        b->setPosition(rs.width / 2, rs.height / 2);
        row->addChild(b, m_nTab == kSkillsTab ? 15 : 10, kRowButtonTag);
    }
    Insert(m_pList, row, slot);
}

void BackpackLayer::AddFreeRow() {
    eng::Sprite* row = eng::Sprite::create(kBox);
    if (!row) return;
    const eng::Size rs = row->getContentSize();
    if (IconSprite* b = IconSprite::InitButtonFile(kBox, kBoxPressed, kBoxPressed)) {
        b->setPosition(rs.width / 2, rs.height / 2);
        row->addChild(b, 10, kRowButtonTag);
    }
    // All free places share one tag, since none of them stands for a product slot.
    Insert(m_pList, row, kFreeRowTag);
}

void BackpackLayer::AddHeroRow(int heroId) {
    const _heroInfo* hero = Tables()->GetHeroInfo(heroId);
    eng::Sprite* row = eng::Sprite::create("comm/tavern/tavern_hero_0.png");
    // A hero missing from the table gets no row at all; the unused sprite is freed by its
    // autorelease.
    if (!row || !hero) return;
    const eng::Size rs = row->getContentSize();
    if (eng::Sprite* face = eng::Sprite::create("comm/tavern/tavern_hero_" + hero->strKeyName + ".png")) {
        face->setPosition(rs.width / 2, rs.height / 2);
        row->addChild(face, 1);
    }
    if (ButtonSprite* b = ButtonSprite::InitButtonFile("comm/tavern/tavern_hero_0.png", "comm/tavern/tavern_hero_1.png",
                                                       "comm/tavern/tavern_hero_1.png")) {
        b->setPosition(rs.width / 2, rs.height / 2);
        row->addChild(b, 15, kRowButtonTag);
    }
    Insert(m_pList, row, heroId);
}

int BackpackLayer::InterfaceFunc(int rowTag) {
    ShowItemDesc(rowTag);
    return 0;
}

void BackpackLayer::ShowItemDesc(int rowTag) {
    // The selection is stored before anything else because it matters even when no box opens. On
    // the heroes tab, tag 12 just selects hero 12; on a goods tab, tag 3 selects slot 3 and then
    // shows its name, count and description.
    m_nSelect = rowTag;
    if (m_nTab == kHeroesTab) return;
    RemoveDetailDailog();
    if (rowTag >= kSlotCount) {  // the free places
        m_nSelect = -1;
        return;
    }
    if (rowTag < 0) return;
    const GoodsText goods = SlotGoods(rowTag);
    // Goods without a name or description stay selected but open no box. Both pointers are read
    // without a null test, so SlotGoods must hand back empty strings rather than null.
    if (!*goods.name || !*goods.desc) return;
    OpenDetail(std::string(goods.name) + "  x" + std::to_string(CPlayerData.products[rowTag].ncount), goods.desc);
}

void BackpackLayer::OpenDetail(const std::string& title, const std::string& desc) {
    DialogLayer* d = DialogLayer::create(eng::Size(230, 233));
    if (!d) return;
    d->SetDialogBackground("comm/backpack/backpack_detail.png", false);
    // The position is that of the lower left corner, so half the 230 by 233 size is taken off:
    // (-115, -136.5) puts the middle of the box at (0, -20) from the centre.
    d->setPosition(Centre({-115, -20 - 116.5f}));
    // The dialog centres what it is given; these hang from their top left corner.
    if (eng::Label* t = eng::Label::createWithSystemFont(title, "", 23, eng::Size(180, 30))) {
        t->setTextColor(kInk);
        d->AddLabel(t, {15, 213}, 2, -1);
        t->setAnchorPoint({0, 1});
    }
    if (eng::Label* l = eng::Label::createWithSystemFont(desc, "", 20, eng::Size(194, 150))) {
        l->setTextColor(kInk);
        d->AddLabel(l, {20, 178}, 2, -1);
        l->setAnchorPoint({0, 1});
    }
    d->SetTouchedValue(false);
    const char* out = "comm/backpack/backpack_detail_out.png";
    // The callback captures this layer, which is the parent of the box. toExtensionsMainLayer acts
    // only on a sender tagged 10, so the tag set below must match it.
    if (eng::MenuItemImage* close = eng::MenuItemImage::create(out, out, [this](eng::Node* s) { toExtensionsMainLayer(s); })) {
        close->setTag(10);
        d->AddMenuButton(close, {210, 213});
    }
    addChild(d, 10);
    // The pointer is not a reference to own. Callers remove the earlier box first, as ShowItemDesc
    // does, or it would stay on screen with nothing pointing at it.
    m_pDetail = d;
    m_bDetailShown = true;
}

void BackpackLayer::toExtensionsMainLayer(eng::Node* sender) {
    if (sender && sender->getTag() == 10) RemoveDetailDailog();
}

void BackpackLayer::RemoveDetailDailog() {
    if (m_pDetail) m_pDetail->removeFromParentAndCleanup(true);
    m_pDetail = nullptr;
    m_bDetailShown = false;
}

void BackpackLayer::ShowSaleGem(int amount) {
    PlaySoundsEffect(kSaleSound, false);
    eng::Sprite* toast = eng::Sprite::create("comm/backpack/backpack_add.png");
    if (!toast) return;
    const eng::Size ts = toast->getContentSize();
    if (NumberSprite* n = NumberSprite::initSpriteType("comm/number")) {
        n->SetNumber(std::to_string(amount).c_str());
        // The number is a child of the toast, so its offset is in the toast's own units and
        // shrinks with the 0.3 scale.
        n->setPosition(ts.width + 28, ts.height / 2);
        toast->addChild(n, 3);
    }
    toast->setScale(0.3f);
    toast->setPosition(Centre({-266, -220}));
    addChild(toast, 10);
    // The toast rises 50 units in half a second and then removes itself, so no member has to keep
    // track of it.
    toast->runAction(eng::Sequence::create(eng::MoveTo::create(0.5f, Centre({-266, -170})), eng::RemoveSelf::create()));
}

// ------------------------------------------------------------------ touches and requests

void BackpackLayer::ShowWaiting() {
    // The popup can lie over different screens, so each host that is found gets the waiting box
    // and the absent ones are skipped.
    if (auto* host = FindScreenHost<PopupHostView>(kTagMainMenuHost)) host->ShowWaitingDialog();
    for (int tag : {kTagRoom, kTagArena})
        if (auto* room = FindScreenHost<RoomHostView>(tag)) room->ShowWaitingDialog();
}

bool BackpackLayer::TouchBegan(eng::Touch* t) {
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    RemoveDetailDailog();
    for (ButtonSprite* b : m_buttons) {
        if (!b->getBoundingBox().containsPoint(p)) continue;
        const int id = b->nButtonID;
        // Only the action buttons grow under the finger; the tabs show their state through
        // setButtonStatus instead. The first button under the touch ends the search.
        if (id == kClose || id == kSell || id == kEquip || id == kTakeOff)
            b->runAction(eng::ScaleTo::create(0.1f, 1.1f * b->getScaleValue()));
        break;
    }
    return true;
}

void BackpackLayer::RememberOffset() {
    // Called before a request goes out, so that the refresh following the answer can return the
    // grid to the same place.
    if (m_pList) m_offset = m_pList->GetTableViewContentOffset();
}

void BackpackLayer::Equip() {
    RememberOffset();
    if (IsGoodsTab(m_nTab)) {
        // The tutorial step ends even when nothing is selected and no request follows.
        FinishGuideStep(kGuideFinishButton);
        if (m_nSelect < 0 || m_nSelect >= kSlotCount) return;
        ShowWaiting();
        // Type 4 goods equipped while the room screen is up carry the room's id; in every other
        // case 0 is sent.
        const bool clothesInRoom = RoomScreen() && CPlayerData.products[m_nSelect].ntype == 4;
        Requests()->ProcessPlayerEquPacket(m_nSelect, clothesInRoom ? CBattleRoom.nRoomID : 0);
        return;
    }
    // Hero ids start at 1 here, so both -1 and 0 mean that no hero is selected.
    if (m_nTab != kHeroesTab || m_nSelect < 1) return;
    ShowWaiting();
    Requests()->ProcessPlayerEquHeroPacket(m_nSelect);
    // Inside a room the hero must also change at the player's seat, which takes a second request.
    // If the player is found at seat 3, it carries 3, the hero id and the room id; if no seat
    // matches, only the first request is sent.
    if (nPlayerInPlayerTag != kTagRoom) return;
    for (int seat = 0; seat < 8; ++seat)
        if (CBattleRoom.seats[seat].nPlayerID == CPlayerData.nPlayerID) {
            ShowWaiting();
            Requests()->ProcessPlayerChangeHeroPacket(seat, m_nSelect, CBattleRoom.nRoomID);
            return;
        }
}

// Runs the button with this id. False tells TouchEnded to stop at once, as after closing, when the
// popup may already be off the screen; true lets it go on to the other buttons, the tutorial step
// and the slots.
bool BackpackLayer::Act(int id) {
    switch (id) {
        case kClose:
            FinishGuideStep(kGuideFinishButton);
            for (int tag : kHostTags)
                if (auto* host = dynamic_cast<PopupHost*>(eng::Director::getInstance()->getRunningScene()->getChildByTag(tag)))
                    host->RemoveDialogLayer();
            return false;
        case kSell:
            // Only a goods tab's selection is a slot; a hero id never goes out as one.
            if (!IsGoodsTab(m_nTab) || m_nSelect < 0) return true;
            RememberOffset();
            if (m_nSelect >= kSlotCount) return true;
            ShowWaiting();
            Requests()->ProcessPlayerSaleItemPacket(m_nSelect);
            return false;
        case kEquip: Equip(); return true;
        case kTakeOff:
            RememberOffset();
            ShowWaiting();
            // The button sends the fixed kTakeOffIndex and ignores the grid's selection. A single
            // piece is taken off by touching its slot, in TouchSlots.
            Requests()->ProcessPlayerTakeOffEquPacket(kTakeOffIndex, 0);
            return false;
        default:
            // Touching the tab that is already open fills the grid again but keeps the selection.
            if (id >= kClothesTab && id <= kHeroesTab) {
                if (id != m_nTab) m_nSelect = -1;  // a selection belongs to its tab
                ShowItemInfo(id);
                m_nTab = id;
            }
            return true;
    }
}

void BackpackLayer::FinishTabStep() {
    const int step = TabGuideStep(m_nTab);
    // The step belongs to the open tab and ends only if the tutorial is waiting for it: with the
    // items tab open that is step 26, and any other nGuideTaskID leaves everything as it is.
    if (step < 0 || nGuideTaskID != step) return;
    _guide_info* record = Tables()->GetMapGuideInfo(step);
    if (FinishGuideStep(kGuideFinishButton) && record) record->nDone = 1;
}

void BackpackLayer::TouchSlots(const eng::Vec2& p) {
    for (int i = 0; i < kEquipSlots; ++i) {
        if (!m_slots[i] || !m_slots[i]->getBoundingBox().containsPoint(p)) continue;
        ShowWaiting();
        // Slot 1 is the one whose removal carries the room id, and only while the room screen is
        // up; the other slots send 0.
        const int roomId = i == 1 && RoomScreen() ? CBattleRoom.nRoomID : 0;
        Requests()->ProcessPlayerTakeOffEquPacket(i, roomId);
        return;
    }
}

void BackpackLayer::TouchEnded(eng::Touch* t) {
    const eng::Vec2 p = convertToNodeSpace(t->getLocation());
    eng::RefPtr<BackpackLayer> keep(this);  // closing may remove the popup
    for (ButtonSprite* b : m_buttons)
        if (b->nButtonID >= kClothesTab && b->nButtonID <= kHeroesTab) b->setButtonStatus(false);
    // The walk goes over a copy, because Act can close the popup and change m_buttons while the
    // loop is running.
    for (ButtonSprite* b : std::vector<ButtonSprite*>(m_buttons)) {
        b->setButtonStatus(false);
        b->runAction(eng::ScaleTo::create(0.1f, b->getScaleValue()));
        if (b->getBoundingBox().containsPoint(p) && !Act(b->nButtonID)) return;
    }
    FinishTabStep();
    // All tabs were unlit above, so the open one is lit again here, after Act has had its chance
    // to change m_nTab.
    if (ButtonSprite* tab = GetButton(m_nTab)) tab->setButtonStatus(true);
    TouchSlots(p);
}
