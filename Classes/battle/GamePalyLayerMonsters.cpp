// Units no player steers: monsters and computer heroes, stepped once a frame. A step decides
// whether to shoot (the line of fire along the unit's facing) and where to walk: a straight run of
// free cells toward a target or in a random direction. Monsters enter through the map's doors,
// from the mode record's list, on this device in the copies and trials and by the room master's
// request in room games.
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>

#include "Protocol/Game.pb.h"
#include "Protocol/Packing.h"
#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/InputLayer.h"
#include "battle/MapFile.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/TankSprite.h"
#include "engine/Actions.h"
#include "engine/Platform.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/MapTables.h"
#include "net/MessageCommand.h"
#include "ui/EffectSprite.h"

namespace game = com::vurmelox::protocol::game;

namespace {
TablesManager* tables() { return Singleton<TablesManager>::instance(); }
MessageCommand* requests() { return Singleton<MessageCommand>::instance(); }

constexpr int kMoveActionTag = 1000;
constexpr float kEntranceSeconds = 0.5f;
constexpr int kDoorEffect = 923, kDoorLightEffect = 942, kTrialDoorEffect = 938;
// Compared with > on whole seconds, so the difference must reach 4 before the next try.
constexpr int kFaceSeconds = 3;
constexpr int kFaceChance = 58;  // random % 100 at most this: a face expression

long nextRandom() { return eng::platform::random(); }

int nowSeconds() { return int(eng::platform::now()); }

// Rows and y both grow upward: Up adds to y. An unknown facing gives the default vector.
eng::Vec2 along(int facing, float d) {
    switch (facing) {
        case TankRotation::Left: return {-d, 0};
        case TankRotation::Right: return {d, 0};
        case TankRotation::Up: return {0, d};
        case TankRotation::Down: return {0, -d};
        default: return {};
    }
}

// A walking unit starts nothing new; a room monster's relayed walk sets the action flag.
bool walking(const TankSprite* unit) { return unit->GetTankMove() != 0 || unit->GetActionValue(); }

bool usable(const TankSprite* hero) { return hero && !hero->bRemovedFromRoom && !hero->bReleased; }

// The block kinds that draw a monster's shot, used both by the line of fire and by the walk count.
// Blood is not looked at here, so callers that care about broken blocks test it themselves.
bool shotStopper(const BlockSprite* block) {
    return block && (block->nBlockKind == 1 || block->nBlockKind == 4 || block->nBlockKind == 7);
}

// Truncated offsets and distance, as the walks and the nearest-hero search count them.
int integerDistance(const eng::Vec2& a, const eng::Vec2& b) {
    // The offsets lose their fractions before the root is taken: offsets of 3.9 and 4.9 count as 3
    // and 4 and give 5, not 6.
    const int dx = int(std::fabs(a.x - b.x)), dy = int(std::fabs(a.y - b.y));
    return int(std::sqrt(double(dx) * dx + double(dy) * dy));
}

// The mode record's spawn data in one shape: its groups, how many may be on the field at once,
// the item cool-down its monsters get (none for trials), its drop table and award.
struct SpawnSource {
    const _monster_data_Info* groups = nullptr;
    int most = 0, itemCd = 0, dropTable = 0, award = 0;
    bool itemCdSet = false;
};

// Reads the columns a mode names for its record type. A missing record returns a source with null
// groups, which InitComputerMonster takes as nothing to spawn. An item cool-down column of 0 means
// the mode has none, and the groups then keep their own value.
template <class Rec>
SpawnSource sourceOf(const Rec* rec, int mostCol, int itemCdCol, int dropCol, int award) {
    SpawnSource s;
    if (!rec) return s;
    s.groups = rec->monster;
    s.most = rec->ColInt(mostCol);
    s.itemCdSet = itemCdCol > 0;
    s.itemCd = itemCdCol > 0 ? rec->ColInt(itemCdCol) : 0;
    s.dropTable = rec->ColInt(dropCol);
    s.award = award;
    return s;
}

SpawnSource modeSource() {
    TablesManager* t = tables();
    switch (GamePlayMode) {
        case 0: {
            const _pve_data_Info* r = t->GetMapPVEDataInfo(nGamePlayPVEID);
            // The award is read before sourceOf can test the record, so the null check has to be
            // here as well.
            return sourceOf(r, 5, 6, 7, r ? r->nRewardID : 0);
        }
        case 1: {
            const int rows = t->GetVecPVELiLianDataSize();
            if (rows <= 0) return {};  // an empty trial table: no monsters
            // The id runs through the table again and again, each full round raising the degree by
            // one. With 10 rows, id 23 gives degree 2 and row 3. The degree is a global, so
            // calling modeSource changes it.
            nPVELiLianDegree = nPVELiLianID / rows;
            return sourceOf(t->GetVecPVELiLianDataInfo(nPVELiLianID % rows), 2, 0, 153, 0);
        }
        case 2: return sourceOf(t->GetMapPVPDataInfo(nPlayPvpID), 156, 157, 158, 0);
        case 4: return sourceOf(t->GetMapUnionPVPDataInfo(nPlayPvpID), 156, 157, 158, 0);
        case 3: {
            const _ppve_data_Info* r = t->GetMapPPVEDataInfo(nPlayPvpID);
            return sourceOf(r, 5, 159, 6, r ? r->nRewardID : 0);
        }
        case 5: return sourceOf(t->GetMapBossBattleDataInfo(nPlayPvpID), 4, 5, 157, 0);
        case 6: {
            const _union_pve_data_info* r = t->GetMapUnionPveDataInfo(nPlayPvpID);
            return sourceOf(r, 5, 4, 159, r ? r->nRewardID : 0);
        }
        default: return {};
    }
}
}  // namespace

