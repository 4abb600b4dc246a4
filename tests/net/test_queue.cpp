#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "net/MessageQueue.h"

namespace {

_MessageBuffer* Item(int id) { return new _MessageBuffer{kMessageFrame, id, 0, {}}; }

TEST(NetQueue, FullAtFiveHundredRefusesAndKeepsState) {
    SafeQueue q;
    for (int i = 0; i < SafeQueue::kSlots; ++i) ASSERT_EQ(q.push(Item(i)), 0);
    auto* extra = Item(999);
    EXPECT_EQ(q.push(extra), -1);
    EXPECT_EQ(q.count(), 500);
    EXPECT_EQ(q.writeIndex(), 500);
    delete extra;  // refused: still the producer's
    _MessageBuffer* first = q.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 0);
    delete first;
    q.clear();
    EXPECT_EQ(q.count(), 0);
}

TEST(NetQueue, EmptyGetIsNullAndChangesNothing) {
    SafeQueue q;
    EXPECT_EQ(q.get(), nullptr);
    EXPECT_EQ(q.readIndex(), 0);
    EXPECT_EQ(q.count(), 0);
    EXPECT_EQ(q.push(nullptr), -1);
}

TEST(NetQueue, IndicesWrapToSlotZeroAndOrderHoldsAcrossTheWrap) {
    SafeQueue q;
    for (int i = 0; i < 500; ++i) q.push(Item(i));
    for (int i = 0; i < 500; ++i) delete q.get();
    EXPECT_EQ(q.writeIndex(), 500);
    EXPECT_EQ(q.readIndex(), 500);
    q.push(Item(1000));
    EXPECT_EQ(q.writeIndex(), 1);  // set to 0, used slot 0, advanced
    _MessageBuffer* m = q.get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->id, 1000);
    EXPECT_EQ(q.readIndex(), 1);
    delete m;

    // Waiting items that straddle the end of the slots come out in push order.
    for (int i = 0; i < 450; ++i) q.push(Item(i));
    for (int i = 0; i < 450; ++i) delete q.get();
    for (int i = 0; i < 300; ++i) ASSERT_EQ(q.push(Item(5000 + i)), 0);
    for (int i = 0; i < 300; ++i) {
        m = q.get();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->id, 5000 + i);
        delete m;
    }
    EXPECT_EQ(q.get(), nullptr);
}

// Room reserved for a burst is not given to other pushes; the burst goes in in order, and the room
// it did not use comes back, also when the queue was emptied meanwhile.
TEST(NetQueue, ReservedRoomHoldsAgainstOtherPushesAndUnusedRoomComesBack) {
    SafeQueue q;
    for (int i = 0; i < SafeQueue::kSlots - 10; ++i) ASSERT_EQ(q.push(Item(i)), 0);
    EXPECT_EQ(q.reserve(64), 10);  // only what is free
    EXPECT_EQ(q.reserve(1), 0);
    auto* other = Item(700);
    EXPECT_EQ(q.push(other), -1);  // the room is kept for the burst
    _MessageBuffer* burst[3] = {Item(801), Item(802), Item(803)};
    q.pushReserved(burst, 3, 10);
    EXPECT_EQ(q.count(), SafeQueue::kSlots - 7);
    for (int i = 0; i < 7; ++i) ASSERT_EQ(q.push(Item(900 + i)), 0);  // the unused seven came back
    EXPECT_EQ(q.push(other), -1);
    for (int i = 0; i < SafeQueue::kSlots - 10; ++i) delete q.get();
    for (int id : {801, 802, 803, 900}) {
        _MessageBuffer* m = q.get();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->id, id);
        delete m;
    }

    EXPECT_EQ(q.reserve(5), 5);
    q.clear();
    EXPECT_EQ(q.reserve(SafeQueue::kSlots), SafeQueue::kSlots - 5);  // still kept over the clear
    _MessageBuffer* one[1] = {other};
    q.pushReserved(one, 1, 5);
    q.pushReserved(nullptr, 0, SafeQueue::kSlots - 5);
    EXPECT_EQ(q.count(), 1);
    EXPECT_EQ(q.reserve(SafeQueue::kSlots), SafeQueue::kSlots - 1);
    q.pushReserved(nullptr, 0, SafeQueue::kSlots - 1);
    q.clear();
}

TEST(NetQueue, LocalEventsCarryTheirOwnKind) {
    ResetMessageQueues();
    ASSERT_TRUE(PushLocalEvent(kLocalRegisterResult, 2, "用户已存在"));
    _MessageBuffer* m = game_recv_queue_data.get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, kMessageLocalEvent);
    EXPECT_EQ(m->id, 5);
    EXPECT_EQ(m->param, 2);
    EXPECT_EQ(m->body, "用户已存在");
    delete m;
}

