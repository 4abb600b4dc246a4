// The map and mode pickers: which maps a room lists (its game mode, a missing map ending the
// list, the own map slots), what a touched row and the edit button do, and the mode picker.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Protocol/Game.pb.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/MapTables.h"
#include "lobby/CreateRoomLayer.h"
#include "lobby/LobbyScenes.h"
#include "lobby/SelectMapLayer.h"
#include "lobby/SelectModeLayer.h"
#include "room_fixture.h"
#include "ui/ButtonSprite.h"
#include "ui/CellInfo.h"
#include "ui/CellListCtronller.h"

namespace game = com::vurmelox::protocol::game;

namespace {

using namespace roomtest;

// nCol1 is the game mode a room is matched against, nCol3 the id looked up among the maps and
// nCol4 the edit flag, off by default.
_pvp_data_Info Pvp(int id, int mode, int map, int editable = 0) {
    _pvp_data_Info p;
    p.nID = id;
    p.nCol1 = mode;
    p.strCol2 = "map" + std::to_string(id);
    p.nCol3 = map;
    p.nCol4 = editable;
    return p;
}

TEST(OfficialMaps, TheRoomsGameModeInTableOrderUpToTheFirstMissingMap) {
    // Only records of the asked mode have their map looked up. Mode 0 takes records 1, 3 and 6 and
    // passes over record 4, whose map 9999 is unknown; mode 1 takes 2, then stops at 4, so 5 is
    // lost although its map 3002 exists.
    std::vector<_pvp_data_Info> pvp = {Pvp(1, 0, 3001), Pvp(2, 1, 3002, 1), Pvp(3, 0, 1001), Pvp(4, 1, 9999),
                                       Pvp(5, 1, 3002), Pvp(6, 0, 3001)};
    std::map<int, _mapDataInfo> maps;
    for (int id : {3001, 3002, 1001}) {
        maps[id].nID = id;
        maps[id].nCol6 = id;
    }
    // A null record marks the end of the table, so the walk needs no count.
    auto at = [&](int i) -> const _pvp_data_Info* { return i < int(pvp.size()) ? &pvp[size_t(i)] : nullptr; };
    // count() comes first because maps[id] would insert an empty record for 9999 and make the
    // missing map look present.
    auto map = [&](int id) -> const _mapDataInfo* { return maps.count(id) ? &maps[id] : nullptr; };
    auto ids = [](const std::vector<lobby::MapRow>& rows) {
        std::vector<int> out;
        for (const lobby::MapRow& r : rows) out.push_back(r.pvpId);
        return out;
    };
    EXPECT_EQ(ids(lobby::OfficialMaps(0, at, map)), (std::vector<int>{1, 3, 6}));
    const auto bomb = lobby::OfficialMaps(1, at, map);
    EXPECT_EQ(ids(bomb), (std::vector<int>{2})) << "record 4's map is missing: 4 and 5 are not listed";
    ASSERT_EQ(bomb.size(), 1u);
    // Record 2 is the first row of the result, yet its position is 2: the number is not the index
    // within the filtered list.
    EXPECT_EQ(bomb[0].position, 2);
    EXPECT_EQ(bomb[0].picture, 3002);
    EXPECT_TRUE(bomb[0].editable);
    EXPECT_TRUE(lobby::OfficialMaps(2, at, map).empty());
}

TEST(OwnMapSlots, OneRowPerSetBit) {
    EXPECT_EQ(lobby::OwnMapSlots(0), std::vector<int>{});
    EXPECT_EQ(lobby::OwnMapSlots(0b1001), (std::vector<int>{0, 3}));
    // Bit 31 makes the int negative, so the slots have to be read as bits; a test for values above
    // 0 would drop both rows.
    EXPECT_EQ(lobby::OwnMapSlots(int(0x80000001u)), (std::vector<int>{0, 31}));
}

class PickerTest : public LobbyTest {
protected:
    void TearDown() override {
        // Popup factories outlive a test unless cleared, and one registered below captures a local
        // variable by reference.
        CreateRoomLayer::ClearPopups();
        LobbyTest::TearDown();
    }
    // A PVP room of the given game mode with the local player as its master, the picker opened by
    // the map button.
    void OpenRoom(int bombMode, int mode = 2) {
        RegisterLobbyScenes();
        CBattleRoom.clear();
        GamePlayMode = mode;
        CBattleRoom.nRoomID = 40000;
        CBattleRoom.bRoomFlag = 1;
        CBattleRoom.nBombMode = bombMode;
        CBattleRoom.seats[0].nPlayerID = kMe;
        CBattleRoom.seats[0].bRoomMaster = 1;
        d()->runWithScene(CreateRoomLayer::scene());
        room = dynamic_cast<CreateRoomLayer*>(d()->getRunningScene()->getChildByTag(9));
        // A failed ASSERT leaves only this helper, not the test, so callers check picker
        // themselves.
        ASSERT_NE(room, nullptr);
        frames(40);
        // Throws away what the room sent while opening, so a test's next Drain() holds only the
        // messages its own touches caused.
        Drain();
        room->RemoveWaitingDialog();
        room->ShowMapPicker();
        picker = dynamic_cast<SelectMapLayer*>(room->GetSelectMapLayer());
    }
    // Tags in display order. For official maps a tag is the record id, for own maps the slot
    // number.
    std::vector<int> RowTags() const {
        std::vector<int> tags;
        for (int i = 0; i < picker->GetList()->GetCount(); ++i) tags.push_back(picker->GetList()->GetCellInfo(i)->pNode->getTag());
        return tags;
    }
    CreateRoomLayer* room = nullptr;
    SelectMapLayer* picker = nullptr;
};

TEST_F(PickerTest, ABombRoomListsTheBombMapsAndAShootingRoomTheOthers) {
    // The packaged PVP table: 1 and 3 shooting, 2 bomb (editable: no).
    for (auto [bomb, tags] : {std::pair{1, std::vector<int>{2}}, std::pair{0, std::vector<int>{1, 3}}}) {
        SCOPED_TRACE(bomb);
        OpenRoom(bomb);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(RowTags(), tags);
        // The label follows the record's place in the table: the bomb room's only row is numbered
        // 2, not 1.
        EXPECT_EQ(picker->GetList()->GetCellInfo(0)->strText1, bomb ? "label:2" : "label:1");
        EXPECT_EQ(nSelectMapType, 0);
        d()->reset();
    }
}

TEST_F(PickerTest, ARowSendsOneMapChoicePerTouchAndThePickerStays) {
    OpenRoom(0);
    ASSERT_NE(picker, nullptr);
    nPlayPvpID = 1;
    picker->GetList()->InterFaceFunc(3);  // the list reports the touched row's tag
    std::vector<Sent> sent = Drain();
    ASSERT_EQ(Ids(sent), std::vector<uint32_t>{2529});
    const auto m = sent[0].as<game::ProtocolPlayerPvpSelectMap_2529>();
    EXPECT_EQ(m.npvpid(), 3);
    EXPECT_EQ(m.nroomid(), 40000);
    EXPECT_EQ(nPlayPvpID, 3);
    EXPECT_EQ(nGamePlayPVPID, 3);
    EXPECT_EQ(room->GetSelectMapLayer(), picker) << "the picker stays open";
    // Sending a choice leaves the room waiting for its answer; the dialog is taken down so that
    // the second touch can be sent too.
    room->RemoveWaitingDialog();
    picker->GetList()->InterFaceFunc(1);
    EXPECT_EQ(Ids(Drain()), std::vector<uint32_t>{2529});
    room->RemoveWaitingDialog();  // as the answer 2530 does

    // Its close button removes it (and the copy picker slot stays empty).
    Tap(picker->GetButton(SelectMapLayer::kClose));
    EXPECT_EQ(room->GetSelectMapLayer(), nullptr);
    EXPECT_EQ(room->GetCopyPicker(), nullptr);
}

TEST_F(PickerTest, OnlyEditableRowsHaveAnEditButtonWhichOpensTheEditor) {
    OpenRoom(0);
    ASSERT_NE(picker, nullptr);
    auto menus = [this](int row) {
        int n = 0;
        for (eng::Node* c : picker->GetList()->GetCellInfo(row)->pNode->getChildren())
            if (dynamic_cast<eng::Menu*>(c)) ++n;
        return n;
    };
    // pvp 1 (row 0) and 3 (row 1) are editable in the packaged table.
    EXPECT_EQ(menus(0), 1);
    EXPECT_EQ(menus(1), 1);
    eng::Node* node = picker->GetList()->GetCellInfo(1)->pNode;
    eng::Node* item = nullptr;
    for (eng::Node* c : node->getChildren())
        if (auto* m = dynamic_cast<eng::Menu*>(c)) item = m->getChildren().front();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getTag(), 3);
    // The handler is called directly with the button's item. It takes the record id from the
    // item's tag: tag 3 leads to map 1001, the map to edit.
    picker->toExtensionsMainLayer(item);
    EXPECT_EQ(nPlayPvpID, 3);
    EXPECT_EQ(nGamePlayPVPID, 3);
    EXPECT_EQ(nCreateMapID, 1001);
    frames(1);
    EXPECT_EQ(LoadingTarget(), 21);
}

