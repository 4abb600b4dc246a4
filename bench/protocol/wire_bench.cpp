// Serializing and parsing the largest room answer and a battle control event.
#include <benchmark/benchmark.h>

#include <string>

#include "Protocol/Game.pb.h"
#include "Protocol/Packing.h"
#include "Protocol/Wire.h"

namespace game = com::vurmelox::protocol::game;

namespace {

// Gives each of the eight seats the same set of fields, so every player record takes part in the
// measured size. The values are fixed, which keeps the encoded bytes the same from run to run.
game::ProtocolGetRoomPlayerInfoAck_1027 fullRoom() {
    game::ProtocolGetRoomPlayerInfoAck_1027 room;
    room.set_ackflag(0);
    room.set_roomid(1234);
    room.set_roomtype(1);
    room.set_ismaster(0);
    for (int seat = 0; seat < 8; ++seat) {
        auto* p = room.add_playerdata();
        // Ids start at 2^33, past the 32-bit range; the cast to int64_t comes before the shift
        // because a 32-bit int could not hold the result.
        p->set_playerid((int64_t{1} << 33) + seat);
        p->set_nheroid(100 + seat);
        p->set_nseatid(seat);
        p->set_npostion(seat);
        p->set_udpport(40000 + seat);
        p->set_ipaddress(0x0100007F);
        p->set_rolename("玩家" + std::to_string(seat));
        p->set_nweaponid(1001);
        p->set_nskillid1(2001);
        p->set_nskillid2(2002);
        p->set_nitemid1(3001);
        p->set_nitemid2(3002);
        p->set_nitemid3(3003);
        p->set_nitemid4(3004);
        p->set_nclothesid(4001);
        p->set_nspeed(1.5f);
        p->set_nviplevel(3);
        p->set_nlevel(30);
        p->set_nsex(seat & 1);
        p->set_nwin(12);
        p->set_nlose(-1);
        p->set_nreadstatus(1);
        // One status per seat, so the list ends with eight entries beside the eight players.
        room.add_tablestatus(0);
    }
    return room;
}

// Fills the plain struct first and lets wire::fillControlEvent turn it into the message.
game::ProtocolUserCtrlEvent_1039 controlEvent() {
    wire::ControlEvent e;
    e.word = {wire::kCtrlSkill, 3, 1200, 900};
    e.roomId = 1234;
    e.value = 2001;
    e.subValue = 60;
    e.facing = wire::kRight;
    e.eventNumber = 64000;
    e.extra = {wire::packHalves(-76, 152), wire::packHalves(228, -304), wire::packHalves(0, 76)};
    game::ProtocolUserCtrlEvent_1039 m;
    wire::fillControlEvent(e, m);
    return m;
}

void BM_SerializeRoomOfEight(benchmark::State& state) {
    // Built once, ahead of the loop, so that filling the fields is not timed.
    const auto room = fullRoom();
    for (auto _ : state) benchmark::DoNotOptimize(wire::serializeBody(room));
}
BENCHMARK(BM_SerializeRoomOfEight);

void BM_ParseRoomOfEight(benchmark::State& state) {
    const std::string bytes = wire::serializeBody(fullRoom());
    state.SetLabel(std::to_string(bytes.size()) + " bytes");
    for (auto _ : state) {
        // A new message each round: creating it, allocating its eight players and freeing them all
        // count in the time, where a reused message would keep its memory.
        game::ProtocolGetRoomPlayerInfoAck_1027 room;
        benchmark::DoNotOptimize(wire::parseBody(room, bytes));
        benchmark::DoNotOptimize(room.playerdata_size());
    }
}
BENCHMARK(BM_ParseRoomOfEight);

void BM_SerializeControlEvent(benchmark::State& state) {
    const auto m = controlEvent();
    // Times the body's serialization and the datagram framing together.
    for (auto _ : state) benchmark::DoNotOptimize(wire::frameDatagram(wire::kDatagramControlEvent, wire::serializeBody(m)));
}
BENCHMARK(BM_SerializeControlEvent);

void BM_ParseControlEvent(benchmark::State& state) {
    // The bytes are written from a 1039 message and read below as a 1040, so the two must stay
    // compatible in their field numbers and types.
    const std::string datagram = wire::frameDatagram(wire::kDatagramControlEvent, wire::serializeBody(controlEvent()));
    state.SetLabel(std::to_string(datagram.size()) + " bytes");
    for (auto _ : state) {
        const auto d = wire::splitDatagram(datagram);
        game::ProtocolUserCtrlEventAck_1040 m;
        benchmark::DoNotOptimize(wire::parseBody(m, d->body));
        benchmark::DoNotOptimize(wire::readControlEvent(m));
    }
}
BENCHMARK(BM_ParseControlEvent);

}  // namespace
