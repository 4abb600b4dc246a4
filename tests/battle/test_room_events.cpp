// Room battles on the headless engine: the gate over arriving control events, the event table
// applied one per room frame, the room master's monster steps out as 2500 and back as 2501,
// monster appearances, the game event ring and the local hero's position datagrams.

#include <algorithm>

#include "Protocol/Game.pb.h"
#include "battle/BossBloodSprite.h"
#include "battle/InputLayer.h"
#include "battle/RoomSync.h"
#include "battle/units/BlockSprite.h"
#include "battle/units/BulletSprite.h"
#include "battle/units/SkillBulletSprite.h"
#include "battle_fixture.h"
#include "support/loopback_udp.h"
#include "net/Frame.h"
#include "net/MessageCommand.h"
#include "net/MessageQueue.h"
#include "net/NetGlobals.h"
#include "net/NetThreads.h"

namespace game = com::vurmelox::protocol::game;
using namespace battletest;
using roomsync::EventGate;
using roomsync::Path;
using roomsync::Verdict;

namespace {

// ------------------------------------------------------------------ the gate

TEST(RoomSequence, WrapsAtSixtyFiveThousand) {
    // Numbers run from 0 to 64999 and then start over. One is newer when it lies 1 to 32499 steps
    // ahead on that circle: 5 after 64990 is 5 - 64990 + 65000 = 15 ahead, while 32500 after 0 is
    // exactly half way round and no longer counts. Values outside the range, such as -1 and 65000,
    // are refused.
    struct Case {
        int seq, last;
        bool newer;
    } cases[] = {
        {1, 0, true},      {0, 0, false},     {0, 1, false},      {0, 64999, true},  {64999, 0, false},
        {32499, 0, true},  {32500, 0, false}, {5, 64990, true},   {65000, 0, false}, {0, 65000, false},
        {-1, 0, false},    {64999, 64998, true},
    };
    for (const Case& c : cases) EXPECT_EQ(roomsync::SequenceNewer(c.seq, c.last), c.newer) << c.seq << " after " << c.last;
}

TEST(RoomGate, EachSeatInSequenceOnceFromEitherPathAndOutcomesFromTheMaster) {
    // The rows run in order through one gate, so a row relies on the numbers admitted above it. A
    // late number from the stream is let in if it was not seen before, but it does not pull the
    // last number back: after 5, the stream's 4 is admitted and the last stays 5.
    struct Step {
        const char* what;
        int type, seat, seq;
        Path path;
        Verdict verdict;
        int lastAfter;
    } steps[] = {
        {"first after a reset, even 0", 3, 1, 0, Path::kDatagram, Verdict::kAdmit, 0},
        {"the next one", 3, 1, 5, Path::kDatagram, Verdict::kAdmit, 5},
        {"the same datagram again", 3, 1, 5, Path::kDatagram, Verdict::kDuplicate, 5},
        {"its stream echo", 3, 1, 5, Path::kStream, Verdict::kDuplicate, 5},
        {"an older datagram", 3, 1, 4, Path::kDatagram, Verdict::kStale, 5},
        {"the stream brings what no datagram did", 3, 1, 4, Path::kStream, Verdict::kAdmit, 5},
        {"the stream's newer event", 1, 1, 6, Path::kStream, Verdict::kAdmit, 6},
        {"and its late datagram", 1, 1, 6, Path::kDatagram, Verdict::kDuplicate, 6},
        {"other seats count apart", 2, 2, 6, Path::kDatagram, Verdict::kAdmit, 6},
        {"a removal from a seat that is not the master's", 13, 1, 7, Path::kStream, Verdict::kNotMaster, 6},
        {"a status event likewise, by datagram", 15, 2, 7, Path::kDatagram, Verdict::kNotMaster, 6},
        {"the master's removal", 13, 0, 1, Path::kStream, Verdict::kAdmit, 1},
        {"the master's status event", 15, 0, 2, Path::kDatagram, Verdict::kAdmit, 2},
        {"a pick-up from any seat", 14, 2, 7, Path::kStream, Verdict::kAdmit, 7},
        {"seat 8", 2, 8, 1, Path::kStream, Verdict::kBadSeat, -1},
    };
    EventGate gate;
    for (const Step& s : steps) {
        // The final argument is the room master's seat, here 0. Types 13 and 15 are accepted from
        // that seat alone, and a refusal for this reason does not use up the number: seat 2 is
        // refused with 7 and later admitted with the same 7.
        EXPECT_EQ(gate.Admit(s.type, s.seat, s.seq, s.path, 0), s.verdict) << s.what;
        EXPECT_EQ(gate.LastSequence(s.seat), s.lastAfter) << s.what;
    }
}

TEST(RoomGate, TheSenderComingRoundIsStillInSequence) {
    EventGate gate;
    // Thirty numbers from 64990 on are 64990 to 64999 and then 0 to 19, which makes 19 the last
    // one.
    int seq = 64990;
    for (int i = 0; i < 30; ++i, seq = wire::nextEventNumber(seq))
        ASSERT_EQ(gate.Admit(2, 3, seq, Path::kDatagram, 0), Verdict::kAdmit) << seq;
    EXPECT_EQ(gate.LastSequence(3), 19);
    // After the wrap 64999 is 20 steps behind and still remembered as seen. 64980 is 39 steps
    // behind and was not sent before, so as a datagram it is stale, not a duplicate.
    EXPECT_EQ(gate.Admit(2, 3, 64999, Path::kDatagram, 0), Verdict::kDuplicate);
    EXPECT_EQ(gate.Admit(2, 3, 64980, Path::kDatagram, 0), Verdict::kStale);
    gate.Reset();
    EXPECT_EQ(gate.LastSequence(3), -1);
    EXPECT_EQ(gate.Admit(2, 3, 64980, Path::kDatagram, 0), Verdict::kAdmit) << "a new battle starts over";
}

// ------------------------------------------------------------------ against a battle layer

// The battle layer with the entry points that later work fills recorded instead.
class RecordingLayer : public GamePalyLayer {
public:
    // Entries are added in the order of the calls, as words parted by blanks, so that a test can
    // compare the whole list at once and notice an unexpected call too.
    std::vector<std::string> calls;
    // Holds the first three extra values of the latest item event that came with event data; a
    // later one overwrites them.
    std::vector<int> extraSeen;
    // The answer CheckMonsterSendBomb gives to the monster logic; a test sets it to 1 to have a
    // monster attack.
    int attackMode = 0;
    // While set, a wandering or chasing monster puts a walk into the step message. The walk reads
    // back as 3 tiles at 20 per tile, toward the right.
    bool wanderOneTile = false;

