// The leaderboard popup taking a boards' answer of 1,000 rows a board: the answer through the
// dispatcher (parse, store, the open popup's rows rebuilt) and the next frame that lays the list
// out, beside the raw work on the same body — the message parsed and both texts cut at line feeds
// and commas. Goal: ours within one frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Protocol/Game.pb.h"
#include "battle_bench_field.h"
#include "bench_town.h"
#include "bench_ratio.h"
#include "net/EventLayer.h"
#include "net/MessageQueue.h"
#include "net/dispatch/PacketDispatcher.h"
#include "screens/HeroLeaderLayer.h"
#include "screens/ScreenPopups.h"
#include "startflow/MainMenuExtLayer.h"
#include "startflow/MainMenuLayer.h"
#include "startflow/MenuGlobals.h"
#include "startflow/StartFlowScenes.h"
#include "ui/CellListCtronller.h"

namespace {

namespace game = com::vurmelox::protocol::game;

std::string Board(const char* name, int rows) {
    std::string text;
    for (int r = 1; r <= rows; ++r)
        text += std::string(name) + std::to_string(r) + "," + std::to_string(1000 + r) + "," +
                std::to_string(100000 - r) + "," + std::to_string(r % 60 + 1) + "\n";
    return text;
}

// The raw baseline: the fields of every line, found by scanning for the separators.
size_t CutFields(const std::string& text) {
    size_t fields = 0, at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end == at) break;
        for (size_t p = at; p <= end; ++p)
            if (p == end || text[p] == ',') ++fields;
        at = end + 1;
    }
    return fields;
}

void BM_LeaderboardAnswerOf1000Rows(benchmark::State& state) {
    const int rows = int(state.range(0));
    benchtown::RunTown([] {
        RegisterScreenPopups();
        dispatch::InstallDispatcher();
        nGuideTaskFinished = 1;
    });
    eng::Director::getInstance()->stepFrames(2);
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* town = director->getRunningScene();
    auto* host = dynamic_cast<MainMenuExtLayer*>(town->getChildByTag(MainMenuExtLayer::kTag));
    auto* pump = dynamic_cast<EventLayer*>(town->getChildByTag(EventLayer::kTag));
    HeroLeaderLayer* boards = nullptr;
    if (host && pump) {
        host->ShowDialogLayer(HeroLeaderLayer::kTag);
        director->stepFrames(20);
        boards = dynamic_cast<HeroLeaderLayer*>(host->GetPopupLayer(HeroLeaderLayer::kTag));
    }
    if (!boards) {
        state.SkipWithError("the leaderboard popup did not open");
        return;
    }
    game::ProtocolGetGameBillBoardPacketAck_5005 m;
    m.set_npostion(1);
    m.set_strlilianboard(Board("Exp", rows));
    m.set_strzhanjiboard(Board("Rec", rows));
    const std::string body = m.SerializeAsString();
    benchratio::SideBySide side;
    size_t cut = 0;
    for (auto _ : state) {
        side.ours([&] {
            _MessageBuffer record{kMessageFrame, 5005, 0, body};
            pump->ProcessPacket(&record);
            director->stepFrames(1);
        });
        side.base([&] {
            game::ProtocolGetGameBillBoardPacketAck_5005 raw;
            raw.ParseFromString(body);
            cut += CutFields(raw.strlilianboard()) + CutFields(raw.strzhanjiboard());
        });
    }
    benchmark::DoNotOptimize(cut);
    side.report(state);
    state.counters["rows_shown"] = boards->GetList()->GetCount();
    state.counters["frame_budget_us"] = 1e6 / 60;
    state.counters["within_frame"] = side.oursMean() * 60 <= 1.0 ? 1 : 0;
    director->reset();
}
BENCHMARK(BM_LeaderboardAnswerOf1000Rows)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
