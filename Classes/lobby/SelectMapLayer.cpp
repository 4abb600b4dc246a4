/*
 * Fills and runs the map list a room master picks from. The layer is built in two steps: init()
 * only hooks up touches and the frame update, and CreateLayer() must follow to place the
 * background, the close button and the list. ShowMapType() then fills the list, either from the
 * PVP table filtered by the room's mode or from the bits of a player attribute. Rows carry their
 * id as node tag and cell item id, and the edit button's handler reads that tag back. Choices
 * leave through globals (nPlayPvpID, nGamePlayPVPID, nCreateMapID) and through calls on the room
 * layer.
 */
#include "lobby/SelectMapLayer.h"

#include "battle/BattleGlobals.h"
#include "engine/Actions.h"
#include "lobby/LobbyShell.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "foundation/Utility.h"
#include "foundation/tables/MapTables.h"
#include "lobby/CreateRoomLayer.h"
#include "lobby/LobbyGlobals.h"
#include "net/EventLayer.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"
#include "ui/ButtonSprite.h"
#include "ui/CellListCtronller.h"
#include "ui/WidgetSupport.h"

using namespace eng;

namespace lobby {

// The lookups come in as callbacks, so the filter itself touches no global table. pvpAt must
// return null past the last record, because that null is what ends the loop.
std::vector<MapRow> OfficialMaps(int roomGameMode, const std::function<const _pvp_data_Info*(int)>& pvpAt,
                                 const std::function<const _mapDataInfo*(int)>& mapById) {
    std::vector<MapRow> rows;
    for (int i = 0; const _pvp_data_Info* pvp = pvpAt(i); ++i) {
        // The mode test comes before the map lookup, so a record of another mode with no map does
        // not cut the list short.
        if (pvp->GameMode() != roomGameMode) continue;
        const _mapDataInfo* map = mapById(pvp->MapID());
        if (!map) break;
        // The position counts skipped records too: if only the records at index 0 and 2 match the
        // mode, the rows get positions 1 and 3.
        rows.push_back({i + 1, pvp->nID, map->PictureNo(), pvp->Name(), pvp->Editable() != 0});
    }
    return rows;
}

// Bit i stands for slot i, so an attribute of 5 (bits 0 and 2) gives slots 0 and 2, and 0 gives an
// empty list.
std::vector<int> OwnMapSlots(int attribute25) {
    std::vector<int> slots;
    for (int i = 0; i < 32; ++i)
        if (GetIntBit(static_cast<unsigned>(attribute25), i)) slots.push_back(i);
    return slots;
}

}  // namespace lobby

namespace {

constexpr float kPressScale = 1.1f;
constexpr float kPressSeconds = 0.1f;
constexpr const char* kRowPicture = "comm/pvp/pvp_map_box.png";
const Color3B kRowText{142, 86, 49};

TablesManager* tables() { return Singleton<TablesManager>::instance(); }
CreateRoomLayer* room() { return FindScreenHost<CreateRoomLayer>(kScreenRoom); }

void OpenMapEditor() {
    // Without a transition scene the current screen simply stays.
    if (Scene* next = TransitionLoadingLayer::scene(kScreenMapEditor)) Director::getInstance()->replaceScene(next);
}

void AddRowLabel(Node* row, const std::string& text, const Vec2& pos) {
    Label* l = Label::createWithSystemFont(text, "", 30);
    if (!l) return;
    // Anchored at the middle of its left edge, so names of different lengths start at the same x.
    l->setAnchorPoint(Vec2(0, 0.5f));
    l->setColor(kRowText);
    l->setPosition(pos);
    row->addChild(l, 3);
}

// The picked map's globals: the PVP id in both, the map id when the record exists.
const _pvp_data_Info* TakePvpId(int pvpId) {
    // Both ids are set even when the lookup below fails; nCreateMapID then keeps its earlier value
    // and the caller gets null.
    nPlayPvpID = nGamePlayPVPID = pvpId;
    const _pvp_data_Info* pvp = tables()->GetMapPVPDataInfo(pvpId);
    if (pvp) nCreateMapID = pvp->MapID();
    return pvp;
}

}  // namespace

SelectMapLayer* SelectMapLayer::create() { return makeRef<SelectMapLayer>(); }

// The picker made here has not been through CreateLayer(), so pList is still null; the methods
// that use the list check for that. If the picker cannot be made, the scene is returned without
// it.
Scene* SelectMapLayer::scene() {
    Scene* s = Scene::create();
    if (!s) return nullptr;
    if (SelectMapLayer* picker = create()) s->addChild(picker, 2, kSceneTag);
    return s;
}

SelectMapLayer::~SelectMapLayer() {
    // Pairs with the retain() in CreateLayer(): the vector holds its own reference to the close
    // button.
    lobby::ReleaseButtons(vecButtons);
}

