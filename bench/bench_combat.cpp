// The battle frame of the scene benchmark with N weapon bullets kept in flight: the same
// 26 x 26 map, eight room heroes (in grass or pressing on bricks) and thirty standing monsters,
// with bullets fired by the heroes topped up before every frame, so that contacts, damage and
// removals run in the measured frame.
// Reports the mean (Google Benchmark's time), the worst frame (worst_us) and the bullets flying;
// the baseline is the same field's frame with no bullet flying, timed in bursts: the first after
// the field's start and before any bullet flies, the others spread over the run, each after the
// shots in flight have ended (ratio = the frame with N bullets / the frame without).
// The same frame during a barrage: an item of effect kind 4 sends 26 shots along every row of
// the field, and a new barrage goes when the last one is over; `shots` is the mean in flight.
// With chains: two more heroes keep a chain each running beside the barrage (skill kinds 29 and
// 30, cast again when one ends); `chains` is the mean running when a frame is topped up.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "battle/units/SkillBulletSprite.h"
#include "foundation/TablesManager.h"

#include "battle_bench_field.h"
#include "bench_ratio.h"

namespace {

// Fires from the heroes in turn until `bullets` fly, each shot along one of the four ways in turn.
// The hero faces the way only for its shot and gets its own facing back once the shot has left:
// a facing written past the figure would make the measured frame turn the hero back (a figure
// rebuild for the heroes pressing on bricks), which no shot causes and the baseline never pays.
void topUpBullets(GamePalyLayer* layer, int& next, int bullets) {
    for (int tries = 0; tries < 16 && int(layer->vecBulletThrow.size()) < bullets; ++tries) {
        if (layer->vecHeroList.empty()) return;
        TankSprite* hero = layer->vecHeroList[size_t(next++) % layer->vecHeroList.size()].get();
        const int facing = hero->nTankRotaion;
        hero->nTankRotaion = 2 + next % 4;
        layer->SendBulletBomb(hero->nPlayerID, 6, 1, hero->getPosition());
        hero->nTankRotaion = facing;
    }
}

// The baseline's 600 frames come in bursts: the first before any shot flies, the others spread
// over the run, so that the machine's drift during a run reaches both sides alike.
constexpr int kBaseFrames = 600, kBaseBursts = 6;
// Before a later burst the shots stop and the field runs untimed until none is left (bounded),
// and a second more for the blasts and hit effects they left; after it the shots run untimed
// for a second again, so that ours goes on from a field full of shots as before the burst.
constexpr int kClearFramesMax = 1200, kSettleFrames = 60, kRefillFrames = 60;
// The field's own start (the countdown's effects, which load their pictures once) runs untimed
// before the first burst, so that neither side pays for it.
constexpr int kStartFrames = 600;

// The field's frame without shots (the baseline), then one frame per iteration after `topUp`
// (untimed), which returns how many shots fly; their mean goes to counter `name`. `inFlight`
// counts the shots (and casts) still going without starting new ones.
template <class F, class G>
void framesAgainstTheEmptyField(benchmark::State& state, F topUp, G inFlight, const char* name) {
    eng::Director* d = eng::Director::getInstance();
    benchratio::SideBySide side;
    auto baseBurst = [&] {
        for (int i = 0; i < kBaseFrames / kBaseBursts; ++i) side.base([&] { d->stepFrames(1); });
    };
    d->stepFrames(kStartFrames);
    baseBurst();
    const int64_t every = state.max_iterations / kBaseBursts;
    int bursts = 1;
    int64_t done = 0;
    double worst = 0, flying = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (every > 0 && bursts < kBaseBursts && done == every * bursts) {
            for (int i = 0; i < kClearFramesMax && inFlight() > 0; ++i) d->stepFrames(1);
            d->stepFrames(kSettleFrames);
            baseBurst();
            ++bursts;
            for (int i = 0; i < kRefillFrames; ++i) {
                topUp();
                d->stepFrames(1);
            }
        }
        ++done;
        flying += double(topUp());
        state.ResumeTiming();
        worst = std::max(worst, side.ours([&] { d->stepFrames(1); }));
    }
    // A run too short to spread them times the rest at its end, so every run has 600.
    if (bursts < kBaseBursts) {
        for (int i = 0; i < kClearFramesMax && inFlight() > 0; ++i) d->stepFrames(1);
        d->stepFrames(kSettleFrames);
        while (bursts++ < kBaseBursts) baseBurst();
    }
    side.report(state);
    state.counters["worst_us"] = worst * 1e6;
    state.counters[name] = state.iterations() ? flying / double(state.iterations()) : 0;
}

