// The TV controller on the headless engine: controller buttons and the stick through the engine's
// dispatch onto the real HUD (control events captured on the send queue), the phone remote's
// datagrams on a real loopback socket (ephemeral port), the pointer and its simulated touches, the
// exit dialog and the help scene.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "battle/ExitGameLayer.h"
#include "battle/TVControllerInput.h"
#include "battle/TVGameController.h"
#include "battle/TVGameCtrlDescLayer.h"
#include "engine/Platform.h"
#include "foundation/AppDelegate.h"
#include "hud_fixture.h"
#include "support/recording_activity.h"
#include "ui/ButtonSprite.h"

namespace {

using eng::ControllerAxis;
using eng::ControllerButton;
using eng::InputEvent;
using eng::Vec2;
using K = tv::KeyAction;

// ------------------------------------------------------------------ the key table

TEST(TvKeyTable, EveryKeyDownAndUpInBothModes) {
    // One key in one mode, with the action expected on press and on release. A key whose meaning
    // depends on the mode has two rows: 1010 is pad(4, 0.1, 0.9) with the pointer off and a
    // vertical pointer speed of 0.4 with it on.
    struct Row {
        int code;
        bool pointer;
        K down, up;
    };
    // A default-built action means the key does nothing. Since same() compares each value, a row
    // expecting none also fails when a leftover vector or speed comes back.
    const K none{};
    // These makers fill the values their kind uses and zero the others, so an action that carries,
    // say, both a pad vector and a pointer speed fails its row.
    auto pad = [](int c, float vx = 0, float vy = 0) { return K{K::kPad, c, vx, vy, 0}; };
    auto px = [](float v) { return K{K::kPointerX, 0, 0, 0, v}; };
    auto py = [](float v) { return K{K::kPointerY, 0, 0, 0, v}; };
    auto just = [](K::Kind k) { return K{k, 0, 0, 0, 0}; };
    // Releasing a direction gives pad(1) with no vector in pad mode. In pointer mode it zeroes the
    // speed of that one axis, which lets two held directions be released one at a time.
    const Row rows[] = {
        {1004, false, pad(6), none},
        {1004, true, pad(6), none},
        {1005, false, pad(10), none},
        {1007, false, pad(8), none},
        {1008, true, pad(9), none},
        {1010, false, pad(4, 0.1f, 0.9f), pad(1)},
        {1011, false, pad(5, 0.1f, -0.9f), pad(1)},
        {1012, false, pad(2, -0.9f, 0.1f), pad(1)},
        {1013, false, pad(3, 0.9f, 0.1f), pad(1)},
        {1010, true, py(0.4f), py(0)},
        {1011, true, py(-0.4f), py(0)},
        {1012, true, px(-0.4f), px(0)},
        {1013, true, px(0.4f), px(0)},
        {1015, false, just(K::kTouchBegin), just(K::kTouchEnd)},
        {1015, true, just(K::kTouchBegin), just(K::kTouchEnd)},
        {1016, false, pad(7), none},
        {1021, false, just(K::kTogglePointerMode), none},
        {1021, true, just(K::kTogglePointerMode), none},
        {1022, false, just(K::kExitDialog), none},
        {1022, true, just(K::kExitDialog), none},
        {1006, false, none, none},
        {1009, false, none, none},
        {1014, false, none, none},
        {1017, false, none, none},
        {1019, false, none, none},
        {1023, false, none, none},
        {999, false, none, none},
        {0, true, none, none},
    };
    // Floats are compared with ==, so the key table has to hold exactly these values; a close one
    // such as 0.41 fails.
    auto same = [](const K& a, const K& b) {
        return a.kind == b.kind && a.pad == b.pad && a.vx == b.vx && a.vy == b.vy && a.speed == b.speed;
    };
    for (const Row& r : rows) {
        // same() yields only a bool, so without the trace a failure would not say which code and
        // mode it came from.
        SCOPED_TRACE(testing::Message() << "code " << r.code << (r.pointer ? " pointer mode" : ""));
        EXPECT_TRUE(same(tv::KeyDownAction(r.code, r.pointer), r.down));
        EXPECT_TRUE(same(tv::KeyUpAction(r.code, r.pointer), r.up));
    }
}

TEST(TvKeyTable, ButtonsAxesAndTheRemotesKeys) {
    const std::pair<ControllerButton, int> buttons[] = {
        {ControllerButton::A, 1004},          {ControllerButton::B, 1005},         {ControllerButton::X, 1007},
        {ControllerButton::Y, 1008},          {ControllerButton::DpadUp, 1010},    {ControllerButton::DpadDown, 1011},
        {ControllerButton::DpadLeft, 1012},   {ControllerButton::DpadRight, 1013}, {ControllerButton::LeftShoulder, 1015},
        {ControllerButton::RightShoulder, 1016}, {ControllerButton::Start, 1021},  {ControllerButton::Back, 1022},
    };
    for (auto [b, code] : buttons) EXPECT_EQ(tv::KeyCodeOf(b), code) << int(b);
    EXPECT_EQ(tv::AxisCodeOf(ControllerAxis::LeftX), 1000);
    EXPECT_EQ(tv::AxisCodeOf(ControllerAxis::LeftY), 1001);
    EXPECT_EQ(tv::AxisCodeOf(ControllerAxis::RightX), 1002);
    EXPECT_EQ(tv::AxisCodeOf(ControllerAxis::RightY), 1003);
    // The whole range is scanned instead of a list of good codes, so a code accepted by mistake
    // fails as well. Passing this filter does not mean that a key acts: 1009, 1014, 1019 and 1023
    // are accepted here, yet have no action in the table above.
    std::vector<int> accepted;
    for (int c = 1000; c <= 1024; ++c)
        if (tv::RemoteKeyAccepted(c)) accepted.push_back(c);
    EXPECT_EQ(accepted, std::vector<int>({1004, 1005, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016,
                                          1019, 1020, 1021, 1022, 1023}));
}

// A stop needs both axes below 0.1 in size: (0.099, -0.099) stops, while (0.1, 0) already gives
// direction 3. Otherwise the axis with the larger size decides, and its sign picks the side: 2 and
// 3 for negative and positive x, 4 and 5 for positive and negative y. A tie such as (0.5, 0.5)
// gives direction 0 without a stop.
TEST(TvKeyTable, StickStepStopsInsideTheRestZoneAndOtherwiseTakesTheLargerAxis) {
    struct Row {
        float x, y;
        int direction;
        bool stop;
    } rows[] = {
        {-0.8f, 0.2f, 2, false}, {0.8f, -0.3f, 3, false}, {0.2f, 0.9f, 4, false}, {-0.3f, -0.7f, 5, false},
        {0.05f, 0.08f, 0, true}, {0, 0, 0, true},          {0.5f, 0.5f, 0, false}, {0.099f, -0.099f, 0, true},
        {0.1f, 0, 3, false},
    };
    for (const Row& r : rows) {
        tv::StickStep s = tv::DecideStick(r.x, r.y);
        EXPECT_EQ(s.direction, r.direction) << r.x << "," << r.y;
        EXPECT_EQ(s.stop, r.stop) << r.x << "," << r.y;
    }
    // One axis outside the rest zone is enough to count as deflected, whatever its sign.
    EXPECT_FALSE(tv::StickDeflected(0.05f, -0.09f));
    EXPECT_TRUE(tv::StickDeflected(0, -0.4f));
}

TEST(TvDatagram, ShortDatagramsReadMissingWordsAsZeroAndExtraBytesAreIgnored) {
    const unsigned char one[] = {3};
    tv::Datagram d = tv::ReadDatagram(one, 1);
    EXPECT_EQ(d.type, 3);
    EXPECT_EQ(d.word, 0);
    // Fourteen of the sixteen bytes, as little-endian 32-bit words: type 2, word 0, x 0x32 = 50,
    // then only the low half of y.
    const unsigned char partial[] = {2, 0, 0, 0, 0, 0, 0, 0, 0x32, 0, 0, 0, 0xe7, 0xff};
    d = tv::ReadDatagram(partial, sizeof partial);
    EXPECT_EQ(d.x, 50);
    EXPECT_EQ(d.y, 0xffe7);  // the top two bytes are missing, so zero
    // The round trip shows that negative numbers survive when all four bytes arrive: -25 travels
    // as e7 ff ff ff. The cut datagram above holds the same low bytes but reads as 65511, because
    // its upper half is filled with zeros and not with the sign.
    auto bytes = tv::WriteDatagram({1, 1022, -25, 7});
    d = tv::ReadDatagram(bytes.data(), bytes.size());
    EXPECT_EQ(d.type, 1);
    EXPECT_EQ(d.word, 1022);
    EXPECT_EQ(d.x, -25);
    EXPECT_EQ(d.y, 7);
}

// ------------------------------------------------------------------ the layer on the engine

// A layer that claims every touch and records it.
class TouchRecorder : public eng::Layer {
public:
    static TouchRecorder* create() { return eng::makeRef<TouchRecorder>(); }
    bool init() override {
        if (!Layer::init()) return false;
        auto* l = eng::TouchListener::create();
        l->swallowTouches = true;
        // Returning true claims the touch, and together with swallowTouches keeps it from the
        // layers below. The location is copied at this moment, so later movement of the touch does
        // not change the record.
        l->onTouchBegan = [this](eng::Touch* t) {
            began.push_back({t->id, t->getLocation()});
            return true;
        };
        l->onTouchEnded = [this](eng::Touch* t) { ended.push_back({t->id, t->getLocation()}); };
        addEventListener(l);
        return true;
    }
    // Touch id and location, in order of arrival. The tests match a began entry with its ended
    // entry by id.
    std::vector<std::pair<int, Vec2>> began, ended;
};

// The phone remote: a datagram socket on loopback aimed at the controller's port.
class Remote {
public:
    // The socket is not bound here; the system gives it a port at the first send. That sender
    // address is the one a probe's answer has to come back to.
    explicit Remote(int port) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        to_.sin_family = AF_INET;
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to_.sin_port = htons(static_cast<uint16_t>(port));
    }
    ~Remote() { close(fd_); }
    void send(const tv::Datagram& d) {
        auto bytes = tv::WriteDatagram(d);
        sendBytes(bytes.data(), bytes.size());
    }
    // ASSERT_EQ needs a function that returns void, and on failure it leaves only this helper: the
    // test that called it runs on.
    void sendBytes(const unsigned char* b, size_t n) {
        ASSERT_EQ(sendto(fd_, b, n, 0, reinterpret_cast<sockaddr*>(&to_), sizeof to_), ssize_t(n));
    }
    // One answer, waiting at most a second; empty when none came.
    std::vector<unsigned char> answer() {
        pollfd p{fd_, POLLIN, 0};
        // The limit makes a missing answer testable. A test that expects none spends the full
        // second here.
        if (poll(&p, 1, 1000) != 1) return {};
        // Larger than the sixteen bytes expected, so an answer that is too long shows up as such
        // and is not cut to the right size.
        unsigned char buf[64];
        ssize_t n = recv(fd_, buf, sizeof buf, 0);
        return n > 0 ? std::vector<unsigned char>(buf, buf + n) : std::vector<unsigned char>{};
    }

private:
    int fd_ = -1;
    sockaddr_in to_{};
};