bool SelectMapLayer::init() {
    if (!BaseLayer::init()) return false;
    nSelectMapType = 0;
    ui::bindTouches(
        this, [this](Touch* t) { return TouchBegan(t); }, [this](Touch* t) { TouchMoved(t); },
        [this](Touch* t) { TouchEnded(t); });
    scheduleUpdate();
    return true;
}

void SelectMapLayer::onExit() {
    unscheduleUpdate();
    Director::getInstance()->purgeCachedData();
    BaseLayer::onExit();
}

void SelectMapLayer::CreateLayer(int value) {
    nValue = value;
    sizeWin = Director::getInstance()->getWinSize();
    ptOrigin = Director::getInstance()->getVisibleOrigin();
    const float w = sizeWin.width, h = sizeWin.height;
    ui::addPicture(this, "comm/pvp/pvp_map.png", false, Vec2(w / 2, h / 2), 0);
    if (ButtonSprite* close = ButtonSprite::InitButtonFile("closeBtn.png", "closeBtn.png", "closeBtn.png")) {
        close->nButtonID = kClose;
        close->setPosition(w / 2 + 215, h / 2 + 217);
        addChild(close, 2);
        // The extra reference keeps the pointer in vecButtons valid even after the button leaves
        // the node tree.
        close->retain();
        vecButtons.push_back(close);
    }
    nPlayMapID = 0;
    Size box(0, 0);
    // Loaded only to measure a row and never added to the scene. If the picture is missing, the
    // box stays 0 by 0 and a cell shrinks to the margins of 15 by 4.
    if (Sprite* probe = ui::picture(kRowPicture, false)) box = probe->getContentSize();
    if ((pList = CellListCtronller::create(Size(385, 436)))) {
        pList->SetPrentLayerTag(kScreenRoom);
        pList->ShowTableViewList(22, 1, box.width + 15, box.height + 4, 1);
        pList->SetCellHeight(box.height + 4);
        pList->setAnchorPoint(Vec2(0, 0));
        pList->setPosition(w / 2 - 190.5f, h / 2 - 241);
        pList->pParentLayer = this;
        addChild(pList, 5);
    }
    // Co-op, union PVP and union PVE rooms keep the list empty.
    if (GamePlayMode == 2) ShowMapType(0);
}

void SelectMapLayer::SetScaleValue(float s) {
    if (pList) pList->SetCellSizeScale(s);
}

void SelectMapLayer::ShowMapType(int type) {
    // ShowUserMapData() does not clear the list itself, so this is what removes the official rows
    // when switching to the player's own slots.
    if (pList) pList->ClearDataList();
    nMapType = nSelectMapType = type;
    // Type 0 means the official maps; every other value shows the own slots.
    if (type == 0) ShowModeMapData(2);
    else ShowUserMapData();
}

// Returns the row node and also hands it out through box. A missing picture is replaced by an
// empty sprite, so callers can go on to add children. The button on top carries the list's
// highlight tag, by which it can be found among the row's children.
Node* SelectMapLayer::MakeRowNode(Sprite*& box) const {
    box = ui::picture(kRowPicture, false);
    if (!box) box = Sprite::create();
    const Size n = box->getContentSize();
    if (ButtonSprite* b = ButtonSprite::InitButtonFile(kRowPicture, kRowPicture, kRowPicture)) {
        b->setPosition(n.width / 2, n.height / 2);
        box->addChild(b, 0, CellListCtronller::kHighlightTag);
    }
    return box;
}

void SelectMapLayer::ShowModeMapData(int kind) {
    if (!pList) return;
    pList->ClearDataList();
    // Another kind leaves the list empty, since the clearing has already happened.
    if (kind != 2) return;
    const auto rows = lobby::OfficialMaps(
        CBattleRoom.nBombMode, [](int i) -> const _pvp_data_Info* { return tables()->GetVecPVPDataInfo(i); },
        [](int id) -> const _mapDataInfo* { return tables()->GetMapDataInfo(id); });
    for (const lobby::MapRow& r : rows) {
        Sprite* node = nullptr;
        MakeRowNode(node);
        const Size n = node->getContentSize();
        const std::string picture = "comm/pvp/" + std::to_string(r.picture) + ".png";
        if (Sprite* map = ui::picture(picture.c_str(), false)) {
            map->setScale(0.6f);
            map->setAnchorPoint(Vec2(0, 0.5f));
            map->setPosition(10, n.height / 2);
            node->addChild(map, 2);
        }
        AddRowLabel(node, r.name, Vec2(100, n.height / 2));
        if (r.editable)
            if (MenuItemImage* edit = MenuItemImage::create("SandUI/editBtn.png", "SandUI/editBtn.png",
                                                            [this](Node* item) { toExtensionsMainLayer(item); })) {
                // toExtensionsMainLayer() reads the PVP id back from this tag.
                edit->setTag(r.pvpId);
                edit->setPosition(n.width - 60, n.height / 2);
                Menu* menu = Menu::createWithItems({edit});
                // With the menu at the row's origin, the edit item's position is in the row's own
                // coordinates.
                menu->setPosition(0, 0);
                node->addChild(menu, 5);
            }
        auto* cell = new _CellInfo;
        cell->strText1 = "label:" + std::to_string(r.position);
        cell->nItemID = r.pvpId;
        node->setTag(r.pvpId);
        // The row has no parent yet, so this reference keeps it alive while the cell points to it.
        node->retain();
        cell->pNode = node;
        pList->InsertStringMessage(cell);
    }
}

