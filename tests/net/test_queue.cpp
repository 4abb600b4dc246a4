#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "net/MessageQueue.h"

namespace {

_MessageBuffer* Item(int id) { return new _MessageBuffer{kMessageFrame, id, 0, {}}; }

// Reads items whose id names their producer and whose param counts that producer's items, until
// `total` came or a bound of spins passed; the count is sampled as it goes.
struct ReadResult {
    int got = 0;
    bool ordered = true, bounded = true;
};
ReadResult ReadInProducerOrder(SafeQueue& q, int producers, int total) {
    ReadResult r;
    std::vector<int> next(producers, 0);
    for (long spins = 0; r.got < total && spins < 200000000L; ++spins) {
        if (spins % 64 == 0) {
            const int c = q.count();
            r.bounded = r.bounded && c >= 0 && c <= SafeQueue::kSlots;
        }
        _MessageBuffer* m = q.get();
        if (!m) {
            std::this_thread::yield();
            continue;
        }
        r.ordered = r.ordered && m->param == next[m->id];
        next[m->id] = m->param + 1;
        ++r.got;
        delete m;
    }
    return r;
}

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
    const ReadResult r = ReadInProducerOrder(q, kProducers, kProducers * kEach);
    abandon = true;
    for (auto& t : producers) t.join();
    q.clear();
    EXPECT_EQ(r.got, kProducers * kEach);
    EXPECT_TRUE(r.ordered);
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

namespace {

// What a scripted run of pushes, bursts and gets shows from outside: every result in order.
std::vector<int> Trace(SafeQueue& q) {
    std::vector<int> t;
    auto drain = [&](int n) {
        for (int i = 0; i < n; ++i) {
            _MessageBuffer* m = q.get();
            t.push_back(m ? m->id : -1);
            delete m;
        }
    };
    int next = 0;
    for (int i = 0; i < 498; ++i) t.push_back(q.push(Item(next++)));
    _MessageBuffer* burst[4] = {Item(next), Item(next + 1), nullptr, Item(next + 2)};
    next += 3;
    const int kept = q.reserve(4);  // two left: the burst is cut to them
    t.push_back(kept);
    _MessageBuffer* refused = Item(9999);
    t.push_back(q.push(refused));  // refused while the room is kept: still the caller's
    if (t.back() != 0) delete refused;
    q.pushReserved(burst, kept, kept);
    for (int i = kept; i < 4; ++i) delete burst[i];
    t.push_back(q.count());
    drain(450);
    t.push_back(q.readIndex());
    for (int i = 0; i < 300; ++i) t.push_back(q.push(Item(next++)));  // straddles the end of the slots
    t.push_back(q.writeIndex());
    t.push_back(q.count());
    drain(360);
    t.push_back(q.readIndex());
    t.push_back(q.reserve(SafeQueue::kSlots));
    q.pushReserved(nullptr, 0, SafeQueue::kSlots);
    q.clear();
    t.push_back(q.count());
    t.push_back(q.readIndex());
    t.push_back(q.writeIndex());
    t.push_back(q.push(Item(7)));
    drain(2);
    return t;
}

// The queue with one reader takes no lock to read, and shows the same behaviour as the one every
// reader locks: order across the end of the slots, room kept for bursts, the bound, its indices.
TEST(NetQueue, OneReaderQueueBehavesAsTheLockedOne) {
    SafeQueue locked(SafeQueue::kManyReaders), lockFree(SafeQueue::kOneReader);
    const std::vector<int> expected = Trace(locked);
    EXPECT_EQ(Trace(lockFree), expected);
    // Spot checks that the reference itself holds what it should.
    ASSERT_GT(expected.size(), 505u);
    EXPECT_EQ(expected[498], 2);  // the room kept
    EXPECT_EQ(expected[499], -1);
    EXPECT_EQ(expected[500], SafeQueue::kSlots);
    for (int i = 0; i < 450; ++i) ASSERT_EQ(expected[501 + i], i);
    EXPECT_EQ(expected.back(), -1);
    EXPECT_EQ(expected[expected.size() - 2], 7);
}

// Several producers, some pushing one at a time and some in reserved bursts, and one reader that
// takes no lock: nothing lost or doubled, each producer's items in its own order, the count never
// outside the bound. Under ThreadSanitizer this also checks the slots' hand-over.
TEST(NetQueue, OneReaderTakesEveryItemInProducerOrderFromSingleAndBurstProducers) {
    SafeQueue q(SafeQueue::kOneReader);
    constexpr int kProducers = 4, kEach = 4000;
    std::atomic<bool> abandon{false};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&q, &abandon, p] {
            int i = 0;
            while (i < kEach && !abandon) {
                if (p % 2 == 0) {
                    auto* m = new _MessageBuffer{kMessageFrame, p, i, {}};
                    if (q.push(m) == 0) ++i;
                    else delete m, std::this_thread::yield();
                    continue;
                }
                const int kept = q.reserve(std::min(7 + i % 50, kEach - i));
                _MessageBuffer* burst[64];
                for (int k = 0; k < kept; ++k) burst[k] = new _MessageBuffer{kMessageFrame, p, i + k, {}};
                q.pushReserved(burst, kept, kept);
                i += kept;
                if (kept == 0) std::this_thread::yield();
            }
        });
    const ReadResult r = ReadInProducerOrder(q, kProducers, kProducers * kEach);
    abandon = true;
    for (auto& t : producers) t.join();
    EXPECT_EQ(q.get(), nullptr);
    q.clear();
    EXPECT_EQ(r.got, kProducers * kEach);
    EXPECT_TRUE(r.ordered);
    EXPECT_TRUE(r.bounded);
}

// A burst's records handed back one by one on the reader's thread come round to the network
// thread that takes the next burst: after the first two bursts no record is made afresh.
TEST(NetRecordPool, BurstsHandedBackOnOneThreadServeTheNextOnAnother) {
    constexpr int kBurst = 64, kBursts = 200;
    SafeQueue q(SafeQueue::kOneReader);
    std::atomic<bool> stop{false};
    std::atomic<int> returned{0};
    int freshAfterWarmUp = 0;
    std::thread net([&] {
        for (int b = 0; b < kBursts && !stop; ++b) {
            _MessageBuffer* burst[kBurst];
            const int taken = TakeRecords(burst, kBurst);
            if (b >= 2) freshAfterWarmUp += kBurst - taken;
            for (int i = taken; i < kBurst; ++i) burst[i] = new _MessageBuffer{};
            for (int i = 0; i < kBurst; ++i) {
                burst[i]->id = b;
                burst[i]->param = i;
            }
            const int kept = q.reserve(kBurst);
            q.pushReserved(burst, kept, kept);
            for (int i = kept; i < kBurst; ++i) delete burst[i];
            // The next burst once this one is read and handed back.
            while (returned.load() < (b + 1) * kBurst && !stop) std::this_thread::yield();
        }
    });
    int got = 0;
    bool ordered = true;
    for (long spins = 0; got < kBurst * kBursts && spins < 200000000L; ++spins) {
        _MessageBuffer* m = q.get();
        if (!m) {
            std::this_thread::yield();
            continue;
        }
        ordered = ordered && m->id == got / kBurst && m->param == got % kBurst;
        ++got;
        ReturnRecord(m);
        returned.store(got);
    }
    stop = true;
    net.join();
    q.clear();
    EXPECT_EQ(got, kBurst * kBursts);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(freshAfterWarmUp, 0) << "handed-back records did not come round to the network thread";
}

}  // namespace
