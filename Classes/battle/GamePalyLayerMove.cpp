// Hero movement on the grid, the camera, depth order, radar feed and spectating.
#include <cmath>
#include <cstdlib>

#include "battle/GamePalyLayer.h"
#include "battle/InputLayer.h"
#include "battle/units/BulletSprite.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Actions.h"
#include "engine/Platform.h"
#include "foundation/GlobalData.h"

namespace {

// MoveAllhero adds one per frame and caps the count here, so moveMyHeroSprite, which only reads
// the count, stays blocked until enough of those passes have run.
constexpr int kFireRecoverFrames = 20;  // a hero stands this many frames after a shot
// The test is a strict greater-than on whole seconds, so a clock difference of 5 still waits and 6
// is the first that passes.
constexpr int kFaceActionSeconds = 5;

// The facing that motion toward -x, +x, +y, -y shows on each side; side 0 sees the field turned.
int facingFor(int motion, int side) {
    // Side 1 sees motion as it is. Any other side gets the opposite of the pair, so motion 2 shows
    // as facing 3 on side 0.
    if (side == 1) return motion;
    switch (motion) {
    case 2: return 3;
    case 3: return 2;
    case 4: return 5;
    case 5: return 4;
    default: return motion;
    }
}

// Swaps a direction with its opposite on the same axis. Other values pass through, so a standing
// hero (1) stays standing when its controls are reversed.
int reversed(int d) {
    switch (d) {
    case 2: return 3;
    case 3: return 2;
    case 4: return 5;
    case 5: return 4;
    default: return d;
    }
}

int nowSeconds() { return static_cast<int>(eng::platform::now()); }

}  // namespace

// Gives the distance covered in one frame at 60 frames a second. The speed value is hundredths of
// a second per tile, so a larger value is slower: 50 gives 0.5 * 60 = 30 frames, or TileSize() /
// 30 per frame. Zero or a negative value would make the division meaningless and falls back to 3
// units.
float GamePalyLayer::StepLength(int speedValue) {
    const float f = float(speedValue) / 100.0f * 60.0f;
    return f > 0 ? TileSize() / f : 3.0f;
}

// Moves the local hero one step straight from an input vector, apart from the seat-driven stepping
// in MoveAllhero. It does not touch the seat's nMoveState.
void GamePalyLayer::moveMyHeroSprite(const eng::Vec2& direction) {
    TankSprite* hero = pMyHero;
    if (!hero || hero->nFireRecover < kFireRecoverFrames) return;
    if (hero->bHeroLocked || hero->bEffectFlags.bSliding) return;
    const float step = StepLength(hero->nSpeedValue);
    const bool reverse = hero->bEffectFlags.bReversed;
    eng::Vec2 to = hero->getPosition();
    const float ax = std::fabs(direction.x), ay = std::fabs(direction.y);
    // The larger component picks the axis: (0.8, 0.3) moves along x alone. Equal components such
    // as (0.5, -0.5) pass both tests, so the hero takes a full step on each axis and keeps the
    // vertical facing, which is set last.
    if (ax >= ay && direction.x != 0) {
        // The inequality works as an exclusive or: with x = -1 and reversed controls it is true !=
        // true, which is false, so the hero goes toward +x.
        const bool towardMinus = (direction.x < 0) != reverse;
        to.x += towardMinus ? -step : step;
        hero->SetTankRotation(facingFor(towardMinus ? 2 : 3, nColor));
    }
    if (ay >= ax && direction.y != 0) {
        const bool towardMinus = (direction.y < 0) != reverse;
        to.y += towardMinus ? -step : step;
        hero->SetTankRotation(facingFor(towardMinus ? 5 : 4, nColor));
    }
    // The turn and the body animation come before the companion test, so a hero held by a missing
    // companion still turns and animates on the spot.
    hero->SetTankMove(1);
    hero->doBodyAction(0.1f);
    if (hero->bEffectFlags.bHasCompanion) {
        TankSprite* companion = hero->pCompanion;
        if (!companion) return;  // the link holds the hero until its companion is back
        companion->setPosition(to);
    }
    hero->setPosition(to);
}