// Puts a TV controller into the HUD fixture's scene and feeds it through the engine's input
// dispatch. startHud(2) gives a room game, where pad actions become control events read with
// sentTypes(); startHud(0) gives the copy mode, where they show up in field->moves. A test that
// skips startHud() runs the controller without a HUD. Each sentTypes() call returns just the
// events since the one before, so the order of the checks matters.
class TvController : public hudtest::HudTest {
protected:
    void SetUp() override {
        setenv("TB_TV_REMOTE_PORT", "0", 1);  // an ephemeral port per test
        HudTest::SetUp();
        // Both flags are globals that outlive a test, so a pointer mode left on by one test would
        // change what the direction keys do in the next.
        bSwitchPadBeMouse = false;
        bTvClickEnterGame = false;
    }
    void TearDown() override {
        // The director is reset before the base fixture is taken down, and the environment
        // variable goes last, after the layers that may read it.
        director()->reset();
        HudTest::TearDown();
        bSwitchPadBeMouse = false;
        unsetenv("TB_TV_REMOTE_PORT");
    }
    // The layer sits at z-order 5, above the touch recorders the tests add at 4. The scene owns
    // it; tvc is a plain pointer that must not be used once the layer has been removed.
    TVGameController* addController() {
        tvc = TVGameController::create();
        scene->addChild(tvc, 5, TVGameController::kSceneTag);
        return tvc;
    }
    // Goes through the engine's dispatch and not straight to the layer, so the layer's listener
    // registration is exercised too. The button travels as a plain int behind the key code, which
    // stays None.
    void button(ControllerButton b, bool down) {
        input()->dispatch(InputEvent(down ? InputEvent::Kind::ControllerKeyDown : InputEvent::Kind::ControllerKeyUp, 0,
                                     {}, eng::KeyCode::None, int(b)));
    }
    // One event carries one axis. A diagonal position therefore takes two calls, and the axis that
    // is not mentioned keeps its last value.
    void axis(ControllerAxis a, float v) {
        input()->dispatch(InputEvent(InputEvent::Kind::ControllerAxis, 0, {}, eng::KeyCode::None, int(a), v));
    }
    Vec2 pointer() const { return tvc->GetPointer()->getPosition(); }
    // Null when no child has the tag, and also when the child with the tag is of another class.
    ExitGameLayer* exitDialog() const {
        return dynamic_cast<ExitGameLayer*>(tvc->getChildByTag(TVGameController::kExitDialogTag));
    }

