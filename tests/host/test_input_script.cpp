/*
 * Runs small text scripts through the input script parser and checks the events, the refusals and
 * the playback that come out. The local parse helper turns text into a list of scripted inputs or
 * an error, and two tables of cases cover accepted and refused lines. The later tests hand the
 * parsed list to an InputPlayer, which is stepped by frame number: engine events go to a
 * dispatcher, battle actions to a callback. A script has to be parsed whole before it is played,
 * and frames are posted in rising order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameLog.h"
#include "engine/Input.h"
#include "engine/Ref.h"
#include "host/InputScript.h"

namespace {

using Kind = eng::InputEvent::Kind;

// Window width, window height and the last frame a script may name. The expected error texts quote
// all three, and the expected y values are flipped against 640, so a change here means changing
// the tables too.
const host::InputScriptLimits kLimits{1136, 640, 300};

// Returns whatever the parser left in the list, even on failure, so the refusal test can see that
// nothing was kept. The error is set to empty on success, which makes a leftover message from the
// parser invisible to callers.
std::vector<host::ScriptedInput> parse(const std::string& text, std::string* error = nullptr) {
    std::vector<host::ScriptedInput> out;
    std::string e;
    bool ok = parseInputScript(text, kLimits, out, e);
    if (error) *error = ok ? "" : e;
    return out;
}

// The odd rows pin down the lexing: leading blanks, a tab between words and a trailing carriage
// return are accepted, while text keeps everything after the one space that ends its keyword, so a
// second space belongs to the typed string. The back key arrives as Escape.
TEST(InputScript, EveryEventKindParsesToItsEngineEvent) {
    struct Case {
        const char* line;
        Kind kind;
        int id;
        // Script points count y down from the top, so 284 becomes 640 - 284 = 356, and 640, still
        // accepted as the window's edge, becomes 0.
        eng::Vec2 point;  // GL: y up from the bottom
        eng::KeyCode key;
        // Holds the controller button or the axis, depending on the kind.
        int button;
        float value;
        const char* text;
    } cases[] = {
        {"1 touch down 0 568 284", Kind::TouchBegan, 0, {568, 356}, eng::KeyCode::None, 0, 0, ""},
        {"1 touch down 3 0 640", Kind::TouchBegan, 3, {0, 0}, eng::KeyCode::None, 0, 0, ""},
        {"7 key down back", Kind::KeyDown, 0, {}, eng::KeyCode::Escape, 0, 0, ""},
        {"7 key up left", Kind::KeyUp, 0, {}, eng::KeyCode::Left, 0, 0, ""},
        {"7 key down q", Kind::KeyDown, 0, {}, eng::KeyCode::Q, 0, 0, ""},
        {"7 key down 7", Kind::KeyDown, 0, {}, eng::KeyCode::Num7, 0, 0, ""},
        {"8 pad 1 down dpleft", Kind::ControllerKeyDown, 1, {}, eng::KeyCode::None,
         int(eng::ControllerButton::DpadLeft), 0, ""},
        {"8 pad 0 up a", Kind::ControllerKeyUp, 0, {}, eng::KeyCode::None, int(eng::ControllerButton::A), 0, ""},
        {"8 pad 2 axis lefty -0.5", Kind::ControllerAxis, 2, {}, eng::KeyCode::None, int(eng::ControllerAxis::LeftY),
         -0.5f, ""},
        {"8 pad 0 axis righttrigger 1", Kind::ControllerAxis, 0, {}, eng::KeyCode::None,
         int(eng::ControllerAxis::TriggerRight), 1, ""},
        {"9 pad 4 connect", Kind::ControllerConnected, 4, {}, eng::KeyCode::None, 0, 0, ""},
        {"9 pad 4 disconnect", Kind::ControllerDisconnected, 4, {}, eng::KeyCode::None, 0, 0, ""},
        {"10 text  two  spaces 坦克", Kind::Text, 0, {}, eng::KeyCode::None, 0, 0, " two  spaces 坦克"},
        {"  11\tkey down enter\r", Kind::KeyDown, 0, {}, eng::KeyCode::Enter, 0, 0, ""},
    };
    // Every field is compared in every case, so a value that strays into a field its kind does not
    // use fails as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        std::vector<host::ScriptedInput> got = parse(c.line, &error);
        ASSERT_EQ(got.size(), 1u) << error;
        const eng::InputEvent& e = got[0].event;
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.id, c.id);
        EXPECT_EQ(e.point, c.point);
        EXPECT_EQ(e.key, c.key);
        EXPECT_EQ(e.button, c.button);
        EXPECT_FLOAT_EQ(e.value, c.value);
        EXPECT_EQ(e.text, c.text);
    }
}

TEST(InputScript, ABadLineIsRefusedWithItsNumber) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"# c\n\n0 key down back", "line 3: bad frame '0'"},
        {"x touch down 0 1 1", "line 1: bad frame 'x'"},
        {"5 key down back\n4 key up back", "line 2: frame 4 comes before"},
        {"301 key down back", "line 1: frame 301 is after the run's last frame 300"},
        {"5", "line 1: no event"},
        {"5 jump", "line 1: unknown event 'jump'"},
        {"5 touch press 0 1 1", "line 1: unknown touch action 'press'"},
        {"5 touch down 0 1", "line 1: a touch is"},
        {"5 touch down -1 1 1", "line 1: bad touch id '-1'"},
        {"5 touch down 0 1 y", "line 1: bad point"},
        {"5 touch down 0 1137 10", "line 1: point 1137 10 is outside the 1136 x 640 window"},
        {"5 touch down 0 10 -1", "line 1: point 10 -1 is outside"},
        {"5 touch move 0 1 1", "line 1: touch 0 is not down"},
        {"5 touch down 0 1 1\n6 touch down 0 2 2", "line 2: touch 0 is already down"},
        {"5 touch down 0 1 1\n6 touch up 0 1 1\n7 touch up 0 1 1", "line 3: touch 0 is not down"},
        {"5 key down escape", "line 1: unknown key 'escape'"},
        {"5 key press back", "line 1: a key is"},
        {"5 pad x down a", "line 1: a controller event is"},
        {"5 pad 0 down z", "line 1: unknown controller button 'z'"},
        {"5 pad 0 axis leftx 1.5", "line 1: axis value '1.5' is not in -1..1"},
        {"5 pad 0 axis wheel 0", "line 1: unknown controller axis 'wheel'"},
        {"5 pad 0 connect now", "line 1: 'pad <n> connect' takes nothing more"},
        {"5 text", "line 1: no text after 'text'"},
        {"5 text \xff\xfe", "line 1: the text is not UTF-8"},
        {"5 hero", "line 1: a battle action is 'hero die'"},
        {"5 hero die now", "line 1: a battle action is 'hero die'"},
        {"5 hero jump", "line 1: a battle action is 'hero die'"},
        {"5 hero skill", "line 1: a battle action is 'hero die'"},
        {"5 hero skill x", "line 1: a battle action is 'hero die'"},
        {"5 hero skill 1129 6", "line 1: a battle action is 'hero die'"},
        {"5 hero skill 1129 3 now", "line 1: a battle action is 'hero die'"},
        {"5 hero item", "line 1: a battle action is 'hero die'"},
        {"5 hero item 0", "line 1: a battle action is 'hero die'"},
        {"5 hero item 12x", "line 1: a battle action is 'hero die'"},
        {"5 hero item 104 2", "line 1: a battle action is 'hero die'"},
        {"5 hero bomb 3", "line 1: a battle action is 'hero die'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string error;
        // One bad line discards the whole script: in the case with frames 5 and 4 the first line
        // is good, yet the list is empty.
        EXPECT_TRUE(parse(c.script, &error).empty());
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test and the rest of the message may vary.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// A battle action is no engine event: the player logs it and hands it on, in file order.
TEST(InputScript, BattleActionGoesToTheActionHookNotTheDispatcher) {
    std::string error;
    std::vector<host::ScriptedInput> got =
        parse("3 hero die\n3 key down back\n4 hero skill 1129 3\n4 hero skill 1100\n4 hero item 104\n5 hero bomb", &error);
    ASSERT_EQ(got.size(), 6u) << error;
    EXPECT_EQ(got[0].action, "hero-die");
    EXPECT_EQ(host::describeInput(got[0], 640), "hero die");
    // An empty action is what marks an ordinary engine event.
    EXPECT_TRUE(got[1].action.empty());
    EXPECT_EQ(got[2].action, "hero-skill 1129 3");
    EXPECT_EQ(host::describeInput(got[2], 640), "hero skill 1129 3");
    EXPECT_EQ(got[3].action, "hero-skill 1100 0") << "no facing: the hero's own";
    EXPECT_EQ(got[4].action, "hero-item 104");
    EXPECT_EQ(host::describeInput(got[4], 640), "hero item 104");
    EXPECT_EQ(got[5].action, "hero-bomb");
    EXPECT_EQ(host::describeInput(got[5], 640), "hero bomb");

    host::InputPlayer player(got, 640);
    std::vector<std::string> actions;
    player.actions = [&actions](const std::string& a) { actions.push_back(a); };
    eng::EventDispatcher dispatcher;
    // Nothing is due before frame 3, so the callback stays quiet.
    player.post(2, dispatcher);
    EXPECT_TRUE(actions.empty());
    player.post(3, dispatcher);
    EXPECT_EQ(actions, std::vector<std::string>{"hero-die"});
    player.post(4, dispatcher);
    // The list accumulates over frames; frame 4 adds its three actions in file order, and the key
    // event of frame 3 never shows up here.
    EXPECT_EQ(actions, (std::vector<std::string>{"hero-die", "hero-skill 1129 3", "hero-skill 1100 0", "hero-item 104"}));
    player.post(5, dispatcher);
    EXPECT_EQ(actions.back(), "hero-bomb");
    EXPECT_TRUE(player.done());
}

// Several fingers at once, each tracked by its id; the player posts each frame's events in file
// order and logs them in screen points.
TEST(InputScript, PlayerPostsEachFramesEventsInOrderAndLogsThem) {
    std::string error;
    std::vector<host::ScriptedInput> events = parse(
        "2 touch down 1 100 100\n"
        "2 touch down 2 200 600\n"
        "4 touch move 1 110 90\n"
        "4 touch up 2 200 600\n"
        "4 text secret-typed\n"
        "6 touch up 1 110 90\n",
        &error);
    ASSERT_EQ(events.size(), 6u) << error;
    std::vector<std::string> lines;
    eng::gamelog::setSink([&](const std::string& l) { lines.push_back(l); });

    // One listener per finger, each refusing the other's touch.
    eng::EventDispatcher d;
    std::vector<std::string> seen;
    std::vector<eng::TouchListener*> fingers;
    for (int finger : {1, 2}) {
        auto* l = eng::TouchListener::create();
        // Paired with the release after the run, so the raw pointers in fingers stay valid until
        // each listener has been removed from the dispatcher.
        l->retain();
        // The finger number is captured by value because the loop variable is gone when the touch
        // arrives. Returning false gives the touch up, so its later move and end do not reach this
        // listener.
        l->onTouchBegan = [&seen, finger](eng::Touch* t) {
            if (t->id != finger) return false;
            seen.push_back("began " + std::to_string(t->id));
            return true;
        };
        l->onTouchMoved = [&](eng::Touch* t) { seen.push_back("moved " + std::to_string(t->id)); };
        l->onTouchEnded = [&](eng::Touch* t) { seen.push_back("ended " + std::to_string(t->id)); };
        d.addFixedListener(l, finger);
        fingers.push_back(l);
    }

    host::InputPlayer player(events, 640);
    std::vector<size_t> perFrame;
    for (int frame = 1; frame <= 6; ++frame) {
        // Set before posting, because the player logs while it posts and each line starts with
        // this number.
        eng::gamelog::setFrame(frame);
        player.post(frame, d);
        // Delivers the queued events now, so the count taken next includes this frame's touches.
        d.dispatchQueued();
        perFrame.push_back(seen.size());
    }
    eng::gamelog::close();
    for (eng::TouchListener* l : fingers) {
        d.removeFixedListener(l);
        l->release();
    }
    eng::AutoreleasePool::instance().drain();

    // Running totals: two begans on frame 2, a move and an end on frame 4, the last end on frame
    // 6. The text event adds nothing, since no touch listener hears it.
    EXPECT_EQ(perFrame, (std::vector<size_t>{0, 2, 2, 4, 4, 5}));
    EXPECT_EQ(seen, (std::vector<std::string>{"began 1", "began 2", "moved 1", "ended 2", "ended 1"}));
    EXPECT_TRUE(player.done());
    // Points are flipped back with the height of 640 and read as in the script. Typed text is
    // logged only by its length, 12 bytes for "secret-typed", so its content stays out of the log.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "2 input touch down 1 100 100", "2 input touch down 2 200 600", "4 input touch move 1 110 90",
                         "4 input touch up 2 200 600", "4 input text 12 bytes", "6 input touch up 1 110 90"}));
}

}  // namespace
