// The PVE copy list: three fills over one row builder, the single copies' row states and the
// scroll to the last passed copy.
#include "lobby/PveSelectLayer.h"

#include <string>

#include "battle/BattleGlobals.h"
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/MapTables.h"
#include "foundation/tables/UnitTables.h"
#include "lobby/CreateRoomLayer.h"
#include "lobby/FightChoiceLayer.h"
#include "lobby/LobbyGlobals.h"
#include "lobby/PveRules.h"
#include "startflow/MainMenuExtLayer.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/CellListCtronller.h"
#include "ui/GuideStep.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace {
constexpr const char* kRowPicture = "comm/pveui/pve_ui_box.png";
constexpr Color4B kInk{142, 73, 53, 255};

TablesManager* tables() { return Singleton<TablesManager>::instance(); }

// Screen changes go by way of the loading scene, which is told the target. If that scene cannot be
// made, the current one stays.
void ChangeScene(int target) {
    if (Scene* next = TransitionLoadingLayer::scene(target)) Director::getInstance()->replaceScene(next);
}

// Callers ignore the result, so a label that cannot be made just leaves its place empty.
Label* AddLabel(Node* parent, const std::string& text, float size, Vec2 anchor, Vec2 at, int z, int tag) {
    Label* l = Label::createWithSystemFont(text, "", size);
    if (!l) return nullptr;
    l->setTextColor(kInk);
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    parent->addChild(l, z, tag);
    return l;
}

// One menu item in a menu at (0, 0) of the row.
void AddMenuItem(Node* row, MenuItem* item, Vec2 at, int tag, int menuTag) {
    // Callers pass the result of MenuItemImage::create straight in, so its null case is handled
    // here.
    if (!item) return;
    // The tag carries the map or copy id that the button's callback reads back.
    item->setTag(tag);
    item->setPosition(at);
    Menu* menu = Menu::createWithItems({item});
    if (!menu) return;
    // With the menu at the row's origin, the item's position is in row coordinates.
    menu->setPosition(0, 0);
    row->addChild(menu, 3, menuTag);
}
}  // namespace

PveSelectLayer* PveSelectLayer::create() { return makeRef<PveSelectLayer>(); }

bool PveSelectLayer::init() {
    if (!MenuPopupLayer::init()) return false;
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    setTag(kTag);
    ui::addPicture(this, "comm/pveui/pve_ui.png", false, Centre({0, 0}), 0);
    AddButton("closeBtn.png", kCloseId, {247, 209}, 10);
    // Measured before the list is made, because both the list's cells and the contents of each row
    // are laid out from this size.
    if (Sprite* probe = Sprite::create(kRowPicture)) m_rowSize = probe->getContentSize();
    if ((m_pList = CellListCtronller::create(Size(440, kListHeight)))) {
        m_pList->ShowTableViewList(22, 1, m_rowSize.width, m_rowSize.height, 1);
        m_pList->SetCellHeight(RowHeight());
        m_pList->setAnchorPoint({0, 0});
        m_pList->setPosition(m_winSize.width / 2 - 217, m_winSize.height / 2 - 225);
        addChild(m_pList, 5);
        // The play mode picks the table: 3 lists the PPVE copies, 6 the union copies and 0 the
        // single copies of region nGamePlayPVESceneID. In another mode the list stays empty.
        switch (GamePlayMode) {
            case 3:
                m_pList->SetPrentLayerTag(kScreenRoom);
                ShowPPVECopy();
                break;
            case 6:
                m_pList->SetPrentLayerTag(kScreenRoom);
                ShowUnionPPVECopy();
                break;
            case 0:
                m_pList->SetPrentLayerTag(kScreenPveWorld);
                ShowPveCopy(nGamePlayPVESceneID);
                break;
            default: break;
        }
    }
    scheduleUpdate();
    return true;
}

// ------------------------------------------------------------------ filling

void PveSelectLayer::BeginFill(const char* header) {
    // Uses m_pList unchecked, so each fill tests it before calling.
    m_pList->ClearDataList();
    // The header sprite is made once and then only changes its texture, so refilling does not
    // stack pictures.
    if (!m_pHeader) {
        if ((m_pHeader = Sprite::create(header))) {
            m_pHeader->setPosition(m_winSize.width / 2, m_winSize.height / 2 + 230);
            addChild(m_pHeader, 3);
        }
    } else {
        m_pHeader->setTexture(header);
    }
}