    TVGameController* tvc = nullptr;
};

TEST_F(TvController, ControllerButtonsDriveTheHudInARoomGame) {
    startHud(2);
    addController();
    button(ControllerButton::DpadRight, true);
    EXPECT_EQ(sentTypes(), std::vector<int>({wire::kRight}));
    // The release maps to pad(1), which goes out as the stop event.
    button(ControllerButton::DpadRight, false);
    EXPECT_EQ(sentTypes(), std::vector<int>({wire::kCtrlStop}));
    button(ControllerButton::A, true);
    button(ControllerButton::A, false);  // no key-up action
    // A is code 1004, whose action is pad(6), and that number is the event type sent. Only one
    // event appears because the release has no action.
    EXPECT_EQ(sentTypes(), std::vector<int>({6}));
    button(ControllerButton::Guide, true);  // no row in the table
    button(ControllerButton::LeftStick, true);
    EXPECT_TRUE(sentTypes().empty());
}

TEST_F(TvController, DpadWalksTheHeroAtTheTvSpeedInTheCopyMode) {
    startHud(0);
    addController();
    button(ControllerButton::DpadUp, true);
    frames(3);
    ASSERT_FALSE(field->moves.empty());
    // The vector is the one from the key table's row for 1010, so the hero walks with the table's
    // values unchanged.
    EXPECT_EQ(field->moves.back(), Vec2(0.1f, 0.9f));
    button(ControllerButton::DpadUp, false);
    // Moves made before the release are dropped, so anything recorded from here on would mean that
    // the hero kept walking.
    field->moves.clear();
    frames(3);
    EXPECT_TRUE(field->moves.empty());
}