// This is more than a query: each refusal of an existing hero also puts its seat into the standing
// state, so the old direction does not resume by itself when the hold ends.
bool GamePalyLayer::CheckHeroCanMove(TankSprite* hero) {
    if (!hero) return false;
    if (hero->bEffectFlags.bFrozen || hero->bHeroLocked) {
        stopSeat(hero->GetSeatID());
        return false;
    }
    if (hero->bBombTrapped) {
        stopSeat(hero->GetSeatID());
        // stopSeat clears this flag for the local hero alone, so a trapped hero of another seat
        // has to be cleared here.
        hero->bMoveStatus = 0;
        return false;
    }
    return true;
}

// Writes the standing state (1) for a seat from 0 to 7. The local seat also has its joystick input
// and moving flag cleared; other seats have no input on this device.
void GamePalyLayer::stopSeat(int seat) {
    if (seat < 0 || seat > 7) return;
    CBattleRoom.seats[seat].nMoveState = 1;
    if (seat != nMySeatID) return;
    if (InputLayer* hud = GetRunningInputLayer()) hud->ClearJoyinputAction();
    if (pMyHero) pMyHero->bMoveStatus = 0;
}

// Runs one frame for each hero still on the field. The loop walks vecHeroList itself, so whatever
// the status step calls must queue a dead unit instead of erasing it from the list.
void GamePalyLayer::MoveAllhero() {
    for (auto& ref : vecHeroList) {
        TankSprite* hero = ref.get();
        if (hero->bRemovedFromRoom || hero->bReleased) continue;
        hero->setRotation(nColor == 1 ? 0 : 180);
        // The status step has to come before CheckHeroCanMove, because the flags it sets decide
        // whether and how the hero moves in this same frame.
        hero->CheckHeroStatus();
        hero->nFireRecover += 1;
        if (!CheckHeroCanMove(hero)) continue;
        // A hero that was refused movement goes on counting past the limit, so the value is
        // brought back to 20 once it may move again.
        hero->nFireRecover = std::min(hero->nFireRecover, kFireRecoverFrames);
        if (hero->nFireRecover < kFireRecoverFrames) continue;

        const int now = nowSeconds();
        if (now - hero->nLastFaceActionTime > kFaceActionSeconds) {
            // The time is stamped before the roll, so a failed roll also waits out the full
            // interval instead of rolling again next frame.
            hero->SetLastShowFaceActionTime(now);
            // Remainders 0 to 58 pass, which is 59 chances in 100.
            if (eng::platform::random() % 100 <= 58) hero->ShowHeroFaceAction();
        }
        const float step = StepLength(hero->nSpeedValue);
        eng::Vec2 to = hero->getPosition();
        const int seat = seatOfPlayer(hero->nPlayerID);
        // A hero whose player has no seat counts as standing instead of indexing the seat array
        // with a negative number.
        int moveState = seat >= 0 ? CBattleRoom.seats[seat].nMoveState : 1;
        if (!hero->bHeroLocked) {
            int d = moveState;
            if (hero->bEffectFlags.bReversed) d = reversed(d);
            // Comes after the reversal and replaces its result, so a hero under this flag gets a
            // new direction every frame even if its seat is standing.
            if (hero->bEffectFlags.bItem38) {
                static const int kRandomMotion[4] = {3, 2, 5, 4};  // +x, -x, -y, +y
                d = kRandomMotion[eng::platform::random() % 4];
            }
            switch (d) {
            case 2: to.x -= step; break;
            case 3: to.x += step; break;
            case 4: to.y += step; break;
            case 5: to.y -= step; break;
            default: break;
            }
            // The facing follows the direction really taken, after reversal or random choice, and
            // not the seat's state. A standing hero keeps its last facing.
            if (d >= 2 && d <= 5) hero->SetTankRotation(facingFor(d, nColor));
        }
        hero->SetTankMove(1);
        if (seat >= 0) hero->doBodyAction(moveState == 1 ? 0.2f : 0.1f);
        hero->setPosition(to);
        // A missing companion does not hold the hero here, unlike in moveMyHeroSprite.
        if (hero->bEffectFlags.bHasCompanion)
            if (TankSprite* companion = hero->pCompanion) companion->setPosition(to);
        // The flags the status step set hold for this frame's step only.
        hero->ClearHeroLocked();
        hero->ClearHeroStatus();
    }
}

