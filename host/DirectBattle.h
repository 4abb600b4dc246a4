#pragma once
// A run that starts straight in a local battle (--battle MODE:RECORD:MAP) instead of the start
// flow, for trying the battle and its result screen headless: the tables are loaded as after a
// resource update, a fixed local player is set up, and the first scene is the loading screen
// towards the battle. Also the battle actions an input script may ask for.
#include <string>

namespace eng {
class Scene;
}

namespace host {

struct BattleStart {
    int mode = -1;   // 0 PVE copy, 1 trial; -1 no direct battle
    int record = 0;  // the copy's pve.csv id, or the trial level
    int map = 0;     // map.csv id of a copy; a trial plays its level's map
    bool bombMode = false;  // the room record plays bomb mode (--bomb-mode)
};

// "MODE:RECORD:MAP" with MODE 0 or 1 and RECORD, MAP from 0; false on anything else.
bool ParseBattleStart(const std::string& text, BattleStart& out);

// The first scene becomes the battle of `start`.
void InstallDirectBattle(const BattleStart& start);

// An input script's battle action ("hero-die": the local hero is destroyed as a kill would;
// "hero-item ID": the local hero uses item ID as from its first item slot, once the battle runs;
// "hero-bomb": the weapon event of the local hero where it stands, as a room's echo applies it,
// which drops a cross bomb in bomb mode, once the battle runs); false when the running scene
// holds no battle, no local hero, or cannot take it yet.
bool ApplyBattleAction(const std::string& action);

// In a bomb-mode battle, "battle blocks N" in the run log whenever its number of blocks changed
// since the last frame, so that a run shows the bombs breaking them.
void LogBattleBlocks();

}  // namespace host