TEST_F(TvController, PointerModeMovesThePointerAndSendsNoPadEvents) {
    startHud(2);
    addController();
    button(ControllerButton::Start, true);
    // Only the press switches the mode. If the release did so too, the mode would be off again at
    // the next line.
    button(ControllerButton::Start, false);
    ASSERT_TRUE(bSwitchPadBeMouse);
    const Vec2 start = pointer();
    // Each key sets the speed of its own axis, so two held keys move the pointer diagonally.
    button(ControllerButton::DpadRight, true);
    button(ControllerButton::DpadUp, true);
    frames(5);
    EXPECT_EQ(tvc->GetPointerSpeed(), Vec2(0.4f, 0.4f));
    EXPECT_EQ(pointer(), start + Vec2(20, 20));  // 0.4 × 10 × scale 1, five frames
    // Zeroes x alone; the key still held keeps y at 0.4.
    button(ControllerButton::DpadRight, false);
    frames(1);
    EXPECT_EQ(tvc->GetPointerSpeed(), Vec2(0, 0.4f));
    button(ControllerButton::DpadUp, false);
    // Nothing was read from the queue earlier in this test, so this covers all the presses and
    // releases above, the switch into pointer mode included.
    EXPECT_TRUE(sentTypes().empty());
    button(ControllerButton::Start, true);  // back to the hero
    EXPECT_FALSE(bSwitchPadBeMouse);
}

TEST_F(TvController, StickSendsItsDirectionAndOneStopWhenBackAtRest) {
    startHud(2);
    addController();
    axis(ControllerAxis::LeftX, 0.05f);  // noise at rest wakes nothing
    frames(2);
    EXPECT_FALSE(tvc->IsStickActive());
    EXPECT_TRUE(sentTypes().empty());
    // Beyond the 0.1 rest zone, so the stick becomes active, and x as the larger axis gives
    // direction 2, left.
    axis(ControllerAxis::LeftX, -0.7f);
    frames(3);
    EXPECT_EQ(sentTypes(), std::vector<int>({wire::kLeft}));  // held: sent once
    // Now y outweighs x, 0.9 against 0.7, and the direction changes while the stick is still held.
    // The old direction is stopped before the new one is sent, hence two events.
    axis(ControllerAxis::LeftY, -0.9f);  // pushed up: the engine's y grows downwards
    frames(3);
    EXPECT_EQ(sentTypes(), std::vector<int>({wire::kCtrlStop, wire::kUp}));
    // Both axes must come back below 0.1 before the stop is sent. With x alone at rest, y at -0.9
    // would still mean up.
    axis(ControllerAxis::LeftX, 0.05f);
    axis(ControllerAxis::LeftY, -0.08f);
    frames(3);
    EXPECT_EQ(sentTypes(), std::vector<int>({wire::kCtrlStop}));
    EXPECT_FALSE(tvc->IsStickActive());
}

// Without startHud() the pad actions have no receiver. They must be dropped quietly, neither
// queued for sending nor turned into hero moves.
TEST_F(TvController, NoHudDropsPadEvents) {
    addController();
    button(ControllerButton::A, true);
    button(ControllerButton::DpadLeft, true);
    frames(2);
    EXPECT_TRUE(sentTypes().empty());
    EXPECT_TRUE(field->moves.empty());
}

// ------------------------------------------------------------------ the remote

