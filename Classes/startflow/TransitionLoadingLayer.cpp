/*
 * Shows the loading picture, counts frames and then replaces itself with the scene of the target
 * screen. scene() makes the layer, stores the target and builds the pictures, in that order,
 * because the building step depends on the target and the reset counters. update() moves the bar,
 * the particle and the caption, and hands over to RunTransitionActionEnd() once. That method
 * builds the battle scene directly and finds other targets in a factory map shared by all loading
 * layers, so a screen must be registered before its transition ends.
 */
#include "startflow/TransitionLoadingLayer.h"

#include <map>

#include "battle/BattleGlobals.h"
#include "battle/GamePalyLayer.h"
#include "engine/Director.h"
#include "engine/GameLog.h"
#include "engine/Platform.h"
#include "engine/widgets/ParticleSystem.h"
#include "foundation/GlobalData.h"
#include "foundation/ResourcePath.h"
#include "foundation/TablesManager.h"
#include "startflow/ScreenId.h"
#include "ui/ActionProcessSprite.h"

namespace {

// The map is made on first use, so a registration during static initialisation already finds it
// ready.
std::map<int, TransitionLoadingLayer::SceneFactory>& factories() {
    static std::map<int, TransitionLoadingLayer::SceneFactory> m;
    return m;
}

eng::Sprite* Background(int n) {
    const std::string name = "resource_loading_" + std::to_string(n) + ".png";
    return eng::Sprite::create(GetGameBackgroundSpritePath(name.c_str()));
}

}  // namespace

// Registering an id again replaces its earlier factory. An empty function counts as no scene when
// the transition ends.
void TransitionLoadingLayer::RegisterScene(int screenId, SceneFactory factory) {
    factories()[screenId] = std::move(factory);
}

void TransitionLoadingLayer::ClearScenes() { factories().clear(); }

TransitionLoadingLayer* TransitionLoadingLayer::Find(eng::Node* scene) {
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<TransitionLoadingLayer*>(child)) return layer;
    return nullptr;
}

eng::Scene* TransitionLoadingLayer::scene(int screenId) {
    eng::Scene* s = eng::Scene::create();
    if (!s) return nullptr;
    if (TransitionLoadingLayer* layer = create()) {
        s->addChild(layer, kLayerZ);
        // This reset must come before RunTransitionAction(): it nulls the caption, background and
        // particle pointers, so running it afterwards would lose the new ones and leave the
        // particle's retain without its release.
        layer->SetTransitionLayerTag(screenId);
        layer->RunTransitionAction();
    }
    return s;
}

TransitionLoadingLayer* TransitionLoadingLayer::create() { return eng::makeRef<TransitionLoadingLayer>(); }

bool TransitionLoadingLayer::init() {
    if (!Layer::init()) return false;
    m_winSize = eng::Director::getInstance()->getWinSize();
    m_origin = eng::Director::getInstance()->getVisibleOrigin();
    scheduleUpdate();
    return true;
}

void TransitionLoadingLayer::onExit() {
    unscheduleUpdate();
    // Balances the retain in RunTransitionAction() when the layer leaves before the normal switch,
    // or in a battle transition, which does not release the particle itself.
    if (m_pParticle) {
        m_pParticle->release();
        m_pParticle = nullptr;
    }
    removeAllChildren();
    eng::Director::getInstance()->purgeCachedData();
    Layer::onExit();
}

void TransitionLoadingLayer::SetTransitionLayerTag(int target) {
    m_nTarget = target;
    m_nMaxTicks = m_nTicks = m_nCaptionTicks = m_nDotState = 0;
    m_bSwitched = false;
    m_pCaption = nullptr;
    m_pBackground = nullptr;
    m_pParticle = nullptr;
}

