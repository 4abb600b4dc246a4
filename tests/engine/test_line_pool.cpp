#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "engine/LinePool.h"
#include "engine/Actions.h"
#include "engine/Sprite.h"
#include "engine/widgets/ProgressTimer.h"
#include "scene_fixture.h"

namespace eng::test {
namespace {

uintptr_t addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// An action larger than the pool's largest class: it comes from the heap and must still work.
class BigAction : public ActionInterval {
public:
    static BigAction* create(float d, int* steps) {
        auto* a = makeRef<BigAction>(d);
        if (a) a->steps_ = steps;
        return a;
    }
    bool init(float d) { return initWithDuration(d); }
    void update(float) override {
        payload_[sizeof payload_ - 1] = 7;
        ++*steps_;
    }

private:
    int* steps_ = nullptr;
    char payload_[ActionPool::kLargest] = {};
};
static_assert(sizeof(BigAction) > ActionPool::kLargest);

class ActionPoolTest : public SceneFixture {};

// Every kind of action, the engine's own and one from outside it, starts on a line of its own,
// and no two live ones overlap, over more actions than one block of each class holds.
TEST_F(ActionPoolTest, EveryActionStartsOnItsOwnLineAndNoneOverlap) {
    Animation* anim = Animation::create();
    struct Kind { const char* name; size_t size; std::function<Action*()> make; };
    const Kind kinds[] = {
        {"move to", sizeof(MoveTo), [] { return MoveTo::create(1, {3, 4}); }},
        {"delay", sizeof(DelayTime), [] { return DelayTime::create(1); }},
        {"call", sizeof(CallFunc), [] { return CallFunc::create([] {}); }},
        {"sequence", sizeof(Sequence), [] { return Sequence::create(DelayTime::create(1), DelayTime::create(1)); }},
        {"spawn", sizeof(Spawn), [] { return Spawn::create(DelayTime::create(1), DelayTime::create(2)); }},
        {"forever", sizeof(RepeatForever), [] { return RepeatForever::create(RotateBy::create(1, 9)); }},
        {"ease", sizeof(EaseIn), [] { return EaseIn::create(MoveBy::create(1, {1, 0}), 2); }},
        {"animate", sizeof(Animate), [anim] { return Animate::create(anim); }},
        {"progress", sizeof(ProgressFromTo), [] { return ProgressFromTo::create(1, 0, 100); }},
    };
    std::vector<std::pair<uintptr_t, uintptr_t>> spans;
    std::vector<RefPtr<Action>> held;
    for (int round = 0; round < 300; ++round)
        for (const Kind& k : kinds) {
            Action* a = k.make();
            ASSERT_NE(a, nullptr) << k.name;
            EXPECT_EQ(addr(a) % ActionPool::kLine, 0u) << k.name;
            spans.push_back({addr(a), addr(a) + k.size});
            held.emplace_back(a);
        }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) ASSERT_LE(spans[i - 1].second, spans[i].first) << i;
}

TEST_F(ActionPoolTest, SizeClassesAreWholeLinesAndLargerObjectsComeFromTheHeap) {
    const size_t live = ActionPool::liveCount();
    // Bytes asked for, and the slot size: the smallest gap between two taken from one class, seen
    // over more than a block of them; 0 for the heap.
    struct Case { size_t bytes; size_t slot; };
    const Case cases[] = {{1, 64}, {64, 64}, {65, 128}, {128, 128}, {129, 192}, {256, 256}, {257, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::vector<void*> taken;
        for (int i = 0; i < 600; ++i) taken.push_back(ActionPool::allocate(c.bytes));
        EXPECT_EQ(ActionPool::liveCount(), live + (c.slot ? 600 : 0));
        std::set<uintptr_t> sorted;
        for (void* p : taken) sorted.insert(addr(p));
        EXPECT_EQ(sorted.size(), 600u);
        if (c.slot) {
            size_t gap = SIZE_MAX;
            for (auto it = std::next(sorted.begin()); it != sorted.end(); ++it)
                gap = std::min<size_t>(gap, *it - *std::prev(it));
            EXPECT_EQ(gap, c.slot);
            for (void* p : taken) EXPECT_EQ(addr(p) % ActionPool::kLine, 0u);
        }
        for (void* p : taken) ActionPool::deallocate(p, c.bytes);
        EXPECT_EQ(ActionPool::liveCount(), live);
    }
}

// A finished action's room is the next one's of its class, so steady animation makes no new
// blocks; an action of another class does not take it.
TEST_F(ActionPoolTest, FreedRoomIsReusedByTheNextActionOfItsClass) {
    Node* n = node();
    MoveTo* first = MoveTo::create(0.05f, {10, 0});
    const void* room = first;
    n->runAction(first);
    frames(5);  // finished, and freed when the frame's pool drained
    EXPECT_EQ(n->getPositionX(), 10);
    EXPECT_NE(static_cast<const void*>(DelayTime::create(1)), room);  // a smaller class
    EXPECT_EQ(static_cast<const void*>(MoveBy::create(1, {1, 1})), room);  // the same class
    frames(1);

    // A thousand bobs made and finished one after another hold no more blocks than the first.
    auto bob = [&] {
        n->runAction(Sequence::create(MoveBy::create(1 / 60.0f, {0, -4}), DelayTime::create(1 / 60.0f),
                                      MoveBy::create(1 / 60.0f, {0, 4}), CallFunc::create([] {})));
    };
    bob();
    frames(6);
    const size_t blocks = ActionPool::blocksHeld();
    const size_t live = ActionPool::liveCount();
    for (int i = 0; i < 1000; ++i) {
        bob();
        frames(6);
    }
    EXPECT_EQ(ActionPool::blocksHeld(), blocks);
    EXPECT_EQ(ActionPool::liveCount(), live);
    EXPECT_NEAR(n->getPositionY(), 0, 1e-3);
}

// A purge and a reset give back every block no action lives in; an action still held keeps its
// block and stays whole.
TEST_F(ActionPoolTest, PurgeAndResetGiveBackEveryEmptyBlock) {
    director()->purgeCachedData();
    const size_t blocks = ActionPool::blocksHeld();
    const size_t live = ActionPool::liveCount();
    int fired = 0;
    RefPtr<Action> kept(Sequence::create(DelayTime::create(0.02f), CallFunc::create([&] { ++fired; })));
    for (int i = 0; i < 40; ++i) {
        Node* n = node();
        for (int j = 0; j < 40; ++j) n->runAction(Sequence::create(MoveBy::create(1, {1, 0}), DelayTime::create(1)));
    }
    frames(2);
    EXPECT_GE(ActionPool::liveCount(), live + 40 * 40 * 3);
    EXPECT_GT(ActionPool::blocksHeld(), blocks + 10);

    director()->reset();  // every running action is dropped; the kept one holds one or two blocks
    EXPECT_EQ(ActionPool::liveCount(), live + 3);
    EXPECT_LE(ActionPool::blocksHeld(), blocks + 2);

    scene = Scene::create();
    director()->runWithScene(scene);
    node()->runAction(kept.get());
    frames(3);
    EXPECT_EQ(fired, 1);
    kept.reset();
    frames(1);
    director()->purgeCachedData();
    EXPECT_EQ(ActionPool::liveCount(), live);
    EXPECT_EQ(ActionPool::blocksHeld(), blocks);
}

// Hundreds of actions on one node, of several classes and one from the heap, all step, stop by
// tag and finish, and their room comes back.
TEST_F(ActionPoolTest, ManyActionsOnOneNodeStepStopAndFinish) {
    director()->purgeCachedData();
    const size_t blocks = ActionPool::blocksHeld();
    const size_t live = ActionPool::liveCount();
    Node* n = node();
    int bigSteps = 0;
    int calls = 0;
    for (int i = 0; i < 600; ++i) {
        Action* a = i % 3 == 0   ? static_cast<Action*>(MoveBy::create(0.5f, {1, 0}))
                    : i % 3 == 1 ? static_cast<Action*>(Sequence::create(DelayTime::create(0.25f),
                                                                         CallFunc::create([&] { ++calls; })))
                                 : static_cast<Action*>(MoveBy::create(0.5f, {0, 1}));
        a->setTag(i);
        n->runAction(a);
    }
    n->runAction(BigAction::create(0.5f, &bigSteps));
    EXPECT_EQ(n->getNumberOfRunningActions(), 601u);
    for (int i = 2; i < 600; i += 3) n->stopActionByTag(i);  // the upward moves
    EXPECT_EQ(n->getNumberOfRunningActions(), 401u);
    frames(10);
    EXPECT_NE(n->getActionByTag(300), nullptr);  // a move to the right, still running
    EXPECT_EQ(n->getActionByTag(299), nullptr);  // stopped
    frames(25);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(calls, 200);
    EXPECT_EQ(bigSteps, 30);
    EXPECT_NEAR(n->getPositionX(), 200, 0.05);
    EXPECT_EQ(n->getPositionY(), 0);
    EXPECT_EQ(ActionPool::liveCount(), live);
    director()->purgeCachedData();
    EXPECT_EQ(ActionPool::blocksHeld(), blocks);
}

// Nodes of several sizes for the node pool: one past its largest class, and one aligned wider
// than a line.
class HugeNode : public Node {
    char payload_[NodePool::kLargest] = {};
};
class alignas(128) WideNode : public Node {};

// Every node starts on a line of its own in the node pool, a removed one's room is the next
// one's of its size, and those too large or too widely aligned come from the heap aligned as
// they ask; a purge gives the emptied blocks back.
#ifndef ENG_POOL_ASAN
TEST_F(ActionPoolTest, NodesLiveInTheNodePoolAndTheirRoomIsReused) {
    director()->purgeCachedData();
    const size_t blocks = NodePool::blocksHeld();
    const size_t live = NodePool::liveCount();
    const size_t actions = ActionPool::liveCount();

    std::vector<RefPtr<Node>> held;
    for (int i = 0; i < 200; ++i) {
        held.emplace_back(Node::create());
        held.emplace_back(Sprite::create());
        held.emplace_back(ProgressTimer::create(nullptr));
    }
    for (const auto& n : held) ASSERT_EQ(addr(n.get()) % NodePool::kLine, 0u);
    EXPECT_EQ(NodePool::liveCount(), live + 600);
    EXPECT_EQ(ActionPool::liveCount(), actions);  // nodes and actions keep to their own pools

    auto* huge = new HugeNode();
    auto* wide = new WideNode();
    EXPECT_EQ(NodePool::liveCount(), live + 600);
    EXPECT_EQ(addr(huge) % NodePool::kLine, 0u);
    EXPECT_EQ(addr(wide) % 128, 0u);
    scene->addChild(huge);
    scene->addChild(wide);
    huge->release();
    wide->release();
    frames(1);
    huge->removeFromParent();
    wide->removeFromParent();

    Sprite* sprite = Sprite::create();
    scene->addChild(sprite);
    const void* room = sprite;
    frames(1);
    sprite->removeFromParent();
    frames(1);  // freed when the frame's pool drained
    static_assert(sizeof(Node) == sizeof(Sprite), "one class, so the room is taken again");
    Node* next = Node::create();
    EXPECT_EQ(static_cast<const void*>(next), room);
    EXPECT_EQ(NodePool::liveCount(), live + 601);

    held.clear();
    frames(1);
    EXPECT_EQ(NodePool::liveCount(), live);
    EXPECT_GT(NodePool::blocksHeld(), blocks);
    director()->purgeCachedData();
    EXPECT_EQ(NodePool::blocksHeld(), blocks);
}
#else
// Sanitizer builds take nodes from the heap: none enters the pool, each is still aligned as it
// asks, and a use of a freed one is seen.
TEST_F(ActionPoolTest, SanitizerBuildsTakeNodesFromTheHeap) {
    const size_t live = NodePool::liveCount();
    std::vector<RefPtr<Node>> held;
    for (int i = 0; i < 50; ++i) {
        held.emplace_back(Sprite::create());
        held.emplace_back(new WideNode());
        held.back()->release();
    }
    EXPECT_EQ(NodePool::liveCount(), live);
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(addr(held[i].get()) % (i % 2 ? 128 : NodePool::kLine), 0u) << i;
    EXPECT_DEATH(
        {
            Node* n = new WideNode();
            n->release();
            n->setTag(3);
        },
        "heap-use-after-free");
}
#endif

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer still sees a use of a freed action's room.
TEST_F(ActionPoolTest, FreedRoomIsPoisonedForTheAddressSanitizer) {
    EXPECT_DEATH(
        {
            auto* a = static_cast<int*>(ActionPool::allocate(100));
            ActionPool::deallocate(a, 100);
            a[10] = 1;
        },
        "use-after-poison");
}
#endif

// The first line of each action is the one every step reads. Over many actions of one class
// those lines must reach every set of a 16-way cache of 1 MiB (64-byte lines, set from address
// bits 6 to 15): blocks laid far apart, or every block cut alike, left them on a part of the sets
// only, and hundreds of units then missed the cache far sooner than their size asks.
TEST_F(ActionPoolTest, FirstLinesOfOneClassReachEveryCacheSet) {
    constexpr size_t kSets = 1024;
    std::vector<RefPtr<Action>> kept;
    std::vector<bool> reached(kSets, false);
    for (int i = 0; i < 4096; ++i) {
        Action* a = MoveTo::create(1, {float(i), 0});  // two lines: a class where cutting matters
        kept.emplace_back(a);
        reached[(addr(a) >> 6) % kSets] = true;
    }
    // All but eight: a block's header line, and the last line where the cut starts one line
    // early, at each of the four places a block can take among the sets.
    EXPECT_GE(size_t(std::count(reached.begin(), reached.end(), true)), kSets - 8);
}

}  // namespace
}  // namespace eng::test