TEST_F(TvController, ProbeIsAnsweredWithSixteenBytesToTheSender) {
    addController();
    ASSERT_GE(VJoyStickSocket, 0);
    Remote remote(TVGameController::BoundRemotePort());
    // The layer reads its socket while a frame runs, so each send has to be followed by at least
    // one frame before its effect can be checked.
    remote.send({tv::kProbe, 0, 0, 0});
    frames(1);
    // Read as a datagram, the answer is type 4 followed by three zero words.
    std::vector<unsigned char> want(16, 0);
    want[0] = 4;
    EXPECT_EQ(remote.answer(), want);
    const unsigned char shortest[] = {0};  // one byte: a probe, the rest read as zero
    remote.sendBytes(shortest, 1);
    frames(1);
    EXPECT_EQ(remote.answer(), want);
    remote.send({tv::kKey, 1004, 0, 0});  // not a probe: no answer
    frames(1);
    EXPECT_TRUE(remote.answer().empty());
}

TEST_F(TvController, RemoteKeysOutsideTheTableDoNothingAndTheExitKeyOpensTheDialog) {
    startHud(2);
    addController();
    Remote remote(TVGameController::BoundRemotePort());
    // 1006, 1017 and 1018 lie among the key codes but are refused by the remote's filter, 1000 is
    // an axis code, and 2000 is far outside the range. Each gets its own frame because one frame
    // takes one datagram.
    for (int code : {1006, 1017, 1018, 1000, 2000}) {
        remote.send({tv::kKey, code, 0, 0});
        frames(1);
    }
    // 1004 would be a valid key, so only the type can be the reason why nothing happens.
    remote.send({7, 1004, 0, 0});  // an unknown type
    frames(1);
    EXPECT_TRUE(sentTypes().empty());
    EXPECT_EQ(exitDialog(), nullptr);
    remote.send({tv::kKey, 1013, 0, 0});  // a direction: no key-up ever follows by datagram
    // Several frames pass without a release, yet the direction is sent once and not once per
    // frame.
    frames(3);
    EXPECT_EQ(sentTypes(), std::vector<int>({wire::kRight}));
    remote.send({tv::kKey, 1022, 0, 0});
    frames(1);
    EXPECT_NE(exitDialog(), nullptr);
}

TEST_F(TvController, PointerSpeedDatagramMovesThePointerUntilTheScreenEdge) {
    addController();
    Remote remote(TVGameController::BoundRemotePort());
    const Vec2 start = pointer();
    // Speeds arrive in hundredths: 50 becomes 0.5 and -25 becomes -0.25. The pointer then moves by
    // ten times the speed in each frame.
    remote.send({tv::kPointerSpeed, 0, 50, -25});
    frames(1);  // received at the end of this frame
    EXPECT_EQ(tvc->GetPointerSpeed(), Vec2(0.5f, -0.25f));
    frames(4);
    EXPECT_EQ(pointer(), start + Vec2(20, -10));  // (5s, -2.5s) a frame
    // Far more frames than needed: from the middle of the window at (568, 320), the right edge is
    // reached after 114 frames and the lower one after 128.
    frames(400);
    EXPECT_EQ(pointer(), Vec2(1136, 0));  // held at the corner of the window
    // A speed this large would carry the pointer millions of units in a single frame. It still has
    // to end exactly in the opposite corner.
    remote.send({tv::kPointerSpeed, 0, -100000000, 100000000});
    frames(3);
    EXPECT_EQ(pointer(), Vec2(0, 640));
}

TEST_F(TvController, PointerOffsetsAreTakenFromTheAnchorAndKeptOnScreen) {
    addController();
    Remote remote(TVGameController::BoundRemotePort());
    const Vec2 start = pointer();
    // The anchor datagram stores the pointer's current position and does not move it. The offsets
    // that follow are added to that stored point.
    remote.send({tv::kPointer, tv::kPointerAnchor, 0, 0});
    frames(1);
    remote.send({tv::kPointer, tv::kPointerMove, 30, -40});
    frames(1);
    EXPECT_EQ(pointer(), start + Vec2(30, -40));
    remote.send({tv::kPointer, tv::kPointerMove, 10, 5});  // from the anchor, not from the last move
    frames(1);
    EXPECT_EQ(pointer(), start + Vec2(10, 5));
    // The target lies far outside the window, so each coordinate is held at its own edge: x at
    // 1136, y at 0.
    remote.send({tv::kPointer, tv::kPointerMove, 5000, -5000});
    frames(1);
    EXPECT_EQ(pointer(), Vec2(1136, 0));
    // The second anchor sub-type works like the first. It takes the position as limited to the
    // screen, so the next offset gives 1136 - 36 = 1100 and 0 + 40 = 40, and not values counted
    // from the unreachable target.
    remote.send({tv::kPointer, tv::kPointerAnchor2, 0, 0});  // anchored at the corner now
    frames(1);
    remote.send({tv::kPointer, tv::kPointerMove, -36, 40});
    frames(1);
    EXPECT_EQ(pointer(), Vec2(1100, 40));
    remote.send({tv::kPointer, 9, 100, 100});  // an unknown sub-type
    frames(1);
    EXPECT_EQ(pointer(), Vec2(1100, 40));
}

