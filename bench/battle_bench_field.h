#pragma once
// The field both battle-frame benchmarks run on: a 26 x 26 map with bricks or steel on a third of
// its cells (every fourth row open for the units), eight room heroes and thirty monsters standing.
// Four heroes stand in grass and four press on the bricks above and below them, so the hiding and
// wall rules run every physics step.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/units/TankSprite.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"

namespace benchfield {

// The table and map loaders trace to stdout; keep the report clean while the field is built.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        out_ = dup(1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        close(quiet);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(out_, 1);
        close(out_);
    }

private:
    int out_;
};

// The heroes' start columns; seats 0..3 start on row 1, seats 4..7 on row 23.
constexpr int kHeroColumns[4] = {3, 8, 13, 18};
constexpr int kGrassRow = 1, kPressRow = 23;

inline const char* benchCell(int c, int row) {
    for (int col : kHeroColumns) {
        if (c != col) continue;
        if (row == kGrassRow) return "3,";                                // grass to stand in
        if (row == kPressRow) return "0,";                                // room to stand
        if (row == kPressRow + 1 || row == kPressRow - 1) return "1,";    // bricks to press on
    }
    return row % 4 != 1 && (c + row) % 3 == 0 ? (c % 2 ? "1," : "2,") : "0,";
}

inline std::string fullMap() {
    std::string text = "26,26,bench,\n";
    for (int line = 0; line < 26; ++line) {
        const int row = 25 - line;
        for (int c = 0; c < 26; ++c) text += benchCell(c, row);
        text += "\n";
    }
    return text;
}

struct Options {
    bool roomMaster = false;       // seat 0 is the master: damage and removals run on this device
    bool monstersStand = false;    // monsters on the monster side with hp enough for the whole run
};

// The headless engine with recording audio, searching the packaged root.
inline void StartOnPackagedRoot() {
    eng::initEngineHeadless();
    eng::Audio::install(std::make_unique<eng::RecordingAudio>());
    auto* fu = eng::FileUtils::getInstance();
    fu->reset();
    fu->setDataRoot(std::string(TB_PACKAGED_DIR) + "/");
    fu->setSearchPaths({"iphoneHD"});
}

inline GamePalyLayer* build(const Options& o) {
    QuietStdout quiet;
    StartOnPackagedRoot();
    static bool loaded = false;
    if (!loaded) Singleton<TablesManager>::instance()->LoadTables();
    loaded = true;
    ResetBattleGlobals();
    GamePlayMode = 2;
    CBattleRoom.clear();
    CPlayerData.clear();
    CPlayerData.nPlayerID = 5000;
    for (int i = 0; i < 8; ++i) {
        _RoomPlayerInfo& seat = CBattleRoom.seats[i];
        seat.nPlayerID = 5000 + i;
        seat.nHeroID = 100001;
        seat.nWeaponID = 1;
        seat.nStartCell = ((i < 4 ? kGrassRow : kPressRow) << 16) | kHeroColumns[i % 4];
        // the grass heroes stand; the others push up or down into their bricks
        seat.nMoveState = uint8_t(i < 4 ? 1 : 4 + i % 2);
    }
    if (o.roomMaster) CBattleRoom.seats[0].bRoomMaster = 1;
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setWinSize({1136, 640});
    eng::Scene* scene = GamePalyLayer::scene();
    director->runWithScene(scene);
    auto* layer = dynamic_cast<GamePalyLayer*>(scene->getChildByTag(GamePalyLayer::kSceneTag));
    layer->bGamePlayerStart = true;
    director->stepFrames(125);  // the start delay and the empty preload list
    layer->nMapCols = layer->nMapRows = 26;
    layer->LoadMapGridText(fullMap());
    layer->CreateBackground();
    for (int m = 0; m < 30; ++m) {
        TankSprite* monster = TankSprite::initHeroType(200001);
        if (!monster) break;
        if (o.monstersStand) {
            monster->nHeroColor = 2;
            monster->nHeroMaxBlood = monster->nHeroBlood = 1 << 30;
        } else {
            monster->bMonsterActive = 1;
        }
        monster->setPosition(layer->GetMapXYPosition((m * 7) % 26, 1 + 4 * (m % 6)));
        layer->addChild(monster, 4);
        layer->vecMonsterList.emplace_back(monster);
    }
    director->stepFrames(2);
    return layer;
}

}  // namespace benchfield