void SelectMapLayer::ShowUserMapData() {
    if (!pList) return;
    for (int slot : lobby::OwnMapSlots(CPlayerData.nAttr[25])) {
        Sprite* node = nullptr;
        MakeRowNode(node);
        const Size n = node->getContentSize();
        if (Sprite* clock = ui::picture("comm/pvp_room/pvp_room_time_icon.png", false)) {
            clock->setScale(0.75f);
            clock->setAnchorPoint(Vec2(0, 0.5f));
            clock->setPosition(5, n.height / 2);
            node->addChild(clock, 2);
        }
        // The shown number counts from 1, while the label, the item id and the tag below keep the
        // slot's own number from 0: slot 0 reads as number 1.
        AddRowLabel(node, "用户自定义" + std::to_string(slot + 1), Vec2(100, n.height / 2 - 6));
        auto* cell = new _CellInfo;
        cell->strText1 = "label:" + std::to_string(slot);
        cell->nItemID = slot;
        node->setTag(slot);
        node->retain();
        cell->pNode = node;
        pList->InsertStringMessage(cell);
    }
}

// Sets the played PVP id back to the picked one before passing the row's id on to the room.
// Without an open room only the global changes.
int SelectMapLayer::InterfaceFunc(int id) {
    nGamePlayPVPID = nPlayPvpID;
    if (CreateRoomLayer* r = room()) r->SetSelectClick(id);
    return 0;
}

void SelectMapLayer::toExtensionsMainLayer(Ref* item) {
    auto* node = dynamic_cast<Node*>(item);
    if (!node) return;
    TakePvpId(node->getTag());
    OpenMapEditor();
}

void SelectMapLayer::toExtensionsMainLayer1(Ref* item) {
    auto* node = dynamic_cast<Node*>(item);
    if (!node) return;
    // An unknown id skips the room's picture but still closes the picker.
    if (const _pvp_data_Info* pvp = TakePvpId(node->getTag()))
        if (CreateRoomLayer* r = dynamic_cast<CreateRoomLayer*>(getParent())) r->setselectMapSprite(pvp->MapID());
    // Kept last, because dropping the parent's reference may destroy this layer.
    removeFromParent();
}

void SelectMapLayer::RemoveLayer() {
    // The callback captures nothing and looks the room up when it fires, so a room that closed
    // during the 0.2 seconds is just not found.
    runAction(Sequence::create({DelayTime::create(0.2f), CallFunc::create([] {
                                    if (CreateRoomLayer* r = room()) r->RemoveMapDialogLayer();
                                })}));
}

ButtonSprite* SelectMapLayer::GetButton(int id) const { return lobby::FindButton(vecButtons, id); }

bool SelectMapLayer::TouchBegan(Touch* t) {
    const Vec2 p = convertTouchToNodeSpace(t);
    for (ButtonSprite* b : vecButtons)
        if (b->nButtonID <= kNewMap && b->getBoundingBox().containsPoint(p)) {
            // The target is computed from the button's stored scale, not its current one, so quick
            // repeated presses do not add up.
            b->runAction(ScaleTo::create(kPressSeconds, b->getScaleValue() * kPressScale));
            break;
        }
    // Claims the touch even when no button was hit, so that TouchEnded() follows.
    return true;
}

void SelectMapLayer::TouchEnded(Touch* t) {
    RefPtr<SelectMapLayer> keep(this);  // closing removes the picker
    const Vec2 p = convertTouchToNodeSpace(t);
    ui::showAllNormal(vecButtons);
    // The finger may have left the button it pressed, so every button is brought back to its
    // normal scale, not just the one under the release point.
    for (ButtonSprite* b : vecButtons) b->runAction(ScaleTo::create(kPressSeconds, b->getScaleValue()));
    // Iterates over a copy, so the loop does not depend on vecButtons staying unchanged while a
    // handler runs.
    const std::vector<ButtonSprite*> buttons = vecButtons;
    for (ButtonSprite* b : buttons) {
        if (!b->getBoundingBox().containsPoint(p)) continue;
        if (b->nButtonID == kClose) {
            if (CreateRoomLayer* r = room()) r->RemoveMapDialogLayer();
            return;
        }
        if (b->nButtonID == kNewMap) {
            b->setButtonStatus(true);
            // Clears the map id a former pick may have left before the editor opens.
            nCreateMapID = 0;
            OpenMapEditor();
            return;
        }
    }
}
