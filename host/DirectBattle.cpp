#include "host/DirectBattle.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <vector>

#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "battle/units/TankSprite.h"
#include "engine/GameLog.h"
#include "engine/Sprite.h"
#include "foundation/AppDelegate.h"
#include "foundation/GlobalData.h"
#include "foundation/TablesManager.h"
#include "startflow/ScreenId.h"
#include "startflow/TransitionLoadingLayer.h"

namespace host {

namespace {

// The local player of a direct battle: what a login would have filled in.
constexpr uint64_t kPlayerID = 100001;
constexpr int kHeroID = 100001, kWeaponID = 1, kSkillID = 1100;
constexpr int kFirstItemSlot = 8;  // the control kind of the HUD's first item button
constexpr int kLevelAttr = 0, kVipAttr = 1, kExpAttr = 3, kWeaponAttr = 15, kSkillAttr = 17;

// What a finished resource update leaves behind, then the player a login would have filled in,
// then the loading screen towards the battle, as the lobby would open it.
eng::Scene* battleScene(const BattleStart& start) {
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("data/res/resources/IronquilResourcesbk.plist");
    if (Singleton<TablesManager>::instance()->LoadTables() != 0)
        std::fprintf(stderr, "tankbattle: the tables did not all load\n");
    CPlayerData.nPlayerID = kPlayerID;
    CPlayerData.nHeroID = kHeroID;
    SetFixedText(CPlayerData.strRoleName, "Player");
    CPlayerData.nAttr[kLevelAttr] = 1;
    CPlayerData.nAttr[kVipAttr] = 1;
    CPlayerData.nAttr[kExpAttr] = 50;
    CPlayerData.nAttr[kWeaponAttr] = kWeaponID;
    CPlayerData.nAttr[kSkillAttr] = kSkillID;
    GamePlayMode = start.mode;
    CBattleRoom.nBombMode = start.bombMode ? 1 : 0;
    if (start.mode == 0) {
        nGamePlayPVEID = start.record;
        nPlayMapID = start.map;
    } else {
        nPVELiLianID = start.record;
    }
    return TransitionLoadingLayer::scene(kScreenBattle);
}

}  // namespace

bool ParseBattleStart(const std::string& text, BattleStart& out) {
    int v[3];
    const char* p = text.data();
    const char* end = p + text.size();
    for (int i = 0; i < 3; ++i) {
        auto [next, ec] = std::from_chars(p, end, v[i]);
        if (ec != std::errc() || v[i] < 0) return false;
        p = next;
        if (i < 2) {
            if (p == end || *p != ':') return false;
            ++p;
        }
    }
    if (p != end || v[0] > 1) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

void InstallDirectBattle(const BattleStart& start) {
    GetStartupHooks().firstScene = [start] { return battleScene(start); };
}

bool ApplyBattleAction(const std::string& action) {
    GamePalyLayer* layer = GetRunningGamePalyLayer();
    TankSprite* hero = layer ? layer->GetMyHero() : nullptr;
    if (!hero) return false;
    if (action == "hero-die") {
        layer->release_sprite(hero);
        return true;
    }
    if (action == "hero-bomb") {
        if (!layer->bGameRunning) return false;
        layer->SendBulletDirectBomb(hero->nPlayerID, 6, GamePalyLayer::kCrossBombItem, hero->getPosition(),
                                    hero->nTankRotaion, nullptr);
        return true;
    }
    if (action.rfind("hero-item ", 0) == 0) {
        // An item used as the HUD's first slot uses it on the device: its extra values, then the
        // local firing entry. It waits for the running battle.
        if (!layer->bGameRunning) return false;
        int item = 0;
        const std::string id = action.substr(10);
        std::from_chars(id.data(), id.data() + id.size(), item);
        std::vector<int> extra;
        layer->SetSkillExtValue(kFirstItemSlot, item, &extra);
        layer->SendBulletBomb(CPlayerData.nPlayerID, kFirstItemSlot, item, hero->getPosition());
        return true;
    }
    // A skill cast as the HUD's skill button casts it, turned first when a facing is given.
    int id = 0, facing = 0;
    std::istringstream words(action);
    std::string verb;
    if (!(words >> verb >> id >> facing) || verb != "hero-skill") return false;
    if (facing != 0) hero->SetTankRotation(facing);
    layer->SendBulletBomb(hero->nPlayerID, 7, id, hero->getPosition());
    return true;
}

void LogBattleBlocks() {
    static const GamePalyLayer* lastLayer = nullptr;
    static size_t lastCount = 0;
    GamePalyLayer* layer = GetRunningGamePalyLayer();
    if (!layer || !CBattleRoom.nBombMode || !layer->bGameRunning) return;
    const size_t count = layer->vecBlocks.size();
    if (layer == lastLayer && count == lastCount) return;
    lastLayer = layer;
    lastCount = count;
    eng::gamelog::write("battle", "blocks " + std::to_string(count));
}

}  // namespace host