void GamePalyLayer::SetMyheroMoveStatus(bool moving) {
    if (pMyHero) pMyHero->bMoveStatus = moving ? 1 : 0;
}

// Without a local hero this answers true, so callers must not read true as proof that a hero
// exists.
bool GamePalyLayer::GetMyheroMoveStatus() const { return !pMyHero || pMyHero->bMoveStatus != 0; }

void GamePalyLayer::SetPlayerPostion(uint64_t playerId, int, const eng::Vec2& position) {
    for (auto& hero : vecHeroList)
        if (hero->nPlayerID == playerId) {
            hero->setPosition(position);
            return;
        }
}

// The move state and the position change together, and only if a hero on the field has the seat's
// player id. With no match the seat record is left as it was.
void GamePalyLayer::SetPlayerSeatPostion(int moveState, int seat, const eng::Vec2& position) {
    if (seat < 0 || seat > 7) return;
    _RoomPlayerInfo& info = CBattleRoom.seats[seat];
    for (auto& hero : vecHeroList) {
        if (hero->nPlayerID != info.nPlayerID) continue;
        info.nMoveState = uint8_t(moveState);
        hero->setPosition(position);
        return;
    }
}

// Moves the layer, not the hero, to keep the followed unit near mid-screen without showing past
// the map edges. The local hero comes first, then the spectated one; with neither, the last camera
// place holds.
void GamePalyLayer::ScreenMove() {
    TankSprite* followed = pMyHero ? pMyHero : pThirdHero;
    if (!followed) {
        setPosition(ptCamera);
        return;
    }
    const float T = TileSize();
    const eng::Vec2 H = followed->getPosition();
    const float W = sizeVisible.width, Hh = sizeVisible.height;
    const float C = nMapColsView * T, R = nMapRowsView * T;
    float x, y;
    if (nColor == 1) {
        y = Hh / 2 - H.y;
        // Keeps the top map edge from coming below the screen top. With a screen height of 640, a
        // map height of 1000 and the hero at 900, y is 320 - 900 = -580 and is raised to -360.
        if (y < Hh - R) y = Hh - R;
        if (y >= 0) y = 0;
        x = fScreenWidth / 2 - H.x;
        if (x >= 0) x = 0;
        if (x < W - C) x = W - C;
    } else {
        // The turned field needs the opposite sign: the same hero at 900 gives 580, which is cut
        // to 1000 - 640 = 360.
        y = H.y - Hh / 2;
        if (y < 0) y = 0;
        if (y > R - Hh) y = R - Hh;
        x = H.x - C / 2;
        if (x < 0) x = 0;
        if (x > C - W) x = C - W;
    }
    setPosition(x, y);
    // Saved for frames with nobody to follow and for releaseSideHero, which restores it when the
    // local hero leaves.
    ptCamera = getPosition();
}

// Puts a unit that left the visible map back at the centre of the edge tile: with 64-unit tiles, x
// = -3 becomes 32. A unit exactly on the border is left alone.
void GamePalyLayer::MoveIronquilInScreen(TankSprite* unit) {
    if (!unit) return;
    const float T = TileSize();
    const float C = nMapColsView * T, R = nMapRowsView * T;
    eng::Vec2 p = unit->getPosition();
    if (p.x < 0) p.x = T / 2;
    else if (p.x > C) p.x = C - T / 2;
    if (p.y < 0) p.y = T / 2;
    else if (p.y > R) p.y = R - T / 2;
    unit->setPosition(p);
}