    void UseItemWeapon(TankSprite* hero, int kind, int id, _Event_Data_Info* e, const eng::Vec2&) override {
        calls.push_back("item " + std::to_string(hero->GetSeatID()) + " " + std::to_string(kind) + " " + std::to_string(id));
        // The event pointer may be null, in which case extraSeen keeps its earlier values.
        if (e) extraSeen.assign(e->nExtAttr, e->nExtAttr + 3);
    }
    void UseSkillWeapon(TankSprite* hero, int, int id, _Event_Data_Info*, const eng::Vec2&) override {
        calls.push_back("skill " + std::to_string(hero->GetSeatID()) + " " + std::to_string(id));
    }
    void MonsterSendBullet(TankSprite* m, int high, int low) override { record("weapon", m, high, low); }
    void MonsterUseItem(TankSprite* m, int high, int low, const eng::Vec2&) override { record("mitem", m, high, low); }
    void MonsterUseSkill(TankSprite* m, int high, int low, const eng::Vec2&) override { record("mskill", m, high, low); }
    void doCrossBombHitEvent(TankSprite*, const _Event_Data_Info& e) override { bomb("hit", e); }
    void doCrossBombRescueEvent(TankSprite*, const _Event_Data_Info& e) override { bomb("rescue", e); }
    void doCrossBombDeathEvent(TankSprite*, const _Event_Data_Info& e) override { bomb("death", e); }
    int CheckMonsterSendBomb(TankSprite*, bool) override { return attackMode; }
    void ComputerMonsterRandMove(TankSprite* m, bool, game::ProtocolMonsterCtrlEvent_2500* message, int& count) override {
        if (wanderOneTile)
            ComputerMonsterAddMoveEvent(1, m->GetMonsterID(), 0, 3, 20, m->getPosition(), 0, 0, {}, 3, message, count);
    }
    // The chase walks as the wander does here: these tests follow the step's messages, not its aim.
    void ComputerMonsterFindPath(TankSprite* m, bool room, TankSprite*, game::ProtocolMonsterCtrlEvent_2500* message,
                                 int& count) override {
        ComputerMonsterRandMove(m, room, message, count);
    }

private:
    void record(const char* what, TankSprite* m, int high, int low) {
        calls.push_back(std::string(what) + " " + std::to_string(m->GetMonsterID()) + " " + std::to_string(high) + " " +
                        std::to_string(low));
    }
    void bomb(const char* what, const _Event_Data_Info& e) {
        // The target is taken from the event and not from the hero passed in, so the text shows
        // whom the event names.
        calls.push_back(std::string("bomb ") + what + " " + std::to_string(e.nTargetID));
    }
};

constexpr uint64_t kOther = 9001;
constexpr int kCoopMap = 1;  // co-op copy 1 of ppve.csv

class RoomEventsTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The queues are global and outlive a test, so they are emptied on both ends. Otherwise
        // sent() could return requests of an earlier test.
        ResetMessageQueues();
        nConnSockfd = 1000;  // requests are queued, not sent
    }
    void TearDown() override {
        nConnSockfd = -1;
        ResetMessageQueues();
        BattleTest::TearDown();
    }

    // A co-op room battle of two seats on the training map, running; the local player is seat 0,
    // the room master when master is set.
    void startRoom(bool master) {
        // Mode, map, seats and the master flag are in place before the scene is built from them.
        // The master is either seat 0 or seat 1, and events that the gate takes from the master
        // alone must be sent from that seat.
        GamePlayMode = 3;
        nPlayMapID = kTrainingMap;
        seat(0, kMe, 2, 1);
        seat(1, kOther, 4, 1);
        CBattleRoom.seats[master ? 0 : 1].bRoomMaster = 1;
        // The recording layer is handed to the scene, so the virtual calls of the running battle
        // arrive in its overrides. rec and layer point to the same object.
        rec = eng::makeRef<RecordingLayer>();
        eng::Scene* scene = GamePalyLayer::scene(rec);
        director()->runWithScene(scene);
        layer = rec;
        // The start request goes out some frames after the scene begins to run. The wait is capped
        // at 600 frames, so a battle that does not start fails at the checks below instead of
        // hanging.
        for (int waited = 0; !layer->bGameStartSent && waited < 600; ++waited) frames(1);
        layer->nMonsterGroupCount = 10;  // the co-op battle is not won while monsters are to come
        layer->SetGamePlayerStart();
        frames(1);
        ASSERT_TRUE(layer->bGameRunning);
        ASSERT_EQ(layer->vecHeroList.size(), 2u);
        other = layer->GetHeroBySeatID(1);
        ASSERT_NE(other, nullptr);
        // Drops what the start-up queued, so that sent() later returns what the test itself
        // brought about.
        ResetMessageQueues();
    }
    // A control event as the stream echo brings it, numbered per seat.
    bool send(int type, int seat, int x, int y, int value = 0, int sub = 0, std::vector<int32_t> extra = {}) {
        wire::ControlEvent e;
        e.word = {type, seat, x, y};
        e.value = value;
        e.subValue = sub;
        // The number goes up even when the gate then refuses the event. That leaves a gap, which
        // does no harm because the gate asks for a newer number, not for the next one.
        e.eventNumber = ++sequence[seat];
        e.extra = std::move(extra);
        return layer->ReceiveRoomEvent(e, Path::kStream);
    }
    // Queues one event and runs the room frame that applies it.
    void apply(int type, int seat, int x, int y, int value = 0, int sub = 0, std::vector<int32_t> extra = {}) {
        ASSERT_TRUE(send(type, seat, x, y, value, sub, std::move(extra)));
        frames(1);
        // One event is applied per frame, so a count above 0 means an earlier event was still
        // waiting and this one has not been applied yet.
        ASSERT_EQ(layer->PendingEventCount(), 0);
    }
    // The requests queued since, by id.
    static std::vector<std::pair<uint32_t, std::string>> sent() {
        std::vector<std::pair<uint32_t, std::string>> out;
        // Reading empties the queue: a second call returns what was added since. The message taken
        // out belongs to the caller, hence the delete.
        while (_MessageBuffer* m = game_send_queue_data.get()) {
            // The request id is the first word of the message; the body proper starts after 12
            // bytes.
            out.push_back({frame::GetWord(reinterpret_cast<const unsigned char*>(m->body.data())), m->body.substr(12)});
            delete m;
        }
        return out;
    }
    // The monster step among the requests queued since; false without one.
    static bool sentMonsterStep(game::ProtocolMonsterCtrlEvent_2500& m) {
        bool found = false;
        // Requests with other ids are taken out and dropped here as well, and if several steps are
        // queued, m holds the last one.
        for (auto& [id, body] : sent())
            if (id == 2500) found = m.ParseFromString(body);
        return found;
    }
    // A monster of the first co-op group at door 0.
    TankSprite* addMonster(int id) {
        _ppve_data_Info* copy = Singleton<TablesManager>::instance()->GetMapPPVEDataInfo(kCoopMap);
        EXPECT_NE(copy, nullptr);
        while (int(layer->vecMonsterData.size()) <= id) layer->vecMonsterData.push_back(copy->monster[0]);
        // The list is filled up to index id with copies of the first group, because
        // ShowStepMonsterData takes a group by its index and the monster gets that index as its
        // id: id 2 needs the entries 0, 1 and 2. The door is added just when there is none, so
        // doors set earlier stay.
        if (layer->vecMonsterDoors.empty()) layer->vecMonsterDoors.push_back({6, 6});
        layer->ShowStepMonsterData(id, 0);
        return layer->GetMonsterByID(id);
    }

    RecordingLayer* rec = nullptr;
    // The hero of seat 1 as startRoom found it. It is not renewed or cleared when an event takes
    // that hero off, so after a removal the tests ask GetHeroBySeatID(1) instead.
    TankSprite* other = nullptr;
    // The last number used per seat. They start at 0, so the first event of a seat carries 1.
    int sequence[8] = {};
};

