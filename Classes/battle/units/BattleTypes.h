#pragma once
#include <cstdint>
// Shared words of the battle objects: node tags, facings and the small records units carry.

// The node tag of every battle object, equal to its physics body's tag.
struct BattleNodeTag {
    enum : int {
        Hero = 9,
        WeaponBullet = 10,
        Block = 11,
        SkillShot = 16,
        BombShot = 17,
        ExpandShot = 18,
        MapEdge = 19,
        ItemShot = 21,
        BlockShot = 22,
        DroppedItem = 23,
        ColorFlag = 9999,
    };
};

// The physics pass classes of battle bodies. A weapon bullet passes through the blocks it flies
// over and the map's edges: the contact rules ignore those pairs for as long as they touch, so
// the world drops them before it tests the shapes.
struct BattlePassClass {
    enum : unsigned { None = 0, OpenBlock = 1, MapEdge = 2 };
    static constexpr uint32_t kWeaponBulletPasses = (1u << OpenBlock) | (1u << MapEdge);
};

// Facings; 0 before a unit's first turn.
struct TankRotation {
    enum : int { None = 0, Left = 2, Right = 3, Up = 4, Down = 5 };
};

// One step of a computer unit's path.
struct _element_data {
    int nColumn = 0;
    int nRow = 0;
    int nValue = 0;
};

struct _Event_Data_Info;  // a queued control event
