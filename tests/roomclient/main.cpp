// tb_room_client: one headless client of a two-seat co-op room battle against tb_peer, for the
// room battle test. It connects to the peer's game port, fills the room record through the
// battle start answer (1038) as the room screen would receive it, lets the loading screen open
// the battle, plays a fixed script paced at 60 frames a second and writes, at fixed frames of the
// running battle, the state only the room master decides.
//
//   tb_room_client --game-port N --seat 0|1 --out FILE [--udp 0|1 --udp-ports A,B --peer-udp-port N]
//                  [--screenshot FILE] [--scenario steps|monsters|bomb]
//
// Seat 0 is the room master. With --udp 1 the client binds port A (seat 0) or B (seat 1) and the
// seats record both, so moves go straight to the other seat and the rest through the peer.
// Scenarios: steps (the default) has the master send each decision by hand; monsters shows three
// monsters that the master's own monster steps drive; bomb plays the room in bomb mode, where
// seat 0's cross bomb traps it and seat 1 walks over to rescue it.
#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Protocol/Game.pb.h"
#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/InputLayer.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/RoomReports.h"
#include "battle/units/TankSprite.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Backend.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "foundation/tables/MapTables.h"
#include "net/EventLayer.h"
#include "net/MessageCommand.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/NetThreads.h"
#include "net/dispatch/PacketDispatcher.h"
#include "startflow/ScreenId.h"

namespace game = com::vurmelox::protocol::game;

namespace {

constexpr int kHero = 100001;  // speed figure 40, weapon 1
constexpr int kCoopCopy = 1;   // ppve.csv: its map is map_pve_a
constexpr uint64_t kPlayerBase = 1000;
constexpr int kRoomId = 12;
constexpr int kFrameLimit = 60 * 40;           // a run that never starts ends here
constexpr int kCheckpoints[] = {240, 480, 660};  // frames of the running battle
constexpr int kLastFrame = 700;

struct Options {
    int gamePort = 0, seat = 0, udp = 0, peerUdpPort = 0;
    int udpPorts[2] = {0, 0};
    std::string out;
    std::string screenshot;  // a picture of the field at each checkpoint, FILE.N.png
    std::string scenario = "steps";
};

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--game-port") o.gamePort = std::atoi(v.c_str());
        else if (a == "--seat") o.seat = std::atoi(v.c_str());
        else if (a == "--udp") o.udp = std::atoi(v.c_str());
        else if (a == "--peer-udp-port") o.peerUdpPort = std::atoi(v.c_str());
        else if (a == "--udp-ports") std::sscanf(v.c_str(), "%d,%d", &o.udpPorts[0], &o.udpPorts[1]);
        else if (a == "--out") o.out = v;
        else if (a == "--screenshot") o.screenshot = v;
        else if (a == "--scenario") o.scenario = v;
        else return false;
    }
    const bool known = o.scenario == "steps" || o.scenario == "monsters" || o.scenario == "bomb";
    return known && o.gamePort > 0 && (o.seat == 0 || o.seat == 1) && !o.out.empty();
}

// The start answer the room screen would receive: two seats, seat 0 the master.
game::ProtocolPlayGameAck_1038 StartAnswer(const Options& o) {
    game::ProtocolPlayGameAck_1038 m;
    m.set_ackflag(0);
    m.set_roomid(kRoomId);
    m.set_mapid(kCoopCopy);
    m.set_masterseatid(0);
    m.set_nmode(3);
    for (int s = 0; s < 2; ++s) {
        game::ProtocolPlayGamPlayerInfo* p = m.add_playerdata();
        p->set_playerid(int64_t(kPlayerBase + s));
        p->set_nheroid(kHero);
        p->set_nseatid(s);
        p->set_npostion((1 << 16) | (2 + 3 * s));  // row 1, columns 2 and 5
        p->set_udpport(o.udp ? o.udpPorts[s] : 0);
        p->set_ipaddress(o.udp ? int32_t(htonl(INADDR_LOOPBACK)) : 0);
        p->set_rolename("seat" + std::to_string(s));
        p->set_nweaponid(1);
        p->set_nspeed(0.4f);
        p->set_nreadstatus(1);
    }
    return m;
}

void Step() {
    static auto next = std::chrono::steady_clock::now();
    eng::Director::getInstance()->stepFrames(1);
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
}

// What the room master decides, as each client holds it.
std::string MasterState(GamePalyLayer& layer) {
    std::ostringstream out;
    out << "heroes";
    for (int s = 0; s < 8; ++s)
        if (TankSprite* h = layer.GetHeroBySeatID(s)) {
            out << " " << s << ":" << h->nHeroBlood << "/" << h->nHeroDefense;
            // a trap puts the unit where the master saw it
            if (h->bBombTrapped) out << "/trapped@" << int(h->getPositionX()) << "," << int(h->getPositionY());
        }
    out << " monsters";
    for (const auto& m : layer.vecMonsterList) out << " " << m->GetMonsterID() << ":" << m->nHeroBlood;
    std::vector<int> cells;
    for (const auto& b : layer.vecBlocks)
        if (!b->bReleased) cells.push_back(GamePalyLayer::CellKey(b->nColumn, b->nRow));
    std::sort(cells.begin(), cells.end());
    unsigned long long sum = 0;  // wraps: both clients fold the same cells alike
    for (int c : cells) sum = sum * 31 + unsigned(c);
    out << " blocks " << cells.size() << ":" << sum << " drops " << layer.vecDropItems.size() << " picks";
    for (int i = 0; i < 8; ++i) out << " " << CBattleRoom.nPickItemList[i];
    return out.str();
}