// ------------------------------------------------------------------ the frame

void GamePalyLayer::ComputerActions() {
    const int now = nowSeconds();
    ++nUnitPassDepth;
    // The list is walked by index and its size read again each time, because a unit's step can
    // fire shots and start walks while the loop runs.
    for (size_t i = 0; i < vecMonsterList.size(); ++i) {
        // The extra reference keeps the unit alive until its step ends, even if the step takes it
        // out of the list.
        eng::RefPtr<TankSprite> hold = vecMonsterList[i];
        TankSprite* unit = hold.get();
        if (!unit) continue;
        unit->AddMonsterCd();
        unit->CheckHeroStatus();
        unit->DoTankFootAction();
        // The time is noted whether or not the roll succeeds, so a failed roll also waits for the
        // next interval.
        if (now - unit->nLastFaceActionTime > kFaceSeconds) {
            unit->SetLastShowFaceActionTime(now);
            if (nextRandom() % 100 <= kFaceChance) unit->ShowHeroFaceAction();
        }
        unit->AddMonsterWeaponInterval();
        // The cool-downs, status and face above run for inactive monsters too; only active,
        // unreleased ones go on to move and shoot.
        if (!unit->bMonsterActive || unit->bReleased) continue;
        const float bob = unit->GetTankMove() ? 0.1f : 0.2f;
        // A unit with both the companion flag and a possessor keeps its body movement but makes no
        // decisions of its own.
        if (unit->bEffectFlags.bHasCompanion && unit->pPossessor) {
            unit->doBodyAction(bob);
            continue;
        }
        if (!MonsterCanMove(unit)) continue;
        if (nColor == 1) unit->setRotation(0);
        unit->doBodyAction(bob);
        ComputerMoveing(unit);
        unit->ClearHeroLocked();
        unit->ClearHeroStatus();
    }
    --nUnitPassDepth;
}

void GamePalyLayer::MirrorHeroUpdate() {
    ++nUnitPassDepth;
    for (size_t i = 0; i < vecMirrorHeroes.size(); ++i) {
        eng::RefPtr<TankSprite> hold = vecMirrorHeroes[i];
        TankSprite* unit = hold.get();
        if (!unit || unit->GetHeroLocked()) continue;
        unit->CheckHeroStatus();
        ComputerMoveing(unit);
        unit->ClearHeroLocked();
    }
    --nUnitPassDepth;
}

// The colour picks the behaviour: 0 and 1 play as computer heroes, 2 as monsters, and other
// colours do nothing. Nothing moves before the game has started.
void GamePalyLayer::ComputerMoveing(TankSprite* unit) {
    if (!bStartPlayGame || !unit || unit->getTag() != BattleNodeTag::Hero) return;
    const int side = unit->GetHeroColor();
    if (side == 0 || side == 1) ComputerHeroMoveing(unit);
    else if (side == 2) ComputerMonsterMoveing(unit);
}

bool GamePalyLayer::MonsterCanMove(TankSprite* unit) {
    if (!unit || unit->bEffectFlags.bFrozen) return false;
    return !unit->bHeroLocked;
}

// ------------------------------------------------------------------ decisions

