#pragma once
// The room master's map picker: the official PVP maps of the room's game mode (or the player's own
// map slots), one row each; a touched row is the room's new map (SetSelectClick, request 2529) and
// the picker stays open; an editable row's edit button opens the map editor on that map.
#include <functional>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "ui/BaseLayer.h"
#include "ui/PopupHost.h"

class ButtonSprite;
class CellListCtronller;
struct _pvp_data_Info;
struct _mapDataInfo;

namespace lobby {

// One row of the official maps: its place in the PVP table (counted from 1) and what it shows.
struct MapRow {
    int position;
    int pvpId;
    int picture;  // "comm/pvp/<picture>.png"
    std::string name;
    bool editable;
};
// The PVP records of the room's game mode in table order, up to the first whose map the map table
// lacks: that one and every record after it are left out.
std::vector<MapRow> OfficialMaps(int roomGameMode, const std::function<const _pvp_data_Info*(int index)>& pvpAt,
                                 const std::function<const _mapDataInfo*(int id)>& mapById);
// The own-map slots set in base attribute 25, lowest first.
std::vector<int> OwnMapSlots(int attribute25);

}  // namespace lobby

class SelectMapLayer : public BaseLayer, public MenuPopup {
public:
    enum Button { kClose = 0, kNewMap = 4 };
    static constexpr int kSceneTag = 39;
    static SelectMapLayer* create();
    static eng::Scene* scene();
    ~SelectMapLayer() override;
    bool init() override;
    void onExit() override;
    void update(float) override {}

    void CreateLayer(int value);
    void SetScaleValue(float s) override;
    void ShowMapType(int type);
    void ShowModeMapData(int kind);
    void ShowUserMapData();
    int InterfaceFunc(int id) override;
    void toExtensionsMainLayer(eng::Ref* item);
    void toExtensionsMainLayer1(eng::Ref* item);
    void RemoveLayer();

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    CellListCtronller* GetList() const { return pList; }
    ButtonSprite* GetButton(int id) const;
    int GetMapType() const { return nMapType; }

private:
    eng::Node* MakeRowNode(eng::Sprite*& box) const;

    eng::Size sizeWin;
    eng::Vec2 ptOrigin;
    std::vector<ButtonSprite*> vecButtons;  // retained
    CellListCtronller* pList = nullptr;
    int nValue = 0;  // kept, not read
    int nMapType = 0;
};