void TransitionLoadingLayer::RunTransitionAction() {
    eng::gamelog::write("screen", "TransitionLoadingLayer target=" + std::to_string(m_nTarget));
    m_winSize = eng::Director::getInstance()->getWinSize();
    m_origin = eng::Director::getInstance()->getVisibleOrigin();
    eng::platform::seedRandom(static_cast<long>(eng::platform::now()));
    // Clears the sprite frames of earlier screens. The battle atlases are added later, in
    // RunTransitionActionEnd(), so this does not remove them.
    eng::SpriteFrameCache::getInstance()->removeAll();
    m_nMaxTicks = kMaxTicks;

    const float s = nScaleUIPercent, W = m_winSize.width, H = m_winSize.height;
    if ((m_pBar = ActionProcessSprite::initProcessType("login_excessive1.png", 1))) {
        m_pBar->AddProcessFile("login_excessive2.png", {0, 1}, {1, 0}, 1);
        m_pBar->SetProcessValue(0);
        m_pBar->setScale(s);
        m_pBar->setAnchorPoint({0.5f, 0.5f});
        m_pBar->setPosition(W / 2, H / 2 - 150 * s);
        addChild(m_pBar, 1);
    }
    if (m_nTarget != kScreenBattle) ShowLoadingDesc();

    int n = 0;
    if (m_nTarget == kScreenBattle) {
        // A battle draws from pictures 0 to 4 and publishes its choice in a global; other targets
        // draw from 0 to 5 and leave that global alone.
        nLoadingBackgroundIndex = static_cast<int>(eng::platform::random() % 5);
        n = nLoadingBackgroundIndex;
    } else {
        n = static_cast<int>(eng::platform::random() % 6);
    }
    m_pBackground = Background(n);
    // A picture that cannot be made falls back to number 0, and the battle global follows it. If
    // that fails too, the screen goes on without a background and m_nBackground is not set.
    if (!m_pBackground) {
        n = 0;
        if (m_nTarget == kScreenBattle) nLoadingBackgroundIndex = 0;
        m_pBackground = Background(0);
    }
    if (m_pBackground) {
        m_nBackground = n;
        m_pBackground->setPosition(W / 2, H / 2 + 68 * s);
        m_pBackground->setScale(s);
        addChild(m_pBackground, 1);
    }

    if ((m_pParticle = eng::ParticleSystem::create("effect/effect_jindu.plist"))) {
        // This extra reference keeps the pointer valid for update() and onExit(), whatever happens
        // to the child list.
        m_pParticle->retain();
        if (m_pBar) m_pParticle->setPosition(m_pBar->GetRightProcessPostion());
        addChild(m_pParticle, 2);
    }

    if ((m_pCaption = eng::Label::createWithSystemFont(GetLanguageValue("LoadingYourLife"), "", 22, eng::Size(130, 30)))) {
        m_pCaption->setAnchorPoint({0.5f, 0.5f});
        m_pCaption->setScale(s);
        m_pCaption->setPosition(W / 2, H / 2 - 150 * s - 40 * s);
        addChild(m_pCaption, 1);
    }
}

void TransitionLoadingLayer::ShowLoadingDesc() {
    TablesManager* tables = Singleton<TablesManager>::instance();
    const int rows = tables->GetVecGameLoadingDescDataInfoSize();
    // Fewer than two rows gives no tip; with exactly one, the modulo below would divide by zero.
    if (rows < 2) return;
    // Keys run from 1 to rows - 1. With 5 rows, random % 4 gives 0 to 3, so the key is 1 to 4 and
    // nLoadingIndex is 2 to 5.
    const int key = 1 + static_cast<int>(eng::platform::random() % (rows - 1));
    nLoadingIndex = key + 1;
    _loading_game_description* tip = tables->GetMapGameLoadingDescDataInfo(key);
    if (!tip) return;
    if ((m_pTip = eng::Label::createWithSystemFont(tip->strDesc, "", 22))) {
        const float s = nScaleUIPercent;
        m_pTip->setScale(s);
        m_pTip->setAnchorPoint({0.5f, 0.5f});
        m_pTip->setPosition(m_winSize.width / 2, m_winSize.height / 2 - 150 * s - 90 * s);
        addChild(m_pTip, 100);
    }
}