TEST(NetQueue, ResetReleasesEveryQueue) {
    for (SafeQueue* q : {&game_send_queue_data, &game_recv_queue_data, &game_event_queue_data}) q->push(Item(7));
    ResetMessageQueues();
    for (SafeQueue* q : {&game_send_queue_data, &game_recv_queue_data, &game_event_queue_data}) {
        EXPECT_EQ(q->count(), 0);
        EXPECT_EQ(q->readIndex(), 0);
        EXPECT_EQ(q->writeIndex(), 0);
    }
}

// Several producers and one consumer: nothing lost, nothing duplicated, each producer's items in
// its own order. Bounded: producers retry a full queue, the consumer stops after the known total.
TEST(NetQueue, MultiProducerStressKeepsEveryItemInProducerOrder) {
    SafeQueue q;
    constexpr int kProducers = 4, kEach = 3000;
    std::atomic<bool> abandon{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&q, &abandon, p] {
            for (int i = 0; i < kEach; ++i) {
                auto* m = new _MessageBuffer{kMessageFrame, p, i, {}};
                while (q.push(m) != 0) {
                    if (abandon) {
                        delete m;
                        return;
                    }
                    std::this_thread::yield();
                }
            }
        });
    std::vector<int> next(kProducers, 0);
    int got = 0;
    bool ordered = true;
    for (long spins = 0; got < kProducers * kEach && spins < 200000000L; ++spins) {
        _MessageBuffer* m = q.get();
        if (!m) {
            std::this_thread::yield();
            continue;
        }
        ordered = ordered && m->param == next[m->id];
        next[m->id] = m->param + 1;
        ++got;
        delete m;
    }
    abandon = true;
    for (auto& t : producers) t.join();
    q.clear();
    EXPECT_EQ(got, kProducers * kEach);
    EXPECT_TRUE(ordered);
}

// A record handed back keeps its body's storage for the next frame and comes out reset; a large
// body's storage is not kept, and the pool holds a bounded number.
TEST(NetRecordPool, ReturnedRecordsComeBackResetWithTheirStorage) {
    _MessageBuffer* m = TakeRecord(kMessageFrame, 1027);
    m->param = 9;
    m->body.assign(737, 'x');
    const size_t capacity = m->body.capacity();
    const int before = PooledRecordCount();
    ReturnRecord(m);
    EXPECT_EQ(PooledRecordCount(), before + 1);
    _MessageBuffer* again = TakeRecord(kMessageLocalEvent, 10);
    EXPECT_EQ(PooledRecordCount(), before);
    EXPECT_EQ(again->kind, kMessageLocalEvent);
    EXPECT_EQ(again->id, 10);
    EXPECT_EQ(again->param, 0);
    EXPECT_TRUE(again->body.empty());
    EXPECT_GE(again->body.capacity(), capacity);

    again->body.assign(64 * 1024, 'y');  // too large to keep: deleted
    ReturnRecord(again);
    EXPECT_EQ(PooledRecordCount(), before);
    ReturnRecord(nullptr);

    std::vector<_MessageBuffer*> many;
    for (int i = 0; i < 300; ++i) many.push_back(new _MessageBuffer{kMessageFrame, i, 0, {}});
    for (_MessageBuffer* r : many) ReturnRecord(r);
    const int full = PooledRecordCount();
    EXPECT_GT(full, before);
    EXPECT_LT(full, 300);
    ReturnRecord(new _MessageBuffer{});
    EXPECT_EQ(PooledRecordCount(), full);
}

// Taken on a network thread, filled, queued, read and handed back on another: every body arrives
// whole however often the storage goes round.
TEST(NetRecordPool, RecordsGoRoundBetweenThreadsWithoutMixingBodies) {
    SafeQueue q;
    constexpr int kFrames = 20000;
    std::atomic<bool> abandon{false};
    std::thread producer([&] {
        for (int i = 0; i < kFrames; ++i) {
            _MessageBuffer* m = TakeRecord(kMessageFrame, 1 + i % 65535);
            m->body.assign(size_t(100 + i % 900), char('a' + i % 26));
            while (q.push(m) != 0) {
                if (abandon) {
                    ReturnRecord(m);
                    return;
                }
                std::this_thread::yield();
            }
        }
    });
    int got = 0;
    bool whole = true;
    for (long spins = 0; got < kFrames && spins < 200000000L; ++spins) {
        _MessageBuffer* m = q.get();
        if (!m) {
            std::this_thread::yield();
            continue;
        }
        const std::string expected(size_t(100 + got % 900), char('a' + got % 26));
        whole = whole && m->id == 1 + got % 65535 && m->body == expected;
        ++got;
        ReturnRecord(m);
    }
    abandon = true;
    producer.join();
    q.clear();
    EXPECT_EQ(got, kFrames);
    EXPECT_TRUE(whole);
}

}  // namespace
