#pragma once
// Where the game plugs into the desktop host: the host parses its options, prepares the engine
// (data root, writable directory, font) and then asks makeGameDelegate for the application
// delegate to run. The game's start-up code builds its delegate and its stand-in for the phone's
// host activity there. While it returns null, the host runs the engine smoke scene instead.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "host/DirectBattle.h"

namespace host {

struct HostOptions {
    int width = 1136, height = 640;
    bool headless = false;
    int frames = 120;         // headless only
    int frameMs = 0;          // headless: least wall time of a frame, in ms
    std::string screenshot;   // PNG written after the last frame
    std::string writable;     // ends with "/"
    std::string data;         // the packaged root
    std::string font;         // the system font file
    std::string input;        // headless: the timed input script
    std::vector<std::pair<int, std::string>> screenshotsAt;  // headless: PNG after frame N
    std::string log;          // the run log
    bool tvController = false;  // the TV controller layer joins every battle scene
    BattleStart battle;       // start in this battle instead of the start flow (mode -1: no)
    int payResult = -1;       // the channel payment's answer over the environment: 1 paid, 0 refused
    int payDelayMs = -1;      // how long a payment takes, in ms, over the environment
};

std::unique_ptr<eng::ApplicationDelegate> makeGameDelegate(const HostOptions& options);

}  // namespace host