void GamePalyLayer::ComputerHeroMoveing(TankSprite* unit) {
    // One roll from 1 to 100 serves both the shot and the chase, so a frame that rolls low enough
    // to fire also chases if it has a target. The test is strict: a chance of 30 passes on 1 to
    // 29.
    const int r = int(nextRandom() % 100) + 1;
    if (r < unit->nChaseChance && CheckMonsterSendBomb(unit, false) != 0) {
        if (const int weapon = unit->GetWeaponID(); weapon > 0)
            MonsterSendBulletBomb(unit, unit->GetnTankRotaion(), weapon);
    }
    // Tested after the shot, so a walking hero can still fire but does not choose a new walk.
    if (walking(unit)) return;
    TankSprite* target = ComputerHeroFindEnemy(unit);
    if (target && r < unit->nChaseChance) ComputerHeroFindPath(unit, target);
    else ComputerHeroRandMove(unit);
}

void GamePalyLayer::ComputerMonsterMoveing(TankSprite* unit) {
    const long r1 = nextRandom();
    int slots[3], n = 0;
    // Collects the item slots that hold an item id and have uses left; the draw below is then only
    // among those. With slots 0 and 2 filled, n is 2 and slots starts with 0, 2.
    for (int i = 0; i < 3; ++i)
        if (unit->arrMonsterItem[i][0] > 0 && unit->arrMonsterItem[i][1] > 0) slots[n++] = i;
    int slot = -1;
    if (n > 0) slot = slots[std::min(int(nextRandom() % n), n - 1)];
    auto fireWeapon = [&] {
        if (const int weapon = unit->GetWeaponID(); weapon > 0) MonsterSendBulletBomb(unit, TankRotation::Left, weapon);
    };
    const int s = CheckMonsterSendBomb(unit, false);
    // A block in the way (1) gets the plain weapon. A hero or tower in line (2) may get an item,
    // if one is held, its cool-down is ready and the roll is below nItemChance; otherwise the
    // weapon is used.
    if (s == 1) {
        fireWeapon();
    } else if (s == 2) {
        if (slot >= 0 && unit->GetMonsterItemCd() && int(nextRandom() % 100) + 1 < unit->nItemChance) {
            MonsterSendBulletItem(unit, TankRotation::Left, unit->arrMonsterItem[slot][0], nullptr);
            // Each item shot uses up one of the slot's count, and a slot at 0 is no longer
            // collected.
            --unit->arrMonsterItem[slot][1];
        } else {
            fireWeapon();
        }
    }
    // The shot comes first and may change the unit's state, so both flags are read after it.
    if (walking(unit) || unit->bReleased) return;
    int count = 0;
    // The chase uses the roll drawn at the top, separate from the item roll. Without a local hero
    // the monster wanders. These local walks carry no room message, so count is only a
    // placeholder.
    if (pMyHero && int(r1 % 100) + 1 < unit->nChaseChance) ComputerMonsterFindPath(unit, false, pMyHero, nullptr, count);
    else ComputerMonsterRandMove(unit, false, nullptr, count);
}

// Looks along the unit's facing and returns 0 for no reason to shoot, 1 for a breakable block in
// range, 2 for a tower or hero in line. For a unit at column 3 facing right with range 4, columns
// 4 to 7 are scanned: a kind-1 block with blood at column 6 gives 1, while a kind-2 block at
// column 5 gives 0 first.
int GamePalyLayer::CheckMonsterSendBomb(TankSprite* unit, bool) {
    if (!unit) return 0;
    const float T = TileSize();
    auto cellOf = [T](const eng::Vec2& p) { return GridCell(int(p.x / T), int(p.y / T)); };
    const auto [c, r] = cellOf(unit->getPosition());
    const int f = unit->GetnTankRotaion();
    // Only the row or column and the direction are compared, without a distance limit. Targets
    // beyond nSearchRange therefore still count as in line.
    auto inLine = [&](int col, int row) {
        switch (f) {
            case TankRotation::Left: return row == r && col < c;
            case TankRotation::Right: return row == r && col > c;
            case TankRotation::Up: return col == c && row > r;
            case TankRotation::Down: return col == c && row < r;
            default: return false;
        }
    };
    // The scan runs only for a usable hero, so without one the answer is 0 even if a block or a
    // tower is in front.
    for (size_t h = 0; h < vecHeroList.size(); ++h) {
        TankSprite* hero = vecHeroList[h].get();
        if (!usable(hero)) continue;
        int col = c, row = r;
        for (int looked = 0; looked < unit->nSearchRange; ++looked) {
            // The edge is tested on the cell being left, then the step is taken. An unknown facing
            // never gets inside and ends the scan at once.
            bool inside = false;
            switch (f) {
                case TankRotation::Left: inside = col > 0, --col; break;
                case TankRotation::Right: inside = col < nMapCols - 1, ++col; break;
                case TankRotation::Up: inside = row < nMapRows - 1, ++row; break;
                case TankRotation::Down: inside = row > 0, --row; break;
                default: break;
            }
            if (!inside) break;
            BlockSprite* block = GetPostionBlock(col, row);
            if (!block) continue;
            // A block of these kinds whose blood is used up is looked through, and the scan goes
            // on to the next cell.
            if (shotStopper(block) && block->GetBlood() > 0) return 1;
            // A kind-2 block ends the whole check, not just this hero's turn, as the scan covers
            // the same cells for each hero.
            if (block->nBlockKind == 2) return 0;
        }
        for (const GridCell& tower : vecPowerTowers)
            if (inLine(tower.first, tower.second)) return 2;
        const auto [hc, hr] = cellOf(hero->getPosition());
        if (inLine(hc, hr)) return 2;
    }
    return 0;
}