TEST_F(PickerTest, BombRoomRowsWithoutEditFlagHaveNoEditButton) {
    OpenRoom(1);
    ASSERT_NE(picker, nullptr);
    for (eng::Node* c : picker->GetList()->GetCellInfo(0)->pNode->getChildren())
        EXPECT_EQ(dynamic_cast<eng::Menu*>(c), nullptr);
}

TEST_F(PickerTest, OwnMapsComeFromAttribute25) {
    OpenRoom(0);
    ASSERT_NE(picker, nullptr);
    // Set after the picker opened, so ShowMapType has to read the attribute when it fills the
    // list. 0b10110 has bits 1, 2 and 4 set, which become the row tags.
    CPlayerData.nAttr[25] = 0b10110;
    picker->ShowMapType(1);
    EXPECT_EQ(picker->GetMapType(), 1);
    EXPECT_EQ(nSelectMapType, 1);
    EXPECT_EQ(RowTags(), (std::vector<int>{1, 2, 4}));
    // Switching back must empty the list before filling it, or the slot rows would stay next to 1
    // and 3.
    picker->ShowMapType(0);
    EXPECT_EQ(RowTags(), (std::vector<int>{1, 3}));
    EXPECT_EQ(nSelectMapType, 0);
}

TEST_F(PickerTest, CoopAndUnionRoomsListNoMaps) {
    for (int mode : {3, 4, 6}) {
        SCOPED_TRACE(mode);
        GamePlayMode = mode;
        SelectMapLayer* p = SelectMapLayer::create();
        ASSERT_NE(p, nullptr);
        p->CreateLayer(0);
        EXPECT_EQ(p->GetList()->GetCount(), 0);
    }
}