TEST_F(RoomEventsTest, OneEventPerRoomFrameMovesAndStopsOtherSeatsButNotTheOwnEcho) {
    startRoom(false);
    TankSprite* mine = layer->GetMyHero();
    const eng::Vec2 ownAt = mine->getPosition();
    const uint8_t ownState = CBattleRoom.seats[0].nMoveState;
    // The three events wait in order of arrival: seat 1 walks right, seat 1 stops at (320, 96),
    // and seat 0 walks left. The checks after the frames below follow that order.
    ASSERT_TRUE(send(3, 1, 100, 200));
    ASSERT_TRUE(send(1, 1, 320, 96));
    ASSERT_TRUE(send(2, 0, 10, 10));  // the server's echo of our own move
    EXPECT_EQ(layer->PendingEventCount(), 3);
    frames(1);
    EXPECT_EQ(layer->PendingEventCount(), 2) << "one a frame, whatever the due times";
    EXPECT_EQ(CBattleRoom.seats[1].nMoveState, 3);
    EXPECT_EQ(CBattleRoom.seats[1].nFacing, 3);
    frames(1);
    EXPECT_EQ(CBattleRoom.seats[1].nMoveState, 1);
    EXPECT_EQ(other->getPosition(), eng::Vec2(320, 96)) << "a stop puts the seat's hero where it stopped";
    frames(1);
    EXPECT_EQ(layer->PendingEventCount(), 0);
    // The echo of an own move must not steer the local hero, who has already moved by the player's
    // input; state and place stay as they were, and the facing alone is taken over.
    EXPECT_EQ(CBattleRoom.seats[0].nMoveState, ownState);
    EXPECT_EQ(mine->getPosition(), ownAt);
    EXPECT_EQ(CBattleRoom.seats[0].nFacing, 2) << "the facing byte follows every seat's moves";
}