// ------------------------------------------------------------------ walks

namespace {
// Cells a straight walk may take from the unit's own cell along f, at most `limit`: a kind-2 block
// in the next cell stops it; the chase keeps one cell off the far edges, the wander does not. A
// monster fires at each block that a shot breaks on the way.
struct WalkCount {
    GamePalyLayer& layer;
    TankSprite* unit;
    bool chase, monster, room;
    game::ProtocolMonsterCtrlEvent_2500* message;
    int& count;

    bool inside(int f, int col, int row) const {
        const int edge = chase ? 1 : 0;
        switch (f) {
            case TankRotation::Left: return col > 0;
            case TankRotation::Right: return col < layer.nMapCols - edge;
            case TankRotation::Up: return row < layer.nMapRows - edge;
            case TankRotation::Down: return row > 0;
            default: return false;
        }
    }

    // Returns how many cells can be walked, without moving the unit. From column 4 facing right
    // with a limit of 5 and a kind-2 block at column 7, the steps into 5 and 6 pass, the third is
    // refused, and the result is 2.
    int operator()(int f, int limit) {
        const float T = GamePalyLayer::TileSize();
        const int c = int(unit->getPositionX() / T), r = int(unit->getPositionY() / T);
        const eng::Vec2 step = along(f, 1);
        int i = 0;
        while (i < limit) {
            const int col = c + int(step.x) * i, row = r + int(step.y) * i;
            if (!inside(f, col, row)) break;
            // The cell the step enters: a walk stops in front of a stone, not on it.
            BlockSprite* block = layer.GetPostionBlock(col + int(step.x), row + int(step.y));
            if (block && block->nBlockKind == 2) break;
            // A breakable block does not stop the count; the monster shoots and the walk is
            // planned through it. The check looks along the unit's current facing, which is why
            // the callers turn the unit before counting.
            if (monster && shotStopper(block) && layer.CheckMonsterSendBomb(unit, false) != 0) {
                if (const int weapon = unit->GetWeaponID(); weapon > 0) {
                    // In room games the shot goes into the message under construction and count
                    // moves with it; on this device it is fired directly.
                    if (room) layer.PVPMonsterSendBulletBomb(unit, f, weapon, message, count);
                    else layer.MonsterSendBulletBomb(unit, f, weapon);
                }
            }
            ++i;
        }
        return i;
    }
};

// Walks `tiles` cells along f over tiles × speed / 100 s, or hands the walk to the room message.
void startWalk(GamePalyLayer& layer, TankSprite* unit, int f, int tiles, bool room, const eng::Vec2& target,
               game::ProtocolMonsterCtrlEvent_2500* message, int& count) {
    if (tiles <= 0) return;
    if (room) {
        // Nothing moves here in a room game: the walk is only described in the message, and the
        // unit's own walk flag stays untouched.
        layer.ComputerMonsterAddMoveEvent(wire::kMonsterMove, unit->GetMonsterID(), 0, tiles, unit->nSpeedValue,
                                          unit->getPosition(), 0, 0, target, f, message, count);
        return;
    }
    const float D = tiles * GamePalyLayer::TileSize();
    // A larger nSpeedValue means a slower unit: 3 tiles at 50 take 1.5 seconds, at 100 they take
    // 3.
    const float seconds = float(tiles) * float(unit->nSpeedValue) / 100.0f;
    // Set before the action starts and cleared by ComputerMoveingEnd when the sequence reaches its
    // last step; in between, walking() holds back new walks. The callback keeps a reference to the
    // layer, so the layer must outlive the walk.
    unit->SetTankMove(1);
    eng::Action* walk = eng::Sequence::create(
        eng::MoveTo::create(seconds, unit->getPosition() + along(f, D)),
        eng::CallFuncN::create([&layer](eng::Node* n) { layer.ComputerMoveingEnd(n); }));
    walk->setTag(kMoveActionTag);
    unit->runAction(walk);
}

void turn(TankSprite* unit, int f) {
    unit->SetTankRotation(f);
    unit->ShowTankRotation(f);
}

// The chase toward a point: along the axis where it is farther (ties vertical), as many free cells
// as lie between the unit's cell and the point's.
void chaseToward(GamePalyLayer& layer, TankSprite* unit, const eng::Vec2& target, bool monster, bool room,
                 game::ProtocolMonsterCtrlEvent_2500* message, int& count) {
    const float T = GamePalyLayer::TileSize();
    const eng::Vec2 p = unit->getPosition();
    const int c = int(p.x / T), r = int(p.y / T), tc = int(target.x / T), tr = int(target.y / T);
    const int dx = int(std::fabs(p.x - target.x)), dy = int(std::fabs(p.y - target.y));
    int f, cells;
    // With 40-unit tiles, a unit at (100, 100) and a target at (250, 180) give dx 150 and dy 80,
    // so the walk is horizontal: from column 2 to column 6, facing right, at most 4 cells. If both
    // share a cell, the count is 0 and the unit only turns.
    if (dy < dx) {
        f = tc < c ? TankRotation::Left : TankRotation::Right;
        cells = std::abs(tc - c);
    } else {
        f = tr < r ? TankRotation::Down : TankRotation::Up;
        cells = std::abs(tr - r);
    }
    // The turn must come before the count, as the shots fired while counting follow the unit's
    // facing.
    turn(unit, f);
    WalkCount counter{layer, unit, true, monster, room, message, count};
    const int tiles = counter(f, cells);
    // Tested only after turning and counting: a monster already under way may still turn and
    // shoot, but gets no second walk.
    if (monster && walking(unit)) return;
    startWalk(layer, unit, f, tiles, room, target, message, count);
}

void wander(GamePalyLayer& layer, TankSprite* unit, const TankSprite* target, bool monster, bool room,
            game::ProtocolMonsterCtrlEvent_2500* message, int& count) {
    static const int kFacings[4] = {TankRotation::Left, TankRotation::Right, TankRotation::Up, TankRotation::Down};
    const int f = kFacings[nextRandom() % 4];
    turn(unit, f);
    // A wander aims for 1 to 8 cells; the counter may cut it shorter.
    const int n = int(nextRandom() % 8) + 1;
    // A monster without a target turns and stays where it is, while a computer hero passes no
    // target and walks on regardless.
    if (monster && !target) return;
    WalkCount counter{layer, unit, false, monster, room, message, count};
    const int tiles = counter(f, n);
    if (monster && walking(unit)) return;
    // The target has no influence on the direction; its position only travels with the room
    // message.
    startWalk(layer, unit, f, tiles, room, target ? target->getPosition() : eng::Vec2(), message, count);
}
}  // namespace

