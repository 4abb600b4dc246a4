/*
 * Turns the text of an input script into timed events and plays them back frame by frame.
 * parseInputScript reads line by line: the frame number is checked first, then the first word
 * after it picks the LineParser method or branch that fills either an engine event or a battle
 * action string. The set of fingers that are down is carried from line to line, so touches are
 * checked across the whole script. One bad line empties the result and ends the parse. InputPlayer
 * then walks the parsed list once, logs an entry through describeInput and hands it on; this
 * relies on the frame order the parser has enforced.
 */
#include "host/InputScript.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>

#include "engine/GameLog.h"

namespace host {

namespace {

using Kind = eng::InputEvent::Kind;

// One row of a name table. The tables are searched from script word to value when parsing, and
// mostly also from value to word when logging.
template <class T>
struct Named {
    const char* name;
    T value;
};

// Letters and digits are not listed, since keyByName and keyName work them out. Escape carries the
// name "back", so it is logged that way too.
constexpr Named<eng::KeyCode> kSpecialKeys[] = {
    {"back", eng::KeyCode::Escape}, {"enter", eng::KeyCode::Enter},   {"space", eng::KeyCode::Space},
    {"backspace", eng::KeyCode::Backspace}, {"tab", eng::KeyCode::Tab}, {"left", eng::KeyCode::Left},
    {"right", eng::KeyCode::Right}, {"up", eng::KeyCode::Up},         {"down", eng::KeyCode::Down},
    {"menu", eng::KeyCode::Menu},
};

constexpr Named<eng::ControllerButton> kButtons[] = {
    {"a", eng::ControllerButton::A},
    {"b", eng::ControllerButton::B},
    {"x", eng::ControllerButton::X},
    {"y", eng::ControllerButton::Y},
    {"back", eng::ControllerButton::Back},
    {"guide", eng::ControllerButton::Guide},
    {"start", eng::ControllerButton::Start},
    {"leftstick", eng::ControllerButton::LeftStick},
    {"rightstick", eng::ControllerButton::RightStick},
    {"leftshoulder", eng::ControllerButton::LeftShoulder},
    {"rightshoulder", eng::ControllerButton::RightShoulder},
    {"dpup", eng::ControllerButton::DpadUp},
    {"dpdown", eng::ControllerButton::DpadDown},
    {"dpleft", eng::ControllerButton::DpadLeft},
    {"dpright", eng::ControllerButton::DpadRight},
};

constexpr Named<eng::ControllerAxis> kAxes[] = {
    {"leftx", eng::ControllerAxis::LeftX},         {"lefty", eng::ControllerAxis::LeftY},
    {"rightx", eng::ControllerAxis::RightX},       {"righty", eng::ControllerAxis::RightY},
    {"lefttrigger", eng::ControllerAxis::TriggerLeft}, {"righttrigger", eng::ControllerAxis::TriggerRight},
};

// Names must match exactly, case included. On a miss out is left untouched, and the array
// reference lets the compiler supply the table's length.
template <class T, size_t N>
bool lookUp(const Named<T> (&table)[N], const std::string& name, T& out) {
    for (const auto& e : table)
        if (name == e.name) {
            out = e.value;
            return true;
        }
    return false;
}

// The reverse of lookUp. The result points at a string literal, so it may be kept; a value without
// a row gives "?".
template <class T, size_t N>
const char* nameOf(const Named<T> (&table)[N], T value) {
    for (const auto& e : table)
        if (e.value == value) return e.name;
    return "?";
}

// The named keys are tried first, then a single character. Letters and digits are offsets from A
// and Num0, so "c" gives A + 2; this needs those key codes to be consecutive. Upper-case letters
// are refused.
bool keyByName(const std::string& name, eng::KeyCode& out) {
    if (lookUp(kSpecialKeys, name, out)) return true;
    if (name.size() != 1) return false;
    char c = name[0];
    if (c >= 'a' && c <= 'z') out = eng::KeyCode(int(eng::KeyCode::A) + (c - 'a'));
    else if (c >= '0' && c <= '9') out = eng::KeyCode(int(eng::KeyCode::Num0) + (c - '0'));
    else return false;
    return true;
}

std::string keyName(eng::KeyCode k) {
    int v = int(k);
    if (v >= int(eng::KeyCode::A) && v <= int(eng::KeyCode::Z)) return std::string(1, char('a' + v - int(eng::KeyCode::A)));
    if (v >= int(eng::KeyCode::Num0) && v <= int(eng::KeyCode::Num9))
        return std::string(1, char('0' + v - int(eng::KeyCode::Num0)));
    return nameOf(kSpecialKeys, k);
}

// Accepts a number only when it fills the whole word: "12x" stops at the x and fails, as does
// "+5", because from_chars takes no plus sign. Callers may pass an unset out, so the range is
// compared only after the conversion has succeeded. A value outside lo..hi is still left in out,
// so out counts only when the result is true.
bool toInt(const std::string& s, int lo, int hi, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size() && out >= lo && out <= hi;
}

// from_chars also reads "inf" and "nan", which would slip through or confuse the range checks that
// follow, hence the isfinite test.
bool toFloat(const std::string& s, float& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// The lead byte gives the length of each sequence: 0xE5 shifted right by 4 is 0xE, so two
// continuation bytes of the form 10xxxxxx must follow. A continuation byte in lead position gets
// length 0 and is refused.
bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A sequence cut off by the end of the string is refused here, before the inner loop would
        // read past it.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// One line's words after the frame; the text event keeps the rest of the line whole.
struct LineParser {
    const InputScriptLimits& limits;
    // Owned by parseInputScript and shared by the parsers of all lines; a parser itself lasts for
    // one line.
    std::set<int>& fingersDown;
    // The reason without a line number, which parseInputScript puts in front.
    std::string error;

    // Returns false so that a check can set the reason and leave in one statement.
    bool fail(const std::string& why) {
        error = why;
        return false;
    }

    // All checks come before fingersDown changes, so a refused line leaves the set as it was.
    bool touch(const std::vector<std::string>& w, eng::InputEvent& e) {
        if (w.size() != 5) return fail("a touch is 'touch down|move|up|cancel <id> <x> <y>'");
        static const Named<Kind> kinds[] = {
            {"down", Kind::TouchBegan}, {"move", Kind::TouchMoved}, {"up", Kind::TouchEnded}, {"cancel", Kind::TouchCancelled}};
        Kind k;
        if (!lookUp(kinds, w[1], k)) return fail("unknown touch action '" + w[1] + "'");
        int id;
        if (!toInt(w[2], 0, 1000000, id)) return fail("bad touch id '" + w[2] + "'");
        float x, y;
        if (!toFloat(w[3], x) || !toFloat(w[4], y)) return fail("bad point '" + w[3] + " " + w[4] + "'");
        // The far edges count as inside: x equal to the width passes.
        if (x < 0 || y < 0 || x > limits.width || y > limits.height) {
            std::ostringstream os;
            os << "point " << w[3] << " " << w[4] << " is outside the " << limits.width << " x " << limits.height
               << " window";
            return fail(os.str());
        }
        bool down = fingersDown.count(id) != 0;
        if (k == Kind::TouchBegan && down) return fail("touch " + w[2] + " is already down");
        if (k != Kind::TouchBegan && !down) return fail("touch " + w[2] + " is not down");
        // A move changes nothing in the set. After an up or a cancel the same id may go down
        // again.
        if (k == Kind::TouchBegan) fingersDown.insert(id);
        if (k == Kind::TouchEnded || k == Kind::TouchCancelled) fingersDown.erase(id);
        // The script counts y from the top, the event from the bottom: in a window 640 high, 300
        // becomes 340. describeInput turns it back for the log.
        e = eng::InputEvent(k, id, eng::Vec2(x, limits.height - y));
        return true;
    }

    // Unlike touches, held keys are not tracked, so a second down without an up between them is
    // accepted.
    bool key(const std::vector<std::string>& w, eng::InputEvent& e) {
        if (w.size() != 3 || (w[1] != "down" && w[1] != "up")) return fail("a key is 'key down|up <name>'");
        eng::KeyCode k;
        if (!keyByName(w[2], k)) return fail("unknown key '" + w[2] + "'");
        e = eng::InputEvent(w[1] == "down" ? Kind::KeyDown : Kind::KeyUp, 0, {}, k);
        return true;
    }

    // The word count is tested first, so w[1] and w[2] exist when they are read. Each kind of
    // event then checks its own exact count.
    bool pad(const std::vector<std::string>& w, eng::InputEvent& e) {
        int pad;
        if (w.size() < 3 || !toInt(w[1], 0, 255, pad)) return fail("a controller event is 'pad <n> ...'");
        const std::string& what = w[2];
        if (what == "connect" || what == "disconnect") {
            if (w.size() != 3) return fail("'pad <n> " + what + "' takes nothing more");
            e = eng::InputEvent(what == "connect" ? Kind::ControllerConnected : Kind::ControllerDisconnected, pad);
            return true;
        }
        if (what == "down" || what == "up") {
            eng::ControllerButton b;
            if (w.size() != 4) return fail("a button is 'pad <n> down|up <button>'");
            if (!lookUp(kButtons, w[3], b)) return fail("unknown controller button '" + w[3] + "'");
            // The button travels as an int in the same event field that an axis uses below; the
            // event's kind tells which enum to cast it back to.
            e = eng::InputEvent(what == "down" ? Kind::ControllerKeyDown : Kind::ControllerKeyUp, pad, {},
                                eng::KeyCode::None, int(b));
            return true;
        }
        if (what == "axis") {
            eng::ControllerAxis a;
            float v;
            if (w.size() != 5) return fail("a stick is 'pad <n> axis <axis> <value>'");
            if (!lookUp(kAxes, w[3], a)) return fail("unknown controller axis '" + w[3] + "'");
            if (!toFloat(w[4], v) || v < -1 || v > 1) return fail("axis value '" + w[4] + "' is not in -1..1");
            e = eng::InputEvent(Kind::ControllerAxis, pad, {}, eng::KeyCode::None, int(a), v);
            return true;
        }
        return fail("unknown controller event '" + what + "'");
    }
};

// "hero die", "hero bomb", "hero item ID" or "hero skill ID [FACING]" as the action the battle
// carries out ("hero-die", "hero-bomb", "hero-item ID", "hero-skill ID FACING", facing 0 for the
// hero's own).
bool heroAction(const std::vector<std::string>& w, std::string& action) {
    // These two take no argument, so an extra word makes them fall through to the refusal below.
    if (w.size() == 2 && (w[1] == "die" || w[1] == "bomb")) {
        action = "hero-" + w[1];
        return true;
    }
    int id = 0, facing = 0;
    if (w.size() == 3 && w[1] == "item" && toInt(w[2], 1, 99999, id)) {
        action = "hero-item " + std::to_string(id);
        return true;
    }
    // An item line with a bad id also ends here, because its second word is not "skill".
    if (w.size() < 3 || w.size() > 4 || w[1] != "skill" || !toInt(w[2], 1, 999999, id)) return false;
    if (w.size() == 4 && !toInt(w[3], 2, 5, facing)) return false;
    // The facing is written even when the script gave none, since ApplyBattleAction reads three
    // words and refuses fewer: "hero skill 1129" becomes "hero-skill 1129 0".
    action = "hero-skill " + std::to_string(id) + " " + std::to_string(facing);
    return true;
}

// Any run of blanks separates words, and a blank string gives an empty list.
std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

}  // namespace

// A script without events is valid and gives an empty list. error is written only on failure, so
// the return value decides, not the string.
bool parseInputScript(const std::string& text, const InputScriptLimits& limits, std::vector<ScriptedInput>& out,
                      std::string& error) {
    out.clear();
    std::set<int> fingersDown;
    int lastFrame = 0;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // getline leaves the carriage return of a CRLF file on the line, where it would end up in
        // the typed text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            out.clear();
            return false;
        };
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        // For "  12 key down a", first is 2 and frameEnd is 4, which gives the frame text "12". A
        // line with nothing after the number has no frameEnd and is refused below for want of an
        // event.
        size_t frameEnd = line.find_first_of(" \t", first);
        std::string frameText = line.substr(first, frameEnd == std::string::npos ? std::string::npos : frameEnd - first);
        int frame;
        if (!toInt(frameText, 1, 100000000, frame)) return fail("bad frame '" + frameText + "' (frames count from 1)");
        // Equal frames are allowed, so several events can share one. InputPlayer::post stops at
        // the first later event, so a frame going back would be held up behind it.
        if (frame < lastFrame) return fail("frame " + frameText + " comes before the previous line's " + std::to_string(lastFrame));
        if (frame > limits.lastFrame)
            return fail("frame " + frameText + " is after the run's last frame " + std::to_string(limits.lastFrame));
        lastFrame = frame;
        // Kept uncut beside the word list, because splitting into words would lose the spaces of a
        // text event.
        std::string rest = frameEnd == std::string::npos ? "" : line.substr(frameEnd);
        std::vector<std::string> w = words(rest);
        if (w.empty()) return fail("no event after the frame");

