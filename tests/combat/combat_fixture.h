#pragma once
// A battle scene with real units and blocks, a field and room reports that record what the rules
// and the units show, queue and report, and records the rules read, changed in memory and put
// back after each test.
#include <map>
#include <memory>
#include <vector>

#include "support/packaged_tables.h"
#include "battle/ContactRules.h"
#include "battle/units/RoomReports.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle/units/TankSprite.h"
#include "foundation/tables/UnitTables.h"
#include "battle/GamePalyLayer.h"
#include "ui/ui_fixture.h"

namespace combattest {

// Gives back the factory's extra reference when a test is done with a unit or block.
template <class T>
struct Owned {
    explicit Owned(T* p) : ptr(p) {}
    // Releases exactly once, which is why copying is deleted: a second holder of the same pointer
    // would release it again. The pointer must not be null, as nothing here checks it.
    ~Owned() { ptr->release(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* ptr;
};

constexpr int kHero = 100001, kSlime = 200001;
constexpr int kWeapon = 1, kSkill = 1100;

// One attribute report with its arguments in call order. The defaulted comparison covers all seven
// fields, so a test can compare whole vectors of steps.
struct Step {
    int kind, v1, v2, target, sender, x, y;
    bool operator==(const Step&) const = default;
};

class RecordingReports : public RoomReports {
public:
    void HeroAttrStep(int kind, int v1, int v2, int target, int sender, int x, int y) override {
        steps.push_back({kind, v1, v2, target, sender, x, y});
    }
    // The first number tells the two kinds of death apart in the shared list: 0 for a hero,
    // followed by its seat, and 1 for a monster, followed by its id.
    void DestroyHero(int seat, int sender, int killer) override { deaths.push_back({0, seat, sender, killer}); }
    void DestroyMonster(int id, int sender, int killer) override { deaths.push_back({1, id, sender, killer}); }
    void PickItem(int item, int index, int seat, int cell) override { picks.push_back({item, index, seat, cell}); }
    // The attribute steps a contact rule sent, without the hp reports of the damage itself.
    std::vector<Step> contactSteps() const {
        std::vector<Step> out;
        for (const Step& s : steps)
            if (s.kind >= 2) out.push_back(s);
        return out;
    }

    std::vector<Step> steps;
    std::vector<std::vector<int>> deaths;
    std::vector<std::vector<int>> picks;
};

// The field the rules and the units see: the side is the battle layer's, the rest recorded.
class RecordingField : public BattleField {
public:
    // Follows the layer, so it can differ from GetColor, which answers from localSide.
    int GetColorFlag() const override { return layer ? layer->GetColorFlag() : 0; }
    bool GetGameOverStatus() const override { return gameOver; }
    bool BattleFinished() const override { return finished; }
    // Only notes the request. The unit stays on the layer, so a test can still inspect it
    // afterwards.
    void QueueRemoval(TankSprite* unit) override { queued.push_back(unit); }
    void HeroSkillRangeDrop(int kind, TankSprite*, int, int, int offset, const eng::Vec2&) override {
        drops.push_back({kind, offset});
    }
    void removeRandHeroObject(TankSprite* copy) override { copiesRemoved.push_back(copy); }
    void RecoverHeroCD(uint64_t playerId) override { cooldownsRecovered.push_back(playerId); }
    void ShotRemoved(eng::Node* shot) override { shotsRemoved.push_back(shot); }
    bool isRoomMaster() override { return master; }
    int RoomMasterSeat() const override { return masterSeat; }
    // Plays back the scripted numbers in order and then repeats the last one; with none scripted
    // it gives 0. With randoms {5, 9}, three calls return 5, 9, 9 and draws becomes 3. The
    // position is not reset when a test replaces the vector midway.
    int Random() override {
        ++draws;
        return randoms.empty() ? 0 : (next_ < randoms.size() ? randoms[next_++] : randoms.back());
    }
    void ShowParticleExple(int w, const eng::Vec2& at) override { misses.push_back({w, at}); }
    void ShowAttackParticleExple(int w, const eng::Vec2& at) override { impacts.push_back({w, at}); }
    int MapCols() const override { return 26; }
    int MapRows() const override { return 26; }
    void ShowGameEffect(int e, const eng::Vec2& at, int, int z) override { effects.push_back({e, at, z}); }
    // Knows only nodes that were entered in the bullets map. For any other node it returns false
    // and leaves out untouched.
    bool ReadBullet(eng::Node* node, BulletFacts& out) override {
        auto it = bullets.find(node);
        if (it == bullets.end()) return false;
        out = it->second;
        return true;
    }
    bool ReadBlockShot(eng::Node* node, BlockShotFacts& out) override {
        auto it = shots.find(node);
        if (it == shots.end()) return false;
        out = it->second;
        return true;
    }

    int GetColor() const override { return localSide; }
    TankSprite* GetMyHero() const override { return myHero; }
    void SendCorssBombEnd(eng::Node* bomb) override { crossBombsEnded.push_back(bomb); }
    void ShowMyHeroFigure(int kind, int value) override { figures.push_back({kind, value}); }
    void ShowItemButtonStatus() override { ++buttonRefreshes; }
    void SetItemButtonIcon(int slot, int item) override { buttonIcons.push_back({slot, item}); }
    void RequestLoadingScreen(int screen) override { screens.push_back(screen); }
    // Turns true with the first recorded request and stays so until screens is emptied.
    bool LoadingScreenRequested() const override { return !screens.empty(); }

    const BattleField* layer = nullptr;
    bool finished = false, gameOver = false;
    std::vector<TankSprite*> queued, copiesRemoved;
    std::vector<uint64_t> cooldownsRecovered;
    std::vector<eng::Node*> shotsRemoved;
    std::vector<std::pair<int, int>> drops;
    // Set by the test itself; seating the player with seatMe does not change it.
    bool master = false;
    int masterSeat = 3;
    int localSide = 1;
    TankSprite* myHero = nullptr;
    std::vector<eng::Node*> crossBombsEnded;
    std::vector<std::pair<int, int>> figures, buttonIcons;
    int buttonRefreshes = 0;
    std::vector<int> screens;
    std::vector<int> randoms;
    int draws = 0;
    std::map<eng::Node*, BulletFacts> bullets;
    std::map<eng::Node*, BlockShotFacts> shots;
    struct Shown { int id; eng::Vec2 at; };
    struct Effect { int id; eng::Vec2 at; int z; };
    std::vector<Shown> misses, impacts;
    std::vector<Effect> effects;

private:
    size_t next_ = 0;
};

// A battle layer at tag 1 of a running scene over the packaged root.
class CombatTest : public uitest::UiTest {
protected:
    // Runs once for the suite, with the engine started before the tables are loaded.
    static void SetUpTestSuite() {
        ASSERT_TRUE(eng::initEngineHeadless());
        usePackagedRoot();
        testsupport::LoadTablesOnce();
    }
    static void usePackagedRoot() { testsupport::UsePackagedRoot(); }
    void SetUp() override {
        uitest::UiTest::SetUp();
        usePackagedRoot();
        layer = GamePalyLayer::create();
        scene->addChild(layer, 0, GamePalyLayer::kSceneTag);
        // This frame runs before the recorders are installed, so nothing it does shows up in their
        // lists.
        frames(1);
        GamePlayMode = 0;
        CBattleRoom.clear();
        CPlayerData.nPlayerID = 0;
        field.layer = layer;
        InstallBattleField(&field);
        RoomReports::Install(&link);
        // Copies by value, taken before the test body can change either record in place.
        savedWeapon_ = *tables()->GetMapWeaponDataInfo(kWeapon);
        savedSkill_ = *tables()->GetMapSkillDataInfo(kSkill);
    }
    void TearDown() override {
        *tables()->GetMapWeaponDataInfo(kWeapon) = savedWeapon_;
        *tables()->GetMapSkillDataInfo(kSkill) = savedSkill_;
        for (auto& [id, rec] : savedItems_) *tables()->GetMapItemDataInfo(id) = rec;
        for (auto& [id, rec] : savedSkills_) *tables()->GetMapSkillDataInfo(id) = rec;
        savedItems_.clear();
        savedSkills_.clear();
        // Both recorders are members of this fixture, so they are detached here, before the base
        // teardown and before they are destroyed.
        RoomReports::Install(nullptr);
        InstallBattleField(nullptr);
        GamePlayMode = 0;
        CBattleRoom.clear();
        uitest::UiTest::TearDown();
    }
    // The local player sits on seat 3, as the room master or not.
    static void seatMe(bool master) {
        // The same id goes to the player and to seat 3, so a search of the seats by player id
        // finds this one.
        CPlayerData.nPlayerID = 31;
        CBattleRoom.seats[3].nPlayerID = 31;
        CBattleRoom.seats[3].bRoomMaster = master;
    }
    TankSprite* unit(int id, int side, int hp = 100) {
        TankSprite* u = TankSprite::initHeroType(id);
        EXPECT_NE(u, nullptr) << id;
        if (!u) return nullptr;
        // Takes over the factory's reference at once; it is held until the fixture is destroyed,
        // so the pointer stays usable even if a rule takes the unit off the layer.
        owned_.emplace_back(std::make_unique<Owned<TankSprite>>(u));
        layer->addChild(u);
        u->nHeroColor = side;
        // Maximum and current hp start equal and defence starts at zero, so a default unit has 100
        // of 100 hp and no defence.
        u->nHeroMaxBlood = u->nHeroBlood = hp;
        u->nHeroMaxDefense = u->nHeroDefense = 0;
        return u;
    }
    BlockSprite* block(int obstacleId) {
        _pyItemInfo* rec = tables()->GetPyItemInfo(obstacleId);
        EXPECT_NE(rec, nullptr) << obstacleId;
        // The frame name comes from the obstacle's own record; an id without a record fails the
        // test and gives null.
        BlockSprite* b = rec ? BlockSprite::initBlockType(obstacleId, rec->strFrameName.c_str(), 0) : nullptr;
        EXPECT_NE(b, nullptr) << obstacleId;
        if (!b) return nullptr;
        blocks_.emplace_back(std::make_unique<Owned<BlockSprite>>(b));
        layer->addChild(b);
        return b;
    }
    eng::Node* node(int tag) {
        eng::Node* n = eng::Node::create();
        n->setTag(tag);
        layer->addChild(n);
        return n;
    }
    // A weapon bullet of the test weapon, known to the field.
    BulletFacts& bullet(int side, int damage, TankSprite* shooter, int piercing, int flyOn, int passBlocks = 0) {
        // The record is changed in place and shared, so a second call also changes the weapon
        // values that apply to bullets made earlier in the same test.
        _weapon_data_Info* w = tables()->GetMapWeaponDataInfo(kWeapon);
        w->nWeaponKind = piercing;
        w->nCol29 = flyOn;
        w->nPassBlocks = passBlocks;
        eng::Node* n = node(BattleNodeTag::WeaponBullet);
        // Each flag has its own heap allocation, so the pointer kept in the facts stays valid
        // while the vector grows.
        hitFlags_.push_back(std::make_unique<bool>(false));
        BulletFacts& f = field.bullets[n];
        // The position is a snapshot. A test that moves the node afterwards must update the facts
        // as well. The returned reference stays valid when more bullets are added, since map
        // entries do not move.
        f = {n, side, damage, shooter, kWeapon, passBlocks, hitFlags_.back().get(), n->getPosition()};
        return f;
    }

    // An item or skill record a test may change; it is put back after the test.
    _item_data_Info& item(int id) {
        _item_data_Info* rec = tables()->GetMapItemDataInfo(id);
        EXPECT_NE(rec, nullptr) << id;
        // Keeps the first copy only: calling this again for an id already changed does not replace
        // the saved original.
        savedItems_.try_emplace(id, *rec);
        return *rec;
    }
    _skill_data_Info& skill(int id) {
        _skill_data_Info* rec = tables()->GetMapSkillDataInfo(id);
        EXPECT_NE(rec, nullptr) << id;
        savedSkills_.try_emplace(id, *rec);
        return *rec;
    }
    // A shot of an item or skill on the layer, without a body.
    SkillBulletSprite* shot(int tag, int id, int side, TankSprite* shooter = nullptr) {
        // Not entered in the field's shots map, so ReadBlockShot returns false for it until the
        // test adds its facts.
        auto* s = eng::makeRef<SkillBulletSprite>();
        s->setTag(tag);
        s->nShotID = id;
        s->SetBulletColor(side);
        s->pShooter = shooter;
        layer->addChild(s, 5);
        return s;
    }

    GamePalyLayer* layer = nullptr;
    RecordingReports link;
    RecordingField field;

private:
    _weapon_data_Info savedWeapon_;
    _skill_data_Info savedSkill_;
    std::vector<std::unique_ptr<Owned<TankSprite>>> owned_;
    std::vector<std::unique_ptr<Owned<BlockSprite>>> blocks_;
    std::vector<std::unique_ptr<bool>> hitFlags_;
    std::map<int, _item_data_Info> savedItems_;
    std::map<int, _skill_data_Info> savedSkills_;
};

}  // namespace combattest
