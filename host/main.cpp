// The desktop host: command-line options, the engine's files and font, then the game's delegate
// (or the engine smoke scene while the game has none) under the window or headless backend.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "GameEntry.h"
#include "SmokeApp.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GameLog.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "host/InputScript.h"
#include "host/TvControllerJoin.h"

namespace fs = std::filesystem;

namespace {

// Goes to stdout for --help and to stderr, under the reason, for a usage error. A new option needs
// its text here and its branch in main.
constexpr const char* kUsage =
    "usage: tankbattle [options]\n"
    "  --width W --height H   window size (default 1136 x 640)\n"
    "  --headless             no window, no audio device\n"
    "  --frames N             headless: frames to run (default 120)\n"
    "  --frame-ms N           headless: each frame takes at least N ms of wall time (default 0)\n"
    "  --screenshot FILE      PNG of the last frame\n"
    "  --screenshot-at N:FILE headless: PNG after frame N (repeatable)\n"
    "  --input FILE           headless: timed input, one event a line (see the README)\n"
    "  --log FILE             the run log: requests, answers, scenes, screens, one a line\n"
    "  --writable DIR         the writable directory (default $XDG_DATA_HOME/tankbattle/)\n"
    "  --data DIR             the packaged root (default: packaged/ beside the build)\n"
    "  --font FILE            the system font (default /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)\n"
    "  --battle MODE:RECORD:MAP  start in a local battle: MODE 0 (copy: RECORD a pve.csv id, MAP a\n"
    "                         map.csv id) or 1 (trial: RECORD the trial level, its own map)\n"
    "  --bomb-mode            with --battle: the room record plays bomb mode (an input script's\n"
    "                         'hero bomb' drops the hero's cross bomb)\n"
    "  --tv-controller        the TV controller layer joins every battle: game-controller keys and\n"
    "                         the phone remote (UDP, TB_TV_REMOTE_PORT, default 7878) drive it\n"
    "  --pay-result 0|1       the desktop channel payment refuses (0) or succeeds (1); over\n"
    "                         TB_PAY_RESULT (default: refused)\n"
    "  --pay-delay-ms N       how long a desktop channel payment takes before it answers, 0 to\n"
    "                         60000 (over TB_PAY_DELAY_MS; default 500)\n"
    "  --help                 this text\n";

// Gives back 2, which main returns as the exit code for a command line it can't use, so a caller
// reports and stops in one statement.
int usageError(const std::string& why) {
    std::fprintf(stderr, "tankbattle: %s\n%s", why.c_str(), kUsage);
    return 2;
}

// from_chars takes no leading space or plus sign, and p == end turns down trailing text, so "12x"
// and "" both fail. The range is checked after out is written: 20000 for a width returns false but
// stays in out, so a caller must not go on with the value after a failure.
bool parseInt(const char* s, int lo, int hi, int& out) {
    const char* end = s + std::strlen(s);
    auto [p, ec] = std::from_chars(s, end, out);
    return ec == std::errc() && p == end && out >= lo && out <= hi;
}

// "N:FILE", N a frame of the run.
bool parseShotAt(const std::string& v, std::pair<int, std::string>& out) {
    // The first colon splits, so the file name may hold more of them: "30:a:b.png" gives frame 30
    // and "a:b.png". "30:" fails for want of a name, ":x.png" because parseInt refuses an empty
    // number.
    size_t colon = v.find(':');
    if (colon == std::string::npos || colon + 1 >= v.size()) return false;
    std::string n = v.substr(0, colon);
    out.second = v.substr(colon + 1);
    return parseInt(n.c_str(), 1, 100000000, out.first);
}

// An empty file succeeds with empty text; false comes from a failed open.
bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

// A variable that is unset, empty or not an absolute path is passed over, first XDG_DATA_HOME,
// then HOME. The empty result when neither serves is what main reports as having no writable
// directory.
std::string defaultWritable() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/tankbattle/";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/tankbattle/";
    return "";
}

// The build puts the packaged root beside the host folder: <build>/host/tankbattle, <build>/packaged.
std::string defaultData() {
    // The error_code overload doesn't throw on a failed read of the link; the empty string then
    // reaches main's check of the data root. Going by the executable's own path makes the default
    // independent of the current directory.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    return (exe.parent_path().parent_path() / "packaged").string();
}

}  // namespace

