#pragma once
// Timed input for headless runs, read from a text file (--input FILE). One event a line:
//
//   <frame> touch down|move|up|cancel <id> <x> <y>   a finger (any id >= 0; several may be down)
//   <frame> key down|up <name>                       back (the phone's back key, Escape), enter,
//                                                    space, backspace, tab, left, right, up, down,
//                                                    menu, a..z, 0..9
//   <frame> pad <n> down|up <button>                 controller n's a, b, x, y, back, guide, start,
//                                                    leftstick, rightstick, leftshoulder,
//                                                    rightshoulder, dpup, dpdown, dpleft, dpright
//   <frame> pad <n> axis <axis> <value>              leftx, lefty, rightx, righty, lefttrigger,
//                                                    righttrigger; value -1..1
//   <frame> pad <n> connect|disconnect
//   <frame> text <utf-8 text>                        the rest of the line, typed into the focused
//                                                    edit box
//   <frame> hero die                                 the local hero of the running battle is
//                                                    destroyed, as a kill would, in the first frame
//                                                    from <frame> on in which the battle has one
//   <frame> hero bomb                                the local hero's weapon event where it stands
//                                                    (a cross bomb in bomb mode), once it runs
//
// Frames count from 1 (the first frame of the run); an event of frame N is dispatched at the start
// of frame N, in file order. Frames may not go back from one line to the next, nor pass the run's
// last frame. Points are screen points: pixels from the window's top-left corner, y down, as read
// off a screenshot. Blank lines and lines starting with '#' are skipped. A touch moved, lifted or
// cancelled must be down; one put down must be up. Any other line is refused with its number.
#include <functional>
#include <string>
#include <vector>

#include "engine/Input.h"

namespace host {

struct ScriptedInput {
    int frame = 0;
    int line = 0;
    eng::InputEvent event;
    std::string action;  // a battle action ("hero-die", "hero-skill ID FACING", "hero-item 104") instead of an engine event
};

struct InputScriptLimits {
    float width = 1136, height = 640;  // the window, for the point check and the y flip
    int lastFrame = 120;
};

// The events in file order; on a bad line, false and "line N: why" in error.
bool parseInputScript(const std::string& text, const InputScriptLimits& limits, std::vector<ScriptedInput>& out,
                      std::string& error);

// A battle action as the script wrote it, e.g. "hero skill 1129 3".
std::string describeAction(const std::string& action);

// One line for the run log, e.g. "touch down 0 568 300" (screen points), "key down back".
std::string describeInput(const ScriptedInput& in, float windowHeight);

// Posts the events of one frame to the dispatcher, in file order; battle actions go to `actions`.
class InputPlayer {
public:
    explicit InputPlayer(std::vector<ScriptedInput> events, float windowHeight)
        : events_(std::move(events)), height_(windowHeight) {}
    void post(int frame, eng::EventDispatcher& d);
    bool done() const { return next_ >= events_.size(); }
    // Carries out a battle action; unset, actions are only logged.
    std::function<void(const std::string&)> actions;

private:
    std::vector<ScriptedInput> events_;
    float height_;
    size_t next_ = 0;
};

}  // namespace host
