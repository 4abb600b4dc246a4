#pragma once
// The boss-war (popup 63) and friend-war (popup 60) room lists of the main menu: one template over
// the two settings. Opening one sets the game mode and asks for page 0 of its room type; the page
// buttons ask for further pages; create, find and fast join only say "PhysicalEnough". No answer
// reaches these lists, so the room slots and rows are there for the day one does.
#include <array>
#include <cstdint>
#include <string>

#include "startflow/MenuPopupLayer.h"

class TankNBodySprite;

struct BossWarSettings {
    static constexpr int kTag = 63;
    static constexpr int kGameMode = 5;  // boss battle
    static constexpr int kRoomType = 3;
    static constexpr const char* kBackground = "comm/boss_war/boss_war.png";
};
struct FriendWarSettings {
    static constexpr int kTag = 60;
    static constexpr int kGameMode = 3;  // co-op PVE
    static constexpr int kRoomType = 2;
    static constexpr const char* kBackground = "comm/friends_war/friends_war.png";
};

// One listed room of the two lists.
struct _war_room_info {
    int32_t nRoomID = 0;
    int32_t nPlayerCount = 0;
    int32_t nSeatCount = 0;
    int32_t nStatus = 0;    // 1 waiting, else fighting
    int32_t nRoomType = 0;  // 0 matched ("随机"), else free ("自由")
    int32_t nPlayMode = 0;  // 1 time, 2 props, 3 boss, 4 classic
};
using _boss_room_info = _war_room_info;
using _ppve_room_info = _war_room_info;

template <class Settings>
class RoomWarLayer : public MenuPopupLayer {
public:
    static constexpr int kTag = Settings::kTag;
    static constexpr int kSlots = 8;
    enum Button { kClose = 0, kPrevious = 1, kNext = 2, kCreate = 3, kFind = 4, kFastJoin = 5 };
    // Children of a room row.
    static constexpr int kRoomIdTag = 10, kCountTag = 11, kBadgeTag = 12, kKindTag = 13, kModeTag = 14;

    static eng::Scene* scene() { return MakeScene<RoomWarLayer>(kTag); }
    static RoomWarLayer* create();
    bool init() override;
    void onExit() override;
    void update(float dt) override;

    void ShowWaiting();
    // 1 previous page (not below 0), 2 next page; a change shows the waiting box and asks.
    void ShowMoreRoomInfoData(int direction);
    void ClearRoomInfo() {}
    void SetRoomInfo(const _war_room_info& room, int index);
    void ClearRoomArray();
    void RefreashRoomInfo();
    void EntryRoomClick(int);
    void AddHero();
    void ShowItemDesc(int id);

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);

    int GetPageNumber() const { return m_nPage; }
    const std::array<_war_room_info, kSlots>& GetSlots() const { return m_rooms; }
    const std::array<bool, kSlots>& GetSlotsUsed() const { return m_used; }
    TankNBodySprite* GetHero() const { return m_pHero; }
    eng::Label* GetDescLabel() const { return m_pDesc; }

private:
    void ShowPhysicalEnough();

    int m_nPage = 0;
    TankNBodySprite* m_pHero = nullptr;  // made only by AddHero
    eng::Label* m_pDesc = nullptr;       // made only by ShowItemDesc
    std::array<_war_room_info, kSlots> m_rooms{};
    std::array<bool, kSlots> m_used{};
};

using BossWarLayer = RoomWarLayer<BossWarSettings>;
using FriendWarLayer = RoomWarLayer<FriendWarSettings>;

extern template class RoomWarLayer<BossWarSettings>;
extern template class RoomWarLayer<FriendWarSettings>;