// The monster's target: the local hero on this device's games, the nearest hero in room games.
static TankSprite* monsterTarget(GamePalyLayer& layer, TankSprite* unit, TankSprite* given) {
    if (given) return given;
    // The result can be null, for instance when the hero list is empty, and callers have to allow
    // for that.
    return GamePlayMode <= 1 ? layer.pMyHero : layer.GetNearestHero(unit);
}

// With room set, message and count collect the walk and shots; otherwise they are not used and
// message may be null. A null target lets monsterTarget choose.
void GamePalyLayer::ComputerMonsterFindPath(TankSprite* unit, bool room, TankSprite* target,
                                            game::ProtocolMonsterCtrlEvent_2500* message, int& count) {
    if (!unit) return;
    TankSprite* to = monsterTarget(*this, unit, target);
    if (!to) return;
    chaseToward(*this, unit, to->getPosition(), true, room, message, count);
}

void GamePalyLayer::ComputerMonsterRandMove(TankSprite* unit, bool room, game::ProtocolMonsterCtrlEvent_2500* message,
                                            int& count) {
    if (!unit) return;
    wander(*this, unit, monsterTarget(*this, unit, nullptr), true, room, message, count);
}

void GamePalyLayer::ComputerHeroFindPath(TankSprite* unit, TankSprite* target) {
    if (!unit || !target) return;
    int count = 0;
    // With the monster flag off, the counter fires no shots at blocks on the way; a computer
    // hero's shots come from ComputerHeroMoveing alone.
    chaseToward(*this, unit, target->getPosition(), false, false, nullptr, count);
}

void GamePalyLayer::ComputerHeroRandMove(TankSprite* unit) {
    if (!unit) return;
    int count = 0;
    wander(*this, unit, nullptr, false, false, nullptr, count);
}