// Heroes nearer the viewer's bottom edge are drawn in front. With 10 rows, 64-unit tiles and y =
// 130, side 1 gets int(10 - 2.03) - 1 = 6 and side 0 gets 2 - 1 = 1. Flying bomb mode adds 29
// instead of -1, lifting the hero 30 layers above its ground order.
void GamePalyLayer::SetHeroZOder() {
    const float T = TileSize();
    for (auto& hero : vecHeroList) {
        const float y = hero->getPositionY();
        const int lift = hero->bEffectFlags.bFlyBombMode ? 29 : -1;
        if (nColor == 1) {
            hero->setLocalZOrder(int(nMapRows - y / T) + lift);
            hero->setRotation(0);
        } else if (nColor == 0) {
            hero->setLocalZOrder(int(y / T) + lift);
            hero->setRotation(180);
        } else {
            hero->setLocalZOrder(0);
        }
    }
}

void GamePalyLayer::SetMonsterZOder() {
    const float T = TileSize();
    for (auto& monster : vecMonsterList) {
        if (!monster->bMonsterActive) continue;
        const float y = monster->getPositionY();
        if (nColor == 1) monster->setLocalZOrder(int(nMapRows - y / T) - 1);
        else if (nColor == 0) monster->setLocalZOrder(int(y / T) - 1);
        else monster->setLocalZOrder(0);
    }
}

// Integer form of the hero depth rule, so objects sort with units in the same row. With y = 130,
// 64-unit tiles and 10 rows, side 1 gives 10 - 2 - 1 - 1 = 6. The remainder term is needed because
// a position inside a row must round toward the lower layer.
int GamePalyLayer::GetZOrderValue(const eng::Vec2& position) const {
    const int T = int(TileSize());
    if (T <= 0) return 0;
    const int y = int(position.y);
    const int k = y / T;
    if (nColor == 1) return nMapRows - k - (y % T != 0 ? 1 : 0) - 1;
    if (nColor == 0) return k - 1;
    return 0;
}

// Same as GetZOrderValue, but a shot flying up the viewer's screen (+y on side 1, -y on side 0)
// goes one layer lower, so it passes behind units of its own row.
int GamePalyLayer::GetZOrderByDirectValue(const eng::Vec2& position, int direction) const {
    const int T = int(TileSize());
    if (T <= 0) return 0;
    const int y = int(position.y);
    const int k = y / T;
    if (nColor == 1) {
        const int e = nMapRows - k - (y % T != 0 ? 1 : 0);
        return direction == 4 ? e - 2 : e - 1;
    }
    if (nColor == 0) return direction == 5 ? k - 2 : k - 1;
    return 0;
}

void GamePalyLayer::SetThrowItemZorder() {
    for (auto& shot : vecItemThrow)
        if (!shot->bReleased) shot->setLocalZOrder(GetZOrderByDirectValue(shot->getPosition(), shot->nFlyDirection));
    for (auto& bullet : vecBulletThrow)
        if (!bullet->bReleased) bullet->setLocalZOrder(GetZOrderByDirectValue(bullet->getPosition(), bullet->nFlyDirection));
}

void GamePalyLayer::UpdateHeroData() {
    if (!bStartPlayGame || bGameExit) return;
    InputLayer* hud = GetRunningInputLayer();
    if (!hud) return;
    hud->ClearRadar();
    // The last position is kept in ptRadarHero, so the radar still has a point to show after the
    // local hero is gone.
    if (pMyHero) ptRadarHero = pMyHero->getPosition();
    hud->SetMyRadarPostion(ptRadarHero);
    for (auto& hero : vecHeroList) {
        // Integer division rounds down, so 1 of 300 reads as 0 percent. A maximum of zero gives 0
        // instead of dividing by it.
        const int percent = hero->nHeroMaxBlood > 0 ? hero->nHeroBlood * 100 / hero->nHeroMaxBlood : 0;
        hud->SetHeroBloodValue(hero->nPlayerID, float(percent));
        if (!hero->bRemovedFromRoom && hero.get() != pMyHero)
            hud->AddHeroPostion(nColor, hero->getPosition(), hero->GetHeroColor());
    }
}