TEST_F(RoomEventsTest, ShotsGoToTheWeaponItemAndSkillEntriesWithTheEvent) {
    startRoom(false);
    const size_t bullets = layer->vecBulletThrow.size() + layer->vecBulletList.size();
    apply(6, 1, int(other->getPositionX()), int(other->getPositionY()), 1, 0);
    EXPECT_GT(layer->vecBulletThrow.size() + layer->vecBulletList.size() + size_t(layer->getChildrenCount()), bullets);
    apply(8, 1, 50, 60, 105, 0, {7, 8, 9});
    apply(7, 1, 50, 60, 1001);
    // Three events were applied but two calls are recorded: the weapon shot of type 6 goes through
    // an entry that the recording layer does not override.
    ASSERT_EQ(rec->calls.size(), 2u);
    EXPECT_EQ(rec->calls[0], "item 1 8 105");
    EXPECT_EQ(rec->extraSeen, (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(rec->calls[1], "skill 1 1001");
}

TEST_F(RoomEventsTest, RemovalsFromTheMasterTakeHeroesMonstersAndBlocks) {
    startRoom(false);
    TankSprite* monster = addMonster(2);
    ASSERT_NE(monster, nullptr);
    BlockSprite* block = nullptr;
    for (const auto& b : layer->vecBlocks)
        if (b->nBlockKind == 1 && layer->GetPostionBlock(b->nColumn, b->nRow) == b.get()) block = b.get();
    ASSERT_NE(block, nullptr) << "the training map has a breakable block";
    // Copied now because the block must not be read once the removal has been applied.
    const int column = block->nColumn, row = block->nRow;

    EXPECT_FALSE(send(13, 0, column, row, wire::kDestroyedBlock)) << "seat 0 is not the master here";
    // A block is found by the column and row in the event's place fields. Monsters and heroes
    // below leave those at 0 and are named by the first extra value: monster id 2, then seat 1.
    apply(13, 1, column, row, wire::kDestroyedBlock, 0, {-1});
    EXPECT_EQ(layer->GetPostionBlock(column, row), nullptr);
    EXPECT_EQ(layer->GridCellBytes(column, row)[0], 0);
    // This compares addresses and does not read the block, which may be gone by now.
    EXPECT_TRUE(std::none_of(layer->vecBlocks.begin(), layer->vecBlocks.end(), [&](auto& b) { return b.get() == block; }));

    apply(13, 1, 0, 0, wire::kDestroyedMonster, 0, {2, 1});
    EXPECT_EQ(layer->GetMonsterByID(2), nullptr);
    EXPECT_EQ(CBattleRoom.nMonsterKilled, 1);

    apply(13, 1, 0, 0, wire::kDestroyedHero, 0, {1, 0});
    EXPECT_EQ(layer->GetHeroBySeatID(1), nullptr);
    EXPECT_EQ(layer->vecHeroList.size(), 1u);
    // Seat 1 is still the master after its hero is gone, so the gate admits the repeated report
    // and the removal itself has to cope with a missing hero.
    apply(13, 1, 0, 0, wire::kDestroyedHero, 0, {1, 0});  // a second report changes nothing
    EXPECT_EQ(layer->vecHeroList.size(), 1u);
}

TEST_F(RoomEventsTest, ABlockThatIsNotBreakableKeepsItsPlaceButLosesItsCell) {
    startRoom(true);
    BlockSprite* block = nullptr;
    for (const auto& b : layer->vecBlocks)
        if (b->nBlockKind == 2) block = b.get();
    if (!block) GTEST_SKIP() << "no kind-2 block on the training map";
    const int column = block->nColumn, row = block->nRow;
    // A kind-2 block loses its grid cell like a breakable one, but its object stays unreleased and
    // keeps the drop index from the extra value, 4.
    apply(13, 0, column, row, wire::kDestroyedBlock, 0, {4});
    EXPECT_EQ(layer->GridCellBytes(column, row)[0], 0);
    EXPECT_FALSE(block->bReleased);
    EXPECT_EQ(block->nDropIndex, 4);
}

TEST_F(RoomEventsTest, APickUpInBombModeRaisesTheBombFiguresUpToTheirCaps) {
    startRoom(false);
    // The bomb figures are raised in this mode, so it is set before the first pick-up.
    CBattleRoom.nBombMode = 1;
    auto dropItem = [&](int itemId, int dropIndex) {
        BulletSprite* item = BulletSprite::initItemType(itemId);
        EXPECT_NE(item, nullptr);
        // A dropped item carries its drop index in nFlyDirection. The pick-up event names the item
        // by that index in its second extra value, so the two have to agree.
        item->nFlyDirection = dropIndex;
        layer->addChild(item, 5);
        layer->vecDropItems.emplace_back(item);
        return item;
    };
    dropItem(503, 3);
    // One below the cap, so that the first item reaches the cap and the second shows that it
    // holds. The item leaves the field in both cases.
    other->nBombLength = nMaxBombModeBombLength - 1;
    apply(14, 1, 0, 0, 503, 0, {0, 3});
    EXPECT_EQ(other->nBombLength, nMaxBombModeBombLength);
    EXPECT_TRUE(layer->vecDropItems.empty());
    dropItem(503, 4);
    apply(14, 1, 0, 0, 503, 0, {0, 4});
    EXPECT_EQ(other->nBombLength, nMaxBombModeBombLength) << "held at the cap";
    EXPECT_TRUE(layer->vecDropItems.empty());

    // The flag marks an own pick-up that waits for its answer. It has to be cleared even when the
    // answer names a drop that does not exist, as index 9 here.
    layer->GetMyHero()->bPickPending = 1;
    apply(14, 0, 0, 0, 504, 0, {0, 9});  // no such drop: only the own pending flag goes
    EXPECT_EQ(layer->GetMyHero()->bPickPending, 0);
}

TEST_F(RoomEventsTest, EveryStatusSubTypeFromTheMaster) {
    startRoom(true);  // the master applies damage itself
    TankSprite* monster = addMonster(1);
    ASSERT_NE(monster, nullptr);
    // For status events the value field carries the target and the sub-value the kind of status.
    // The target is a seat for heroes and a monster id for sub-type 1.
    auto status = [&](int sub, int target, std::vector<int32_t> extra) { apply(15, 0, 0, 0, target, sub, std::move(extra)); };

    // One extra value holds both figures: defence in the upper 16 bits, blood in the lower. 5 *
    // 65536 + 120 = 327800 reads back as 5 and 120.
    status(0, 1, {5 * 65536 + 120});
    EXPECT_EQ(other->nHeroBlood, 120);
    EXPECT_EQ(other->nHeroDefense, 5);

    status(1, 1, {2 * 65536 + 33});
    EXPECT_EQ(monster->nHeroBlood, 33);
    EXPECT_EQ(monster->nHeroDefense, 2);

    status(2, 1, {});
    EXPECT_TRUE(other->bEffectFlags.bSheep);
    const size_t items = other->listItemAttk.size();
    // A repeat must not add a second active item, or the sheep state would be counted twice.
    status(2, 1, {});  // already a sheep
    EXPECT_EQ(other->listItemAttk.size(), items);

    const eng::Vec2 from(200, 100);
    // The upper half, 3, is the direction toward +x, and the second value packs the point where
    // the slide starts, (200, 100).
    status(3, 1, {3 * 65536, wire::packHalves(200, 100)});
    EXPECT_TRUE(other->bEffectFlags.bSliding);
    frames(120);
    EXPECT_FALSE(other->bEffectFlags.bSliding) << "the slide ends";
    EXPECT_GT(other->getPositionX(), from.x);

    const size_t before = other->listItemAttk.size();
    status(4, 1, {});
    status(5, 1, {});
    EXPECT_EQ(other->listItemAttk.size(), before + 2) << "lock and reversed join the active items";

    // Blood is filled up first, so the skill has something to take from and the hero survives it;
    // the steps below still need it. The upper half of the extra value is the attacker's seat, the
    // lower the skill id.
    const int hp = other->nHeroBlood = other->nHeroMaxBlood;
    status(6, 1, {0 * 65536 + 1001});  // skill 1001 by seat 0
    EXPECT_LE(other->nHeroBlood, hp);

    status(7, 1, {1001, wire::packHalves(int(other->getPositionX()) - 100, int(other->getPositionY()))});
    EXPECT_TRUE(other->bEffectFlags.bCaught);

    status(6, 9, {1001});  // a seat outside 0..7: nothing
    // Sub-types 12, 13 and 14 lead to the hit, rescue and death entries in this order. The unknown
    // 99 leaves no trace, which the comparison of the full list confirms.
    status(12, 1, {});
    status(13, 1, {});
    status(14, 1, {});
    status(99, 1, {});
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"bomb hit 1", "bomb rescue 1", "bomb death 1"}));

    // Both removals come last because they end the use of other and monster. Zero in both halves
    // means no defence and no blood.
    status(0, 1, {0});
    EXPECT_EQ(layer->GetHeroBySeatID(1), nullptr) << "hp 0 takes the hero off";
    status(1, 1, {0});
    EXPECT_EQ(layer->GetMonsterByID(1), nullptr);
}