void GamePalyLayer::ComputerPVEMonsterFindPowerTower(TankSprite* unit) {
    if (!unit) return;
    const float T = TileSize();
    const GridCell* best = nullptr;
    float bestDistance = 0;
    for (const GridCell& tower : vecPowerTowers) {
        const float d = GetpostionDistance(unit->getPosition(), GetMapXYPosition(tower.first, tower.second));
        // Only towers strictly nearer than the search range count: with range 5 and 40-unit tiles,
        // one at exactly 200 is passed over. Of equally near towers the first listed is kept.
        if (d >= unit->nSearchRange * T) continue;
        if (!best || d < bestDistance) best = &tower, bestDistance = d;
    }
    if (!best) return;
    int count = 0;
    chaseToward(*this, unit, GetMapXYPosition(best->first, best->second), true, false, nullptr, count);
}

// Clears both flags that walking() reads, so the unit can choose a new walk on its next step. A
// node that is not a TankSprite is ignored.
void GamePalyLayer::ComputerMoveingEnd(eng::Node* node) {
    if (auto* unit = dynamic_cast<TankSprite*>(node)) {
        unit->SetTankMove(0);
        unit->SetActionValue(false);
    }
}

void GamePalyLayer::ComputerDelayMoveingEnd(eng::Node* node) { ComputerMoveingEnd(node); }

// Ends the unit's walk state as any other walk does and then makes the unit visible.
void GamePalyLayer::ShowMonsterEnd(eng::Node* node) {
    auto* unit = dynamic_cast<TankSprite*>(node);
    if (!unit) return;
    ComputerMoveingEnd(unit);
    unit->setVisible(true);
}

// ------------------------------------------------------------------ finders

TankSprite* GamePalyLayer::ComputerHeroFindEnemy(TankSprite* unit) {
    if (!unit) return nullptr;
    const eng::Vec2 p = unit->getPosition();
    // The nearest by distance; a later one only when strictly nearer, one on the unit's spot none.
    auto nearest = [&](const NodeVector<TankSprite>& list, auto accept, float& best) {
        TankSprite* found = nullptr;
        for (const auto& other : list) {
            if (!other || !accept(other.get())) continue;
            const float d = GetpostionDistance(p, other->getPosition());
            if (d == 0) continue;
            if (!found || d < best) found = other.get(), best = d;
        }
        return found;
    };
    float dm = 0, dh = 0;
    // Monsters qualify by being active, whatever their colour; heroes only when their colour
    // differs from the unit's.
    TankSprite* monster = nearest(vecMonsterList, [](TankSprite* m) { return m->bMonsterActive != 0; }, dm);
    TankSprite* hero = nearest(vecHeroList, [unit](TankSprite* h) { return h->GetHeroColor() != unit->GetHeroColor(); }, dh);
    // On equal distance the hero is chosen: 120 against 120 returns the hero, 119 against 120 the
    // monster.
    if (monster && hero) return dm < dh ? monster : hero;
    return hero ? hero : monster;
}

TankSprite* GamePalyLayer::GetNearestHero(TankSprite* unit) {
    if (!unit) return nullptr;
    TankSprite* found = nullptr;
    int best = 0;
    for (const auto& hero : vecHeroList) {
        if (!hero) continue;
        const int d = integerDistance(unit->getPosition(), hero->getPosition());
        // Distances are whole numbers here, so heroes 120.2 and 120.9 away along one axis tie at
        // 120 and the one listed first stays.
        if (!found || d < best) found = hero.get(), best = d;
    }
    return found;
}

_monster_data_Info* GamePalyLayer::GetMonsterDataInfo(int index) {
    if (index < 0 || index >= int(vecMonsterData.size())) return nullptr;
    // The pointer leads into vecMonsterData itself and is not to be kept across
    // InitComputerMonster, which clears and refills that list.
    return &vecMonsterData[index];
}

// ------------------------------------------------------------------ doors

int GamePalyLayer::GetMonsterDoor() {
    // Doors are handed out in turn: with three doors the calls give 0, 1, 2, 0. On a map without
    // doors the index is reset each time and the answer is always 0, so callers must check the
    // list before using it.
    if (nMonsterDoorIndex < 0 || nMonsterDoorIndex >= int(vecMonsterDoors.size())) nMonsterDoorIndex = 0;
    return nMonsterDoorIndex++;
}

int GamePalyLayer::ShowMonsterDoorID() {
    const int door = GetMonsterDoor();
    return door < int(vecMonsterDoors.size()) ? door : 0;
}