        ScriptedInput s;
        s.frame = frame;
        s.line = number;
        LineParser p{limits, fingersDown, {}};
        bool ok;
        if (w[0] == "touch") {
            ok = p.touch(w, s.event);
        } else if (w[0] == "key") {
            ok = p.key(w, s.event);
        } else if (w[0] == "pad") {
            ok = p.pad(w, s.event);
        } else if (w[0] == "text") {
            // One separator after the word; the rest, spaces included, is the text.
            size_t at = rest.find("text") + 4;
            // at is the index just past the word. With two spaces before "hi", the first is
            // dropped as the separator and " hi" is typed. The size test covers a line that ends
            // with the word itself.
            std::string typed = at < rest.size() ? rest.substr(at + 1) : "";
            ok = !typed.empty() && validUtf8(typed);
            if (!ok) p.error = typed.empty() ? "no text after 'text'" : "the text is not UTF-8";
            s.event = eng::InputEvent(Kind::Text, 0, {}, eng::KeyCode::None, 0, 0, typed);
        } else if (w[0] == "hero") {
            ok = heroAction(w, s.action);
            if (!ok) p.error = "a battle action is 'hero die', 'hero skill ID [FACING 2-5]', 'hero item ID' or 'hero bomb'";
        } else {
            ok = p.fail("unknown event '" + w[0] + "' (touch, key, pad, text or hero)");
        }
        if (!ok) return fail(p.error);
        out.push_back(std::move(s));
    }
    return true;
}