void PveSelectLayer::ShowPveCopy(int region) {
    if (!m_pList) return;
    BeginFill(("comm/pveui/" + std::to_string(region) + ".png").c_str());
    // Counts within the region, while the row's own number is its place in the whole table: a
    // region whose first copy is the table's 11th has shown 1 and number 11 there.
    int shown = 0;
    // Stays 0 when no row counts as passed, which CopyListOffsetY takes as none.
    m_nLastPassed = 0;
    // The walk ends at the first index without a record, so i covers the table from its start
    // without a separate count.
    for (int i = 0; const _pve_data_Info* c = tables()->GetVecPVEDataInfo(i); ++i) {
        if (c->Region() != region) continue;
        // The last field is only the address of the name, which BuildRow reads while the table
        // record is at hand.
        const RowRecord r{i + 1, c->MapID(), c->nID, c->MapID(), c->nRewardID, c->Editable() != 0, &c->strName};
        Sprite* row = BuildRow(r, 130);
        ++shown;
        if (!row) continue;
        bool counts = false;
        AddSingleMarks(row, c->nID, c->AlwaysOpen() != 0, counts);
        // Overwritten by each later row that counts, so it ends as the last one.
        if (counts) m_nLastPassed = shown;
        AddRow(row, r, "commlabel:");
    }
    // Rows that fit the list stay at its top; a longer list scrolls to the last passed copy.
    if (shown * RowHeight() > kListHeight)
        m_pList->SetTableViewContentOffset({0, lobby::CopyListOffsetY(m_nLastPassed, RowHeight(), fTVScrollButtonHeight)});
    else
        m_pList->SetTableViewTop();
    gamelog::write("screen", "PveSelectLayer region " + std::to_string(region) + " rows " + std::to_string(shown));
}

// Lists the whole table without a region filter. These rows get no pass, lock or fight marks, and
// their rewards start at x 200 instead of 130.
void PveSelectLayer::ShowPPVECopy() {
    if (!m_pList) return;
    BeginFill("comm/pveui/pve_friend_war.png");
    for (int i = 0; const _ppve_data_Info* c = tables()->GetVecPPVEDataInfo(i); ++i) {
        const RowRecord r{i + 1, c->nID, c->nID, c->MapID(), c->nRewardID, c->Editable() != 0, &c->Name()};
        if (Sprite* row = BuildRow(r, 200)) AddRow(row, r, "label:");
    }
}

// Fills the list as ShowPPVECopy does, from the union table and under its own header.
void PveSelectLayer::ShowUnionPPVECopy() {
    if (!m_pList) return;
    BeginFill("comm/pveui/pve_union_war.png");
    for (int i = 0; const _union_pve_data_info* c = tables()->GetVecUnionPveDataInfo(i); ++i) {
        const RowRecord r{i + 1, c->nID, c->nID, c->MapID(), c->nRewardID, c->Editable() != 0, &c->Name()};
        // The number comes from the table index, so a row that cannot be built leaves a gap and
        // does not renumber those after it.
        if (Sprite* row = BuildRow(r, 200)) AddRow(row, r, "label:");
    }
}

// Makes the parts common to the three lists. The returned row has no parent and is not retained;
// AddRow does that.
Sprite* PveSelectLayer::BuildRow(const RowRecord& r, float rewardX) {
    Sprite* row = Sprite::create(kRowPicture);
    if (!row) return nullptr;
    const float w = m_rowSize.width, h = m_rowSize.height;
    // The same picture again, centred below the other contents at z 0 and under the list's own
    // highlight tag.
    if (ButtonSprite* b = ButtonSprite::InitButtonFile(kRowPicture, kRowPicture, kRowPicture)) {
        b->setPosition(w / 2, h / 2);
        row->addChild(b, 0, CellListCtronller::kHighlightTag);
    }
    AddRewards(row, r.rewardId, rewardX);
    // The edit button carries the map id, not the row number, since the map is what gets edited.
    // Its callback captures this layer, so the row's button must not be pressed after the layer is
    // gone.
    if (r.editable)
        AddMenuItem(row,
                    MenuItemImage::create("SandUI/editBtn.png", "SandUI/editBtn.png",
                                          [this](Node* item) { toExtensionsMainLayer(item); }),
                    {150, 62}, r.mapId, kEditMenuTag);
    // The number sits 20 above the row's middle and the name 20 below it.
    AddLabel(row, "第" + std::to_string(r.n) + "节:", 20, {0, 0.5f}, {8, h / 2 + 20}, 3, kTitleTag);
    AddLabel(row, *r.name, 25, {0, 0.5f}, {8, h / 2 - 20}, 3, kNameTag);
    return row;
}

void PveSelectLayer::AddRow(Sprite* row, const RowRecord& r, const char* labelPrefix) {
    auto* cell = new _CellInfo();
    cell->nItemID = r.rowId;
    // The prefix goes in front of the row number, giving "commlabel:5" for the fifth single copy
    // and "label:5" in the other two lists.
    cell->strText1 = labelPrefix + std::to_string(r.n);
    row->setTag(r.n);
    // The row has no parent yet, so this reference keeps it alive while the cell points to it.
    row->retain();
    cell->pNode = row;
    m_pList->InsertStringMessage(cell);
}