TEST_F(RoomEventsTest, TheMastersMonsterStepGoesOutAs2500AndComesBackAs2501) {
    startRoom(true);
    TankSprite* monster = addMonster(0);
    ASSERT_NE(monster, nullptr);
    // A monster still in its entrance takes no decision, so it is shown and marked idle by hand
    // before the frame in which the master works out its step.
    monster->setVisible(true);
    monster->SetActionValue(false);  // its entrance is over
    rec->wanderOneTile = true;
    frames(1);
    game::ProtocolMonsterCtrlEvent_2500 m;
    ASSERT_TRUE(sentMonsterStep(m));
    EXPECT_EQ(m.nroomid(), CBattleRoom.nRoomID);
    ASSERT_GE(m.eventinfo_size(), 1);
    const wire::MonsterWord word = wire::unpackMonsterWord(m.eventinfo(0).nmonster());
    EXPECT_EQ(word.id, 0);
    EXPECT_EQ(word.tiles, 3);
    EXPECT_EQ(word.timePerTile, 20);
    // Switched off so that the frames below do not add another walk to the one under test.
    rec->wanderOneTile = false;

    // The server's relay is imitated by copying the event unchanged into the answer. The master's
    // monster walks when this answer arrives, not when the request is sent.
    game::ProtocolMonsterCtrlEventAck_2501 back;
    back.set_nroomid(m.nroomid());
    *back.add_eventinfo() = m.eventinfo(0);
    const wire::Point16 at = wire::unpackPoint16(back.eventinfo(0).npostion());
    const eng::Vec2 start(float(at.x), float(at.y));
    layer->GameMonsterStepSyncAction(back);
    EXPECT_TRUE(monster->GetActionValue());
    // With 60 frames a second 0.6 s are 36 frames: after 30 the walk is still on, after 40 it is
    // over.
    frames(30);
    EXPECT_NE(monster->getActionByTag(1000), nullptr) << "three tiles at 20 take 0.6 s";
    frames(10);
    EXPECT_EQ(monster->getActionByTag(1000), nullptr);
    EXPECT_GT(monster->getPositionX(), start.x + T()) << "walking right";

    // the relayed shots reach the monster's own entries
    game::ProtocolMonsterCtrlEventAck_2501 shots;
    // Action types 2, 3 and 4 lead to the weapon, item and skill entries. Type 2 packs 2 and 102
    // into its fire word, type 3 packs 5 and 103, and the recorded texts show both halves unpacked
    // again.
    for (int type : {2, 3, 4}) {
        game::ProtocolComputerCtrlEventInfo* e = shots.add_eventinfo();
        e->set_nactiontype(type);
        e->set_nmonster(0);
        e->set_firetype(wire::packMonsterFire(type == 2 ? 2 : 5, 100 + type));
    }
    shots.add_eventinfo()->set_nmonster(77);  // no such monster
    layer->GameMonsterStepSyncAction(shots);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"weapon 0 2 102", "mitem 0 5 103", "mskill 0 5 104"}));
}