TEST_F(TvController, OneDatagramIsTakenEachFrame) {
    addController();
    Remote remote(TVGameController::BoundRemotePort());
    // Both datagrams wait in the socket's buffer when the frame starts. The first frame applies 10
    // as 0.1, and the second must still find 20 there, neither lost nor merged with the first.
    remote.send({tv::kPointerSpeed, 0, 10, 0});
    remote.send({tv::kPointerSpeed, 0, 20, 0});
    frames(1);
    EXPECT_EQ(tvc->GetPointerSpeed(), Vec2(0.1f, 0));
    frames(1);
    EXPECT_EQ(tvc->GetPointerSpeed(), Vec2(0.2f, 0));
}

// A remote tap goes into the engine's touch input at the pointer; its id comes from a counter,
// so the battle's random sequence is the same with and without the taps.
TEST_F(TvController, RemoteTapTouchesAtThePointerAndLeavesTheRandomSequenceUnchanged) {
    addController();
    auto* recorder = TouchRecorder::create();
    scene->addChild(recorder, 4);
    Remote remote(TVGameController::BoundRemotePort());
    auto draws = [] {
        std::vector<long> out;
        for (int i = 0; i < 8; ++i) out.push_back(eng::platform::random());
        return out;
    };
    eng::platform::seedRandom(4711);
    // Six frames, just as many as the run with taps takes (1 + 1 + 2 + 2). Frame code that draws
    // random numbers then draws equally often in both runs, and only the taps can make a
    // difference.
    frames(6);
    const std::vector<long> without = draws();

    eng::platform::seedRandom(4711);
    remote.send({tv::kPointer, tv::kPointerAnchor, 0, 0});
    frames(1);
    remote.send({tv::kPointer, tv::kPointerMove, -100, 50});
    frames(1);
    // One click datagram produces both the began and the ended touch; the remote sends no separate
    // release.
    remote.send({tv::kPointer, tv::kPointerClick, 0, 0});
    frames(2);  // received, then dispatched as the next frame's input
    remote.send({tv::kPointer, tv::kPointerClick, 0, 0});
    frames(2);
    EXPECT_EQ(draws(), without);

    // The pointer starts at (568, 320), the middle of the 1136 by 640 window, and the offset of
    // (-100, 50) leads here.
    const Vec2 at(468, 370);
    ASSERT_EQ(recorder->began.size(), 2u);
    ASSERT_EQ(recorder->ended.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(recorder->began[i].second, at);
        EXPECT_EQ(recorder->ended[i].second, at);
        // A touch has to end under the id it began with, while the next tap gets a new one. Ids
        // start at kFirstPointerTouchID, which keeps them apart from low ids such as the 1 used
        // for direct touches in these tests.
        EXPECT_EQ(recorder->ended[i].first, recorder->began[i].first);
        EXPECT_GE(recorder->began[i].first, TVGameController::kFirstPointerTouchID);
    }
    EXPECT_NE(recorder->began[0].first, recorder->began[1].first);
}

TEST_F(TvController, ShoulderHoldsTheSimulatedTouchAndASecondPressEndsTheFirst) {
    addController();
    auto* recorder = TouchRecorder::create();
    scene->addChild(recorder, 4);
    // The shoulder's press begins a touch and only its release ends it, unlike the remote's click.
    button(ControllerButton::LeftShoulder, true);
    frames(1);
    ASSERT_EQ(recorder->began.size(), 1u);
    EXPECT_TRUE(recorder->ended.empty());  // held
    EXPECT_TRUE(tvc->IsPointerTouchDown());
    // The remote clicks while the shoulder is held: the held touch ends before the click's begins,
    // so the claimer is free to take it.
    Remote remote(TVGameController::BoundRemotePort());
    remote.send({tv::kPointer, tv::kPointerClick, 0, 0});
    frames(2);
    // The full order is began 0, ended 0, began 1, ended 1. Matching the ids pairwise shows that
    // no touch is left open and none is ended twice.
    ASSERT_EQ(recorder->began.size(), 2u);
    ASSERT_EQ(recorder->ended.size(), 2u);
    EXPECT_EQ(recorder->ended[0].first, recorder->began[0].first);
    EXPECT_EQ(recorder->ended[1].first, recorder->began[1].first);
    // The click has already ended the shoulder's touch, so this release must not send another end
    // for it.
    button(ControllerButton::LeftShoulder, false);  // nothing is down any more
    frames(1);
    EXPECT_EQ(recorder->ended.size(), 2u);
    EXPECT_FALSE(tvc->IsPointerTouchDown());
}