// Works in stages: parse the options, check those that depend on one another, check the paths, set
// up the engine, then run. The checks between options wait for the end of the loop because options
// come in any order. Exit code 2 means a bad command line or input script, 1 a writable directory
// that can't be made, and otherwise the engine's own result is returned.
int main(int argc, char** argv) {
    host::HostOptions o;
    bool framesGiven = false, bombMode = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--headless") {
            o.headless = true;
            continue;
        }
        if (a == "--tv-controller") {
            o.tvController = true;
            continue;
        }
        if (a == "--bomb-mode") {
            bombMode = true;
            continue;
        }
        // The flags without a value have already continued, so a name that gets past this list
        // takes one. A new option with a value must be listed here as well as handled below, or it
        // is reported as unknown.
        if (a != "--width" && a != "--height" && a != "--frames" && a != "--screenshot" && a != "--writable" &&
            a != "--data" && a != "--font" && a != "--input" && a != "--screenshot-at" && a != "--log" &&
            a != "--battle" && a != "--frame-ms" && a != "--pay-result" && a != "--pay-delay-ms")
            return usageError("unknown option " + a);
        // An empty value is refused like a missing one, so further down an empty string in o can
        // stand for an option that wasn't given.
        if (i + 1 >= argc || argv[i + 1][0] == '\0') return usageError(a + " needs a value");
        const char* v = argv[++i];
        // The name is compared first, so parseInt writes into the field of the matching option and
        // leaves the others at their defaults.
        if (a == "--width" && !parseInt(v, 1, 16384, o.width)) return usageError("bad width " + std::string(v));
        if (a == "--height" && !parseInt(v, 1, 16384, o.height)) return usageError("bad height " + std::string(v));
        if (a == "--frames") {
            if (!parseInt(v, 0, 100000000, o.frames)) return usageError("bad frame count " + std::string(v));
            framesGiven = true;
        }
        if (a == "--frame-ms" && !parseInt(v, 0, 1000, o.frameMs)) return usageError("bad --frame-ms " + std::string(v));
        if (a == "--pay-result" && !parseInt(v, 0, 1, o.payResult)) return usageError("bad --pay-result " + std::string(v) + " (0 or 1)");
        if (a == "--pay-delay-ms" && !parseInt(v, 0, 60000, o.payDelayMs))
            return usageError("bad --pay-delay-ms " + std::string(v) + " (0 to 60000)");
        if (a == "--screenshot") o.screenshot = v;
        if (a == "--writable") o.writable = v;
        if (a == "--data") o.data = v;
        if (a == "--font") o.font = v;
        if (a == "--input") o.input = v;
        if (a == "--log") o.log = v;
        if (a == "--battle" && !host::ParseBattleStart(v, o.battle))
            return usageError("bad --battle " + std::string(v) + " (MODE:RECORD:MAP, MODE 0 or 1)");
        if (a == "--screenshot-at") {
            std::pair<int, std::string> shot;
            if (!parseShotAt(v, shot)) return usageError("bad --screenshot-at " + std::string(v) + " (N:FILE, N from 1)");
            o.screenshotsAt.push_back(shot);
        }
    }
    // A negative mode means no --battle was parsed. The flag is held in a local and copied after
    // the loop, so --bomb-mode works before or after --battle.
    if (bombMode && o.battle.mode < 0) return usageError("--bomb-mode applies to --battle only");
    o.battle.bombMode = bombMode;
    // Just a warning: the run goes on in a window with the count ignored, unlike the options
    // below, which stop it.
    if (framesGiven && !o.headless) std::fprintf(stderr, "tankbattle: --frames applies to --headless only\n");
    if (!o.headless && (!o.input.empty() || !o.screenshotsAt.empty()))
        return usageError("--input and --screenshot-at apply to --headless only");
    // Frame N itself is allowed, so 120:x.png passes with 120 frames and 121:x.png is refused at
    // once instead of silently giving no picture.
    for (const auto& [frame, file] : o.screenshotsAt)
        if (frame > o.frames)
            return usageError("--screenshot-at " + std::to_string(frame) + " is after the last frame " +
                              std::to_string(o.frames));

    std::vector<host::ScriptedInput> script;
    if (!o.input.empty()) {
        std::string text, error;
        if (!readFile(o.input, text)) return usageError("cannot read the input script " + o.input);
        // The script is parsed against this run's window size and frame count, so it has to come
        // after the options are final.
        host::InputScriptLimits limits{float(o.width), float(o.height), o.frames};
        if (!host::parseInputScript(text, limits, script, error)) {
            std::fprintf(stderr, "tankbattle: %s: %s\n", o.input.c_str(), error.c_str());
            return 2;
        }
    }

    if (o.data.empty()) o.data = defaultData();
    if (o.data.empty() || !fs::is_directory(o.data)) return usageError("no packaged root at '" + o.data + "'");
    if (!o.font.empty() && !fs::is_regular_file(o.font)) return usageError("no font file at '" + o.font + "'");
    if (o.writable.empty()) o.writable = defaultWritable();
    if (o.writable.empty()) return usageError("no writable directory: set --writable, XDG_DATA_HOME or HOME");
    // Both defaults end in a slash, so a directory given by hand is brought to the same form.
    if (o.writable.back() != '/') o.writable += '/';
    std::error_code ec;
    // The error code isn't read: the directory test that follows decides, so one that already
    // exists passes and a plain file of that name fails.
    fs::create_directories(o.writable, ec);
    if (!fs::is_directory(o.writable)) {
        std::fprintf(stderr, "tankbattle: cannot create the writable directory %s\n", o.writable.c_str());
        return 1;
    }

    // Opened before the delegate is made, so that what is logged during its construction can reach
    // the file.
    if (!o.log.empty() && !eng::gamelog::openFile(o.log)) return usageError("cannot write the log " + o.log);

    eng::FileUtils* files = eng::FileUtils::getInstance();
    // The engine's paths and font are set before the delegate is made, so code run by its
    // constructor already finds them.
    files->setDataRoot(o.data);
    files->setWritablePath(o.writable);
    if (!o.font.empty()) eng::Label::setSystemFontPath(o.font);

    std::unique_ptr<eng::ApplicationDelegate> app = host::makeGameDelegate(o);
    if (!app) app = host::makeSmokeDelegate();

    eng::RunOptions run;
    run.frame = eng::Size(float(o.width), float(o.height));
    run.headless = o.headless;
    // A window gets -1 in place of a count, so o.frames has no effect there.
    run.frames = o.headless ? o.frames : -1;
    // Dividing by 1000.0 keeps the fraction: 16 ms becomes 0.016 s, where an integer division
    // would give 0.
    run.minFrameSeconds = o.frameMs / 1000.0;
    run.screenshot = o.screenshot;
    host::InputPlayer player(std::move(script), float(o.height));
    // A battle action waits for the first frame in which the battle can take it (its hero exists).
    std::vector<std::string> waitingActions;
    // The callbacks hold references to main's locals, which is sound because Application::run
    // returns before those go out of scope.
    player.actions = [&waitingActions](const std::string& action) { waitingActions.push_back(action); };
    // The controller joins before the input is posted, so a layer added in this frame is in place
    // for this frame's events. The call is repeated per frame because a later battle scene starts
    // without one. Posting may also queue actions, which are then tried in the same frame.
    run.beforeFrame = [&player, &waitingActions, &o](int frame) {
        if (o.tvController) host::JoinTvController();
        player.post(frame, *eng::Director::getInstance()->getEventDispatcher());
        // Takes actions strictly from the front: if the first can't be applied yet, the ones
        // behind it wait too, so they take effect in script order. An action is logged when it is
        // applied, which may be frames after it was posted.
        while (!waitingActions.empty() && host::ApplyBattleAction(waitingActions.front())) {
            eng::gamelog::write("input", host::describeAction(waitingActions.front()) + " applied");
            waitingActions.erase(waitingActions.begin());
        }
    };
    // Goes through the whole list, so two files asked for the same frame are both written. A
    // picture that can't be saved makes the callback return false.
    run.afterFrame = [&o](int frame) {
        host::LogBattleBlocks();
        for (const auto& [at, file] : o.screenshotsAt) {
            if (at != frame) continue;
            if (!eng::Director::getInstance()->saveScreenshot(file)) {
                std::fprintf(stderr, "tankbattle: cannot write the screenshot %s\n", file.c_str());
                return false;
            }
            std::printf("tankbattle: screenshot of frame %d written to %s\n", frame, file.c_str());
        }
        return true;
    };
    int rc = eng::Application::run(*app, run);
    if (rc == 0 && !o.screenshot.empty()) std::printf("tankbattle: screenshot written to %s\n", o.screenshot.c_str());
    eng::gamelog::close();
    return rc;
}
