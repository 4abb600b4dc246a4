#pragma once
// A room seat button: the red or the blue seat picture, the seat's hero figure on it and a
// locked flag. Available to the room screens; nothing creates it yet.
#include "engine/Sprite.h"

enum RoomSeatType { kRoomSeatRed = 0, kRoomSeatBlue = 1 };

class RoomSelectBtnSprite : public eng::Sprite {
public:
    // Null for another seat type or when the seat picture cannot be loaded.
    static RoomSelectBtnSprite* initRoomSeatButtonType(RoomSeatType type);

    // The seat picture once more, centred at z 1.
    void setBackGround();
    RoomSeatType GetSeatType() const { return nSeatType; }
    bool GetRoomLocked() const { return bRoomLocked; }
    void SetRoomLocked(bool locked) { bRoomLocked = locked; }
    // Puts the seat's hero figure on the button, centred at z 2; a button that already shows one
    // keeps it. The button keeps the figure alive while it shows it.
    void SetSeatIronquil(eng::Node* figure);
    void RemoveSeatIronquil();
    eng::Node* GetSeatIronquil() const { return pFigure; }

    static const char* SeatPicture(RoomSeatType type);

private:
    RoomSelectBtnSprite() = default;

    RoomSeatType nSeatType = kRoomSeatRed;
    bool bRoomLocked = false;
    eng::Node* pFigure = nullptr;  // a child while set
};