// ------------------------------------------------------------------ the socket's life

TEST_F(TvController, RemoteSocketIsOpenOnlyWhileAControllerLayerExists) {
    addController();
    const int fd = VJoyStickSocket;
    ASSERT_GE(fd, 0);
    EXPECT_NE(TVGameController::BoundRemotePort(), 0);
    // The descriptor is a global shared by the controller layers, and it closes with the last of
    // them. This lets one scene's controller overlap another's without losing the remote.
    auto* second = TVGameController::create();  // shares the open socket
    scene->addChild(second, 6);
    EXPECT_EQ(VJoyStickSocket, fd);
    // The first layer opened the socket, but its going must not close it under the second. From
    // here on tvc is no longer valid.
    tvc->removeFromParent();
    frames(1);
    EXPECT_EQ(VJoyStickSocket, fd);
    // The second layer reads the shared socket.
    Remote remote(TVGameController::BoundRemotePort());
    remote.send({tv::kProbe, 0, 0, 0});
    frames(1);
    EXPECT_EQ(remote.answer().size(), 16u);
    second->removeFromParent();
    frames(1);
    EXPECT_EQ(VJoyStickSocket, -1);
}

TEST_F(TvController, PortInUseLeavesTheLayerWithoutTheRemoteButWithTheController) {
    // Binding to port 0 lets the system pick a free port, and getsockname() tells which. The
    // blocker stays open until the end of the test, so the port is taken when the layer tries to
    // open it.
    const int blocker = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(blocker, reinterpret_cast<sockaddr*>(&addr), &len);
    // Replaces the fixture's 0 and has to come before addController(), because the socket is
    // opened when the layer is created.
    setenv("TB_TV_REMOTE_PORT", std::to_string(ntohs(addr.sin_port)).c_str(), 1);
    startHud(2);
    addController();
    EXPECT_EQ(VJoyStickSocket, -1);
    frames(2);
    button(ControllerButton::A, true);
    EXPECT_EQ(sentTypes(), std::vector<int>({6}));
    close(blocker);
}

// ------------------------------------------------------------------ the exit dialog

TEST_F(TvController, BackKeyOpensOneExitDialogWithItsQuestionAndTwoButtons) {
    addController();
    input()->key(eng::KeyCode::Escape, true);
    EXPECT_EQ(exitDialog(), nullptr);  // on the release
    input()->key(eng::KeyCode::Escape, false);
    ExitGameLayer* d = exitDialog();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->GetQuestionLabel(), nullptr);
    EXPECT_EQ(d->GetQuestionLabel()->getString(), "确定退出游戏吗?");
    ASSERT_EQ(d->GetButtons().size(), 2u);
    EXPECT_EQ(d->GetButtons()[0]->nButtonID, ExitGameLayer::kYes);
    // The buttons lie 100 to either side of the window's middle at x = 568.
    EXPECT_EQ(d->GetButtons()[0]->getPosition(), Vec2(468, 260));
    EXPECT_EQ(d->GetButtons()[1]->nButtonID, ExitGameLayer::kNo);
    EXPECT_EQ(d->GetButtons()[1]->getPosition(), Vec2(668, 260));
    // Neither a second Escape nor the controller's Back may stack another dialog on the open one.
    input()->key(eng::KeyCode::Escape, false);
    button(ControllerButton::Back, true);
    int dialogs = 0;
    // Children are counted by class because a lookup by tag returns a single child and would hide
    // a second dialog.
    for (eng::Node* c : tvc->getChildren()) dialogs += dynamic_cast<ExitGameLayer*>(c) != nullptr;
    EXPECT_EQ(dialogs, 1);
    input()->key(eng::KeyCode::Enter, false);  // other keys: nothing
}

TEST_F(TvController, ExitDialogNoClosesItAndSwallowsTouchesWhileShown) {
    startHud(0);
    addController();
    auto* recorder = TouchRecorder::create();
    scene->addChild(recorder, 4);
    tvc->ShowExitGameDialog();
    ExitGameLayer* d = exitDialog();
    ASSERT_NE(d, nullptr);
    tap({100, 100});  // away from the buttons: claimed by the dialog, nothing below sees it
    EXPECT_TRUE(recorder->began.empty());
    ButtonSprite* no = d->GetButtons()[1];
    // Button positions are relative to the dialog, whereas touches are given in world coordinates.
    const Vec2 at = d->convertToWorldSpace(no->getPosition());
    input()->touchBegan(1, at);
    // The button grows while it is held, so a few frames must run before the scale reaches 1.1.
    // The dialog closes on the release, not on the touch's beginning.
    frames(10);
    EXPECT_FLOAT_EQ(no->getScale(), 1.1f);
    input()->touchEnded(1, at);
    frames(1);
    EXPECT_EQ(exitDialog(), nullptr);
    // The same point that the dialog claimed before now reaches the recorder, so the dialog's
    // touch listener has gone along with it.
    tap({100, 100});
    EXPECT_EQ(recorder->began.size(), 1u);
}