// A door's centre with its light; the origin, and no light, on a map without doors.
static eng::Vec2 showDoor(GamePalyLayer& layer, int index, int lightDepth) {
    // An index out of range falls back to the first door. If an effect cannot be created it is
    // left out, and the position is still returned.
    if (layer.vecMonsterDoors.empty()) return {};
    if (index < 0 || index >= int(layer.vecMonsterDoors.size())) index = 0;
    const GridCell& cell = layer.vecMonsterDoors[index];
    const eng::Vec2 at = layer.GetMapXYPosition(cell.first, cell.second);
    if (EffectSprite* e = EffectSprite::initEffectType(1, kDoorEffect, 0, true)) {
        e->setPosition(at);
        layer.addChild(e, -5);
    }
    if (EffectSprite* e = EffectSprite::initEffectType(1, kDoorLightEffect, 0, true)) {
        e->setPosition(at.x, at.y + 80);
        layer.addChild(e, lightDepth);
    }
    return at;
}

// Each call moves the door rotation on by one, while GetMonsterDoorPostion shows the door it is
// asked for and leaves the rotation alone.
eng::Vec2 GamePalyLayer::ShowMonsterDoor() { return showDoor(*this, ShowMonsterDoorID(), 0); }

eng::Vec2 GamePalyLayer::GetMonsterDoorPostion(int index) { return showDoor(*this, index, 100); }

const GridCell* GamePalyLayer::GetShowMonsterPostion(int index) const {
    if (index < 0 || index >= int(vecMonsterDoors.size())) return nullptr;
    return &vecMonsterDoors[index];
}

void GamePalyLayer::ShowLiLianNextDoor() {
    if (vecLiLianDoors.empty()) return;
    EffectSprite* e = EffectSprite::initEffectType(1, kTrialDoorEffect, 0, true);
    if (!e) return;
    e->setPosition(GetMapXYPosition(vecLiLianDoors[0].first, vecLiLianDoors[0].second));
    addChild(e, 1);
}

// ------------------------------------------------------------------ spawning and radar

void GamePalyLayer::UpdateMonsterData() {
    // Redraws the radar and the blood bars, then fills the field up to nMonsterGroupCount. Without
    // a running HUD nothing is done, including the spawning.
    if (bGameExit) return;
    InputLayer* hud = GetRunningInputLayer();
    if (!hud) return;
    hud->ClearRadar();
    if (pMyHero) hud->SetMyRadarPostion(pMyHero->getPosition());
    for (const auto& hero : vecHeroList) {
        if (!hero) continue;
        MoveIronquilInScreen(hero.get());
        // Whole-number percent: 50 of 75 blood shows as 66. A maximum of 0 gives 0 and avoids the
        // division.
        const int percent = hero->nHeroMaxBlood > 0 ? hero->nHeroBlood * 100 / hero->nHeroMaxBlood : 0;
        hud->SetHeroBloodValue(hero->nPlayerID, float(percent));
        if (!hero->bRemovedFromRoom && hero.get() != pMyHero)
            hud->AddHeroPostion(nColor, hero->getPosition(), hero->GetHeroColor());
    }
    for (const auto& monster : vecMonsterList) {
        if (!monster || !monster->bMonsterActive) continue;
        MoveIronquilInScreen(monster.get());
        hud->AddHeroPostion(nColor, monster->getPosition(), monster->GetHeroColor());
    }
    const int records = int(vecMonsterData.size());
    if (GamePlayMode <= 1) {
        while (nMonsterArrayIndex < records && int(vecMonsterList.size()) < nMonsterGroupCount) {
            // The index moves on before anything can fail, so the loop ends when the records run
            // out, even if nothing joins the list.
            const int index = nMonsterArrayIndex++;
            // A record whose hero is missing is passed over rather than tried every frame.
            if (!tables()->GetHeroInfo(vecMonsterData[index].nHeroID)) continue;
            addMonsterFromRecord(index, ShowMonsterDoor());
        }
        return;
    }
    // Only the room master asks for monsters, and a non-zero nMonsterCopyCount, the number already
    // asked for, holds back the next request.
    if (!isRoomMaster() || nMonsterCopyCount != 0 || int(vecMonsterList.size()) >= nMonsterGroupCount) return;
    game::ProtocolMonsterShowEvent_2510 message;
    message.set_nroomid(CBattleRoom.nRoomID);
    message.set_nstartid(nMonsterArrayIndex);
    // The list does not grow while the request is built, so the ones asked for are added in: with
    // 6 on the field and a limit of 10, four are requested.
    while (nMonsterArrayIndex < records && int(vecMonsterList.size()) + nMonsterCopyCount < nMonsterGroupCount) {
        const int door = GetMonsterDoor();
        // The door goes into the upper 16 bits and the record index into the lower 16: door 2 and
        // record 5 give 131077. Record indexes above 65535 would not fit.
        message.add_eventinfo()->set_nmonsterid(int32_t((uint32_t(door) << 16) | (uint32_t(nMonsterArrayIndex) & 0xFFFF)));
        ++nMonsterArrayIndex;
        ++nMonsterCopyCount;
    }
    if (message.eventinfo_size() == 0) return;
    // The end id is one past the last record asked for: records 12 to 14 are sent with start 12
    // and end 15.
    message.set_nendid(nMonsterArrayIndex);
    requests()->ProcessPlayerSendShowMonsterPacket(message);
}