TEST_F(RoomEventsTest, OnlyTheMasterSendsMonsterStepsAndAWeaponDecisionBecomesAnEvent) {
    startRoom(false);
    ASSERT_NE(addMonster(0), nullptr);
    rec->wanderOneTile = true;
    frames(3);
    for (auto& f : sent()) EXPECT_NE(f.first, 2500u);

    // The master role moves to the local seat while the battle runs. The flag is cleared on the
    // old seat first, so two masters do not exist at once.
    CBattleRoom.seats[1].bRoomMaster = 0;
    CBattleRoom.seats[0].bRoomMaster = 1;
    TankSprite* monster = layer->GetMonsterByID(0);
    monster->setVisible(true);
    monster->nChaseChance = 101;  // every draw chases
    rec->attackMode = 1;
    // The chase override calls the wander, so with this off neither adds a walk and the message
    // holds the weapon event alone.
    rec->wanderOneTile = false;
    monster->SetActionValue(false);
    monster->nWeaponSlotID[0] = 1;  // weapon 1, ready now
    // A slot is ready when its count has reached its cooldown; both at 1 let the weapon fire in
    // this frame.
    monster->nWeaponSlotCD[0] = monster->nWeaponSlotCount[0] = 1;
    frames(1);
    game::ProtocolMonsterCtrlEvent_2500 m;
    ASSERT_TRUE(sentMonsterStep(m));
    ASSERT_EQ(m.eventinfo_size(), 1);
    EXPECT_EQ(m.eventinfo(0).nactiontype(), wire::kMonsterWeapon);
    EXPECT_EQ(wire::highHalf(m.eventinfo(0).firetype()), wire::kMonsterWeaponFireHigh);
}