// The hyphen after "hero" is at index 4, so "hero-skill 1129 3" reads "hero skill 1129 3" again.
std::string describeAction(const std::string& action) {
    std::string out = action;
    if (out.rfind("hero-", 0) == 0) out[4] = ' ';
    return out;
}

// An entry with an action is described by it alone, as its event was left at the defaults. The
// touch kinds leave the switch to share the point output at the end; the others return from their
// case.
std::string describeInput(const ScriptedInput& in, float windowHeight) {
    if (!in.action.empty()) return describeAction(in.action);
    const eng::InputEvent& e = in.event;
    std::ostringstream os;
    switch (e.kind) {
        case Kind::TouchBegan: os << "touch down "; break;
        case Kind::TouchMoved: os << "touch move "; break;
        case Kind::TouchEnded: os << "touch up "; break;
        case Kind::TouchCancelled: os << "touch cancel "; break;
        case Kind::KeyDown: return "key down " + keyName(e.key);
        case Kind::KeyUp: return "key up " + keyName(e.key);
        case Kind::ControllerConnected: os << "pad " << e.id << " connect"; return os.str();
        case Kind::ControllerDisconnected: os << "pad " << e.id << " disconnect"; return os.str();
        case Kind::ControllerKeyDown:
        case Kind::ControllerKeyUp:
            os << "pad " << e.id << (e.kind == Kind::ControllerKeyDown ? " down " : " up ")
               << nameOf(kButtons, eng::ControllerButton(e.button));
            return os.str();
        case Kind::ControllerAxis:
            os << "pad " << e.id << " axis " << nameOf(kAxes, eng::ControllerAxis(e.button)) << " " << e.value;
            return os.str();
        case Kind::Text:
            // What is typed may be a password: the log says how much, never what.
            os << "text " << e.text.size() << " bytes";
            return os.str();
    }
    // Undoes the flip made in touch, so windowHeight has to be the height the script was parsed
    // with: 640 - 340 gives 300 again.
    os << e.id << " " << e.point.x << " " << (windowHeight - e.point.y);
    return os.str();
}

// Takes everything due up to this frame, not just on it, so events of a skipped frame are made up
// for at the next call. next_ only moves forward, so no entry is posted twice.
void InputPlayer::post(int frame, eng::EventDispatcher& d) {
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const ScriptedInput& s = events_[next_++];
        // Logged before it is handed on, so the line stands ahead of whatever a battle action
        // writes.
        eng::gamelog::write("input", describeInput(s, height_));
        if (s.action.empty()) d.post(s.event);
        else if (actions) actions(s.action);
    }
}

}  // namespace host