TEST_F(TvController, ExitDialogYesStopsTheNetworkAndEndsTheGameButKeepsTheRemote) {
    testsupport::RecordingActivity activity;
    SetHostActivity(&activity);
    addController();
    const int remoteFd = VJoyStickSocket;
    ASSERT_GE(remoteFd, 0);
    nUpdateSockfd = socket(AF_INET, SOCK_STREAM, 0);  // the updater's, closed by the network layer
    // Just a number, with no socket opened for it; the test only looks for its return to -1.
    nConnLoginSockfd = 1001;
    tvc->ShowExitGameDialog();
    ExitGameLayer* d = exitDialog();
    ASSERT_NE(d, nullptr);
    const Vec2 at = d->convertToWorldSpace(d->GetButtons()[0]->getPosition());
    input()->touchBegan(1, at);
    input()->touchEnded(1, at);
    EXPECT_EQ(activity.calls, std::vector<std::string>({"ExitGame"}));
    EXPECT_EQ(nUpdateSockfd, -1);
    EXPECT_EQ(nConnLoginSockfd, -1);
    EXPECT_EQ(nConnSockfd, -1);
    EXPECT_EQ(isGameRunning.load(), 0);
    EXPECT_EQ(VJoyStickSocket, remoteFd);  // its owner closes it, not the dialog
    // The activity is a local object, so the global pointer to it must be cleared before the test
    // returns.
    SetHostActivity(nullptr);
}

// ------------------------------------------------------------------ the help scene

class TvHelpScene : public TvController {
protected:
    // Replaces the hook that builds the scene after the help with one that counts its calls and
    // returns an empty scene, recognisable by tag 7. The hooks are global, so the former one is
    // kept for TearDown().
    void SetUp() override {
        TvController::SetUp();
        saved = GetStartupHooks().firstScene;
        GetStartupHooks().firstScene = [this] {
            ++selections;
            eng::Scene* s = eng::Scene::create();
            s->setTag(7);
            return s;
        };
    }
    void TearDown() override {
        // The replacement captures this, so it must be gone before the fixture is destroyed.
        GetStartupHooks().firstScene = saved;
        TvController::TearDown();
    }
    eng::Scene* openHelp() {
        eng::Scene* help = TVGameCtrlDescLayer::scene();
        director()->replaceScene(help);
        // replaceScene() only schedules the change; running a frame makes the help the running
        // scene.
        frames(1);
        return help;
    }
    std::function<eng::Scene*()> saved;
    int selections = 0;
};

TEST_F(TvHelpScene, SceneHoldsTheHelpPictureAndTheController) {
    eng::Scene* help = openHelp();
    ASSERT_EQ(director()->getRunningScene(), help);
    auto* desc = dynamic_cast<TVGameCtrlDescLayer*>(help->getChildByTag(72));
    ASSERT_NE(desc, nullptr);
    // The controller at z-order 3 lies above the picture at 2. The global checked below holds the
    // picture's tag while the help is shown and goes back to -1 on leaving.
    EXPECT_EQ(desc->getLocalZOrder(), 2);
    auto* controller = dynamic_cast<TVGameController*>(help->getChildByTag(71));
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->getLocalZOrder(), 3);
    EXPECT_EQ(nPlayerInPlayerTag, 72);
    EXPECT_FLOAT_EQ(fTVScrollButtonHeight, 29.0f);
    ASSERT_NE(desc->GetDescPicture(), nullptr);
    EXPECT_EQ(shown(desc->GetDescPicture()), "ctrl.png");
    EXPECT_TRUE(bTvClickEnterGame);
}

TEST_F(TvHelpScene, AnyKeyLeadsToNetworkSelectionAndDoesNothingElse) {
    openHelp();
    button(ControllerButton::Start, true);  // would switch the pointer mode anywhere else
    frames(1);
    // The hook ran exactly once for the key press. A second run would mean that the key was
    // handled twice.
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(nPlayerInPlayerTag, -1);
    EXPECT_EQ(director()->getRunningScene()->getTag(), 7);
    EXPECT_FALSE(bTvClickEnterGame);
    EXPECT_FALSE(bSwitchPadBeMouse);
    EXPECT_EQ(VJoyStickSocket, -1);  // the help scene's controller is gone, and its socket
}

TEST_F(TvHelpScene, TouchLeadsToNetworkSelection) {
    openHelp();
    // A point near the corner, away from the middle of the picture: the touch need not hit
    // anything in particular.
    tap({20, 20});
    frames(1);
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(director()->getRunningScene()->getTag(), 7);
}

}  // namespace