void TransitionLoadingLayer::update(float) {
    ++m_nTicks;
    if (m_nTarget == kScreenBattle) {
        // Only the first tick starts the battle; later frames return at once, so the atlases and
        // the scene are not built twice.
        if (m_nTicks == 1) {
            m_pBar = nullptr;
            RunTransitionActionEnd();
        }
        return;
    }
    if (m_pBar) {
        // Integer percentage: tick 30 of 60 gives 50 and tick 60 gives 100. A bar exists only
        // after m_nMaxTicks was set, so the divisor is not zero.
        m_pBar->SetProcessValue(m_nTicks * 100 / m_nMaxTicks);
        m_pBar->update(10.0f);
        if (m_pParticle) m_pParticle->setPosition(m_pBar->GetRightProcessPostion());
    }
    // The switch does not wait on the bar: a screen whose bar picture is missing still moves on.
    if (m_nTicks >= m_nMaxTicks && !m_bSwitched) {
        // Ticks keep counting if no scene replaces this one, so the flag stops a new attempt on
        // every later frame.
        m_bSwitched = true;
        m_pBar = nullptr;
        if (m_pParticle) {
            // Removing the node drops the parent's reference and release() drops ours. The null
            // pointer then tells onExit() that nothing is left to release.
            m_pParticle->removeFromParentAndCleanup(true);
            m_pParticle->release();
            m_pParticle = nullptr;
        }
        RunTransitionActionEnd();
    }
    // The dots change every tenth frame: ".", "..", "..." at frames 10, 20 and 30, then "." again
    // at 40.
    if (m_pCaption && ++m_nCaptionTicks >= 10) {
        m_nCaptionTicks = 0;
        const std::string text = GetLanguageValue("LoadingYourLife");
        static const char* const kDots[] = {".", "..", "..."};
        if (!text.empty()) m_pCaption->setString(text + kDots[m_nDotState]);
        m_nDotState = (m_nDotState + 1) % 3;
    }
}

void TransitionLoadingLayer::LoadBattleAtlases() {
    TablesManager* tables = Singleton<TablesManager>::instance();
    const int trials = tables->GetVecPVELiLianDataSize();
    if (GamePlayMode == 1 && trials > 0) {
        // The id holds both degree and row: id 23 with 10 rows gives degree 2 and row 3. A missing
        // row leaves nPlayMapID as it was.
        nPVELiLianDegree = nPVELiLianID / trials;
        if (_pve_lilian_data_Info* row = tables->GetVecPVELiLianDataInfo(nPVELiLianID % trials))
            nPlayMapID = row->MapID();
    }
    auto* frames = eng::SpriteFrameCache::getInstance();
    if (_mapDataInfo* map = tables->GetMapDataInfo(nPlayMapID)) {
        for (_Game_Resource_Data* row : tables->GameResourceList()) {
            // Only rows flagged for loading and belonging to the map's scene are used.
            if (!row || row->nLoadFlag == 0 || row->nSceneID != map->nSceneID) continue;
            if (!IsSafeResourceName(row->strResName)) continue;
            frames->addSpriteFramesWithFile("data/res/resources/" + row->strResName + ".plist");
        }
    }
    // Loaded for every battle, even when the map has no table row.
    frames->addSpriteFramesWithFile("data/res/resources/IronquilResourcesData.plist");
}

void TransitionLoadingLayer::RunTransitionActionEnd() {
    eng::Scene* next = nullptr;
    if (m_nTarget == kScreenBattle) {
        // Must precede the scene's creation: it may change nPlayMapID and it fills the sprite
        // frame cache.
        LoadBattleAtlases();
        next = GamePalyLayer::scene();
    } else {
        auto it = factories().find(m_nTarget);
        if (it != factories().end() && it->second) next = it->second();
    }
    // Without a scene, whether the id is unknown or the factory returned null, the loading screen
    // stays and the log names the target.
    if (next)
        eng::Director::getInstance()->replaceScene(next);
    else
        eng::gamelog::write("screen", "TransitionLoadingLayer target=" + std::to_string(m_nTarget) + " not-built");
}