void GamePalyLayer::InitComputerMonster() {
    // Without a source this returns before anything is reset, so the earlier spawn list and
    // counters stay in place.
    const SpawnSource src = modeSource();
    if (!src.groups) return;
    bLocalGame = GamePlayMode <= 1;
    nAwardID = src.award;
    nMonsterArrayIndex = 0;
    nMonsterGroupCount = src.most;
    vecMonsterData.clear();
    for (int g = 0; g < kSpawnGroups; ++g) {
        // Each group is copied, so writing the mode's cool-down into it leaves the table's own
        // record unchanged.
        _monster_data_Info group = src.groups[g];
        if (src.itemCdSet) group.Member(25) = src.itemCd;
        // A group is spread into one record per monster: nMember3 of 3 adds three equal entries, 0
        // adds none. UpdateMonsterData then takes them in this order.
        for (int k = 0; k < group.nMember3; ++k) vecMonsterData.push_back(group);
    }
    InitGamePickItemData(src.dropTable);
}

// ------------------------------------------------------------------ path search

namespace {
void pushPath(TankSprite* unit, int column, int row, int value) {
    // The top index starts at -1 and stops at 99, so a path holds at most 100 cells, the start
    // included.
    if (unit->nPathTop >= 99) return;  // a full stack takes no more
    unit->pathStack[++unit->nPathTop] = {column, row, value};
}

_element_data popPath(TankSprite* unit) {
    if (unit->nPathTop < 0) return {};
    return unit->pathStack[unit->nPathTop--];
}
}  // namespace

// A depth-first search with backtracking: it finds a way, not necessarily the shortest. On success
// the path stays on the unit's stack, from the start at index 0 to the goal at nPathTop; both are
// reset on each call.
bool GamePalyLayer::FindPath(TankSprite* unit, const eng::Vec2& from, const eng::Vec2& to) {
    if (!unit) return false;
    const float T = TileSize();
    const int sc = int(from.x / T), sr = int(from.y / T), ec = int(to.x / T), er = int(to.y / T);
    unit->nPathTop = -1;
    unit->bPathFound = 0;
    // The bounds are tested before the cell bytes are read; a cell is free when its first byte is
    // 0. The start cell is not put through this test, but a goal elsewhere must be free to be
    // reached.
    auto open = [this](int c, int r) {
        if (c < 0 || r < 0 || c >= nMapCols || r >= nMapRows) return false;
        const uint8_t* cell = GridCellBytes(c, r);
        return cell && cell[0] == 0;
    };
    // A start off the map has to be refused here, because it is used directly as an index into
    // visited.
    if (sc < 0 || sr < 0 || sc >= nMapCols || sr >= nMapRows) return false;
    bool visited[kMapMaxCells][kMapMaxCells] = {};
    static const int kStep[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};  // left, right, up, down
    visited[sr][sc] = true;
    pushPath(unit, sc, sr, 0);
    while (unit->nPathTop >= 0) {
        _element_data& top = unit->pathStack[unit->nPathTop];
        if (top.nColumn == ec && top.nRow == er) {
            unit->bPathFound = 1;
            break;
        }
        bool moved = false;
        while (top.nValue < 4) {
            // The cell's nValue remembers the next direction to try, so when the search falls back
            // to it, it goes on where it left off: after left failed, it tries right.
            const int d = top.nValue++;
            const int c = top.nColumn + kStep[d][0], r = top.nRow + kStep[d][1];
            if (!open(c, r) || visited[r][c]) continue;
            // Marked on entry and never unmarked, so no cell is entered twice and the search must
            // end.
            visited[r][c] = true;
            if (unit->nPathTop >= 99) break;  // the stack is full: this branch goes no deeper
            pushPath(unit, c, r, 0);
            moved = true;
            break;
        }
        // A cell with no way on is dropped and the one before it is tried again. When the start
        // itself is dropped the stack is empty, the loop ends and bPathFound stays 0.
        if (!moved) popPath(unit);
    }
    if (unit->bPathFound) {
        std::printf("the path is: \nrow  col\n");
        for (int i = 0; i <= unit->nPathTop; ++i)
            std::printf("[%d,%d, %d], ", unit->pathStack[i].nRow, unit->pathStack[i].nColumn, unit->pathStack[i].nValue);
        std::printf("\n");
    }
    return unit->bPathFound != 0;
}