// Lays the pairs out 60 apart from x0. With x0 at 130, the second pair has its icon at 190 and its
// count at 220, tagged kRewardTag + 2 and + 3. A missing reward record gives no pairs and so no
// icons.
void PveSelectLayer::AddRewards(Sprite* row, int rewardId, float x0) {
    const float h = m_rowSize.height;
    int k = 0;
    for (const RewardPair& p : lobby::ShownRewards(tables()->GetMapAwardDataInfo(rewardId))) {
        // Not null, since ShownRewards keeps only pairs whose item record exists.
        const _item_data_Info* item = tables()->GetMapItemDataInfo(p.nItemID);
        const char* frame = "comm/backpack/backpack_box1.png";
        if (IconSprite* icon = IconSprite::InitButtonFile(frame, frame, frame)) {
            icon->SetSpriteScale(0.75f);
            icon->AddIconPhoto(GetGameIconSpritePath((item->strIconPicture + ".png").c_str()).c_str(), false);
            icon->setAnchorPoint({0, 0.5f});
            icon->setScale(0.9f);
            icon->setPosition(x0 + 60 * k, h / 2 + 6);
            row->addChild(icon, 2, kRewardTag + 2 * k);
        }
        if (Label* count = Label::createWithSystemFont("X" + std::to_string(p.nCount), "", 20)) {
            count->setTextColor(kInk);
            count->setPosition(x0 + 60 * k + 30, 15);
            row->addChild(count, 5, kRewardTag + 2 * k + 1);
        }
        // Advances even if the icon or the count could not be made, so positions and tags follow
        // the pair's place in the list.
        ++k;
    }
}

// Turns the decision of SingleCopyMarks into pictures and the fight button; counts is written on
// every call, for the caller's scroll position.
void PveSelectLayer::AddSingleMarks(Sprite* row, int copyId, bool alwaysOpen, bool& counts) {
    const int task = lobby::CurrentTaskId();
    const lobby::CopyRowMarks m = lobby::SingleCopyMarks(copyId, lobby::TaskCopyId(task), task != 0, alwaysOpen);
    const float w = m_rowSize.width, h = m_rowSize.height;
    if (m.pass) ui::addPicture(row, "comm/pveui/pve_ui_box_pass.png", false, {60, h / 2}, 3, kPassTag);
    // The lock takes nearly the same place as the fight button below; the two never meet, as
    // SingleCopyMarks sets lock only when fight is off.
    if (m.lock) ui::addPicture(row, "comm/pveui/pve_ui_box_close.png", false, {w / 2 + 150, h / 2}, 3, kLockTag);
    if (m.fight)
        AddMenuItem(row,
                    MenuItemImage::create("comm/pveui/pve_ui_fight.png", "comm/pveui/pve_ui_fight2.png",
                                          [this](Node* item) { toExtensionsMainLayer1(item); }),
                    {w / 2 + 162, h / 2}, copyId, kFightMenuTag);
    counts = m.counts;
}

// ------------------------------------------------------------------ buttons

void PveSelectLayer::toExtensionsMainLayer(Node* item) {
    // The map id crosses to the next scene in a global, so it has to be set before ChangeScene.
    nCreateMapID = item ? item->getTag() : 0;
    FinishGuideStep(kGuideFinishMenuItem);
    ChangeScene(kScreenMapEditor);
}

void PveSelectLayer::toExtensionsMainLayer1(Node* item) {
    nGamePlayPVEID = item ? item->getTag() : 0;
    // nPlayMapID changes only when the copy has a record.
    if (const _pve_data_Info* copy = tables()->GetMapPVEDataInfo(nGamePlayPVEID)) nPlayMapID = copy->MapID();
    FinishGuideStep(kGuideFinishMenuItem);
    gamelog::write("screen", "PveSelectLayer fight " + std::to_string(nGamePlayPVEID) + " map " +
                                 std::to_string(nPlayMapID));
    ChangeScene(kScreenBattle);
}

bool PveSelectLayer::TouchBegan(Touch* t) {
    PressButton(ButtonAt(convertToNodeSpace(t->getLocation()), {kCloseId}));
    // True even when the touch misses the close button, so the popup takes each touch that reaches
    // it.
    return true;
}

void PveSelectLayer::TouchEnded(Touch* t) {
    const Vec2 p = convertToNodeSpace(t->getLocation());
    // The close is only noted in the loop and carried out after it, because removing the dialog
    // may destroy this layer and the m_buttons being walked.
    bool close = false;
    for (ButtonSprite* b : m_buttons) {
        b->setButtonStatus(false);
        ReleaseButton(b);
        close = close || (b->nButtonID == kCloseId && b->getBoundingBox().containsPoint(p));
    }
    if (!close) return;
    // The popup can sit on the main menu, the world map or the room. They are tried in that order
    // and only the first one found is asked to remove it.
    if (auto* menu = FindScreenHost<MainMenuExtLayer>(MainMenuExtLayer::kTag)) {
        menu->RemoveDialogLayer();
    } else if (auto* map = FindScreenHost<FightChoiceLayer>(FightChoiceLayer::kTag)) {
        map->RemoveDialogLayer();
        // Called on the host, not on this popup, which may already be gone by now.
        map->SetSceneUnSelect();
    } else if (auto* room = FindScreenHost<CreateRoomLayer>(kScreenRoom)) {
        room->RemoveMapDialogLayer();
    }
}