void GamePalyLayer::setMyheroHideGrass() {
    if (!pMyHero || !pMyHero->bHidingCentred) return;
    const float T = TileSize();
    const eng::Vec2 p = pMyHero->getPosition();
    // Snaps to the centre of the current cell: with 64-unit tiles, x = 150 lies in cell 2 and
    // becomes 2 * 64 + 32 = 160.
    pMyHero->setPosition(int(p.x / T) * T + T / 2, int(p.y / T) * T + T / 2);
}

// Picks another hero of the same side to watch, which ScreenMove then follows. It does nothing
// while the local hero exists, and keeps the current choice if no other hero qualifies.
void GamePalyLayer::DoFirstPerson() {
    if (pMyHero) return;
    for (auto& hero : vecHeroList) {
        if (hero->bRemovedFromRoom || hero->GetHeroColor() != nColor) continue;
        if (pThirdHero && hero->GetSeatID() == pThirdHero->GetSeatID()) continue;
        pThirdHero = hero.get();
        return;
    }
}

void GamePalyLayer::doHeroSlideEnd(eng::Node* unit) {
    if (auto* hero = dynamic_cast<TankSprite*>(unit)) hero->bEffectFlags.bSliding = 0;
}

void GamePalyLayer::HeroMoveActionEnd(eng::Node* unit) {
    if (auto* hero = dynamic_cast<TankSprite*>(unit)) hero->SetActionValue(false);
}

void GamePalyLayer::doScreenShakeEnd() {
    setPosition(ptShakeOrigin);
    bScreenShaking = 0;
}

void GamePalyLayer::TouchEnded(eng::Touch*) {
    if (pMyHero) pMyHero->HeroMoveStop();
}

// Works out where the local hero would be after the elapsed time and returns that point without
// moving the hero. The new state waits for moveMyheroToStopEnd, because the distance still belongs
// to the old direction.
eng::Vec2 GamePalyLayer::moveMyheroToStop(int elapsedMicroseconds, int moveState) {
    nPendingMoveState = moveState;
    // These early exits return the zero vector and schedule nothing, so the caller must not take
    // the result as a real position in those cases.
    if (elapsedMicroseconds == 0 || !pMyHero) return {};
    eng::Vec2 p = pMyHero->getPosition();
    const int seat = pMyHero->GetSeatID();
    const int d = seat >= 0 && seat < 8 ? CBattleRoom.seats[seat].nMoveState : 1;
    // Microseconds divided by 16667 are frames at 60 a second, so 50000 gives about three steps.
    const float distance = float(elapsedMicroseconds) * StepLength(pMyHero->nSpeedValue) / 16667.0f;
    switch (d) {
    case 2: p.x -= distance; break;
    case 3: p.x += distance; break;
    case 4: p.y += distance; break;
    case 5: p.y -= distance; break;
    default: break;
    }
    scheduleOnce([this](float) { moveMyheroToStopEnd(nullptr); }, 1.0f / 60.0f, "moveMyheroToStopEnd");
    return p;
}

// Reads the pending state when it fires, so a newer request made within that frame is the one
// applied.
void GamePalyLayer::moveMyheroToStopEnd(eng::Node*) {
    if (nMySeatID >= 0 && nMySeatID < 8) CBattleRoom.seats[nMySeatID].nMoveState = uint8_t(nPendingMoveState);
    if (pMyHero) pMyHero->bMoveStatus = 0;
    if (InputLayer* hud = GetRunningInputLayer()) hud->SetHeroEventRotation(nPendingMoveState);
}