TEST_F(PickerTest, TheNewMapIdAndTheDelayedRemoval) {
    OpenRoom(0);
    ASSERT_NE(picker, nullptr);
    // Removal is delayed by 0.2 s. Six frames must fall short of it and sixteen reach it, which
    // holds for frames between 0.0125 s and 0.033 s.
    picker->RemoveLayer();
    frames(6);
    EXPECT_NE(room->GetSelectMapLayer(), nullptr) << "not before 0.2 s";
    frames(10);
    EXPECT_EQ(room->GetSelectMapLayer(), nullptr);
    // The copy picker of co-op and union PVE rooms comes from its own registered factory.
    int made = 0;
    CreateRoomLayer::RegisterPopup(CreateRoomLayer::kCopyPicker, [&made](int) {
        ++made;
        return eng::Layer::create();
    });
    // Mode 3 makes ShowMapPicker fill the copy picker's slot instead of the map picker's. The
    // second call finds the slot taken, so the factory runs once.
    GamePlayMode = 3;
    room->ShowMapPicker();
    room->ShowMapPicker();
    EXPECT_EQ(made, 1);
    ASSERT_NE(room->GetCopyPicker(), nullptr);
    EXPECT_FLOAT_EQ(room->GetCopyPicker()->getScale(), 1.15f * nScaleUIPercent);
    room->RemoveMapDialogLayer();
    EXPECT_EQ(room->GetCopyPicker(), nullptr);
}

TEST_F(PickerTest, TheModePickerSetsThePlayMode) {
    d()->runWithScene(SelectModeLayer::scene());
    auto* modes = dynamic_cast<SelectModeLayer*>(d()->getRunningScene()->getChildByTag(40));
    ASSERT_NE(modes, nullptr);
    EXPECT_FALSE(modes->GetCleanup());
    // Pairs of button id and height above the bottom, in button heights: 4 stands on top at 3
    // heights, 3 at the bottom at 0.
    for (auto [id, y] : {std::pair{4, 3}, {1, 2}, {2, 1}, {3, 0}}) {
        ButtonSprite* b = modes->GetButton(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_FLOAT_EQ(b->getPosition().y, y * b->getContentSize().height) << id;
    }
    nRoomMode = 1;
    ButtonSprite* items = modes->GetButton(2);
    // The button's centre in its own space, converted because TapAt works in world coordinates.
    const eng::Vec2 at = items->convertToWorldSpace({items->getContentSize().width / 2, items->getContentSize().height / 2});
    TapAt(at);
    EXPECT_EQ(nRoomMode, 2);
    EXPECT_TRUE(modes->GetCleanup());
    EXPECT_TRUE(items->getButtonStatus());
}

}  // namespace