// The first breakable block by cell, the same on both clients.
BlockSprite* FirstBreakable(GamePalyLayer& layer) {
    BlockSprite* found = nullptr;
    for (const auto& b : layer.vecBlocks)
        if (!b->bReleased && b->nBlockKind == 1 && layer.GetPostionBlock(b->nColumn, b->nRow) == b.get() &&
            (!found || GamePalyLayer::CellKey(b->nColumn, b->nRow) < GamePalyLayer::CellKey(found->nColumn, found->nRow)))
            found = b.get();
    return found;
}

// The master shows monsters 0 .. count - 1 at door 0.
void ShowMonsters(int count) {
    game::ProtocolMonsterShowEvent_2510 show;
    show.set_nroomid(kRoomId);
    show.set_nstartid(0);
    show.set_nendid(count);
    for (int i = 0; i < count; ++i) show.add_eventinfo()->set_nmonsterid(wire::packMonsterShow({i, 0}));
    Singleton<MessageCommand>::instance()->ProcessPlayerSendShowMonsterPacket(show);
}

// Monsters: the master asks for the copy's monsters by itself (2510) and its own monster steps
// decide their walks and shots (2500), which both seats apply as the server relays them (2501).
// Both seats fire up. The master holds its monsters 80 frames before the end, so that every step
// it sent has come back by then.
void ActMonsters(GamePalyLayer& layer, const Options& o, int frame) {
    InputLayer* hud = GetRunningInputLayer();
    if (hud && frame >= 330 && frame % 40 == 10 * o.seat)
        hud->SetButtonPushEvent(6, CBattleRoom.seats[o.seat].nWeaponID, nullptr);
    if (o.seat == 0 && frame == kLastFrame - 80)
        for (const auto& m : layer.vecMonsterList) m->bEffectFlags.bFrozen = 1;
}

// Bomb mode: seat 0 drops a cross bomb where it stands; 2.5 s later the explosion traps it (the
// master's contact rule sends the trap) and breaks the brick above it; seat 1 then walks left
// into it, a teammate's touch that rescues it. The master holds the room's monsters still, so
// no monster shot takes hp from the heroes whose hp the run compares.
void ActBomb(GamePalyLayer& layer, const Options& o, int frame) {
    if (o.seat == 0)
        for (const auto& m : layer.vecMonsterList) m->bEffectFlags.bFrozen = 1;
    InputLayer* hud = GetRunningInputLayer();
    if (!hud) return;
    std::vector<int> none;
    if (o.seat == 0 && frame == 270) hud->SetButtonPushEvent(6, GamePalyLayer::kCrossBombItem, &none);
    if (o.seat == 1 && frame == 480) hud->SetButtonPushEvent(2, 0, nullptr);  // left
    if (o.seat == 1 && frame == 600) hud->SetButtonPushEvent(1, 0, nullptr);  // stop
}

