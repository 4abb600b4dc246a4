#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "net/FrameBody.h"
#include "net/MessageQueue.h"

namespace {

// A body pointing into a read block reads as its bytes. Every way of changing it, or of taking it
// as a std::string, copies it out first and lets the block go, so another body pointing into the
// same block still reads the bytes it came with.
TEST(NetFrameBody, ChangingOrTakingASharedBodyCopiesItOutOfTheBlock) {
    struct Case {
        const char* what;
        std::function<void(FrameBody&)> change;
        std::string after;
    } cases[] = {
        {"a byte written", [](FrameBody& b) { b[0] = 'j'; }, "jello"},
        {"written through writable", [](FrameBody& b) { b.writable()[4] = '!'; }, "hell!"},
        {"resized", [](FrameBody& b) { b.resize(2); }, "he"},
        {"assigned a part of itself", [](FrameBody& b) { b.assign(b.data() + 1, 3); }, "ell"},
        {"taken as a string", [](FrameBody& b) { const std::string& s = b; EXPECT_EQ(s, "hello"); }, "hello"},
        {"assigned a string", [](FrameBody& b) { b = std::string("new"); }, "new"},
        {"assigned a copy of itself", [](FrameBody& b) { FrameBody c(b); b = c; }, "hello"},
        {"cleared", [](FrameBody& b) { b.clear(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadBlock* block = ReadBlock::Take();
        std::memcpy(block->bytes(), "hello", 5);
        FrameBody body, other;
        body.share(block, block->bytes(), 5);
        other.share(block, block->bytes(), 5);
        ASSERT_TRUE(body.shared());
        EXPECT_EQ(body, "hello");
        EXPECT_EQ(body.substr(1, 3), "ell");
        c.change(body);
        EXPECT_EQ(body, c.after);
        EXPECT_FALSE(body.shared());
        EXPECT_EQ(other, "hello");
        EXPECT_EQ(std::string(block->bytes(), 5), "hello");
        EXPECT_FALSE(block->soleHolder());
        other.clear();
        EXPECT_TRUE(block->soleHolder()) << "a body let go of still holds the block";
        block->release();
    }
}

// Copies own their bytes; a move hands the hold over; a destroyed body gives its hold back.
TEST(NetFrameBody, CopiesOwnMovesHandOverAndTheLastHolderFreesTheBlock) {
    ReadBlock* block = ReadBlock::Take();
    std::memcpy(block->bytes(), "abcdef", 6);
    {
        FrameBody a;
        a.share(block, block->bytes() + 2, 3);
        FrameBody copy(a);
        EXPECT_FALSE(copy.shared());
        EXPECT_EQ(copy, "cde");
        FrameBody moved(std::move(a));
        EXPECT_TRUE(moved.shared());
        EXPECT_FALSE(a.shared());
        EXPECT_TRUE(a.empty());
        FrameBody assigned;
        assigned = std::move(moved);
        EXPECT_TRUE(assigned.shared());
        EXPECT_EQ(assigned, "cde");
        EXPECT_FALSE(block->soleHolder());
    }
    EXPECT_TRUE(block->soleHolder());
    const int live = ReadBlock::Live();
    block->release();  // the last hold: the block becomes the spare, or is freed
    EXPECT_LE(ReadBlock::Live(), live);
    ReadBlock* again = ReadBlock::Take();
    EXPECT_TRUE(again->soleHolder());
    again->release();
}

// A record whose body points into `block` at `text`, as the socket makes them.
_MessageBuffer* SharedRecord(ReadBlock* block, size_t at, const char* text) {
    std::memcpy(block->bytes() + at, text, std::strlen(text));
    _MessageBuffer* m = TakeRecord(kMessageFrame, 1027);
    m->body.share(block, block->bytes() + at, std::strlen(text));
    return m;
}

// Handed-back records give their block's holds back together; the block is free for the socket
// once the last of its bodies is handed back, and not while one of them is still read.
TEST(NetFrameBody, TheLastBodyOfABurstHandedBackFreesItsBlockForTheSocket) {
    ReadBlock* block = ReadBlock::Take();  // the socket's hold
    _MessageBuffer* r[3] = {SharedRecord(block, 0, "one"), SharedRecord(block, 3, "two"), SharedRecord(block, 6, "three")};
    ReturnRecord(r[0]);
    ReturnRecord(r[1]);
    EXPECT_FALSE(block->soleHolder());
    ReadBlock* other = ReadBlock::Take();
    EXPECT_NE(other, block) << "a block still read was given out again";
    EXPECT_EQ(r[2]->body, "three");
    ReturnRecord(r[2]);
    EXPECT_TRUE(block->soleHolder()) << "the burst's holds were never given back";
    other->release();
    block->release();  // the last hold: exactly one left, so the block is now the spare
    ReadBlock* again = ReadBlock::Take();
    EXPECT_EQ(again, block);
    EXPECT_TRUE(again->soleHolder());
    again->release();
}

// Holds kept back while other bodies of the block live elsewhere are given back once a record of
// another block is handed back, at the thread's next hand-back of any record, or when it ends.
TEST(NetFrameBody, HoldsKeptBackAreGivenBackAtTheNextHandBackOrTheThreadsEnd) {
    struct Case {
        const char* what;
        std::function<void()> after;  // run on the handing thread after the other body is gone
        bool byThreadEnd;
    } cases[] = {
        {"a record without a block handed back", [] { ReturnRecord(TakeRecord(kMessageFrame, 1)); }, false},
        {"a record of another block handed back",
         [] {
             ReadBlock* b = ReadBlock::Take();
             ReturnRecord(SharedRecord(b, 0, "elsewhere"));
             b->release();
         },
         false},
        {"the thread ends", [] {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadBlock* block = ReadBlock::Take();
        _MessageBuffer* kept = SharedRecord(block, 0, "kept");
        _MessageBuffer* handed = SharedRecord(block, 4, "handed");
        std::atomic<int> step{0};
        std::thread reader([&] {
            ReturnRecord(handed);  // the socket and `kept` still hold the block: counted off later
            step = 1;
            while (step.load() != 2) std::this_thread::yield();
            c.after();
            step = 3;
            while (step.load() != 4) std::this_thread::yield();
        });
        while (step.load() != 1) std::this_thread::yield();
        EXPECT_EQ(kept->body, "kept");
        delete kept;
        step = 2;
        while (step.load() != 3) std::this_thread::yield();
        if (!c.byThreadEnd) EXPECT_TRUE(block->soleHolder()) << "the reader kept its hold of the block";
        step = 4;
        reader.join();
        EXPECT_TRUE(block->soleHolder()) << "the reader kept its hold of the block";
        block->release();
    }
}

}  // namespace
