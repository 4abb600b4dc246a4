/*
 * Builds a seat button whose own picture and centred overlay come from the same file, chosen by
 * seat type, and holds at most one figure as a child above them.
 */
#include "ui/RoomSelectBtnSprite.h"

#include "ui/WidgetSupport.h"

using namespace eng;

const char* RoomSelectBtnSprite::SeatPicture(RoomSeatType type) {
    switch (type) {
    case kRoomSeatRed: return "redseatbk.png";
    case kRoomSeatBlue: return "blueseatbk.png";
    }
    return nullptr;
}

RoomSelectBtnSprite* RoomSelectBtnSprite::initRoomSeatButtonType(RoomSeatType type) {
    const char* file = SeatPicture(type);
    // Stops an unknown type before anything is allocated.
    if (!file) return nullptr;
    RoomSelectBtnSprite* b = new RoomSelectBtnSprite();
    if (!ui::keepIfMade(b, b->initWithFile(file))) return nullptr;
    // Must come before setBackGround, which picks its file by this field.
    b->nSeatType = type;
    b->setBackGround();
    return b;
}

void RoomSelectBtnSprite::setBackGround() {
    Sprite* s = Sprite::create(SeatPicture(nSeatType));
    if (!s) return;
    s->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(s, 1);
}

void RoomSelectBtnSprite::SetSeatIronquil(Node* figure) {
    if (!figure || pFigure) return;
    figure->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(figure, 2);
    pFigure = figure;
}

void RoomSelectBtnSprite::RemoveSeatIronquil() {
    if (!pFigure) return;
    pFigure->removeFromParentAndCleanup(true);
    // Cleared so the pointer never outlasts the child and SetSeatIronquil accepts a new figure.
    pFigure = nullptr;
}