// The script, by frame of the running battle. Both seats move and fire; the master shows a
// monster, steps it, and decides hp, a block and the monster's end.
void Act(GamePalyLayer& layer, const Options& o, int frame) {
    if (o.scenario == "monsters") return ActMonsters(layer, o, frame);
    if (o.scenario == "bomb") return ActBomb(layer, o, frame);
    MessageCommand& cmd = *Singleton<MessageCommand>::instance();
    InputLayer* hud = GetRunningInputLayer();
    const int me = o.seat;
    // the HUD takes input once its four-second countdown is over
    if (hud && frame == 270 + 10 * me) hud->SetButtonPushEvent(4, 0, nullptr);  // up
    if (hud && frame == 300 + 10 * me) hud->SetButtonPushEvent(1, 0, nullptr);  // stop
    if (hud && frame == 330 + 10 * me) hud->SetButtonPushEvent(6, CBattleRoom.seats[me].nWeaponID, nullptr);
    if (me != 0) return;
    if (frame == 120) ShowMonsters(1);
    if (frame == 180) {
        if (TankSprite* m = layer.GetMonsterByID(0)) {
            game::ProtocolMonsterCtrlEvent_2500 step;
            int count = 0;
            layer.ComputerMonsterAddMoveEvent(1, 0, 0, 2, 30, m->getPosition(), 0, 0, {}, 3, &step, count);
            step.set_nroomid(kRoomId);
            cmd.ProcessStepMonsterActionPacket(step);
        }
    }
    if (frame == 360) RoomReports::Get().HeroAttrStep(0, 150, 3, 1, 0, -1, -1);  // seat 1: hp 150, defence 3
    if (frame == 380) RoomReports::Get().HeroAttrStep(1, 20, 0, 0, 0, -1, -1);   // monster 0: hp 20
    if (frame == 400)
        if (BlockSprite* b = FirstBreakable(layer)) cmd.ProcessPlayerDestoryPyItemPacket(b->nColumn, b->nRow, 0);
    if (frame == 540) RoomReports::Get().DestroyMonster(0, 0, 1);
    if (frame == 560) RoomReports::Get().HeroAttrStep(0, 90, 0, 1, 0, -1, -1);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: tb_room_client --game-port N --seat 0|1 --out FILE [--udp 0|1 --udp-ports A,B "
                             "--peer-udp-port N]\n");
        return 2;
    }
    if (!eng::initEngineHeadless()) return 1;
    std::unique_ptr<eng::Backend> pictures = eng::createHeadlessBackend();  // draws only for the screenshots
    if (pictures && pictures->open("room client", {1136, 640})) eng::Director::getInstance()->setBackend(pictures.get());
    eng::Audio::install(std::make_unique<eng::RecordingAudio>());
    auto* fu = eng::FileUtils::getInstance();
    fu->setDataRoot(std::string(TB_PACKAGED_DIR) + "/");
    fu->setSearchPaths({"iphoneHD"});
    eng::Director::getInstance()->setWinSize({1136, 640});
    fScreenWidth = 1136;
    std::fflush(stdout);
    FILE* quiet = std::freopen("/dev/null", "w", stdout);  // the loaders and the map trace chatter
    (void)quiet;
    Singleton<TablesManager>::instance()->LoadTables();
    dispatch::InstallDispatcher();

    setenv("TB_UDP_PORT", std::to_string(o.udpPorts[o.seat]).c_str(), 1);
    setenv("TB_UDP_SERVER_PORT", std::to_string(o.peerUdpPort).c_str(), 1);
    strGameServer = "127.0.0.1";
    GameServerPort = o.gamePort;
    nUseUdpProtocol = o.udp;
    CPlayerData.nPlayerID = kPlayerBase + o.seat;
    CPlayerData.nHeroID = kHero;
    nClientHeartBeatSeconds = 1000000;  // no heartbeat during the run

    eng::Scene* room = eng::Scene::create();
    EventLayer::AddTo(room);
    eng::Director::getInstance()->runWithScene(room);
    isGameRunning = 1;
    if (CreateMessageThread() != 0) return 1;
    for (int i = 0; i < 600 && nConnSockfd < 0; ++i) Step();
    if (nConnSockfd < 0) {
        std::fprintf(stderr, "seat %d: no game connection\n", o.seat);
        return 1;
    }
    if (o.udp && ConnectUDPServer() != 0) {
        std::fprintf(stderr, "seat %d: no datagram socket\n", o.seat);
        return 1;
    }

    GamePlayMode = 3;
    nPlayerInPlayerTag = kScreenRoom;
    const std::string body = StartAnswer(o).SerializePartialAsString();
    auto* pump = dynamic_cast<EventLayer*>(room->getChildByTag(EventLayer::kTag));
    _MessageBuffer start{kMessageFrame, 1038, 0, body};
    pump->ProcessPacket(&start);
    if (o.scenario == "bomb") CBattleRoom.nBombMode = 1;  // the room's game mode, answered before the start

    std::ofstream out(o.out);
    GamePalyLayer* layer = nullptr;
    int running = 0;
    for (int frame = 0; frame < kFrameLimit && running <= kLastFrame; ++frame) {
        Step();
        GamePalyLayer* now = GetRunningGamePalyLayer();
        if (now != layer && now) {
            layer = now;
            // The copy's monster groups; the monster work fills them at the battle's start later.
            if (_ppve_data_Info* copy = Singleton<TablesManager>::instance()->GetMapPPVEDataInfo(kCoopCopy))
                layer->vecMonsterData.assign(copy->monster, copy->monster + kSpawnGroups);
            if (layer->vecMonsterDoors.empty()) layer->vecMonsterDoors.push_back({6, 6});
            layer->nMonsterGroupCount = 10;
        }
        if (!layer || !layer->bGameRunning) continue;
        ++running;
        Act(*layer, o, running);
        for (int c : kCheckpoints)
            if (running == c) {
                out << c << " " << MasterState(*layer) << "\n";
                if (!o.screenshot.empty())
                    eng::Director::getInstance()->saveScreenshot(o.screenshot + "." + std::to_string(c) + ".png");
            }
    }
    if (layer)
        out << "admitted " << layer->nRoomEventsAdmitted << " datagrams " << layer->nRoomEventsByDatagram
            << " monster steps " << layer->nMonsterStepsApplied << "\n";
    out << (running > kLastFrame ? "done" : "not started") << "\n";
    out.close();
    eng::Director::getInstance()->setBackend(nullptr);
    StopNetworkThreads(2000);
    CloseUDPServer();
    std::_Exit(running > kLastFrame ? 0 : 1);
}