void BM_BattleFrameWithBullets(benchmark::State& state) {
    GamePalyLayer* layer = benchfield::build({.roomMaster = true, .monstersStand = true});
    const int bullets = int(state.range(0));
    int next = 0;
    framesAgainstTheEmptyField(
        state,
        [&] {
            topUpBullets(layer, next, bullets);
            return layer->vecBulletThrow.size();
        },
        [&] { return layer->vecBulletThrow.size(); }, "bullets");
    eng::Director::getInstance()->reset();
}
BENCHMARK(BM_BattleFrameWithBullets)->Arg(0)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

constexpr int kBarrageItem = 104;  // item.csv: effect kind 4
constexpr int kBarrageShots = 26;

int barrageInFlight(GamePalyLayer* layer) {
    return int(std::count_if(layer->vecFieldShots.begin(), layer->vecFieldShots.end(),
                             [](const auto& shot) { return !shot->bReleased && shot->nShotID == kBarrageItem; }));
}

constexpr int kChainSkills[] = {1129, 1130};  // skill.csv: kinds 29 (hook) and 30 (swap)

// A chain runs while its entry is on its caster's timer list.
bool chainRunning(const TankSprite& caster, int skillId) {
    return std::any_of(caster.listSkillAttk.begin(), caster.listSkillAttk.end(),
                       [skillId](const _skill_attack_data_info& e) { return e.nSkillID == skillId; });
}

// The barrage from the first hero; with chains, the next two heroes cast one each along the open
// row they stand in, outwards, whenever theirs has ended.
void barrageFrames(benchmark::State& state, bool withChains) {
    GamePalyLayer* layer = benchfield::build({.roomMaster = true, .monstersStand = true});
    _item_data_Info* item = Singleton<TablesManager>::instance()->GetMapItemDataInfo(kBarrageItem);
    if (!item || item->nEffectType != 4 || layer->vecHeroList.size() < 3) {
        state.SkipWithError("no barrage item or too few heroes");
        return;
    }
    for (int skill : kChainSkills)
        if (!Singleton<TablesManager>::instance()->GetMapSkillDataInfo(skill)) {
            state.SkipWithError("no chain skill");
            return;
        }
    const _item_data_Info saved = *item;
    item->nShotCount = kBarrageShots;
    item->nRange = 26;
    item->nFlyTime = 200;
    TankSprite* hero = layer->vecHeroList[0].get();
    TankSprite* casters[] = {layer->vecHeroList[1].get(), layer->vecHeroList[2].get()};
    double chains = 0;
    long topUps = 0;  // the untimed top-ups between bursts count too, so the mean is over all
    framesAgainstTheEmptyField(
        state,
        [&] {
            if (barrageInFlight(layer) == 0) {
                hero->nTankRotaion = hero->nTankRotaion == 3 ? 2 : 3;
                layer->UseItemWeapon(hero, 8, kBarrageItem, nullptr, hero->getPosition());
            }
            ++topUps;
            if (withChains)
                for (int i = 0; i < 2; ++i) {
                    if (!chainRunning(*casters[i], kChainSkills[i])) {
                        casters[i]->nTankRotaion = i == 0 ? 2 : 3;
                        layer->UseSkillWeapon(casters[i], 7, kChainSkills[i], nullptr, casters[i]->getPosition());
                    }
                    chains += chainRunning(*casters[i], kChainSkills[i]) ? 1 : 0;
                }
            return barrageInFlight(layer);
        },
        [&] {
            int going = barrageInFlight(layer);
            if (withChains)
                for (int i = 0; i < 2; ++i) going += chainRunning(*casters[i], kChainSkills[i]) ? 1 : 0;
            return going;
        },
        "shots");
    if (withChains) state.counters["chains"] = topUps ? chains / double(topUps) : 0;
    *item = saved;
    eng::Director::getInstance()->reset();
}

void BM_BattleFrameDuringBarrage(benchmark::State& state) { barrageFrames(state, false); }
BENCHMARK(BM_BattleFrameDuringBarrage)->Unit(benchmark::kMicrosecond);

void BM_BattleFrameDuringBarrageWithChains(benchmark::State& state) { barrageFrames(state, true); }
BENCHMARK(BM_BattleFrameDuringBarrageWithChains)->Unit(benchmark::kMicrosecond);

}  // namespace
