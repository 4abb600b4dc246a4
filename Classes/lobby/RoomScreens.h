#pragma once
// What the room answers call on the room screen (tag 9) and the room list (tag 19). The screens
// implement these; the answers find them among the running scene's children by tag, so a scene
// without the screen simply skips the call.
#include <cstdint>
#include <string>

#include "net/ScreenHosts.h"

// One listed room, as the room-list answer gives it.
struct _pvp_room_info {
    int32_t nPlayerMode;
    int32_t nRoomID;
    int32_t nSeatCount;
    int32_t nPlayerCount;
    int32_t nRoomType;      // 0 four-seat, else team room
    int32_t nStatus;        // 1 waiting, 2 and 4 fighting
    int32_t nListed;        // always 1
    int32_t nNeedPassword;  // 1 yes
    int32_t nPvpID;
    int32_t nRoomGameMode;  // 0 shooting, 1 bomb
};

// The player card as the room screen fills it.
class PlayerCard {
public:
    virtual ~PlayerCard() = default;
    virtual void ShowPlayerInfoData(uint64_t id, const std::string& name, int vipLevel, int level, int sex, int heroId,
                                    int seat, int wins, int losses) = 0;
};

class RoomScreen : public RoomHostView {
public:
    virtual void RevmoveSeatHero(int seat) = 0;
    virtual void ClearSeatHeroData() = 0;
    virtual void SetSeatHeroData(int seat, int heroType, const char* name, uint64_t playerId) = 0;
    virtual void RefreshHeroStatus() = 0;
    virtual void SetRoomType(int type) = 0;
    virtual void ShowRoomGameMode() = 0;
    virtual void setselectMapSprite(int mapId) = 0;
    virtual void ShowRoomWaitingForMatch() = 0;
    virtual void SetSeatStatus(int seat, int locked) = 0;
    virtual void SetHeroStatus(int seat, int ready) = 0;
    virtual void ChangeHero(int seat, int heroType) = 0;
    virtual void RemovePlayerInfoDialogLayer() = 0;
};

class ArenaScreen : public RoomHostView {
public:
    virtual void ClearRoomArray() = 0;
    virtual void SetRoomInfo(const _pvp_room_info& info, int index) = 0;
    virtual void RefreashRoomInfo() = 0;
};
