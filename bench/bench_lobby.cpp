// The room-list answer 1024 with 200 rooms, handled by the dispatcher on a running room list (the
// rooms vector refilled and the list's 200 rows rebuilt), beside parsing the same body alone
// (ratio = handled / parsed). The goal is the handled answer under 5 ms.
#include <benchmark/benchmark.h>

#include "Protocol/Game.pb.h"
#include "battle_bench_field.h"
#include "bench_ratio.h"
#include "lobby/ArenaLayer.h"
#include "net/EventLayer.h"
#include "net/MessageQueue.h"
#include "net/dispatch/PacketDispatcher.h"
#include "ui/CellListCtronller.h"

namespace game = com::vurmelox::protocol::game;

namespace {

// Serialises an answer whose rooms differ by index in a fixed pattern, so every run handles
// identical bytes.
std::string RoomList(int rooms) {
    game::ProtocolGetRoomListAck_1024 m;
    m.set_ackflag(0);
    m.set_roomtype(0);
    for (int i = 0; i < rooms; ++i) {
        auto* r = m.add_roomdata();
        r->set_roomid(1000 + i);
        r->set_roomtype(1);
        r->set_nplayermode(0);
        r->set_ntatolcount(8);
        // Cycles from 1 to 8 players of 8, so room index 7 is full and index 8 starts again at 1.
        r->set_ncount(1 + i % 8);
        // Indices 4, 9, 14 and so on get status 2, which makes 40 of 200 rooms.
        r->set_nstatus(i % 5 == 4 ? 2 : 1);
        r->set_nneedpassword(i % 3 == 2 ? 1 : 0);
        r->set_npvpid(1 + i % 3);
        r->set_nroomgamemode(i % 2);
    }
    return m.SerializeAsString();
}

// Sets up the running room list once, then times the same answer again and again on it; no frame
// is stepped in the loop, so drawing or stepping the rebuilt list is outside the figure.
void BM_RoomListAnswer200(benchmark::State& state) {
    eng::Director* d = eng::Director::getInstance();
    {
        // Lives only in this block, so it ends with the setup, before anything is timed.
        benchfield::QuietStdout quiet;
        ResetGlobalData();
        benchfield::startPackagedEngine();
        dispatch::InstallDispatcher();
        d->reset();
        d->setWinSize({1136, 640});
        d->runWithScene(ArenaLayer::scene());
        d->stepFrames(3);
    }
    eng::Scene* scene = d->getRunningScene();
    auto* pump = dynamic_cast<EventLayer*>(scene->getChildByTag(EventLayer::kTag));
    auto* arena = dynamic_cast<ArenaLayer*>(scene->getChildByTag(19));
    const std::string body = RoomList(200);
    benchratio::SideBySide side;
    for (auto _ : state) {
        side.ours([&] {
            // The record is made inside the timed span, so its construction counts as part of
            // handling.
            _MessageBuffer m{kMessageFrame, 1024, 0, body};
            pump->ProcessPacket(&m);
        });
        // A fresh message each pass, so the parse cannot reuse storage from the last one;
        // DoNotOptimize keeps the unused result from being dropped.
        side.base([&] {
            game::ProtocolGetRoomListAck_1024 parsed;
            parsed.ParseFromString(body);
            benchmark::DoNotOptimize(parsed);
        });
    }
    side.report(state);
    // Read before the reset, while the scene still stands; both counters should match the 200
    // rooms sent, and 0 shows where the arena or its list was not found.
    state.counters["rooms"] = arena ? arena->RoomCount() : 0;
    state.counters["rows"] = arena && arena->GetList() ? arena->GetList()->GetCount() : 0;
    d->reset();
}
BENCHMARK(BM_RoomListAnswer200)->Unit(benchmark::kMicrosecond);

}  // namespace