TEST_F(RoomEventsTest, ABossAppearsAtItsDoorWithItsBarOnTheHud) {
    startRoom(false);
    _ppve_data_Info* copy = Singleton<TablesManager>::instance()->GetMapPPVEDataInfo(kCoopMap);
    ASSERT_NE(copy, nullptr);
    _monster_data_Info boss = copy->monster[0];
    int bossHero = 0;
    // The loop ends at the first null entry, and the first hero of a type above 1 is taken as the
    // boss. Looking it up spares the test a fixed id that a change of the table would break.
    for (int i = 0; _heroInfo* h = Singleton<TablesManager>::instance()->GetVecHeroInfo(i); ++i)
        if (h->nHeroType > 1) {
            bossHero = h->nID;
            break;
        }
    ASSERT_NE(bossHero, 0) << "hero.csv holds a boss";
    boss.nHeroID = bossHero;
    layer->vecMonsterData = {copy->monster[0], boss};
    layer->vecMonsterDoors = {{3, 3}, {8, 8}};
    layer->ShowStepMonsterData(5, 0);  // no such group
    EXPECT_TRUE(layer->vecMonsterList.empty());
    // Group 1 at door 1: the group index picks the boss data and becomes the monster id, and the
    // door index picks the second cell, (8, 8).
    layer->ShowStepMonsterData(1, 1);
    ASSERT_EQ(layer->vecMonsterList.size(), 1u);
    TankSprite* m = layer->vecMonsterList[0].get();
    EXPECT_EQ(m->GetMonsterID(), 1);
    EXPECT_EQ(m->GetHeroColor(), 2);
    EXPECT_EQ(m->nHeroBlood, boss.nHp);
    EXPECT_EQ(m->getPosition(), layer->GetMonsterDoorPostion(1));
    EXPECT_FALSE(m->isVisible()) << "shown only after its entrance";
    ASSERT_NE(m->pBossBlood.get(), nullptr);
    InputLayer* hud = GetRunningInputLayer();
    ASSERT_NE(hud, nullptr);
    bool onHud = false;
    for (eng::Node* child : hud->getChildren()) onHud |= dynamic_cast<BossBloodSprite*>(child) != nullptr;
    EXPECT_TRUE(onHud);
    // The bar carries the boss's own head picture (hero.csv column 28), left of the bar.
    BossBloodSprite* bar = dynamic_cast<BossBloodSprite*>(m->pBossBlood.get());
    ASSERT_NE(bar, nullptr);
    const eng::Size frame = bar->getContentSize();
    const eng::Vec2 headAt(frame.width / 2 - 172, frame.height / 2);
    bool head = false;
    // The head is recognised by its place, 172 left of the frame's centre. The bar itself is left
    // out so that it cannot pass for the head.
    for (eng::Node* child : bar->getChildren()) head |= child != bar->GetBar() && child->getPosition() == headAt;
    EXPECT_TRUE(head) << "the head picture comm/bossblood/<column 28>.png";
}

TEST_F(RoomEventsTest, TheGameEventRingMovesASeatAndIsDrainedAtTheFrameEnd) {
    startRoom(false);
    auto* item = new _MessageBuffer;
    item->body.assign(kGameEventBytes, '\0');
    const int32_t word = MessageCommand::GetPlayerPostion(3, 1, 123, 45);
    // The position word lies at byte 60 of the record, lowest byte first. The rest of the record
    // stays zero.
    for (int i = 0; i < 4; ++i) item->body[60 + i] = char(uint32_t(word) >> (8 * i));
    // A return of 0 means the ring has taken the message; from then on the test neither reads nor
    // deletes it.
    ASSERT_EQ(game_event_queue_data.push(item), 0);
    frames(1);
    EXPECT_EQ(game_event_queue_data.count(), 0);
    EXPECT_EQ(CBattleRoom.seats[1].nFacing, 3);
    EXPECT_EQ(CBattleRoom.seats[1].nMoveState, 3);
}

TEST_F(RoomEventsTest, TheLocalHeroSendsItsWordToTheSeatsEverySixthCallAndToTheServerEveryTwentieth) {
    startRoom(false);
    testsupport::LoopbackUdp peer, server;
    strGameServer = "127.0.0.1";
    // Set before the connection is opened, so that the server's datagrams go to the local test
    // socket. It is removed again at the end because the environment is shared by the tests of
    // this process.
    setenv("TB_UDP_SERVER_PORT", std::to_string(server.port).c_str(), 1);
    ASSERT_EQ(ConnectUDPServerOn("127.0.0.1", 0), 0);
    // The address is stored in network byte order, the port as a plain number.
    CBattleRoom.seats[1].nPeerAddr = int32_t(htonl(INADDR_LOOPBACK));
    CBattleRoom.seats[1].nPeerPort = peer.port;
    // Twenty calls reach the sixth call three times, at 6, 12 and 18, and the twentieth once, so
    // the peer gets 3 datagrams and the server 1.
    for (int i = 0; i < 20; ++i) layer->PlayerSyncPacket();
    const std::vector<std::string> words = peer.All(200);
    const std::vector<std::string> toServer = server.All(200);
    CloseUDPServer();
    unsetenv("TB_UDP_SERVER_PORT");
    ASSERT_EQ(words.size(), 3u) << "calls 6, 12 and 18";
    ASSERT_EQ(words[0].size(), 4u);
    const auto* b = reinterpret_cast<const unsigned char*>(words[0].data());
    // The word travels lowest byte first. The top byte is widened to unsigned before the shift,
    // since a value of 128 or more moved up by 24 does not fit a signed int.
    const wire::ControlWord w = wire::unpackControlWord(int32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24));
    EXPECT_EQ(w.seat, 0);
    EXPECT_EQ(w.x, int(layer->GetMyHero()->getPositionX()));
    ASSERT_EQ(toServer.size(), 1u);
    game::ProtocolPlayerUDPSyncPacket_1053 sync;
    ASSERT_TRUE(sync.ParseFromString(toServer[0]));
    EXPECT_EQ(uint64_t(sync.nplayerid()), kMe);
    // The hero stands still during the calls, so the word the server gets at call 20 equals the
    // one the peer got at call 6.
    EXPECT_EQ(sync.npostion(), wire::packControlWord(w));
}

}  // namespace
